/*
 * Keeps one record of a registration form, its main row and the dependent datasets tied to it, and
 * carries it through loading, inserting, editing, saving, cancelling and excluding. GetSQL loads
 * the row and its dependents by key, Novo and alterar put them into edit, and Gravar checks the
 * values, posts main row and dependents and commits them together. The datasets share FTransacao,
 * while lists are read in the separate read-only FLeitura. Posted rows are noted in FEscritas, so
 * that a commit with an unknown outcome can be checked against the database.
 */
#include "backoffice/framework/cadastro_registro.h"

#include "backoffice/framework/cadastro_mensagens.h"
#include "core/un_dbfuncoesFIB.h"
#include "core/un_falha_banco.h"
#include "core/un_funcoes.h"
#include "platform/fb/error.h"

#include <exception>

using qv::fb::DataSet;
using qv::fb::Value;

namespace {

const QString kHandle25 = QStringLiteral("HANDLE25");
const QString kID = QStringLiteral("ID");
const QString kFlStatus = QStringLiteral("FL_STATUS");
const QString kGenSituacao = QStringLiteral("GEN_SITUACAO_ID");

bool editando(const DataSet& ds)
{
    return ds.state() == DataSet::State::Edit || ds.state() == DataSet::State::Insert;
}

// A closed dataset counts as having no row, so callers need no separate isOpen test.
bool temLinha(const DataSet& ds)
{
    return ds.isOpen() && !ds.isEmpty();
}

// A lost connection is attached again here, before the datasets are read back.
QString textoDoErro(const std::exception& erro)
{
    return qv::textoFalha(erro);
}

// Options for the transaction that serves lists, which has no writes to make.
qv::fb::TransactionOptions somenteLeitura()
{
    qv::fb::TransactionOptions opcoes;
    opcoes.readOnly = true;
    return opcoes;
}

}  // namespace

TRegistroCadastro::TRegistroCadastro(TAmbienteCadastro& ambiente, const TDescricaoCadastro& descricao)
    : FAmbiente(ambiente),
      FDescricao(descricao),
      FTransacao(std::make_unique<qv::fb::Transaction>(*ambiente.db.getDatabase())),
      FLeitura(std::make_unique<qv::fb::Transaction>(*ambiente.db.getDatabase(), somenteLeitura())),
      FDados(std::make_unique<DataSet>(*FTransacao)),
      FInativaOnExcluir(descricao.inativaOnExcluir),
      FColunas(ambiente.db)
{
    // With auto commit off, a post stays pending in FTransacao until Gravar, Excluir or
    // trocarSituacao commits, so a failure half way can undo the whole write.
    FDados->setAutoCommit(false);
    for (const TAcaoDataSet& acao : FDescricao.dependentes) prepararDataSet(acao);
}

TRegistroCadastro::~TRegistroCadastro()
{
    // Datasets go before the transactions they work in.
    FListDataSetAcao.clear();
    FDados.reset();
}

// Forms are keyed either by a numeric ID or by a HANDLE25 text. formID() decides, and generators,
// filters and status columns follow the same choice.
QString TRegistroCadastro::colunaChave() const
{
    return formID() ? kID : kHandle25;
}

QString TRegistroCadastro::colunaStatus() const
{
    // Some ID tables (vehicle makes, models, colours) still carry only FL_STATUS.
    if (formID() && FDados && FDados->isOpen() && !FDados->hasField(kGenSituacao) && FDados->hasField(kFlStatus))
        return kFlStatus;
    return formID() ? kGenSituacao : kFlStatus;
}

namespace {

// The value goes by the column and not by the kind of form, because colunaStatus may answer
// FL_STATUS on an ID form. In FL_STATUS 0 is active and 1 inactive.
Value statusAtivo(const QString& coluna)
{
    return coluna == kGenSituacao ? Value(TRegistroCadastro::kSituacaoAtivo) : Value(0);
}

Value statusInativo(const QString& coluna)
{
    return coluna == kGenSituacao ? Value(TRegistroCadastro::kSituacaoExcluido) : Value(1);
}

}  // namespace

// Looks a dependent up by its Nome, or by its Table when Nome is empty, ignoring case. An entry
// with a Nome is therefore not found by its table name. The pointer stays owned by the list, and
// null means no match.
DataSet* TRegistroCadastro::dataSet(const QString& nome) const
{
    for (const Dependente& d : FListDataSetAcao) {
        const QString& seu = d.acao.Nome.isEmpty() ? d.acao.Table : d.acao.Nome;
        if (seu.compare(nome, Qt::CaseInsensitive) == 0) return d.dataSet.get();
    }
    return nullptr;
}

// An empty table name means the main dataset. The result can be null for an unknown name, so
// callers test it.
DataSet* TRegistroCadastro::dataSetDaTabela(const QString& tabela) const
{
    return tabela.isEmpty() ? FDados.get() : dataSet(tabela);
}

bool TRegistroCadastro::emEdicao() const
{
    return editando(*FDados);
}

bool TRegistroCadastro::inserindo() const
{
    return FDados->state() == DataSet::State::Insert;
}

bool TRegistroCadastro::temRegistro() const
{
    return temLinha(*FDados);
}

