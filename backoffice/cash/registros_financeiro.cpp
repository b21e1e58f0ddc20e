/*
 * Describes the forms for cash entries, apportionments and accounts, along with the entry search,
 * and holds the rules applied when their records are saved or deleted. The descriptions are static
 * data handed to the base class, while the record classes override its hooks. Checks made while
 * saving run in the save's own transaction, so what they read and lock holds until the commit. An
 * apportionment changes its entry's total through recalcularTotal, and the entry in turn rereads
 * that total before it is written. Refusals are texts that avisar shows and turns into false.
 */
#include "backoffice/cash/registros_financeiro.h"

#include "backoffice/framework/campos_descricao.h"
#include "core/un_dbfuncoesFIB.h"
#include "core/un_funcoes.h"
#include "platform/fb/statement.h"
#include "services/un_LancamentoCaixa.h"
#include "services/un_TravaCaixa.h"

using descricao::campo;
using descricao::lista;

namespace {

using qv::fb::Value;

// Shared by the entry form, the apportionment form and the entry search, so the three use one
// screen name for their rights.
const QString kTela = QStringLiteral("FRM_CAD_FINLANCAMENTO");

TAcaoDataSet listaDoLancamento(const QString& nome, const QString& sql)
{
    TAcaoDataSet a;
    a.Nome = nome;
    a.Key = QStringLiteral("ID");
    a.Sql = sql;
    a.Open = true;
    return a;
}

// A null key becomes 0, which liberado reads as no record and validarDados of the apportionment as
// no stored account.
std::int64_t chaveInteira(const Value& v)
{
    return v.isNull() ? 0 : v.asInt64();
}

// An empty text means no objection and gives true. This lets a check end with return avisar(...),
// showing the reason and refusing in one step.
bool avisar(const QString& erro)
{
    if (erro.isEmpty()) return true;
    TFuncoes::msgAvisoOK(erro);
    return false;
}

}  // namespace

// Built on the first call and shared afterwards, so the returned reference stays valid and callers
// must not expect a fresh copy.
const TDescricaoCadastro& descricaoLancamento()
{
    static const TDescricaoCadastro d = [] {
        TDescricaoCadastro d;
        d.nomeFormulario = QStringLiteral("Cadastro de lançamento de caixa");
        d.nomeTabela = QStringLiteral("FIN_MOVTO");
        d.nomeGeneratorID = QStringLiteral("GEN_FIN_MOVTO_ID");
        d.segNomeTela = kTela;
        d.funcoes = TFuncoesTela::doRadical(QStringLiteral("FN_CAD_FINLANCAMENTO_"));
        TCampoTela valor = campo(QStringLiteral("VL_MOVTO"), QStringLiteral("Valor total"), TTipoEditor::Numero);
        // The total is not typed in: it is recalculated from the apportionments, and antesGravar
        // takes it from the database.
        valor.somenteLeitura = true;
        TCampoTela historico = campo(QStringLiteral("DE_HISTORICO"), QStringLiteral("Histórico"));
        historico.mascara = QStringLiteral("100");
        // RDB$DATABASE holds a single row, so each select yields one line and the union a list of
        // two without a table of its own. The IDs 1 and 2 are the values validarDados accepts.
        TCampoTela tipo = lista(QStringLiteral("TP_LANCAMENTO"), QStringLiteral("Tipo Lançamento"),
                                QStringLiteral("select 1 as ID, 'Receita' as DE_TIPO from RDB$DATABASE "
                                               "union all select 2, 'Despesa' from RDB$DATABASE"),
                                QStringLiteral("ID"), QStringLiteral("DE_TIPO"));
        tipo.somenteInclusao = true;
        TCampoTela situacao = lista(QStringLiteral("GEN_SIT_LANC"), QStringLiteral("Situação Lançamento"),
                                    QStringLiteral("select * from gen_situacao where id in (101, 102, 103)"),
                                    QStringLiteral("ID"), QStringLiteral("NM_SITUACAO"));
        situacao.somenteLeitura = true;
        TCampoTela observacao = campo(QStringLiteral("TX_MOVTO"), QStringLiteral("Observação"), TTipoEditor::Memo);
        observacao.mascara = QStringLiteral("5000");
        d.campos = {valor,
                    historico,
                    tipo,
                    situacao,
                    lista(QStringLiteral("FK_ENTIDADE"), QStringLiteral("Pessoa"),
                          QStringLiteral("select HANDLE25, NM_ENTIDADE from ENTIDADE order by NM_ENTIDADE"),
                          QStringLiteral("HANDLE25"), QStringLiteral("NM_ENTIDADE")),
                    campo(QStringLiteral("DH_MOVTO"), QStringLiteral("Data lançamento"), TTipoEditor::DataHora),
                    observacao};
        // Both lists belong to the entry bound to :COD and show only rows whose GEN_SITUACAO_ID is
        // 1.
        d.dependentes = {
            listaDoLancamento(DepLancamento::kRateios,
                              QStringLiteral("select r.ID as COD_MOVO_RATEIO, r.FIN_PLCONTA_ID, p.NU_PLCONTA, p.DE_PLCONTA, "
                                             "r.VL_RATEIO from FIN_MOVTO_RATEIO r join FIN_PLCONTA p on p.ID = r.FIN_PLCONTA_ID "
                                             "where r.FIN_MOVTO_ID = :COD and r.GEN_SITUACAO_ID = 1 order by p.NU_PLCONTA")),
            listaDoLancamento(DepLancamento::kBaixas,
                              QStringLiteral("select f.DE_FORMA_PGTO, b.VL_BAIXA from FIN_MOVTO_BAIXA b "
                                             "join FIN_FORMA_PGTO f on f.ID = b.FIN_FORMA_PGTO_ID "
                                             "where b.FIN_MOVTO_ID = :COD and b.GEN_SITUACAO_ID = 1 "
                                             "order by f.NU_ORDEM, b.ID"))};
        return d;
    }();
    return d;
}

