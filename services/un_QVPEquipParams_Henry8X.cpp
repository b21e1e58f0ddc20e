#include "services/un_QVPEquipParams_Henry8X.h"

namespace qv {

namespace {

const QString kNuIpEquipamento = QStringLiteral("NU_IPEQUIPAMENTO");
const QString kNuPorta = QStringLiteral("NU_PORTA");
const QString kTpModoTrabalho = QStringLiteral("TP_MODOTRABALHO");
const QString kTpTipoComunicacao = QStringLiteral("TP_TIPOCOMUNICACAO");
const QString kNuLeitoraAcesso = QStringLiteral("NU_LEITORAACESSO");
const QString kNuLeitoraCredenciado = QStringLiteral("NU_LEITORACREDENCIADO");
const QString kTpExpedidorAcesso = QStringLiteral("TP_EXPEDIDORACESSO");
const QString kTxUrlSnapShotDLink = QStringLiteral("TX_URLSNAPSHOTDLINK");
const QString kNuTempoValidade = QStringLiteral("NU_TEMPOVALIDADE");

constexpr int kTempoValidadeMinutos = 10;

}  // namespace

void TQVPEquipParams_Henry8X::inicializar()
{
    TQVPEquipParams::inicializar();
}

QString TQVPEquipParams_Henry8X::IPEquipamento()
{
    return getParam(kNuIpEquipamento, QStringLiteral("192.168.0.200"));
}

void TQVPEquipParams_Henry8X::setIPEquipamento(const QString& value)
{
    setParam(kNuIpEquipamento, value);
}

int TQVPEquipParams_Henry8X::Porta()
{
    return getParamInt(kNuPorta, 3000);
}

void TQVPEquipParams_Henry8X::setPorta(int value)
{
    setParamInt(kNuPorta, value);
}

int TQVPEquipParams_Henry8X::ModoTrabalho()
{
    return getParamInt(kTpModoTrabalho, 1);
}

void TQVPEquipParams_Henry8X::setModoTrabalho(int value)
{
    setParamInt(kTpModoTrabalho, value);
}

int TQVPEquipParams_Henry8X::TipoComunicacao()
{
    return getParamInt(kTpTipoComunicacao, 0);
}

void TQVPEquipParams_Henry8X::setTipoComunicacao(int value)
{
    setParamInt(kTpTipoComunicacao, value);
}

int TQVPEquipParams_Henry8X::NumLeitoraAcesso()
{
    return getParamInt(kNuLeitoraAcesso, 3);
}

void TQVPEquipParams_Henry8X::setNumLeitoraAcesso(int value)
{
    setParamInt(kNuLeitoraAcesso, value);
}

int TQVPEquipParams_Henry8X::NumLeitoraCredenciado()
{
    return getParamInt(kNuLeitoraCredenciado, 3);
}

void TQVPEquipParams_Henry8X::setNumLeitoraCredenciado(int value)
{
    setParamInt(kNuLeitoraCredenciado, value);
}

int TQVPEquipParams_Henry8X::TipoExpedidorAcesso()
{
    return getParamInt(kTpExpedidorAcesso, 2);
}

void TQVPEquipParams_Henry8X::setTipoExpedidorAcesso(int value)
{
    setParamInt(kTpExpedidorAcesso, value);
}

QString TQVPEquipParams_Henry8X::URLSnapShotDLink()
{
    return getParam(kTxUrlSnapShotDLink, QString());
}

void TQVPEquipParams_Henry8X::setURLSnapShotDLink(const QString& value)
{
    setParam(kTxUrlSnapShotDLink, value);
}

int TQVPEquipParams_Henry8X::TempoValidade() const
{
    return kTempoValidadeMinutos;
}

void TQVPEquipParams_Henry8X::setTempoValidade(int value)
{
    setParamInt(kNuTempoValidade, value);
}

}  // namespace qv