// Gives an empty text when there is no row, no key column or the reading throws. textoParaCod
// turns that into -1, so callers need no error path of their own.
QString TRegistroCadastro::chave() const
{
    try {
        if (!temRegistro() || !FDados->hasField(colunaChave())) return {};
        return FDados->fieldByName(colunaChave()).asString().trimmed();
    } catch (const std::exception&) {
        return {};
    }
}

// A missing dataset, row or column gives a null Value, which the caller cannot tell from a column
// holding NULL. ativo and exigidosPreenchidos rely on this.
Value TRegistroCadastro::valor(const QString& coluna, const QString& tabela) const
{
    const DataSet* ds = dataSetDaTabela(tabela);
    if (!ds || !temLinha(*ds) || !ds->hasField(coluna)) return {};
    return ds->fieldByName(coluna);
}

// Writes only into a dataset already in edit or insert and does not open the edit itself. False
// tells that nothing was set.
bool TRegistroCadastro::definirValor(const QString& coluna, const Value& novo, const QString& tabela)
{
    DataSet* ds = dataSetDaTabela(tabela);
    if (!ds || !editando(*ds) || !ds->hasField(coluna)) return false;
    ds->setFieldValue(coluna, novo);
    return true;
}

bool TRegistroCadastro::validarFuncao(const QString& funcao)
{
    return validarFuncaoTela(FAmbiente.seguranca, FDescricao.segNomeTela, funcao);
}

bool TRegistroCadastro::podeVisualizar()
{
    return validarFuncao(FDescricao.funcoes.visualizar);
}

// Runs in FLeitura so that ending the read does not touch pending work in FTransacao. The
// transaction is committed before the list is returned, and on failure it is rolled back before
// the exception goes on, so the next list starts clear.
std::unique_ptr<DataSet> TRegistroCadastro::abrirLista(const QString& sql, const qv::fb::Params& parametros)
{
    auto lista = std::make_unique<DataSet>(*FLeitura);
    lista->setSelectSql(sql);
    lista->setParams(parametros);
    try {
        lista->open();
    } catch (...) {
        if (FLeitura->isActive()) FLeitura->rollback();
        throw;
    }
    FLeitura->commit();
    return lista;
}

// An empty key is turned into an exception, so a row cannot go on to be saved without one. The
// callers' catch blocks report it.
QString TRegistroCadastro::novoHandle25(const QString& tabela)
{
    const QString chave = FAmbiente.db.getGenerator(tabela);
    if (chave.isEmpty()) throw qv::fb::Error(QStringLiteral("Não foi possível gerar a chave de ") + tabela);
    return chave;
}

std::int64_t TRegistroCadastro::novoID(const QString& gerador)
{
    const std::int64_t id = FAmbiente.db.getGenID(gerador);
    if (id < 0) throw qv::fb::Error(QStringLiteral("Não foi possível ler o gerador ") + gerador);
    return id;
}

QString TRegistroCadastro::usuarioLogado() const
{
    const QString id = FAmbiente.idUsuarioLogado ? FAmbiente.idUsuarioLogado().trimmed() : QString();
    return id.isEmpty() ? QStringLiteral("0000000000000000000000001") : id;
}

// Collectable errors go to FListErro for the form to show later, unless FExibirMensagemExcecao
// asks for the message at once. Errors that are not collectable are shown at once in either case.
void TRegistroCadastro::relatarErro(const QString& erro, const QString& operacao, bool coletavel)
{
    const QString texto = msgVerificarFuncao(erro, operacao);
    if (coletavel && !FExibirMensagemExcecao)
        FListErro.append(texto);
    else
        TFuncoes::msgErroOK(texto);
}

// Separates a value the database refused from other failures. Reading is kept apart from
// relatarFalha because the text must be taken before the rollback, while the message is shown
// after the typed values are back.
TRegistroCadastro::TFalhaLida TRegistroCadastro::lerFalha(const std::exception& erro)
{
    if (auto recusa = qv::textoFalhaDados(erro, contextoFalha())) return {*recusa, true};
    return {textoDoErro(erro), false};
}

void TRegistroCadastro::relatarFalha(const TFalhaLida& falha, const QString& operacao, bool coletavel)
{
    // A refused value is told as a plain notice, without the operation name that
    // msgVerificarFuncao adds, since the user can correct it.
    if (!falha.recusaDeValor) {
        relatarErro(falha.texto, operacao, coletavel);
    } else if (coletavel && !FExibirMensagemExcecao) {
        FListErro.append(falha.texto);
    } else {
        TFuncoes::msgAvisoOK(falha.texto);
    }
}

// The lambda holds this object, so the context must not outlive the record. It lets an error text
// use the label on the screen in place of the column name.
qv::TContextoFalha TRegistroCadastro::contextoFalha() const
{
    qv::TContextoFalha contexto;
    contexto.rotulo = [this](const QString& tabela, const QString& coluna) { return rotuloDaColuna(tabela, coluna); };
    return contexto;
}

// A field names its dataset, which may be an alias (Nome), while column rules go by the real
// table. Suppose a dependent has Nome X and Table Y: a field with tabela X yields Y. No match
// gives an empty text.
QString TRegistroCadastro::tabelaDoCampo(const TCampoTela& campo) const
{
    if (campo.tabela.isEmpty()) return FDescricao.nomeTabela.trimmed();
    for (const Dependente& d : FListDataSetAcao) {
        const QString& nome = d.acao.Nome.isEmpty() ? d.acao.Table : d.acao.Nome;
        if (nome.compare(campo.tabela, Qt::CaseInsensitive) == 0) return d.acao.Table.trimmed();
    }
    return {};
}

