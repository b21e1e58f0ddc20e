#include "core/un_parametro.h"

#include "core/un_conversao.h"
#include "core/un_dbfuncoesFIB.h"
#include "core/un_funcoes.h"

namespace {

const QString kNameParam = QStringLiteral("NM_PARAMETROSIS");
const QString kFlagSql = QStringLiteral("SELECT FL_PARAMFLAG FROM PARAMETROSIS  WHERE NM_PARAMETROSIS = :NM_PARAMETROSIS");
const QString kHandleSql =
    QStringLiteral("SELECT CD_PARAMHANDLE25 FROM PARAMETROSIS  WHERE NM_PARAMETROSIS = :NM_PARAMETROSIS");

}  // namespace

TParametros::TParametros(TDBFuncoesFIB& dbFuncoes, const TFuncoes& funcoes)
    : m_dbFuncoes(dbFuncoes), m_funcoes(funcoes)
{
}

QString TParametros::iniText(const char* section, const char* key, const char* defaultValue) const
{
    return m_funcoes.getINIParam(QString::fromLatin1(section), QString::fromLatin1(key),
                                 QString::fromLatin1(defaultValue));
}

bool TParametros::iniBoolean(const char* section, const char* key, const char* defaultValue) const
{
    return qv::textToBoolean(iniText(section, key, defaultValue));
}

// A name may stand in more than one row (seeding steps insert without a guard); the first
// row the server returns answers, as when the rows were read through a dataset.
bool TParametros::flag(const char* name) const
{
    const auto dataSet = m_dbFuncoes.getNovoDataSetSelect(kFlagSql);
    dataSet->setParam(kNameParam, QString::fromLatin1(name));
    dataSet->open();
    if (dataSet->isEmpty()) return false;
    const qv::fb::Value& value = dataSet->field(0);
    return !value.isNull() && value.asInt64() != 0;
}

QString TParametros::handle(const char* name) const
{
    const auto dataSet = m_dbFuncoes.getNovoDataSetSelect(kHandleSql);
    dataSet->setParam(kNameParam, QString::fromLatin1(name));
    dataSet->open();
    if (dataSet->isEmpty()) return {};
    return dataSet->field(0).asString();
}

bool TParametros::getParamSvrAcessoAcessa() const { return iniBoolean("SVRACESSO", "ACESSA", "FALSE"); }
QString TParametros::getParamSvrAcessoHost() const { return iniText("SVRACESSO", "HOST", ""); }
int TParametros::getParamSvrAcessoPorta() const { return qv::textToInteger(iniText("SVRACESSO", "PORTA", "6000")); }
QString TParametros::getParamNFSCidade() const { return iniText("NFS", "CIDADE", ""); }
bool TParametros::getParamUsaNFS() const { return iniBoolean("NFS", "USANFS", "FALSE"); }
bool TParametros::getParamIguinoraDVCodBar() const { return iniBoolean("CODBAR", "IGUINORADVCODBAR", "TRUE"); }
QString TParametros::getParamTipoCodBar() const { return iniText("CODBAR", "TIPOCODBAR", "EAN13"); }
bool TParametros::getParamUsaCodBar() const { return iniBoolean("CODBAR", "USACODBAR", "FALSE"); }
bool TParametros::getParamPrintCodBarras() const { return iniBoolean("PRINT", "CODBARRAS", "FALSE"); }
bool TParametros::getParamPrintCodBarrasSaida() const { return iniBoolean("PRINT", "CODBARRASSAIDA", "FALSE"); }
QString TParametros::getParamSmartCardModelo() const { return iniText("SMARTCARD", "SMARTCARDMODELO", ""); }
bool TParametros::getParamUsaSmartCard() const { return iniBoolean("SMARTCARD", "USASMARTCARD", "FALSE"); }
bool TParametros::getParamUsaColetorSaida() const { return iniBoolean("SMARTCARD", "USACOLETORSAIDA", "FALSE"); }
bool TParametros::getParamUsaExpedidorEntrada() const
{
    return iniBoolean("SMARTCARD", "USAEXPEDIDORENTRADA", "FALSE");
}
bool TParametros::getParamUsaExpedidorEntradaOnline() const
{
    return iniBoolean("SMARTCARD", "USAEXPEDIDORENTRADAONLINE", "FALSE");
}

bool TParametros::getParamEncerrarCaixaAutomaticamente() const { return flag("FL_ENCERRARCAIXAAUTOMATICAMENTE"); }
bool TParametros::getParamExigirAnotacaoBaixaTolerancia() const { return flag("FL_EXIGIRANOTACAOBAIXATOLERANCIA"); }
bool TParametros::getParamRegistraSaidaBaixa() const { return flag("FL_REGISTRA_SAIDA_BAIXA"); }
bool TParametros::getParamUsaCorVeiculo() const { return flag("FL_USA_COR_VEICULO"); }
bool TParametros::getParamUsaMarcaModelo() const { return flag("FL_USA_MARCAMODELO"); }
QString TParametros::getParamTipoEntidadeCliente() const { return handle("PK_TIPOENTIDADECLIENTE"); }
QString TParametros::getParamTipoEntidadeFornecedor() const { return handle("PK_TIPOENTIDADEFORNECEDOR"); }
QString TParametros::getParamTipoEntidadeFuncionario() const { return handle("PK_TIPOENTIDADEFUNCIONARIO"); }
QString TParametros::getParamTipoPessoaFisica() const { return handle("PK_TIPOPESSOAFISICA"); }
QString TParametros::getParamTabelaPrecoCartaoPerdido() const { return handle("PK_TABELAPRECOCARTAOPERDIDO"); }
QString TParametros::getParamTabelaPrecoRotativo() const { return handle("PK_TABELAPRECOROTATIVO"); }
QString TParametros::getParamTabelaPrecoRotativoCaminhonete() const
{
    return handle("PK_TABELAPRECOROTATIVOCAMINHONETE");
}
QString TParametros::getParamTabelaPrecoRotativoMoto() const { return handle("PK_TABELAPRECOROTATIVOMOTO"); }

int TParametros::getParamTempoExtraToleranciaSaida() const
{
    const auto dataSet = m_dbFuncoes.getNovoDataSetSelect(
        QStringLiteral("SELECT VL_PARAMETRO FROM PARAMETROSIS WHERE NM_PARAMETROSIS = :NM_PARAMETROSIS"));
    dataSet->setParam(kNameParam, QStringLiteral("NU_TEMPOEXTRATOLERANCIASAIDA"));
    dataSet->open();
    if (dataSet->isEmpty()) return 5;
    return dataSet->field(0).asInteger();
}