const TDescricaoCadastro& descricaoRateio()
{
    static const TDescricaoCadastro d = [] {
        TDescricaoCadastro d;
        d.nomeFormulario = QStringLiteral("Cadastro do reteio do movimento de caixa");
        d.nomeTabela = QStringLiteral("FIN_MOVTO_RATEIO");
        d.nomeGeneratorID = QStringLiteral("GEN_FIN_MOVTO_RATEIO_ID");
        d.sqlRegistro = QStringLiteral("SELECT * FROM FIN_MOVTO_RATEIO WHERE ID = :COD ");
        d.segNomeTela = kTela;
        // View and new are the entry's rights.
        d.funcoes = {QStringLiteral("FN_CAD_FINLANCAMENTO_VISUALIZAR"), QStringLiteral("FN_CAD_FINLANCAMENTO_NOVO"),
                     QStringLiteral("FN_CAD_FINLANCAMENTO_RATEIO_ALTERAR"),
                     QStringLiteral("FN_CAD_FINLANCAMENTO_RATEIO_EXCLUIR")};
        // The list offers the accounts in situation 1 plus the one bound to :ATUAL, so a record on
        // an account since made inactive can still show it. Ordering by column 2 sorts the joined
        // text, not numbers: "10 - x" comes before "2 - x".
        d.campos = {lista(QStringLiteral("FIN_PLCONTA_ID"), QStringLiteral("Conta"),
                          QStringLiteral("select ID, (nu_plconta || ' - ' || de_plconta) as de_plconta, FIN_PLCONTA_ID "
                                         "from FIN_PLCONTA where (gen_situacao_id = 1 or ID = :ATUAL) order by 2"),
                          QStringLiteral("ID"), QStringLiteral("DE_PLCONTA")),
                    campo(QStringLiteral("VL_RATEIO"), QStringLiteral("Valor"), TTipoEditor::Numero)};
        return d;
    }();
    return d;
}

const TDescricaoCadastro& descricaoPlanoConta()
{
    static const TDescricaoCadastro d = [] {
        TDescricaoCadastro d;
        d.nomeFormulario = QStringLiteral("Cadastro de plano de conta");
        d.nomeTabela = QStringLiteral("FIN_PLCONTA");
        d.nomeGeneratorID = QStringLiteral("GEN_FIN_PLCONTA_ID");
        d.sqlRegistro = QStringLiteral("select * from FIN_PLCONTA where ID = :cod");
        d.segNomeTela = QStringLiteral("FRM_CAD_FINPLANOCONTA");
        d.funcoes = TFuncoesTela::doRadical(QStringLiteral("FN_CAD_FINPLANOCONTA_"));
        TCampoTela numero = campo(QStringLiteral("NU_PLCONTA"), QStringLiteral("Número"));
        TCampoTela descricao = campo(QStringLiteral("DE_PLCONTA"), QStringLiteral("Descrição"));
        // The parent account is not a field of the form; validarDados writes it when the account
        // is inserted.
        d.campos = {numero, descricao};
        return d;
    }();
    return d;
}

