#pragma once
// The record engine of a registration screen: the main row and its dependent tables, the
// state of the window's operation, keys, status column, audit stamps, rights and
// confirmations. Every operation that writes (Gravar, Excluir) runs in the window's one
// transaction and is committed once; on failure it is rolled back whole and the typed
// values are put back in the datasets, so the user can correct and save again.
// A screen derives from it for its defaults, checks and extra writes.

#include "backoffice/framework/cadastro_ambiente.h"
#include "backoffice/framework/cadastro_tipos.h"
#include "backoffice/framework/escritas_conferidas.h"
#include "core/un_falha_banco.h"
#include "core/un_validacao_texto.h"
#include "platform/fb/dataset.h"
#include "platform/fb/transaction.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <optional>
#include <vector>

class TRegistroCadastro {
public:
    static constexpr std::int64_t kSituacaoAtivo = 1;
    static constexpr std::int64_t kSituacaoExcluido = 2;

    TRegistroCadastro(TAmbienteCadastro& ambiente, const TDescricaoCadastro& descricao);
    virtual ~TRegistroCadastro();
    TRegistroCadastro(const TRegistroCadastro&) = delete;
    TRegistroCadastro& operator=(const TRegistroCadastro&) = delete;

    const TDescricaoCadastro& descricao() const { return FDescricao; }
    TAmbienteCadastro& ambiente() const { return FAmbiente; }
    // ID forms have a generator: key `ID`, status `GEN_SITUACAO_ID`; the others `HANDLE25`
    // and `FL_STATUS`.
    bool formID() const { return !FDescricao.nomeGeneratorID.trimmed().isEmpty(); }
    QString colunaChave() const;
    QString colunaStatus() const;

    TFormEdicaoState estado() const { return FEstado; }
    qv::fb::DataSet& dados() { return *FDados; }
    const qv::fb::DataSet& dados() const { return *FDados; }
    // A dependent or list by its name (its table unless named otherwise); null when none.
    qv::fb::DataSet* dataSet(const QString& nome) const;
    // The main dataset for a blank table name, else the dependent.
    qv::fb::DataSet* dataSetDaTabela(const QString& tabela) const;

    bool emEdicao() const;   // the main row is being inserted or edited
    bool inserindo() const;
    bool temRegistro() const;
    // The loaded row's key as text; empty when there is none.
    QString chave() const;
    // A field of the current row of the main dataset or of a dependent; null without a row.
    qv::fb::Value valor(const QString& coluna, const QString& tabela = {}) const;
    // Changes a field of a row being inserted or edited; false when there is none or the
    // column is missing.
    bool definirValor(const QString& coluna, const qv::fb::Value& valor, const QString& tabela = {});

    bool permiteAlterar() const { return FPermiteAlterar; }
    void setPermiteAlterar(bool v) { FPermiteAlterar = v; }
    bool permiteExcluir() const { return FPermiteExcluir; }
    void setPermiteExcluir(bool v) { FPermiteExcluir = v; }
    bool inativaOnExcluir() const { return FInativaOnExcluir; }
    void setInativaOnExcluir(bool v) { FInativaOnExcluir = v; }
    bool operacaoCancelada() const { return FOperacaoCancelada; }
    // Off: errors of GetSQL, Novo and Gravar are collected instead of shown.
    bool exibirMensagemExcecao() const { return FExibirMensagemExcecao; }
    void setExibirMensagemExcecao(bool v) { FExibirMensagemExcecao = v; }
    QString getMensagensErro() const { return FListErro.join(QLatin1Char('\n')); }
    // Component name of the field a refused check points at; empty when none.
    const QString& campoComErro() const { return FCampoComErro; }

    // The operations of the form. Each answers whether it did its work; refusals and
    // errors have been told to the user.
    bool GetSQL(const QString& prCod);
    bool Novo();
    bool alterar();
    bool Gravar();
    bool Cancelar();
    bool Excluir();
    // The row's status column reads active (a missing value counts as active).
    bool ativo() const;
    // Toggles only the status column between active and inactive, in one transaction;
    // inactivating needs the delete right and passes podeExcluir.
    bool trocarSituacao();
    // The rights test of visualizar.
    bool podeVisualizar();
    // Reads a dependent again for the loaded row (after its own dialog changed it).
    void reabrirDataSet(qv::fb::DataSet& dataSet);
    // The same for a screen's own reload: a failure is told (the list is then empty) and
    // answers false.
    bool recarregarDataSet(qv::fb::DataSet& dataSet);
    // The profile's right on one of the screen's functions, told to the user when refused.
    bool validarFuncao(const QString& funcao);

    // The rule of the column a field writes; null when the catalogue has none for it. A
    // catalogue that cannot be read throws qv::fb::Error.
    const qv::fb::ColumnRule* regraDoCampo(const TCampoTela& campo);