const qv::fb::ColumnRule* TRegistroCadastro::regraDoCampo(const TCampoTela& campo)
{
    const QString tabela = tabelaDoCampo(campo);
    return tabela.isEmpty() ? nullptr : FColunas.regra(tabela, campo.coluna);
}

// With an empty table the first field that has this column wins. Otherwise the field's resolved
// table must match too, because the same column name may occur in several tables.
QString TRegistroCadastro::rotuloDaColuna(const QString& tabela, const QString& coluna) const
{
    for (const TCampoTela& c : FDescricao.campos) {
        if (c.coluna.compare(coluna, Qt::CaseInsensitive) != 0) continue;
        if (tabela.isEmpty() || tabelaDoCampo(c).compare(tabela, Qt::CaseInsensitive) == 0) return c.rotulo;
    }
    return {};
}

// Compares the values in edit with the column rules before anything is posted, so the user gets a
// notice on the field and not a server error. It stops at the first problem. Fields with no
// dataset in edit, no such column or no known rule are passed over.
bool TRegistroCadastro::camposCabem()
{
    for (const TCampoTela& c : FDescricao.campos) {
        // What is stored of a password is its hash, not what was typed.
        if (c.editor == TTipoEditor::Senha) continue;
        const DataSet* ds = dataSetDaTabela(c.tabela);
        const QString tabela = tabelaDoCampo(c);
        if (!ds || !editando(*ds) || !ds->hasField(c.coluna) || tabela.isEmpty()) continue;
        const qv::fb::ColumnRule* regra = FColunas.regra(tabela, c.coluna);
        if (!regra) continue;
        const Value& v = ds->fieldByName(c.coluna);
        QString aviso;
        // A read-only field is the program's to fill. A blank text is left to the screen's
        // checks, as the server takes it (the editors turn a blank field into NULL).
        if (regra->notNull && !c.somenteLeitura && v.isNull())
            aviso = msgPreencherCampo(c.rotulo);
        else if (!v.isNull())
            aviso = qv::verificarTexto(c.rotulo, v.asString(), *regra, c.editor == TTipoEditor::Memo);
        if (aviso.isEmpty()) continue;
        TFuncoes::msgAvisoOK(aviso);
        apontarCampo(c.objeto);
        return false;
    }
    return true;
}

// podeExcluir may read the database, so an exception from it is reported and counts as a refusal.
bool TRegistroCadastro::exclusaoPermitida(const QString& operacao)
{
    try {
        return podeExcluir();
    } catch (const std::exception& erro) {
        relatarErro(textoDoErro(erro), operacao, false);
        return false;
    }
}

// Ends the transaction after a read so that none stays open while the user looks at or types into
// the record. Call it only when no post is pending, since it rolls back.
void TRegistroCadastro::encerrarLeitura()
{
    // The rows are in memory; nothing was written.
    if (FTransacao->isActive()) FTransacao->rollback();
}

// The key -1 stands for no record: dependents opened with it are meant to come back empty, as for
// a row not yet saved.
QString TRegistroCadastro::textoParaCod() const
{
    const QString k = chave();
    return k.isEmpty() ? QStringLiteral("-1") : k;
}

// Dependents ---------------------------------------------------------------------------------

void TRegistroCadastro::prepararDataSet(const TAcaoDataSet& acao)
{
    Dependente d{acao, std::make_unique<DataSet>(*FTransacao), false};
    d.dataSet->setAutoCommit(false);
    if (!acao.Sql.isEmpty()) {
        d.dataSet->setSelectSql(acao.Sql);
    } else {
        // The condition 0 = 0 lets later ones be added with "and". For Table T with Key and
        // ForeingKey F set, the result is SELECT * FROM T WHERE 0 = 0 and F = :COD. Without that
        // pair the form's own key column is compared.
        QString sql = QStringLiteral("SELECT * FROM ") + acao.Table + QStringLiteral(" WHERE 0 = 0");
        if (!acao.OpenAll) {
            if (!acao.Key.isEmpty() && !acao.ForeingKey.isEmpty())
                sql += QStringLiteral(" and ") + acao.ForeingKey + QStringLiteral(" = :COD ");
            else
                sql += QStringLiteral(" and ") + colunaChave() + QStringLiteral(" = :COD ");
        }
        // Inactive rows are left out here on HANDLE25 forms only. ID forms get their dependents
        // unfiltered, whatever ExbirInativos says.
        if (!acao.ExbirInativos && !formID()) sql += QStringLiteral(" and FL_STATUS = 0 ");
        d.dataSet->setSelectSql(sql);
    }
    FListDataSetAcao.push_back(std::move(d));
}

// Reads the dependents under the key of the main row, so FDados must be open first. With OpenAll
// the generated select has no COD parameter, hence none is set.
void TRegistroCadastro::abrirDataSetsAcao()
{
    for (Dependente& d : FListDataSetAcao) {
        if (!d.acao.Open) continue;
        d.dataSet->close();
        if (!d.acao.OpenAll) d.dataSet->setParam(QStringLiteral("COD"), textoParaCod());
        d.dataSet->open();
        // The modifying statements are generated once per dataset and kept across later openings.
        // An entry without a Table or Key gets none here.
        if (!d.sqlGerado && !d.acao.Table.isEmpty() && !d.acao.Key.isEmpty()) {
            d.dataSet->generateModifySql(d.acao.Table, {formID() ? kID : kHandle25});
            d.sqlGerado = true;
        }
    }
}

