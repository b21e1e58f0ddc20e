#pragma once
// The system's settings as the terminal, the screens and the business functions ask for
// them: installation settings of "CONFIG.INI" and the database's PARAMETROSIS rows. Nothing
// is cached, so a change takes effect at the next call.

#include <QString>

class TDBFuncoesFIB;
class TFuncoes;

class TParametros {
public:
    TParametros(TDBFuncoesFIB& dbFuncoes, const TFuncoes& funcoes);

    // "CONFIG.INI": a missing or empty key is written back with its default. A boolean or
    // number that does not read as one throws qv::ConversionError; a failed write-back
    // throws qv::ini::FileError.
    bool getParamSvrAcessoAcessa() const;
    QString getParamSvrAcessoHost() const;
    int getParamSvrAcessoPorta() const;
    QString getParamNFSCidade() const;
    bool getParamUsaNFS() const;
    bool getParamIguinoraDVCodBar() const;
    QString getParamTipoCodBar() const;
    bool getParamUsaCodBar() const;
    bool getParamPrintCodBarras() const;
    bool getParamPrintCodBarrasSaida() const;
    QString getParamSmartCardModelo() const;
    bool getParamUsaSmartCard() const;
    bool getParamUsaColetorSaida() const;
    bool getParamUsaExpedidorEntrada() const;
    bool getParamUsaExpedidorEntradaOnline() const;

    // PARAMETROSIS: false or empty when the row is missing, a null flag is false. Database
    // errors throw qv::fb::Error.
    bool getParamEncerrarCaixaAutomaticamente() const;
    bool getParamExigirAnotacaoBaixaTolerancia() const;
    bool getParamRegistraSaidaBaixa() const;
    bool getParamUsaCorVeiculo() const;
    bool getParamUsaMarcaModelo() const;
    QString getParamTipoEntidadeCliente() const;
    QString getParamTipoEntidadeFornecedor() const;
    QString getParamTipoEntidadeFuncionario() const;
    QString getParamTipoPessoaFisica() const;
    QString getParamTabelaPrecoCartaoPerdido() const;
    QString getParamTabelaPrecoRotativo() const;
    QString getParamTabelaPrecoRotativoCaminhonete() const;
    QString getParamTabelaPrecoRotativoMoto() const;
    // NU_TEMPOEXTRATOLERANCIASAIDA: minutes after a release during which an exit reader
    // still opens; 5 when there is no such row.
    int getParamTempoExtraToleranciaSaida() const;

private:
    QString iniText(const char* section, const char* key, const char* defaultValue) const;
    bool iniBoolean(const char* section, const char* key, const char* defaultValue) const;
    bool flag(const char* name) const;
    QString handle(const char* name) const;

    TDBFuncoesFIB& m_dbFuncoes;
    const TFuncoes& m_funcoes;
};
