#include "services/un_QVPEquipParams_GertecBuscaPrecoG2.h"

namespace qv {

namespace {

const QString kNuAcao = QStringLiteral("NU_ACAO");
const QString kNuIpEquipamento = QStringLiteral("NU_IPEQUIPAMENTO");
const QString kTxLayoutCartaoCarro = QStringLiteral("TX_LAYOUTCARTAOCARRO");
const QString kTxLayoutCartaoMoto = QStringLiteral("TX_LAYOUTCARTAOMOTO");
const QString kTxLayoutCartaoCaminhonete = QStringLiteral("TX_LAYOUTCARTAOCAMINHONETE");

const QString kLayoutPadrao = QStringLiteral("N");

}  // namespace

void TQVPEquipParams_GertecBuscaPrecoG2::inicializar()
{
    TQVPEquipParams::inicializar();
}

int TQVPEquipParams_GertecBuscaPrecoG2::Acao()
{
    return getParamInt(kNuAcao, 0);
}

void TQVPEquipParams_GertecBuscaPrecoG2::setAcao(int value)
{
    setParamInt(kNuAcao, value);
}

QString TQVPEquipParams_GertecBuscaPrecoG2::IPEquipamento()
{
    return getParam(kNuIpEquipamento, QString()).trimmed();
}

void TQVPEquipParams_GertecBuscaPrecoG2::setIPEquipamento(const QString& value)
{
    setParam(kNuIpEquipamento, value);
}

QString TQVPEquipParams_GertecBuscaPrecoG2::LayoutCartaoCarro()
{
    return getParam(kTxLayoutCartaoCarro, kLayoutPadrao);
}

void TQVPEquipParams_GertecBuscaPrecoG2::setLayoutCartaoCarro(const QString& value)
{
    setParam(kTxLayoutCartaoCarro, value);
}

QString TQVPEquipParams_GertecBuscaPrecoG2::LayoutCartaoMoto()
{
    return getParam(kTxLayoutCartaoMoto, kLayoutPadrao);
}

void TQVPEquipParams_GertecBuscaPrecoG2::setLayoutCartaoMoto(const QString& value)
{
    setParam(kTxLayoutCartaoMoto, value);
}

QString TQVPEquipParams_GertecBuscaPrecoG2::LayoutCartaoCaminhonete()
{
    return getParam(kTxLayoutCartaoCaminhonete, kLayoutPadrao);
}

void TQVPEquipParams_GertecBuscaPrecoG2::setLayoutCartaoCaminhonete(const QString& value)
{
    setParam(kTxLayoutCartaoCaminhonete, value);
}

}  // namespace qv
