#pragma once
// What the parameter frames of an equipment show and store, apart from their controls: the
// values read from a parameter set (a missing one stores its default), the check of every
// typed value before any is stored, and the writing of the values into the set.

#include "services/equip_validacao.h"
#include "services/un_QVPEquipParams_GertecBuscaPrecoG2.h"
#include "services/un_QVPEquipParams_Henry8X.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <span>

namespace qv {

// A typed value refused: the component that holds it and the message.
struct TRecusaParametro {
    QString objeto;
    QString mensagem;
};

// The Henry 8X frame: texts as typed, list positions as chosen.
struct TCamposHenry8X {
    QString ip;
    QString porta;
    int modoTrabalho = 0;
    QString portaServico;
    QString leitoraAcesso;
    QString leitoraCredenciado;
    int tipoExpedidor = 0;
    QString urlSnapShot;
};

// Throws ConversionError when a stored number is not one.
TCamposHenry8X lerCamposHenry8X(TQVPEquipParams_Henry8X& params);
// The first refused field, in the order of the frame; `portasOutros` are the service ports of
// the other active equipment.
std::optional<TRecusaParametro> validarCamposHenry8X(const TCamposHenry8X& campos, std::span<const int> portasOutros);
// Stores the checked values (PortaServico, IP, Porta, ModoTrabalho, TipoExpedidorAcesso, the
// two readers, URL) and answers the set's text.
QString gravarCamposHenry8X(const TCamposHenry8X& campos, TQVPEquipParams_Henry8X& params);

// The Gertec G2 frame; `acao` is the position of "Direção" ("Ambos", "Saída", "Entrada", blank).
struct TCamposGertecG2 {
    int acao = 0;
    QString ip;  // empty: the first lane
    QString layoutCarro;
    QString layoutMoto;
    QString layoutCaminhonete;
};

TCamposGertecG2 lerCamposGertecG2(TQVPEquipParams_GertecBuscaPrecoG2& params);
std::optional<TRecusaParametro> validarCamposGertecG2(const TCamposGertecG2& campos);
QString gravarCamposGertecG2(const TCamposGertecG2& campos, TQVPEquipParams_GertecBuscaPrecoG2& params);

// The service port the daemon opens for a stored text (the default when unset); nothing when
// the text does not load.
std::optional<int> portaServicoDoTexto(const QString& texto);

// Models the daemon drives as a Henry 8X.
bool modeloDirigidoPorHenry8X(std::int64_t modelo);
std::span<const std::int64_t> modelosHenry8X();

}  // namespace qv