// Works on the datasets GetSQL has just opened. One not open or not marked Post gets no new row.
void TRegistroCadastro::inserirDataSetsAcao()
{
    for (Dependente& d : FListDataSetAcao) {
        if (!d.acao.Post || !d.dataSet->isOpen()) continue;
        d.dataSet->append();
        prepararNovoDependente(d);
    }
}

// An existing row goes into edit. A dataset without one is read again under the current key and,
// if still empty, gets a new row, so the screen has somewhere to put what is typed.
void TRegistroCadastro::editarDataSetsAcao()
{
    for (Dependente& d : FListDataSetAcao) {
        if (!d.acao.Edit) continue;
        DataSet& ds = *d.dataSet;
        if (temLinha(ds)) {
            ds.edit();
            continue;
        }
        ds.close();
        ds.setParam(QStringLiteral("COD"), textoParaCod());
        ds.open();
        if (ds.isEmpty()) {
            ds.append();
            prepararNovoDependente(d);
        }
    }
}

// With id true, gerador names the generator of a numeric key. Otherwise it is passed on to
// getGenerator for a text key. A dataset lacking the column is left alone.
void TRegistroCadastro::atribuirChaves(DataSet& ds, const QString& coluna, const QString& gerador, bool id)
{
    if (!ds.hasField(coluna)) return;
    if (id)
        ds.setFieldValue(coluna, novoID(gerador));
    else
        ds.setFieldValue(coluna, novoHandle25(gerador));
}

// May run twice for the same row, when it is appended and again just before its post. The key is
// drawn only while it is null, so the second call keeps the first key, but the status is set to
// active both times.
void TRegistroCadastro::prepararNovoDependente(Dependente& d)
{
    DataSet& ds = *d.dataSet;
    const QString gerador = d.acao.Genereitor.isEmpty() ? d.acao.Table : d.acao.Genereitor;
    const auto semChave = [&ds](const QString& coluna) { return ds.hasField(coluna) && ds.fieldByName(coluna).isNull(); };
    if (d.acao.Key.compare(kHandle25, Qt::CaseInsensitive) == 0) {
        if (semChave(kHandle25)) atribuirChaves(ds, kHandle25, gerador, false);
        if (!formID() && ds.hasField(kFlStatus)) ds.setFieldValue(kFlStatus, 0);
    } else if (d.acao.Key.compare(kID, Qt::CaseInsensitive) == 0) {
        if (semChave(kID)) atribuirChaves(ds, kID, gerador, true);
        if (ds.hasField(kGenSituacao)) ds.setFieldValue(kGenSituacao, kSituacaoAtivo);
    }
}

// Runs after the main row is posted and inside the same transaction. Datasets that are neither in
// edit nor in insert have nothing to save and are skipped.
void TRegistroCadastro::gravarDataSetsAcao()
{
    for (Dependente& d : FListDataSetAcao) {
        DataSet& ds = *d.dataSet;
        if (!d.acao.Post || !editando(ds)) continue;
        if (ds.state() == DataSet::State::Insert) prepararNovoDependente(d);
        ds.post();
        // Noted after the post, so that the entry describes a write the server has accepted.
        FEscritas.gravada(ds, d.acao.Table, d.acao.Key);
    }
}

void TRegistroCadastro::excluirDataSetsAcao()
{
    for (Dependente& d : FListDataSetAcao) {
        DataSet& ds = *d.dataSet;
        if (!d.acao.Delete || !temLinha(ds)) continue;
        if (editando(ds)) ds.cancel();
        // Cancelling a row that was being inserted can leave the dataset empty, so the test is
        // repeated.
        if (!temLinha(ds)) continue;
        if (FInativaOnExcluir) {
            ds.edit();
            if (ds.hasField(kFlStatus) && !formID())
                ds.setFieldValue(kFlStatus, 1);
            else if (ds.hasField(kGenSituacao))
                ds.setFieldValue(kGenSituacao, kSituacaoExcluido);
            ds.post();
            FEscritas.gravada(ds, d.acao.Table, d.acao.Key);
        } else {
            // The key has to be read before deleteRecord, since the row is gone afterwards.
            if (ds.hasField(d.acao.Key)) FEscritas.excluida(d.acao.Table, d.acao.Key, ds.fieldByName(d.acao.Key));
            ds.deleteRecord();
        }
    }
}

void TRegistroCadastro::cancelarDataSetsAcao()
{
    for (Dependente& d : FListDataSetAcao)
        if (editando(*d.dataSet)) d.dataSet->cancel();
}

// Closes first so that the new COD takes effect on opening. The read transaction is then ended,
// which means this must not run while posts are pending.
void TRegistroCadastro::reabrirDataSet(DataSet& ds)
{
    ds.close();
    try {
        ds.setParam(QStringLiteral("COD"), textoParaCod());
    } catch (const qv::fb::Error&) {
        // A list without the parameter reads all its rows.
    }
    ds.open();
    encerrarLeitura();
}