    // Read-only SELECT over the program's attachment, opened (lookups of the screen).
    std::unique_ptr<qv::fb::DataSet> abrirLista(const QString& sql, const qv::fb::Params& parametros = {});

protected:
    // Defaults of a new row (after the stamps and the dependents' rows).
    virtual void novoRegistro() {}
    // Checks before saving; a refusal shows its own message and may name a field.
    virtual bool validarDados() { return true; }
    // Writes of the screen before the main row is posted (rows it refers to), in the same
    // transaction; the row's key is already drawn.
    virtual void antesGravar() {}
    // Writes of the screen after the main row was posted, in the same transaction.
    virtual bool depoisGravar() { return true; }
    // Writes of the screen that read the dependent rows, after those were posted, in the
    // same transaction.
    virtual void depoisGravarDependentes() {}
    virtual void antesAbrirDataSet() {}
    virtual void depoisAbrirDataSet() {}
    // Whether Gravar marks the row active.
    virtual bool marcarAtivoAoGravar() const { return true; }
    // Checked after the delete question, and before inactivating; a refusal shows its own
    // message.
    virtual bool podeExcluir() { return true; }
    // Writes of the screen after the row was deleted or inactivated, in the same transaction.
    virtual void depoisExcluir() {}
    virtual bool podeCancelar() { return true; }
    virtual bool depoisCancelar() { return true; }
    // The caption the screen gives a column of `tabela` (the main table or a dependent's);
    // empty when none of its fields shows it. A screen adds the columns it fills from a
    // field in other tables.
    virtual QString rotuloDaColuna(const QString& tabela, const QString& coluna) const;

    void apontarCampo(const QString& objeto) { FCampoComErro = objeto; }
    // A field the record requires: its column (of dependent `tabela`; empty: the main table),
    // its caption in the warning and its editor.
    struct TCampoExigido {
        QString coluna;
        QString rotulo;
        QString objeto;
        bool texto = false;  // blank also when only spaces, not only when null
        QString tabela = {};
    };
    // Warns of the first field left blank and points at its editor; true when none is.
    bool exigidosPreenchidos(std::initializer_list<TCampoExigido> campos);
    qv::fb::Transaction& transacao() { return *FTransacao; }
    QString novoHandle25(const QString& tabela);
    std::int64_t novoID(const QString& gerador);
    QString textoParaCod() const;

private:
    struct Dependente {
        TAcaoDataSet acao;
        std::unique_ptr<qv::fb::DataSet> dataSet;
        bool sqlGerado = false;
    };
    // A dataset as it was before a write, to be put back when the write fails.
    struct Retrato {
        qv::fb::DataSet* dataSet;
        qv::fb::DataSet::State estado;
        int indice;
        qv::fb::Row linha;
    };

    void prepararDataSet(const TAcaoDataSet& acao);
    void abrirDataSetsAcao();
    void inserirDataSetsAcao();
    void editarDataSetsAcao();
    void gravarDataSetsAcao();
    void excluirDataSetsAcao();
    void cancelarDataSetsAcao();
    void carimbarInclusao();
    void carimbarAlteracao();
    void editarPrincipal();
    // Marks the row being saved active; a row without its status column is told and saved.
    void marcarAtivo();
    void atribuirChaves(qv::fb::DataSet& ds, const QString& coluna, const QString& gerador, bool id);
    std::vector<Retrato> retratar() const;
    void restaurar(const std::vector<Retrato>& retratos);
    void encerrarLeitura();
    void apontarParametros();
    void relatarErro(const QString& erro, const QString& operacao, bool coletavel);
    // The keys and status of a new dependent row, drawn once: a form restored after a failed
    // save keeps them, so a repeat can never store the row twice.
    void prepararNovoDependente(Dependente& d);
    // How a failed write ended when it did not simply fail: the answer of its commit lost
    // and what it wrote found stored (the row of `cod` is loaded again and the text shown), or
    // its row removed at another station (told, and the form reloaded). `texto` receives what
    // to tell when it simply failed or could not be decided.
    enum class TFimEscrita { Gravada, Removida, Falhou };
    TFimEscrita fimDaEscrita(const std::exception& erro, const QString& cod, QString& texto);
    bool mostrarGravado(const QString& chaveGravada, const QString& texto);
    // A failure read for the user: a value the database refused is told as it is, anything
    // else with the operation's name. Read it before rolling back: a lost connection is
    // attached again here.
    struct TFalhaLida {
        QString texto;
        bool recusaDeValor = false;
    };
    TFalhaLida lerFalha(const std::exception& erro);
    void relatarFalha(const TFalhaLida& falha, const QString& operacao, bool coletavel);
    qv::TContextoFalha contextoFalha() const;
    // The table a field's column belongs to; empty for a list registered by SELECT.
    QString tabelaDoCampo(const TCampoTela& campo) const;
    // Each field of a row being written against its column: a required one left empty, a
    // character the column's character set lacks or a text too long is warned of and the
    // field pointed at.
    bool camposCabem();
    // podeExcluir, whose reading of the database may fail: the failure is told and refuses.
    bool exclusaoPermitida(const QString& operacao);
    QString usuarioLogado() const;

    TAmbienteCadastro& FAmbiente;
    const TDescricaoCadastro& FDescricao;
    std::unique_ptr<qv::fb::Transaction> FTransacao;
    std::unique_ptr<qv::fb::Transaction> FLeitura;
    std::unique_ptr<qv::fb::DataSet> FDados;
    std::vector<Dependente> FListDataSetAcao;
    TFormEdicaoState FEstado = fesVazio;
    bool FPermiteAlterar = true;
    bool FPermiteExcluir = true;
    bool FInativaOnExcluir = true;
    bool FOperacaoCancelada = false;
    bool FExibirMensagemExcecao = true;
    bool FSqlGerado = false;
    // The rows the current write posted, read back after a lost commit answer.
    TEscritasConferidas FEscritas;
    QStringList FListErro;
    QString FCampoComErro;
    qv::TColunasBanco FColunas;
};

// The first column of the first row of a read in its own transaction, or nothing.
std::optional<qv::fb::Value> primeiroValor(TDBFuncoesFIB& db, const QString& sql,
                                           const std::vector<std::pair<QString, qv::fb::Value>>& params);
