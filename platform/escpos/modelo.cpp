#include "platform/escpos/modelo.h"

#include "platform/ini/win1252.h"

#include <algorithm>
#include <array>

namespace qv::escpos {
namespace {

constexpr char ESC = 0x1B;
constexpr char GS = 0x1D;
constexpr char LF = 0x0A;

QByteArray bytes(std::initializer_list<int> valores)
{
    QByteArray out;
    for (int v : valores) out += static_cast<char>(v);
    return out;
}

// Text as the printer takes it: Windows-1252, without control bytes.
QByteArray textoImpressora(const QString& texto)
{
    QByteArray out = qv::ini::encodeWindows1252(texto);
    out.removeIf([](char c) { return static_cast<unsigned char>(c) < 0x20; });
    return out;
}

struct Dialeto {
    QByteArray iniciar;
    std::array<QByteArray, 3> alinhar;  // left, centre, right
    QByteArray corteParcial;
    QByteArray gaveta;
    bool barrasDaruma = false;  // ESC b type width height show digits NUL instead of GS k
};

const Dialeto& dialeto(Modelo modelo)
{
    // ESC/POS: initialise and select code table 16 (Windows-1252).
    static const Dialeto escPos{
        bytes({ESC, '@', ESC, 't', 16}),
        {bytes({ESC, 'a', 0}), bytes({ESC, 'a', 1}), bytes({ESC, 'a', 2})},
        bytes({GS, 'V', 1}),
        bytes({ESC, 'p', 0, 25, 250}),
    };
    static const Dialeto bematech{
        bytes({ESC, '@'}),
        {bytes({ESC, 'a', 0}), bytes({ESC, 'a', 1}), bytes({ESC, 'a', 2})},
        bytes({ESC, 'm'}),
        bytes({ESC, 'v', 140}),
    };
    static const Dialeto daruma{
        bytes({ESC, '@'}),
        {bytes({ESC, 'j', 0}), bytes({ESC, 'j', 1}), bytes({ESC, 'j', 2})},
        bytes({ESC, 'm'}),
        bytes({ESC, 'p'}),
        true,
    };
    static const Dialeto diebold{
        bytes({ESC, '@'}),
        {bytes({ESC, 'a', 0}), bytes({ESC, 'a', 1}), bytes({ESC, 'a', 2})},
        bytes({GS, 'V', 1}),
        bytes({ESC, 'p', 0, 25, 250}),
    };
    switch (modelo) {
    case Modelo::Bematech: return bematech;
    case Modelo::Daruma: return daruma;
    case Modelo::Diebold: return diebold;
    case Modelo::Epson:
    case Modelo::Elgin:
    case Modelo::Texto: break;
    }
    return escPos;
}

class CodificadorEscPos {
public:
    explicit CodificadorEscPos(const Dialeto& d) : m_d(d) {}

    void operator()(const Texto& t) { m_out += textoImpressora(t.texto); }
    void operator()(const Zerar&) { m_out += m_d.iniciar; }
    void operator()(const Alinhar& a) { m_out += m_d.alinhar[static_cast<std::size_t>(a.alinhamento)]; }
    void operator()(const FimLinha&) { m_out += LF; }
    void operator()(const CorteParcial&) { m_out += m_d.corteParcial; }
    void operator()(const BarrasMostrar& b)
    {
        m_mostrar = b.mostrar;
        if (!m_d.barrasDaruma) m_out += bytes({GS, 'H', b.mostrar ? 2 : 0});
    }
    void operator()(const BarrasLargura& b)
    {
        m_largura = b.largura;
        if (!m_d.barrasDaruma) m_out += bytes({GS, 'w', std::clamp(b.largura, 2, 6)});
    }
    void operator()(const BarrasAltura& b)
    {
        m_altura = b.altura;
        if (!m_d.barrasDaruma) m_out += bytes({GS, 'h', std::clamp(b.altura, 1, 255)});
    }
    void operator()(const CodigoBarras& c)
    {
        if (!codigoBarrasValido(c.tipo, c.digitos)) {
            m_out += textoImpressora(c.digitos);
            m_out += LF;
            return;
        }
        const QByteArray digitos = c.digitos.toLatin1();
        if (m_d.barrasDaruma) {
            m_out += bytes({ESC, 'b', c.tipo == TipoBarras::Ean13 ? 1 : 4, std::clamp(m_largura, 2, 5),
                            std::clamp(m_altura, 50, 200), m_mostrar ? 1 : 0});
            m_out += digitos;
            m_out += '\0';
        } else {
            m_out += bytes({GS, 'k', c.tipo == TipoBarras::Ean13 ? 67 : 70, static_cast<int>(digitos.size())});
            m_out += digitos;
        }
    }