bool TRegistroCadastro::recarregarDataSet(DataSet& ds)
{
    try {
        reabrirDataSet(ds);
        return true;
    } catch (const std::exception& erro) {
        // The text is taken first because reading it may attach a lost connection again, which the
        // rollback that follows depends on.
        const QString texto = textoDoErro(erro);
        encerrarLeitura();
        TFuncoes::msgErroOK(texto);
        return false;
    }
}

// After an insert the datasets still carry the -1 they were opened with. Without this a later
// reopen would look for that key and lose sight of the saved row.
void TRegistroCadastro::apontarParametros()
{
    // A new row's key is known only now; later readings of the datasets go by it.
    const QString cod = textoParaCod();
    FDados->setParam(QStringLiteral("COD"), cod);
    for (Dependente& d : FListDataSetAcao)
        if (d.acao.Open && !d.acao.OpenAll) d.dataSet->setParam(QStringLiteral("COD"), cod);
}

// Stamps -------------------------------------------------------------------------------------

void TRegistroCadastro::carimbarInclusao()
{
    if (FDados->hasField(QStringLiteral("COD_USUARIO_INCLUIU")))
        FDados->setFieldValue(QStringLiteral("COD_USUARIO_INCLUIU"), Value(usuarioLogado()).asInt64());
    if (FDados->hasField(QStringLiteral("DT_INCLUIU")))
        FDados->setFieldValue(QStringLiteral("DT_INCLUIU"), FAmbiente.db.getDataHoraServidor());
}

void TRegistroCadastro::carimbarAlteracao()
{
    if (FDados->hasField(QStringLiteral("COD_USUARIO_ALTEROU")))
        FDados->setFieldValue(QStringLiteral("COD_USUARIO_ALTEROU"), usuarioLogado());
    if (FDados->hasField(QStringLiteral("DT_ALTEROU")))
        FDados->setFieldValue(QStringLiteral("DT_ALTEROU"), FAmbiente.db.getDataHoraServidor());
}

void TRegistroCadastro::editarPrincipal()
{
    FDados->edit();
    carimbarAlteracao();
}

// Snapshot of the typed values -------------------------------------------------------------

std::vector<TRegistroCadastro::Retrato> TRegistroCadastro::retratar() const
{
    // Holds state, position and values for the main dataset and the open dependents. A closed
    // dataset is left out, and one with no current row is kept with empty values.
    std::vector<Retrato> retratos;
    const auto guardar = [&retratos](DataSet& ds) {
        if (!ds.isOpen()) return;
        const int indice = ds.currentIndex();
        retratos.push_back({&ds, ds.state(), indice, indice >= 0 ? ds.row(indice) : qv::fb::Row()});
    };
    guardar(*FDados);
    for (const Dependente& d : FListDataSetAcao) guardar(*d.dataSet);
    return retratos;
}

// Puts the datasets back as they were before a failed save. Each is reread, then an inserted row
// is appended again, an edited one is found by its index and reopened for edit, and one that was
// just being viewed is only repositioned.
void TRegistroCadastro::restaurar(const std::vector<Retrato>& retratos)
{
    for (const Retrato& r : retratos) {
        DataSet& ds = *r.dataSet;
        if (editando(ds)) ds.cancel();
        // What the failed write left in memory is gone from the database: read it again.
        ds.reopen();
        if (r.estado == DataSet::State::Insert) {
            ds.append();
        } else if (r.estado == DataSet::State::Edit) {
            ds.moveTo(r.indice);
            ds.edit();
        } else {
            if (r.indice >= 0) ds.moveTo(r.indice);
            continue;
        }
        // The key is among the values copied back, so a repeated save uses the key already drawn.
        // The loop stops at the shorter of the two sizes, in case the field count differs.
        for (int i = 0; i < int(r.linha.size()) && i < ds.fieldCount(); ++i) ds.setFieldValue(i, r.linha[size_t(i)]);
    }
    encerrarLeitura();
}

// Operations ---------------------------------------------------------------------------------

bool TRegistroCadastro::GetSQL(const QString& prCod)
{
    try {
        // Pending edits in the dependents are dropped first, since they belong to the record about
        // to be replaced.
        cancelarDataSetsAcao();
        FDados->close();
        QString sql = FDescricao.sqlRegistro;
        // Without a select of its own, a form with table T and an ID key gets SELECT * FROM T
        // WHERE ID = :COD. A custom select must also take its key as COD.
        if (sql.trimmed().isEmpty())
            sql = QStringLiteral("SELECT * FROM ") + FDescricao.nomeTabela.trimmed() + QStringLiteral(" WHERE ")
                  + colunaChave() + QStringLiteral(" = :COD ");
        FDados->setSelectSql(sql);
        FDados->setParam(QStringLiteral("COD"), prCod);
        antesAbrirDataSet();
        FDados->open();
        depoisAbrirDataSet();
        // Generated on the first load and kept for later ones.
        if (!FSqlGerado && !FDescricao.nomeTabela.trimmed().isEmpty()) {
            FDados->generateModifySql(FDescricao.nomeTabela.trimmed(), {colunaChave()});
            FSqlGerado = true;
        }
        abrirDataSetsAcao();
        encerrarLeitura();
        return true;
    } catch (const std::exception& erro) {
        // Read first: a lost connection is attached again before the rollback.
        const QString texto = textoDoErro(erro);
        encerrarLeitura();
        relatarErro(texto, QStringLiteral("GetSQL"), true);
        return false;
    }
}