// The key and the column names are those selected by montarPesquisaLancamento, so renaming one
// there means renaming it here.
const TDescricaoPesquisa& pesquisaLancamento()
{
    static const TDescricaoPesquisa p = [] {
        TDescricaoPesquisa p;
        p.titulo = QStringLiteral("Pesquisa de lançamento financeiro");
        p.segNomeTela = kTela;
        p.funcaoPesquisar = QStringLiteral("FN_CAD_FINLANCAMENTO_PESQUISAR");
        p.campoChave = QStringLiteral("ID");
        p.colunas = {{QStringLiteral("DH_MOVTO"), QStringLiteral("Data"), {}},
                     {QStringLiteral("DE_HISTORICO"), QStringLiteral("Histórico"), {}},
                     {QStringLiteral("VL_MOVTO"), QStringLiteral("Valor"), {}},
                     {QStringLiteral("NM_SITUACAO"), QStringLiteral("Situação"), {}}};
        return p;
    }();
    return p;
}

// Each condition is added together with its parameter, so the text never names a parameter that
// was not supplied. With only a start time the query has >= :INICIO and no upper limit; with
// neither it covers all dates. Both ends are inclusive.
TConsultaPesquisa montarPesquisaLancamento(const QDateTime& inicio, const QDateTime& fim)
{
    TConsultaPesquisa c;
    // The status is tested as "+ 0": its index holds one value for nearly every entry.
    c.sql = QStringLiteral("select m.ID, m.DH_MOVTO, m.DE_HISTORICO, m.VL_MOVTO, s.NM_SITUACAO from FIN_MOVTO m "
                           "left join GEN_SITUACAO s on s.ID = m.GEN_SIT_LANC where m.GEN_SITUACAO_ID + 0 = 1");
    if (inicio.isValid()) {
        c.sql += QStringLiteral(" and m.DH_MOVTO >= :INICIO");
        c.parametros.emplace_back(QStringLiteral("INICIO"), inicio);
    }
    if (fim.isValid()) {
        c.sql += QStringLiteral(" and m.DH_MOVTO <= :FIM");
        c.parametros.emplace_back(QStringLiteral("FIM"), fim);
    }
    // The ID settles the order of entries with the same time, the higher one first.
    c.sql += QStringLiteral(" order by m.DH_MOVTO desc, m.ID desc");
    return c;
}

// Entry ----------------------------------------------------------------------------------------

TRegistroLancamento::TRegistroLancamento(TAmbienteCadastro& ambiente) : TRegistroCadastro(ambiente, descricaoLancamento()) {}

// True only for a stored record at rest: while it is being edited the answer is false, even if its
// situation is 101.
bool TRegistroLancamento::pendente() const
{
    const Value sit = valor(QStringLiteral("GEN_SIT_LANC"));
    return temRegistro() && !emEdicao() && !sit.isNull() && sit.asInt64() == kPendente;
}

// Meant for before an edit or deletion starts. It asks over the database connection rather than in
// a save's transaction, so the state may change afterwards; validarDados and podeExcluir therefore
// ask again. Without a loaded entry it returns false and shows nothing.
bool TRegistroLancamento::liberado(bool paraExcluir)
{
    const std::int64_t cod = chaveInteira(valor(QStringLiteral("ID")));
    if (cod == 0) return false;
    TLancamentoCaixa lancamento(ambiente().db);
    return avisar(lancamento.bloqueio(cod, paraExcluir ? TLancamentoCaixa::Acao::Excluir : TLancamentoCaixa::Acao::Alterar));
}