    QByteArray resultado() const { return m_out; }

private:
    const Dialeto& m_d;
    QByteArray m_out;
    bool m_mostrar = false;
    int m_largura = 3;
    int m_altura = 90;
};

// Plain text: lines padded to their alignment within the columns, ended by CR LF.
class CodificadorTexto {
public:
    explicit CodificadorTexto(int colunas) : m_colunas(colunas) {}

    void operator()(const Texto& t) { m_linha += t.texto; }
    void operator()(const Zerar&) { m_alinhamento = Alinhamento::Esquerda; }
    void operator()(const Alinhar& a) { m_alinhamento = a.alinhamento; }
    void operator()(const FimLinha&) { fecharLinha(); }
    void operator()(const CorteParcial&) {}
    void operator()(const BarrasMostrar&) {}
    void operator()(const BarrasLargura&) {}
    void operator()(const BarrasAltura&) {}
    void operator()(const CodigoBarras& c)
    {
        m_linha += c.digitos;
        fecharLinha();
    }

    QByteArray resultado() const { return m_out + textoImpressora(m_linha); }

private:
    void fecharLinha()
    {
        const qsizetype folga = std::max<qsizetype>(0, m_colunas - m_linha.size());
        qsizetype esquerda = 0;
        if (m_alinhamento == Alinhamento::Centro) esquerda = folga / 2;
        else if (m_alinhamento == Alinhamento::Direita) esquerda = folga;
        m_out += textoImpressora(QString(esquerda, u' ') + m_linha);
        m_out += "\r\n";
        m_linha.clear();
    }

    int m_colunas;
    QString m_linha;
    Alinhamento m_alinhamento = Alinhamento::Esquerda;
    QByteArray m_out;
};

}  // namespace

std::optional<Modelo> modeloPorNome(const QString& nome)
{
    static const std::array<std::pair<QStringView, Modelo>, 6> nomes = {{
        {u"TEXTO", Modelo::Texto},
        {u"BEMATECH", Modelo::Bematech},
        {u"EPSON", Modelo::Epson},
        {u"DARUMA", Modelo::Daruma},
        {u"ELGIN", Modelo::Elgin},
        {u"DIEBOLD", Modelo::Diebold},
    }};
    for (const auto& [n, m] : nomes) {
        if (nome == n) return m;
    }
    return std::nullopt;
}

QByteArray codificar(const std::vector<Comando>& comandos, Modelo modelo, int colunas)
{
    if (modelo == Modelo::Texto) {
        CodificadorTexto c(colunas);
        for (const auto& cmd : comandos) std::visit(c, cmd);
        return c.resultado();
    }
    CodificadorEscPos c(dialeto(modelo));
    for (const auto& cmd : comandos) std::visit(c, cmd);
    return c.resultado();
}

QByteArray pulsoGaveta(Modelo modelo)
{
    return modelo == Modelo::Texto ? QByteArray() : dialeto(modelo).gaveta;
}

QByteArray pedidoStatus(Modelo modelo)
{
    return modelo == Modelo::Texto ? QByteArray() : QByteArray("\x10\x04\x04", 3);
}

StatusPapel lerStatusPapel(QByteArrayView resposta)
{
    for (qsizetype i = resposta.size() - 1; i >= 0; --i) {
        const auto b = static_cast<quint8>(resposta[i]);
        if ((b & 0x93) != 0x12) continue;
        return (b & 0x60) != 0 ? StatusPapel::Ausente : StatusPapel::Presente;
    }
    return StatusPapel::Incompleto;
}

}  // namespace qv::escpos