// Loads with key -1 to have the datasets open with their columns, then appends. After a failure
// the user may try again, and the loop starts over from a fresh load.
bool TRegistroCadastro::Novo()
{
    if (!validarFuncao(FDescricao.funcoes.novo)) return false;
    FEstado = fesInsercao;
    FCampoComErro.clear();
    for (;;) {
        if (!GetSQL(QStringLiteral("-1"))) {
            FEstado = fesVazio;
            return false;
        }
        try {
            FDados->append();
            carimbarInclusao();
            inserirDataSetsAcao();
            novoRegistro();
            // Keys are drawn after novoRegistro, so that hook cannot count on them, and a HANDLE25
            // it sets is replaced here. On an ID form whose table also has HANDLE25 both keys may
            // be filled.
            if (FDescricao.novoHandle25 && FDados->hasField(kHandle25))
                FDados->setFieldValue(kHandle25, novoHandle25(FDescricao.nomeTabela));
            if (formID()) atribuirChaves(*FDados, kID, FDescricao.nomeGeneratorID, true);
            // The new row exists only in the dataset, so ending the transaction loses nothing and
            // leaves none open while the user types.
            encerrarLeitura();
            return true;
        } catch (const std::exception& erro) {
            const QString texto = textoDoErro(erro);
            encerrarLeitura();
            const int resposta = TFuncoes::msgConfirmacaoSimNao(MsgCadastro::kErroNovo + QLatin1Char('\n')
                                                                + MsgCadastro::kTentarNovamente);
            // Both levels are cancelled before a retry or a return, so that no half prepared row
            // stays in insert. An answer of 0 means yes.
            cancelarDataSetsAcao();
            if (emEdicao()) FDados->cancel();
            if (resposta == 0) continue;
            relatarErro(texto, QStringLiteral("Novo"), true);
            FEstado = fesVazio;
            return false;
        }
    }
}

bool TRegistroCadastro::alterar()
{
    if (!validarFuncao(FDescricao.funcoes.alterar)) return false;
    FEstado = fesAlteracao;
    FCampoComErro.clear();
    // Being in edit already counts as success and leaves the values untouched. With no record
    // loaded the state goes back to empty and the answer is false.
    if (!temRegistro() || emEdicao()) {
        if (!emEdicao()) FEstado = fesVazio;
        return emEdicao();
    }
    if (!FPermiteAlterar) {
        TFuncoes::msgAvisoOK(msgVerificarFuncao(comSuporte(MsgCadastro::kAlterarDesabilitado), QStringLiteral("alterar")));
        FEstado = fesVazio;
        return false;
    }
    try {
        editarPrincipal();
        editarDataSetsAcao();
        encerrarLeitura();
        return true;
    } catch (const std::exception& erro) {
        const QString texto = textoDoErro(erro);
        encerrarLeitura();
        // The main row may have entered edit before a dependent failed, so both are taken out of
        // it.
        cancelarDataSetsAcao();
        if (emEdicao()) FDados->cancel();
        relatarErro(texto, QStringLiteral("alterar"), false);
        FEstado = fesVazio;
        return false;
    }
}

// Goes through rights, checks, status and key, snapshot, posts and commit, in that order. Until
// the snapshot nothing has been posted, so an earlier failure leaves the typed values in place,
// and a later one rolls back and restores them.
bool TRegistroCadastro::Gravar()
{
    if (!emEdicao()) return false;
    // The right is tested again: the row may have reached edit some other way.
    if (!validarFuncao(inserindo() ? FDescricao.funcoes.novo : FDescricao.funcoes.alterar)) return false;
    FCampoComErro.clear();
    try {
        if (!validarDados() || !camposCabem()) {
            // A check may have locked a row: it is let go with the refusal.
            encerrarLeitura();
            return false;
        }
    } catch (const std::exception& erro) {
        // The checks read the database; the typed values stay as they are.
        const QString texto = textoDoErro(erro);
        encerrarLeitura();
        relatarErro(texto, QStringLiteral("Gravar"), true);
        return false;
    }
    // Entries from an earlier save would otherwise be compared with the database along with this
    // one.
    FEscritas.limpar();
    bool resultado = false;
    try {
        if (marcarAtivoAoGravar()) marcarAtivo();
        if (inserindo()) {
            // Drawn once for the row (at Novo): a save repeated after an unknown outcome
            // cannot store it twice.
            const QString coluna = formID() ? kID : kHandle25;
            const bool semChave = FDados->hasField(coluna) && FDados->fieldByName(coluna).isNull();
            if (semChave && (formID() || FDescricao.novoHandle25))
                atribuirChaves(*FDados, coluna, formID() ? FDescricao.nomeGeneratorID : FDescricao.nomeTabela, formID());
        }
    } catch (const std::exception& erro) {
        relatarErro(textoDoErro(erro), QStringLiteral("Gravar"), true);
        return false;
    }
    // Taken after the key is drawn, so the restored row keeps it, and before antesGravar, so that
    // changes the hook makes to the fields are not carried into a second attempt.
    const std::vector<Retrato> retratos = retratar();
    const QString cod = chave();
    try {
        antesGravar();
        // The main row goes first because the dependents refer to it. A failure in any step up to
        // the commit undoes them together.
        FDados->post();
        FEscritas.gravada(*FDados, FDescricao.nomeTabela, colunaChave());
        // A false from depoisGravar does not stop the save: the dependents are still posted and
        // the commit made, and the value is what Gravar returns. To undo the write the hook has to
        // throw.
        resultado = depoisGravar();
        gravarDataSetsAcao();
        depoisGravarDependentes();
        FTransacao->commit();
        apontarParametros();
        FEstado = fesVisualizacao;
        return resultado;
    } catch (const std::exception& erro) {
        TFalhaLida falha;
        // These two failures do not simply mean the values were refused: the write may have been
        // stored after all, or the row is gone. Only when fimDaEscrita answers Falhou is there
        // something to restore.
        if (dynamic_cast<const qv::fb::CommitOutcomeUnknown*>(&erro) || dynamic_cast<const qv::fb::RowNotFound*>(&erro)) {
            const TFimEscrita fim = fimDaEscrita(erro, cod, falha.texto);
            if (fim == TFimEscrita::Gravada) return resultado;
            if (fim == TFimEscrita::Removida) return false;
        } else {
            falha = lerFalha(erro);
        }
        try {
            // The rollback comes before restaurar, which would otherwise read back the rows of the
            // failed write. If the restoring itself fails, that is told here and the first failure
            // is still reported below.
            if (FTransacao->isActive()) FTransacao->rollback();
            restaurar(retratos);
        } catch (const std::exception& outro) {
            TFuncoes::msgErroOK(msgVerificarFuncao(textoDoErro(outro), QStringLiteral("Gravar")));
        }
        relatarFalha(falha, QStringLiteral("Gravar"), true);
        return false;
    }
}

