#pragma once
// The printer's tag language. Template text written by the program carries the tags;
// stored or typed data goes in through escaparDado(), so that it always prints as it reads
// and never becomes a tag or a printer command.
//
// Tags: "</zera>" reset, "</ce>" "</ae>" "</ad>" centre/left/right, "</lf>" line end,
// "</corte_parcial>" partial cut, "<barra_mostrar>N</barra_mostrar>",
// "<barra_largura>N</barra_largura>", "<barra_altura>N</barra_altura>" bar code options,
// "<ean13>digits</ean13>" and "<inter>digits</inter>" bar codes. A line feed of the template
// (LF or CR LF) ends the line as "</lf>" does. In text, "&lt;" stands for
// "<" and "&amp;" for "&"; any other "<" that opens no known tag prints as it is.

#include <QString>
#include <QStringView>

#include <variant>
#include <vector>

namespace qv::escpos {

// The data with "&" and "<" escaped and every character below 0x20 dropped.
QString escaparDado(QStringView dado);

enum class Alinhamento { Esquerda, Centro, Direita };
enum class TipoBarras { Ean13, Intercalado2de5 };

struct Texto { QString texto; };
struct Zerar {};
struct Alinhar { Alinhamento alinhamento; };
struct FimLinha {};
struct CorteParcial {};
struct BarrasMostrar { bool mostrar; };
struct BarrasLargura { int largura; };
struct BarrasAltura { int altura; };
struct CodigoBarras { TipoBarras tipo; QString digitos; };

using Comando = std::variant<Texto, Zerar, Alinhar, FimLinha, CorteParcial, BarrasMostrar,
                             BarrasLargura, BarrasAltura, CodigoBarras>;

bool operator==(const Texto&, const Texto&);
bool operator==(const Zerar&, const Zerar&);
bool operator==(const Alinhar&, const Alinhar&);
bool operator==(const FimLinha&, const FimLinha&);
bool operator==(const CorteParcial&, const CorteParcial&);
bool operator==(const BarrasMostrar&, const BarrasMostrar&);
bool operator==(const BarrasLargura&, const BarrasLargura&);
bool operator==(const BarrasAltura&, const BarrasAltura&);
bool operator==(const CodigoBarras&, const CodigoBarras&);

// Commands in text order; neighbouring text runs are joined.
std::vector<Comando> analisarTags(QStringView textoComTags);

// EAN-13 takes exactly 12 digits (the printer adds the check digit); Interleaved 2 of 5 a
// non-zero even count of digits. Anything else is printed as plain digits.
bool codigoBarrasValido(TipoBarras tipo, QStringView digitos);

}  // namespace qv::escpos