bool TRegistroLancamento::liberadoAoGravar(TLancamentoCaixa::Acao acao)
{
    // In the save's transaction: the register's row stays locked until it commits.
    return avisar(TLancamentoCaixa::bloqueio(transacao(), chaveInteira(valor(QStringLiteral("ID"))), acao));
}

// setCaixaOperador must be called first, or the entry is started with register 0. The total starts
// at zero because only apportionments build it up, and the date comes from the server, not from
// the workstation's clock.
void TRegistroLancamento::novoRegistro()
{
    definirValor(QStringLiteral("FIN_CAIXAOPERADOR_ID"), FCaixaOperador);
    definirValor(QStringLiteral("VL_MOVTO"), qv::Currency());
    definirValor(QStringLiteral("TP_LANCAMENTO"), 1);
    definirValor(QStringLiteral("FL_VINCULADO"), false);
    definirValor(QStringLiteral("DE_MSG_VINCULADO"), QString());
    definirValor(QStringLiteral("GEN_SIT_LANC"), kPendente);
    definirValor(QStringLiteral("DH_MOVTO"), ambiente().db.getDataHoraServidor());
}

// The fields are checked before the register, so an incomplete entry is refused without taking the
// lock. Each field refusal first points at the control to correct.
bool TRegistroLancamento::validarDados()
{
    if (valor(QStringLiteral("DE_HISTORICO")).asString().trimmed().isEmpty()) {
        apontarCampo(QStringLiteral("edtDE_HISTORICO"));
        return avisar(QStringLiteral("Informe o histórico do lançamento."));
    }
    if (valor(QStringLiteral("DH_MOVTO")).isNull()) {
        apontarCampo(QStringLiteral("edtDH_MOVTO"));
        return avisar(QStringLiteral("Informe a data do lançamento."));
    }
    const Value tipo = valor(QStringLiteral("TP_LANCAMENTO"));
    // The null test comes first so that asInt64 runs only on a value that is present.
    if (tipo.isNull() || (tipo.asInt64() != 1 && tipo.asInt64() != 2)) {
        apontarCampo(QStringLiteral("cbxTP_LANCAMENTO"));
        return avisar(QStringLiteral("Informe o tipo do lançamento."));
    }
    // The register may have been closed since the entry was started; its row stays locked
    // until the save commits.
    if (inserindo()) return avisar(qv::caixa::recusaDoCaixa(transacao(), valor(QStringLiteral("FIN_CAIXAOPERADOR_ID"))));
    return liberadoAoGravar(TLancamentoCaixa::Acao::Alterar);
}

// Values loaded with the form may be out of date by now. If the entry was opened at 100.00 and an
// apportionment has since brought it to 120.00, writing the loaded value would undo that; here
// 120.00 replaces it. A new entry has no row to read yet.
void TRegistroLancamento::antesGravar()
{
    if (inserindo()) return;
    // The total and the situation belong to the apportionments and the settlement: the save
    // writes what the database holds now, and keeps the row locked until it commits.
    const auto atual = qv::fb::firstRow(transacao(),
                                        QStringLiteral("select VL_MOVTO, GEN_SIT_LANC from FIN_MOVTO where ID = :ID with lock"),
                                        {{QStringLiteral("ID"), valor(QStringLiteral("ID"))}});
    // If the row is gone there is nothing to take over, and the values stay as they are.
    if (!atual) return;
    definirValor(QStringLiteral("VL_MOVTO"), (*atual)[0]);
    definirValor(QStringLiteral("GEN_SIT_LANC"), (*atual)[1]);
}

bool TRegistroLancamento::podeExcluir()
{
    return liberadoAoGravar(TLancamentoCaixa::Acao::Excluir);
}

// Apportionment ----------------------------------------------------------------------------------

TRegistroRateio::TRegistroRateio(TAmbienteCadastro& ambiente) : TRegistroCadastro(ambiente, descricaoRateio()) {}

// The entry comes from setMovto, which must be called before a new apportionment is started.
void TRegistroRateio::novoRegistro()
{
    definirValor(QStringLiteral("FIN_MOVTO_ID"), FMovto);
}

// Takes the entry from the loaded row, so that the later checks and the recalculation act on the
// entry the apportionment really belongs to. While the field is null, the value given by setMovto
// stands.
void TRegistroRateio::depoisAbrirDataSet()
{
    const Value movto = valor(QStringLiteral("FIN_MOVTO_ID"));
    if (!movto.isNull()) FMovto = movto.asInt64();
}