// Sorts a failed write into stored, row removed or failed. In the first two cases the record is
// loaded again and the user told here. For Falhou only texto is filled, and the caller must roll
// back and report.
TRegistroCadastro::TFimEscrita TRegistroCadastro::fimDaEscrita(const std::exception& erro, const QString& cod, QString& texto)
{
    if (dynamic_cast<const qv::fb::RowNotFound*>(&erro)) {
        // Another station deleted the row under the edit: nothing of the write stays.
        try {
            if (FTransacao->isActive()) FTransacao->rollback();
        } catch (const std::exception&) {
            // The reload below reads afresh.
        }
        GetSQL(cod);
        FEstado = fesVazio;
        TFuncoes::msgAvisoOK(MsgCadastro::kRegistroRemovido);
        return TFimEscrita::Removida;
    }
    if (!dynamic_cast<const qv::fb::CommitOutcomeUnknown*>(&erro)) {
        texto = textoDoErro(erro);
        return TFimEscrita::Falhou;
    }
    // The callback compares the writes noted in FEscritas with the database, which is why the
    // callers clear that list before they start writing.
    const TDesfechoFalha desfecho =
        qv::desfechoFalha(erro, [&] { return FEscritas.conferem(*FAmbiente.db.getDatabase()); });
    if (desfecho.gravada) {
        mostrarGravado(cod, desfecho.texto);
        return TFimEscrita::Gravada;
    }
    texto = desfecho.texto;
    return TFimEscrita::Falhou;
}

// Loads the record as stored and moves to viewing. The parameters are set again because the row
// may have been an insert until now.
bool TRegistroCadastro::mostrarGravado(const QString& chaveGravada, const QString& texto)
{
    if (!GetSQL(chaveGravada)) return false;
    apontarParametros();
    FEstado = fesVisualizacao;
    TFuncoes::msgAvisoOK(texto);
    return true;
}

// A form without the status column gets a notice, but the save goes on.
void TRegistroCadastro::marcarAtivo()
{
    try {
        if (FDados->hasField(colunaStatus())) {
            FDados->setFieldValue(colunaStatus(), statusAtivo(colunaStatus()));
            return;
        }
    } catch (const std::exception&) {
        // Told below; the row is saved all the same.
    }
    TFuncoes::msgAvisoOK(MsgCadastro::kStatusNaoLocalizado + QLatin1Char('\n') + MsgCadastro::kReiniciarFormulario);
}

// The result is the answer of depoisCancelar, not a sign that the edit was dropped.
// FOperacaoCancelada is set only when the whole sequence ran without an exception.
bool TRegistroCadastro::Cancelar()
{
    if (!emEdicao() || !podeCancelar()) return false;
    bool resultado = false;
    try {
        FDados->cancel();
        cancelarDataSetsAcao();
        resultado = depoisCancelar();
        if (FTransacao->isActive()) FTransacao->rollback();
        FOperacaoCancelada = true;
    } catch (const std::exception& erro) {
        TFuncoes::msgErroOK(msgVerificarFuncao(textoDoErro(erro), QStringLiteral("Cancelar")));
    }
    return resultado;
}

