/*
 * Moves equipment settings between parameter sets and the plain field structs of their frames. For
 * each frame a read function fills the struct, a check function returns the first refusal, and a
 * write function stores the values and returns the set's text. The write functions check nothing
 * themselves, so the check has to come first. The remaining functions answer which service port a
 * stored text means and which models count as a Henry 8X.
 */
#include "services/equip_campos_frame.h"

#include "core/un_conversao.h"

#include <algorithm>
#include <array>

namespace qv {

namespace {

// The single source for both the listing and the membership test below, so the two cannot
// disagree. The numbers are not contiguous: 6 is not in the list.
constexpr std::array<std::int64_t, 6> kModelosHenry8X{1, 2, 3, 4, 5, 7};

// Attaches the component name to a field's refusal; an empty refusal means the value passed and
// stays empty.
std::optional<TRecusaParametro> recusa(const char* objeto, const TRecusaCampo& mensagem)
{
    if (!mensagem) return std::nullopt;
    return TRecusaParametro{QLatin1String(objeto), *mensagem};
}

}  // namespace

TCamposHenry8X lerCamposHenry8X(TQVPEquipParams_Henry8X& params)
{
    TCamposHenry8X c;
    c.portaServico = QString::number(params.PortaServico());
    c.ip = params.IPEquipamento();
    c.porta = QString::number(params.Porta());
    c.leitoraAcesso = QString::number(params.NumLeitoraAcesso());
    c.leitoraCredenciado = QString::number(params.NumLeitoraCredenciado());
    c.urlSnapShot = params.URLSnapShotDLink();
    c.modoTrabalho = params.ModoTrabalho();
    c.tipoExpedidor = params.TipoExpedidorAcesso();
    return c;
}

std::optional<TRecusaParametro> validarCamposHenry8X(const TCamposHenry8X& c, std::span<const int> portasOutros)
{
    // All checks run before the loop looks at any result, so each must cope with text an earlier
    // one refused. The array order decides which message wins: for the IP, the text check comes
    // before the address check.
    const std::optional<TRecusaParametro> recusas[] = {
        recusa("edtIP", validarTextoParametro(QStringLiteral("IP:"), c.ip)),
        recusa("edtIP", validarEnderecoEquipamento(c.ip)),
        recusa("edtPorta", validarPortaEquipamento(c.porta)),
        recusa("edtPortaServico", validarPortaServico(c.portaServico, portasOutros)),
        recusa("edtLeitoraRotativo", validarNumeroLeitora(QStringLiteral("Leitora Rotativo:"), c.leitoraAcesso)),
        recusa("edtLeitoraCredenciado",
               validarNumeroLeitora(QStringLiteral("Leitora Credenciado:"), c.leitoraCredenciado)),
        recusa("edtURLSnapShot", validarTextoParametro(QStringLiteral("URL SnapShot"), c.urlSnapShot)),
        recusa("edtURLSnapShot", validarUrlSnapShot(c.urlSnapShot)),
    };
    for (const auto& r : recusas)
        if (r) return r;
    return std::nullopt;
}

QString gravarCamposHenry8X(const TCamposHenry8X& c, TQVPEquipParams_Henry8X& params)
{
    // Values are stored one by one with no undo, so the texts must have passed
    // validarCamposHenry8X. The two list positions are not covered by that check and are stored as
    // they come.
    params.setPortaServico(textToInteger(c.portaServico));
    params.setIPEquipamento(c.ip);
    params.setPorta(textToInteger(c.porta));
    params.setModoTrabalho(c.modoTrabalho);
    params.setTipoExpedidorAcesso(c.tipoExpedidor);
    params.setNumLeitoraAcesso(textToInteger(c.leitoraAcesso));
    params.setNumLeitoraCredenciado(textToInteger(c.leitoraCredenciado));
    params.setURLSnapShotDLink(c.urlSnapShot);
    return params.Params();
}

TCamposGertecG2 lerCamposGertecG2(TQVPEquipParams_GertecBuscaPrecoG2& params)
{
    TCamposGertecG2 c;
    c.acao = params.Acao();
    c.ip = params.IPEquipamento();
    c.layoutCarro = params.LayoutCartaoCarro();
    c.layoutMoto = params.LayoutCartaoMoto();
    c.layoutCaminhonete = params.LayoutCartaoCaminhonete();
    return c;
}

std::optional<TRecusaParametro> validarCamposGertecG2(const TCamposGertecG2& c)
{
    const std::optional<TRecusaParametro> recusas[] = {
        recusa("edtIP", validarTextoParametro(QStringLiteral("IP:"), c.ip)),
        recusa("edtIP", c.ip.isEmpty() ? TRecusaCampo() : validarEnderecoEquipamento(c.ip)),
        recusa("edtCartaoCarro", validarTextoParametro(QStringLiteral("Cartão Carro:"), c.layoutCarro)),
        recusa("edtCartaoMoto", validarTextoParametro(QStringLiteral("Cartão Moto:"), c.layoutMoto)),
        recusa("edtCartaoCaminhonete", validarTextoParametro(QStringLiteral("Cartão Caminhonete"), c.layoutCaminhonete)),
    };
    for (const auto& r : recusas)
        if (r) return r;
    return std::nullopt;
}

QString gravarCamposGertecG2(const TCamposGertecG2& c, TQVPEquipParams_GertecBuscaPrecoG2& params)
{
    params.setAcao(c.acao);
    params.setIPEquipamento(c.ip);
    params.setLayoutCartaoCarro(c.layoutCarro);
    params.setLayoutCartaoMoto(c.layoutMoto);
    params.setLayoutCartaoCaminhonete(c.layoutCaminhonete);
    return params.Params();
}

std::optional<int> portaServicoDoTexto(const QString& texto)
{
    // Uses the base parameter class, so the port can be read without knowing the equipment's
    // model. A failure while loading or reading becomes an empty result, not an exception.
    try {
        TQVPEquipParams params;
        params.setParams(texto);
        return params.PortaServico();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The view stays valid for the whole program, as the array has static storage.
std::span<const std::int64_t> modelosHenry8X() { return kModelosHenry8X; }

bool modeloDirigidoPorHenry8X(std::int64_t modelo)
{
    return std::find(kModelosHenry8X.begin(), kModelosHenry8X.end(), modelo) != kModelosHenry8X.end();
}

}  // namespace qv