// The entry comes first: if it may not be changed, the account and the value no longer matter. The
// bloqueio call uses the save's transaction, the same one in which depoisGravar updates the total.
bool TRegistroRateio::validarDados()
{
    if (!avisar(TLancamentoCaixa::bloqueio(transacao(), FMovto, TLancamentoCaixa::Acao::Alterar))) return false;
    const std::int64_t conta = chaveInteira(valor(QStringLiteral("FIN_PLCONTA_ID")));
    // An account made inactive after the apportionment stays on it.
    std::int64_t gravada = 0;
    // The record already holds the user's new choice, so the stored account has to be read from
    // the table. For a new apportionment gravada stays 0. For one stored on account 7 and left
    // there, conta and gravada are both 7, which lets validarContaRateio tell a kept account from
    // a newly chosen one.
    if (!inserindo()) {
        const auto linha = qv::fb::firstRow(transacao(), QStringLiteral("select FIN_PLCONTA_ID from FIN_MOVTO_RATEIO where ID = :ID"),
                                            {{QStringLiteral("ID"), valor(QStringLiteral("ID"))}});
        if (linha) gravada = chaveInteira((*linha)[0]);
    }
    if (QString erro = TLancamentoCaixa::validarContaRateio(transacao(), conta, gravada); !erro.isEmpty()) {
        apontarCampo(QStringLiteral("cbxFIN_PLCONTA_ID"));
        return avisar(erro);
    }
    const Value v = valor(QStringLiteral("VL_RATEIO"));
    // A blank value is checked as zero, so it meets the same rule as a typed 0.
    if (QString erro = TLancamentoCaixa::validarValorRateio(v.isNull() ? qv::Currency() : v.asCurrency()); !erro.isEmpty()) {
        apontarCampo(QStringLiteral("edtVL_RATEIO"));
        return avisar(erro);
    }
    return true;
}

// Runs once the row is written, so the new total includes it. Sharing the transaction means the
// apportionment and the entry's total are committed or undone together.
bool TRegistroRateio::depoisGravar()
{
    TLancamentoCaixa::recalcularTotal(transacao(), FMovto);
    return true;
}

// Deleting an apportionment changes the entry's total, so it is asked as a change to the entry,
// not as the entry's deletion.
bool TRegistroRateio::podeExcluir()
{
    return avisar(TLancamentoCaixa::bloqueio(transacao(), FMovto, TLancamentoCaixa::Acao::Alterar));
}

// The deleted row can no longer name its entry; FMovto still does, having been kept since the
// record was opened or started.
void TRegistroRateio::depoisExcluir()
{
    TLancamentoCaixa::recalcularTotal(transacao(), FMovto);
}

// Account ------------------------------------------------------------------------------------------

TRegistroPlanoConta::TRegistroPlanoConta(TAmbienteCadastro& ambiente) : TRegistroCadastro(ambiente, descricaoPlanoConta()) {}

// The parent is set only on insertion, so editing an account leaves its place in the tree alone.
// With FContaPai at 0 an empty value is written, making an account without a parent; with 12 the
// new account goes under account 12.
bool TRegistroPlanoConta::validarDados()
{
    if (valor(QStringLiteral("DE_PLCONTA")).asString().trimmed().isEmpty()) {
        apontarCampo(QStringLiteral("edtDE_PLCONTA"));
        return avisar(QStringLiteral("Informe a descrição da conta."));
    }
    if (inserindo()) definirValor(QStringLiteral("FIN_PLCONTA_ID"), FContaPai == 0 ? Value() : Value(FContaPai));
    return true;
}

// The test is on the ID, so the two accounts stay protected even after their description is
// changed; the description only serves the message.
bool TRegistroPlanoConta::podeExcluir()
{
    const std::int64_t id = chaveInteira(valor(QStringLiteral("ID")));
    // The cash figures total receipts and expenses under these two roots.
    if (id == 1 || id == 10)
        return avisar(QStringLiteral("A conta \"") + valor(QStringLiteral("DE_PLCONTA")).asString().trimmed()
                      + QStringLiteral("\" é fixa do sistema e não pode ser excluida."));
    return true;
}