// Either marks the record inactive or deletes it, as FInativaOnExcluir says. Whatever the outcome,
// the state ends as empty once the right has been granted.
bool TRegistroCadastro::Excluir()
{
    if (!validarFuncao(FDescricao.funcoes.excluir)) return false;
    FEstado = fesExclusao;
    bool resultado = false;
    // Kept before any change, since the noting of the deletion and the reload after a failure both
    // need the key.
    const QString cod = chave();
    // podeExcluir is asked last, after the user has confirmed, because it may lock a row. Its
    // refusal ends in the rollback at the bottom.
    if (temRegistro() && !emEdicao()
        && TFuncoes::msgConfirmacaoSimNao(MsgCadastro::kConfirmaExclusao) == 0
        && exclusaoPermitida(QStringLiteral("Excluir"))) {
        FEscritas.limpar();
        try {
            // Marking inactive does not look at FPermiteExcluir, which guards real deletion only.
            // Here the main row may go first, as no row is removed.
            if (FInativaOnExcluir) {
                editarPrincipal();
                FDados->setFieldValue(colunaStatus(), statusInativo(colunaStatus()));
                FDados->post();
                FEscritas.gravada(*FDados, FDescricao.nomeTabela, colunaChave());
                excluirDataSetsAcao();
                resultado = true;
            } else if (!FPermiteExcluir) {
                TFuncoes::msgAvisoOK(comSuporte(MsgCadastro::kExcluirDesabilitado));
            } else {
                // Dependent rows first: they refer to the main row.
                excluirDataSetsAcao();
                FEscritas.excluida(FDescricao.nomeTabela, colunaChave(), cod);
                FDados->deleteRecord();
                resultado = true;
            }
            if (resultado) {
                depoisExcluir();
                FTransacao->commit();
            }
        } catch (const std::exception& erro) {
            resultado = false;
            QString texto;
            // RowNotFound gives Removida, where resultado stays false and nothing more is shown,
            // since fimDaEscrita has already told the user.
            const TFimEscrita fim = fimDaEscrita(erro, cod, texto);
            if (fim == TFimEscrita::Gravada) {
                resultado = true;
            } else if (fim == TFimEscrita::Falhou) {
                if (FTransacao->isActive()) FTransacao->rollback();
                // The datasets hold what the database no longer has: load the row again.
                GetSQL(cod);
                TFuncoes::msgErroOK(msgVerificarFuncao(texto, QStringLiteral("Excluir")));
            }
        }
    }
    // A refusal of podeExcluir may have locked a row.
    if (!resultado && FTransacao->isActive()) FTransacao->rollback();
    FEstado = fesVazio;
    return resultado;
}

bool TRegistroCadastro::ativo() const
{
    const Value v = valor(colunaStatus());
    // A null status, which also covers a missing row or column, counts as active.
    if (v.isNull()) return true;
    return v.asInt64() == statusAtivo(colunaStatus()).asInt64();
}

// Switches the main row between active and inactive and commits at once. Unlike Excluir it leaves
// the dependents as they are. Going back to active needs only the right to alter.
bool TRegistroCadastro::trocarSituacao()
{
    if (!validarFuncao(FDescricao.funcoes.alterar)) return false;
    if (!temRegistro() || emEdicao() || !FDados->hasField(colunaStatus())) return false;
    const QString cod = chave();
    const bool estavaAtivo = ativo();
    // Inactivating is what Excluir does on these forms: the same right and refusals.
    if (estavaAtivo && (!validarFuncao(FDescricao.funcoes.excluir) || !exclusaoPermitida(QStringLiteral("Gravar")))) {
        encerrarLeitura();
        return false;
    }
    FEscritas.limpar();
    try {
        editarPrincipal();
        FDados->setFieldValue(colunaStatus(), estavaAtivo ? statusInativo(colunaStatus()) : statusAtivo(colunaStatus()));
        FDados->post();
        FEscritas.gravada(*FDados, FDescricao.nomeTabela, colunaChave());
        FTransacao->commit();
        return true;
    } catch (const std::exception& erro) {
        QString texto;
        const TFimEscrita fim = fimDaEscrita(erro, cod, texto);
        // Gravada gives true and Removida false. Both have already reloaded the record, so only
        // Falhou goes on to the rollback and the message.
        if (fim != TFimEscrita::Falhou) return fim == TFimEscrita::Gravada;
        if (FTransacao->isActive()) FTransacao->rollback();
        GetSQL(cod);
        TFuncoes::msgErroOK(msgVerificarFuncao(texto, QStringLiteral("Gravar")));
        return false;
    }
}

// Stops at the first empty field, shows its label and points to it, so the user is led through the
// missing ones one at a time.
bool TRegistroCadastro::exigidosPreenchidos(std::initializer_list<TCampoExigido> campos)
{
    for (const TCampoExigido& c : campos) {
        const qv::fb::Value v = valor(c.coluna, c.tabela);
        // With texto set, a value of blanks alone counts as empty. Without it, only null does.
        if (!v.isNull() && !(c.texto && v.asString().trimmed().isEmpty())) continue;
        TFuncoes::msgAvisoOK(msgPreencherCampo(c.rotulo));
        apontarCampo(c.objeto);
        return false;
    }
    return true;
}

// Returns the first column of the first row. No row gives nullopt, while a row whose column is
// NULL gives a Value that is null, so callers can tell the two apart.
std::optional<qv::fb::Value> primeiroValor(TDBFuncoesFIB& db, const QString& sql,
                                           const std::vector<std::pair<QString, qv::fb::Value>>& params)
{
    auto query = db.getNovoQuery(sql, false);
    for (const auto& [nome, valor] : params) query->statement().setParam(nome, valor);
    query->statement().execute();
    std::optional<qv::fb::Value> resultado;
    // The field is taken before the statement is closed, and the commit then ends the query's own
    // transaction.
    if (!query->statement().eof()) resultado = query->statement().field(0);
    query->statement().close();
    query->transaction().commit();
    return resultado;
}
