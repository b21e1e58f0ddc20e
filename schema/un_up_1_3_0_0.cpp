#include "schema/un_up_1_3_0_0.h"

#include "core/un_dbfuncoesFIB.h"
#include "platform/error/error_text.h"
#include "platform/fb/error.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "schema/un_ZTKBuildDataBase.h"
#include "schema/un_up_1_3_acesso.h"
#include "schema/un_up_comum.h"

#include <QSet>

#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using TParams = TZTK_Conn::Params;

}  // namespace

// The reads and writes of one data migration in one transaction, each statement prepared
// once for the rows it runs over. Nothing of the migration stays unless concluir() is reached.
class TTransacaoMigracao {
public:
    explicit TTransacaoMigracao(TDBFuncoesFIB& db) : FTransacao(db.getNovaTransaction()) { FTransacao->start(); }

    std::vector<qv::fb::Row> ler(const QString& sql, const TParams& params = {})
    {
        qv::fb::Statement& comando = preparado(sql, params);
        comando.open();
        std::vector<qv::fb::Row> linhas = comando.fetchAll();
        comando.close();
        return linhas;
    }

    // A select that cannot be run finds no rows.
    std::vector<qv::fb::Row> lerSePuder(const QString& sql, const TParams& params = {})
    {
        try {
            return ler(sql, params);
        } catch (const qv::fb::Error&) {
            return {};
        }
    }

    void executar(const QString& sql, const TParams& params = {}) { preparado(sql, params).execute(); }

    // An insert "... returning ID": the new row's ID.
    std::int64_t inserir(const QString& sql, const TParams& params)
    {
        qv::fb::Statement& comando = preparado(sql, params);
        comando.execute();
        return comando.field(0).asInt64();
    }

    void concluir() { FTransacao->commit(); }

private:
    qv::fb::Statement& preparado(const QString& sql, const TParams& params)
    {
        std::unique_ptr<qv::fb::Statement>& comando = FComandos[sql];
        if (!comando) comando = std::make_unique<qv::fb::Statement>(*FTransacao, sql);
        comando->clearParams();
        comando->setParams(params);
        return *comando;
    }

    std::unique_ptr<qv::fb::Transaction> FTransacao;
    // Declared after the transaction, so that the statements go first.
    std::map<QString, std::unique_ptr<qv::fb::Statement>> FComandos;
};

namespace {

// One data migration of sub-step `versao` in its transaction. A failure rolls all of it back
// and goes to the log; the answer is then false and the sub-step must stop unrecorded.
bool migrar(TSchemaContext& ctx, const QString& versao, const std::function<void(TTransacaoMigracao&)>& corpo)
{
    try {
        TTransacaoMigracao transacao(ctx.db);
        corpo(transacao);
        transacao.concluir();
        return true;
    } catch (const std::exception& e) {
        ctx.addLog(u"Atualização da versão "_s + versao
                   + u" interrompida e desfeita; será retomada na próxima inicialização: "_s + qv::errorText(e));
        return false;
    }
}

// Catalogue test that, unlike the helpers' own, does not need an ID column in the table.
bool temColuna(TDBFuncoesFIB& db, const QString& tabela, const QString& coluna)
{
    try {
        const auto linha = db.getNovoDataSetSelect(
            u"select 1 from RDB$RELATION_FIELDS where RDB$RELATION_NAME = :T and RDB$FIELD_NAME = :C"_s);
        linha->setParam(u"T"_s, tabela.toUpper());
        linha->setParam(u"C"_s, coluna.toUpper());
        linha->open();
        return !linha->isEmpty();
    } catch (const std::exception&) {
        return false;
    }
}

// The builders' seeding of fixed rows by ID, for rows these steps append when missing.
class TSemeador : public TZTK_BuildDataBase {
public:
    using TZTK_BuildDataBase::TLinha;
    using TZTK_BuildDataBase::TZTK_BuildDataBase;
    using TZTK_BuildDataBase::semear;
    using TZTK_BuildDataBase::semearSemFalha;
};

struct TColuna {
    const char* nome;
    int tipo;
    int tamanho;
    bool obrigatorio;
};

// A foreign key of `tabela` on `coluna` to `referida`.ID.
struct TChave {
    const char* nome;
    const char* tabela;
    const char* coluna;
    const char* referida;
};

QString l1(const char* texto)
{
    return QString::fromLatin1(texto);
}

// Through the connection, which passes over a key that exists or whose columns are missing.
void chavesPelaConexao(TZTK_Conn& conn, std::initializer_list<TChave> chaves)
{
    for (const TChave& k : chaves) conn.addForeignKey(l1(k.nome), l1(k.tabela), l1(k.coluna), l1(k.referida), u"ID"_s);
}

// Through the helper, which logs a refusal.
void chavesPeloAuxiliar(TDBFuncoesFIB& db, std::initializer_list<TChave> chaves)
{
    for (const TChave& k : chaves) db.addForeignKey(l1(k.nome), l1(k.tabela), l1(k.coluna), l1(k.referida), u"ID"_s);
}

// A table keyed by ID made by the connection, its columns, then its foreign keys in order.
void criarTabelaID(TZTK_Conn& conn, const QString& tabela, std::initializer_list<TColuna> colunas,
                   std::initializer_list<TChave> chaves)
{
    conn.addTable(tabela);
    for (const TColuna& c : colunas) conn.addField(tabela, l1(c.nome), c.tipo, c.tamanho, c.obrigatorio);
    chavesPelaConexao(conn, chaves);
}

void camposPelaConexao(TZTK_Conn& conn, const QString& tabela, std::initializer_list<TColuna> colunas)
{
    for (const TColuna& c : colunas) conn.addField(tabela, l1(c.nome), c.tipo, c.tamanho, c.obrigatorio);
}

// Step 1.3.0.0 --------------------------------------------------------------------------------

// The six financial tables, in the order their situations move.
const char* const kTabelasFin[] = {"FIN_CAIXA", "FIN_CAIXAOPERADOR", "FIN_MOVTO", "FIN_MOVTO_RATEIO", "FIN_PLCONTA",
                                   "FIN_CAIXA_OBS"};
// The order in which their rows are numbered and keep their former key.
const char* const kOrdemNumeracao[] = {"FIN_MOVTO", "FIN_MOVTO_RATEIO", "FIN_CAIXAOPERADOR", "FIN_CAIXA",
                                       "FIN_CAIXA_OBS", "FIN_PLCONTA"};
const char* const kGeradoresFin[] = {"GEN_FIN_MOVTO_ID",         "GEN_FIN_MOVTO_RATEIO_ID", "GEN_FIN_MOVTO_BAIXA_ID",
                                     "GEN_FIN_CAIXA_ID",         "GEN_FIN_CAIXAOPERADOR_ID", "GEN_FIN_CAIXA_OBS_ID",
                                     "GEN_FIN_PLCONTA_ID"};

// A reference that moves from the referenced row's text key to its ID.
struct TReferencia {
    const char* tabela;
    const char* antiga;
    const char* nova;
    const char* referida;
};

const TReferencia kReferencias[] = {
    {"FIN_MOVTO_RATEIO", "FK_FINMOVTO", "FIN_MOVTO_ID", "FIN_MOVTO"},
    {"FIN_MOVTO_RATEIO", "FK_PLCONTA", "FIN_PLCONTA_ID", "FIN_PLCONTA"},
    {"FIN_CAIXAOPERADOR", "FK_FINCAIXA", "FIN_CAIXA_ID", "FIN_CAIXA"},
    {"FIN_CAIXA_OBS", "FK_FINCAIXAOPERADOR", "FIN_CAIXAOPERADOR_ID", "FIN_CAIXAOPERADOR"},
    {"FIN_MOVTO", "FK_FINCAIXA", "FIN_CAIXAOPERADOR_ID", "FIN_CAIXAOPERADOR"},
    {"VORAN_MOVTO", "FK_CAIXA", "FIN_CAIXAOPERADOR_ID", "FIN_CAIXAOPERADOR"},
    {"VORAN_MOVTO", "FK_FINMOVTO", "FIN_MOVTO_ID", "FIN_MOVTO"},
    {"FIN_PLCONTA", "FK_PLCONTAPAI", "FIN_PLCONTA_ID", "FIN_PLCONTA"},
    {"VORAN_TABPRECOHORARIO", "FK_PLCONTA", "FIN_PLCONTA_ID", "FIN_PLCONTA"},
};

// The referenced tables, one translation pass each, in this order.
const char* const kPassesTraducao[] = {"FIN_CAIXA", "FIN_CAIXAOPERADOR", "FIN_MOVTO", "FIN_PLCONTA"};

struct TRestricao {
    const char* tabela;
    const char* nome;
};

// How one table's primary key leaves HANDLE25 for ID, under the names older databases carry.
struct TMudancaChave {
    const char* tabela;
    std::vector<TRestricao> chavesLogadas;  // foreign keys on the text key, dropped by the helper
    const char* indice;                     // dropped by the helper, when named
    std::vector<TRestricao> restricoes;     // dropped through the connection
};

const TMudancaChave kMudancasChave[] = {
    {"FIN_MOVTO",
     {},
     nullptr,
     {{"FIN_MOVTO_RATEIO", "FK_FINMOVTO_FINMOVTORATERIO"}, {"VORAN_MOVTO", "FK_VORANMOVTO_FINMOVTO"},
      {"FIN_MOVTO", "IDX_PK_FIN_MOVTO"}}},
    {"FIN_MOVTO_RATEIO", {}, "PK_FIN_MOVTO_RATEIO", {{"FIN_MOVTO_RATEIO", "PK_FIN_MOVTO_RATEIO"}}},
    {"FIN_CAIXA_OBS", {}, "PK_FIN_CAIXA_OBS", {{"FIN_CAIXA_OBS", "PK_FIN_CAIXA_OBS"}}},
    {"FIN_CAIXAOPERADOR",
     {{"VORAN_MOVTO", "FK_CAIXA_VORAN_MOVTO"}, {"FIN_MOVTO", "FK_FIN_MVT_FIN_CX_OPERADOR"}},
     nullptr,
     {{"FIN_CAIXAOPERADOR", "PK_FIN_CAIXAOPERADORA"}}},
    {"FIN_CAIXA", {}, nullptr, {{"FIN_CAIXA", "PK_FIN_CAIXA"}}},
    {"FIN_PLCONTA",
     {{"FIN_PLCONTA", "FK_FINPLCONTAPAI"}, {"FIN_MOVTO_RATEIO", "FK_FIN_MVT_RAT_FIN_PLCONTA"}},
     nullptr,
     {{"FIN_PLCONTA", "IDX_PK_FIN_PLCONTA"}}},
};

// Brings text-keyed financial tables to ID keys, then gives every database the keys, tables
// and rows that the financial builder gives an empty one. The data moves run before anything
// that would lose their source is dropped; when one stops, nothing is dropped and the step
// is left for the next start, which goes on from what was kept.
class TMigracaoFinanceira {
public:
    explicit TMigracaoFinanceira(TSchemaContext& ctx) : FCtx(ctx), FSql(ctx) {}

    bool executar()
    {
        if (temColuna(db(), u"FIN_MOVTO"_s, u"HANDLE25"_s)) {
            prepararMigracao();
            const bool movidos = moverDados();
            soltarIndicesTemporarios();
            if (!movidos) return false;
            moverChaves();
            soltarReferenciasAntigas();
            amarrarReferencias();
        }
        fechar();
        return true;
    }

private:
    TDBFuncoesFIB& db() const { return FCtx.db; }
    TZTK_Conn& conn() const { return FCtx.conn; }
    bool migrar(const std::function<void(TTransacaoMigracao&)>& corpo) const
    {
        return ::migrar(FCtx, u"1.3.0.0"_s, corpo);
    }

    void prepararMigracao() const
    {
        FSql.executar(u"CREATE INDEX IDX_VRAN_MOVTO_TEMP ON VORAN_MOVTO (FK_FINMOVTO)"_s);
        FSql.executar(u"CREATE INDEX IDX_FIN_MOVTO_RATEIO_TEMP ON FIN_MOVTO_RATEIO (FK_FINMOVTO)"_s);
        for (const char* gerador : kGeradoresFin) FSql.criarGeradorSeFaltar(l1(gerador));
        db().dropIndex(u"IDX_FIN_MOVTO_RATEIO1"_s);
    }

    bool moverDados() const { return moverSituacoes() && numerar() && guardarChavesAntigas() && traduzir(); }

    // FL_STATUS 0 -> 1, 1 -> 2, anything else -> 1; the flag goes only once its table moved.
    bool moverSituacoes() const
    {
        for (const char* nome : kTabelasFin) {
            const QString tabela = l1(nome);
            if (tabela == u"FIN_PLCONTA"_s) conn().addField(tabela, u"ID"_s, ftLargeint, 0, false);
            conn().addField(tabela, u"GEN_SITUACAO_ID"_s, ftLargeint, 0, false);
            if (tabela == u"FIN_CAIXA"_s) {
                FSql.executar(u"update FIN_CAIXA set SEG_USUARIO_ID_ABERTURA = 1 where SEG_USUARIO_ID_ABERTURA is null"_s);
            }
            if (tabela == u"FIN_CAIXAOPERADOR"_s) conn().addField(tabela, u"FIN_CAIXA_ID"_s, ftLargeint, 0, false);
            if (!temColuna(db(), tabela, u"FL_STATUS"_s)) continue;
            const bool movida = migrar([&](TTransacaoMigracao& t) {
                const QString update = u"update "_s + tabela + u" set GEN_SITUACAO_ID = "_s;
                t.executar(update + u"1 where GEN_SITUACAO_ID is null and FL_STATUS = 0"_s);
                t.executar(update + u"2 where GEN_SITUACAO_ID is null and FL_STATUS = 1"_s);
                t.executar(update + u"1 where GEN_SITUACAO_ID is null"_s);
            });
            if (!movida) return false;
            db().dropField(tabela, u"FL_STATUS"_s);
        }
        return true;
    }

    bool numerar() const
    {
        return migrar([&](TTransacaoMigracao& t) {
            for (const char* nome : kOrdemNumeracao) {
                const QString tabela = l1(nome);
                t.executar(u"update "_s + tabela + u" set ID = gen_id(GEN_"_s + tabela + u"_ID, 1) where ID is null"_s);
            }
        });
    }

    bool guardarChavesAntigas() const
    {
        for (const char* tabela : kOrdemNumeracao) db().addField(l1(tabela), u"hd25"_s, ftString, 25, false);
        return migrar([&](TTransacaoMigracao& t) {
            for (const char* nome : kOrdemNumeracao) {
                const QString tabela = l1(nome);
                if (!temColuna(db(), tabela, u"HANDLE25"_s)) continue;
                t.executar(u"update "_s + tabela + u" set hd25 = HANDLE25 where hd25 is null"_s);
            }
        });
    }

    // One transaction for the four passes: the references move all together or not at all.
    bool traduzir() const
    {
        for (const TReferencia& r : kReferencias) db().addField(l1(r.tabela), l1(r.nova), ftLargeint, 0, false);
        return migrar([&](TTransacaoMigracao& t) {
            for (const char* referida : kPassesTraducao) traduzirPara(t, l1(referida));
        });
    }

    void traduzirPara(TTransacaoMigracao& t, const QString& referida) const
    {
        if (!temColuna(db(), referida, u"HANDLE25"_s)) return;
        std::vector<QString> updates;
        for (const TReferencia& r : kReferencias) {
            // A reference whose text column is gone was moved by an earlier run.
            if (l1(r.referida) != referida || !temColuna(db(), l1(r.tabela), l1(r.antiga))) continue;
            updates.push_back(u"update "_s + l1(r.tabela) + u" set "_s + l1(r.nova) + u" = :ID where "_s + l1(r.antiga)
                              + u" = :CHAVE"_s);
        }
        if (updates.empty()) return;
        for (const qv::fb::Row& linha : t.ler(u"select HANDLE25, ID from "_s + referida)) {
            const TParams params{{u"ID"_s, linha[1]}, {u"CHAVE"_s, linha[0].asString().trimmed()}};
            for (const QString& update : updates) t.executar(update, params);
        }
    }

    void soltarIndicesTemporarios() const
    {
        for (const char* indice : {"IDX_VORAN_MOVTO_TEMP", "IDX_VRAN_MOVTO_TEMP", "IDX_FIN_MOVTO_RATEIO_TEMP"}) {
            db().dropIndex(l1(indice));
        }
    }

    void moverChaves() const
    {
        for (const TMudancaChave& m : kMudancasChave) {
            const QString tabela = l1(m.tabela);
            for (const TRestricao& r : m.chavesLogadas) db().dropForeignKey(l1(r.nome), l1(r.tabela));
            if (m.indice) db().dropIndex(l1(m.indice));
            for (const TRestricao& r : m.restricoes) {
                conn().ExecSQL(u"ALTER TABLE "_s + l1(r.tabela) + u" DROP CONSTRAINT "_s + l1(r.nome));
            }
            db().dropField(tabela, u"HANDLE25"_s);
            db().setFieldNotNull(tabela, u"ID"_s);
            db().setFieldPK(tabela, u"ID"_s);
        }
        chavesPeloAuxiliar(db(), {{"FK_GEN_SITUACAO_ID_FIN_06", "FIN_PLCONTA", "GEN_SITUACAO_ID", "GEN_SITUACAO"}});
    }

    void soltarReferenciasAntigas() const
    {
        for (const TReferencia& r : kReferencias) db().dropField(l1(r.tabela), l1(r.antiga));
    }

    void amarrarReferencias() const
    {
        chavesPelaConexao(conn(), {
                                      {"FK_FIN_CAIXA_ID_FIN_01", "FIN_CAIXAOPERADOR", "FIN_CAIXA_ID", "FIN_CAIXA"},
                                      {"FK_FIN_CXPERADOR_ID_FIN_00", "FIN_MOVTO", "FIN_CAIXAOPERADOR_ID", "FIN_CAIXAOPERADOR"},
                                      {"FK_FIN_CXOPERADOR_ID_QVP_00", "VORAN_MOVTO", "FIN_CAIXAOPERADOR_ID", "FIN_CAIXAOPERADOR"},
                                      {"FK_FIN_MOVTO_ID_FIN_00", "FIN_MOVTO_RATEIO", "FIN_MOVTO_ID", "FIN_MOVTO"},
                                      {"FK_FIN_MOVTO_ID_FIN_01", "VORAN_MOVTO", "FIN_MOVTO_ID", "FIN_MOVTO"},
                                      {"FK_FIN_MOVTO_ID_FIN_02", "FIN_MOVTO_BAIXA", "FIN_MOVTO_ID", "FIN_MOVTO"},
                                      {"FK_FIN_FORMA_PGTO_ID_00", "FIN_MOVTO_BAIXA", "FIN_FORMA_PGTO_ID", "FIN_FORMA_PGTO"},
                                      {"FK_FIN_PLCONTA_ID_FIN_01", "FIN_PLCONTA", "FIN_PLCONTA_ID", "FIN_PLCONTA"},
                                      {"FK_FIN_PLCONTA_ID_FIN_02", "VORAN_TABPRECOHORARIO", "FIN_PLCONTA_ID", "FIN_PLCONTA"},
                                  });
        for (const auto& [tabela, coluna] : {std::pair{"FIN_CAIXAOPERADOR", "FIN_CAIXA_ID"},
                                             {"FIN_CAIXA_OBS", "FIN_CAIXAOPERADOR_ID"},
                                             {"FIN_MOVTO", "FIN_CAIXAOPERADOR_ID"},
                                             {"FIN_MOVTO_RATEIO", "FIN_MOVTO_ID"},
                                             {"FIN_MOVTO_RATEIO", "FIN_PLCONTA_ID"}}) {
            db().setFieldNotNull(l1(tabela), l1(coluna));
        }
    }

    void fechar() const
    {
        chavesPrimariasEEstrangeiras();
        for (const auto& [tabela, coluna] :
             {std::pair{"FIN_CAIXA", "FL_STATUS"}, {"FIN_MOVTO", "FL_STATUS"}, {"FIN_PLCONTA", "FL_STATUS"},
              {"FIN_MOVTO_RATEIO", "FL_STATUS"}, {"VORAN_MOVTO", "FK_CAIXA"}, {"VORAN_MOVTO", "ID"},
              {"VORAN_MOVTO", "FK_FINMOVTO"}, {"VORAN_MOVTO", "FK_MOVTO_PAI"}, {"VORAN_TABPRECOHORARIO", "FK_PLCONTA"}}) {
            db().dropField(l1(tabela), l1(coluna));
        }
        conn().DropTable(u"USUARIO"_s);
        formasDePagamento();
        baixas();
        TSemeador(FCtx).semearSemFalha(u"GEN_SITUACAO"_s, {situacao(101, "PENDENTE"), situacao(102, "BAIXADO"),
                                                           situacao(103, "CANCELADO")});
        conn().addField(u"FIN_MOVTO"_s, u"GEN_SIT_LANC"_s, ftLargeint, 0, false);
        FSql.executar(u"update FIN_MOVTO set GEN_SIT_LANC = 102 where GEN_SIT_LANC is null"_s);
        db().setFieldNotNull(u"FIN_MOVTO"_s, u"GEN_SIT_LANC"_s);
        chavesPelaConexao(conn(), {{"FK_GEN_SITUACAO_ID_FIN_09", "FIN_MOVTO", "GEN_SIT_LANC", "GEN_SITUACAO"}});
    }

    void chavesPrimariasEEstrangeiras() const
    {
        struct TTabelaChaves {
            const char* tabela;
            std::initializer_list<TChave> chaves;
        };
        const TTabelaChaves tabelas[] = {
            {"FIN_CAIXA",
             {{"FK_SEG_USUARIO_ID_FIN_01", "FIN_CAIXA", "SEG_USUARIO_ID_ABERTURA", "SEG_USUARIO"},
              {"FK_SEG_USUARIO_ID_FIN_02", "FIN_CAIXA", "SEG_USUARIO_ID_FECHAMENTO", "SEG_USUARIO"},
              {"FK_GEN_SITUACAO_ID_FIN_01", "FIN_CAIXA", "GEN_SITUACAO_ID", "GEN_SITUACAO"}}},
            {"FIN_CAIXAOPERADOR",
             {{"FK_SEG_USUARIO_ID_FIN_03", "FIN_CAIXAOPERADOR", "SEG_USUARIO_ID", "SEG_USUARIO"},
              {"FK_FIN_CAIXA_ID_FIN_01", "FIN_CAIXAOPERADOR", "FIN_CAIXA_ID", "FIN_CAIXA"},
              {"FK_GEN_SITUACAO_ID_FIN_02", "FIN_CAIXAOPERADOR", "GEN_SITUACAO_ID", "GEN_SITUACAO"}}},
            {"FIN_CAIXA_OBS",
             {{"FK_FIN_CXPERADOR_ID_FIN_01", "FIN_CAIXA_OBS", "FIN_CAIXAOPERADOR_ID", "FIN_CAIXAOPERADOR"},
              {"FK_GEN_SITUACAO_ID_FIN_07", "FIN_CAIXA_OBS", "GEN_SITUACAO_ID", "GEN_SITUACAO"}}},
            {"FIN_MOVTO",
             {{"FK_FIN_CXOPERADOR_ID_FIN_00", "FIN_MOVTO", "FIN_CAIXAOPERADOR_ID", "FIN_CAIXAOPERADOR"},
              {"FK_GEN_SITUACAO_ID_FIN_03", "FIN_MOVTO", "GEN_SITUACAO_ID", "GEN_SITUACAO"}}},
            {"FIN_MOVTO_RATEIO",
             {{"FK_FIN_PLCONTA_ID_FIN_00", "FIN_MOVTO_RATEIO", "FIN_PLCONTA_ID", "FIN_PLCONTA"},
              {"FK_FIN_MOVTO_ID_FIN_00", "FIN_MOVTO_RATEIO", "FIN_MOVTO_ID", "FIN_MOVTO"},
              {"FK_GEN_SITUACAO_ID_FIN_04", "FIN_MOVTO_RATEIO", "GEN_SITUACAO_ID", "GEN_SITUACAO"}}},
        };
        for (const TTabelaChaves& t : tabelas) {
            db().setFieldPK(l1(t.tabela), u"ID"_s);
            chavesPelaConexao(conn(), t.chaves);
        }
    }

    static TSemeador::TLinha situacao(int id, const char* nome)
    {
        return {{u"ID"_s, id}, {u"NM_SITUACAO"_s, nome}};
    }

    void formasDePagamento() const
    {
        criarTabelaID(conn(), u"FIN_FORMA_PGTO"_s,
                      {{"DE_FORMA_PGTO", ftString, 25, true},
                       {"DE_FORMA_PGTO_CUPOM", ftString, 10, true},
                       {"FL_TROCO", ftBoolean, 0, true},
                       {"NU_ORDEM", ftLargeint, 0, true},
                       {"GEN_SITUACAO_ID", ftLargeint, 0, true}},
                      {{"FK_GEN_SITUACAO_ID_FIN_08", "FIN_FORMA_PGTO", "GEN_SITUACAO_ID", "GEN_SITUACAO"}});
        const auto forma = [](int id, const char* descricao, const char* cupom, bool troco, int ordem) {
            return TSemeador::TLinha{{u"ID"_s, id},
                                     {u"DE_FORMA_PGTO"_s, descricao},
                                     {u"DE_FORMA_PGTO_CUPOM"_s, cupom},
                                     {u"FL_TROCO"_s, troco ? 1 : 0},
                                     {u"NU_ORDEM"_s, ordem},
                                     {u"GEN_SITUACAO_ID"_s, 1}};
        };
        TSemeador(FCtx).semear(u"FIN_FORMA_PGTO"_s,
                               {forma(1, "Dinheiro", "Dinheiro", true, 0), forma(2, "Cheque", "Cheque", false, 1),
                                forma(3, "Cartão Débito", "Debito", false, 2),
                                forma(4, "Cartão Crédito", "Credito", false, 3)});
    }

    void baixas() const
    {
        criarTabelaID(conn(), u"FIN_MOVTO_BAIXA"_s,
                      {{"FIN_FORMA_PGTO_ID", ftLargeint, 0, true},
                       {"FIN_MOVTO_ID", ftLargeint, 0, true},
                       {"VL_BAIXA", ftCurrency, 0, true},
                       {"GEN_SITUACAO_ID", ftLargeint, 0, true}},
                      {{"FK_FIN_FORMA_PGTO_ID_00", "FIN_MOVTO_BAIXA", "FIN_FORMA_PGTO_ID", "FIN_FORMA_PGTO"},
                       {"FK_FIN_MOVTO_ID_02", "FIN_MOVTO_BAIXA", "FIN_MOVTO_ID", "FIN_MOVTO"},
                       {"FK_GEN_SITUACAO_ID_FIN_05", "FIN_MOVTO_BAIXA", "GEN_SITUACAO_ID", "GEN_SITUACAO"}});
    }

    TSchemaContext& FCtx;
    const TUpComandos FSql;
};

// Billing rows as the billing functions write them.
const QString kInserirFatMovto =
    u"insert into FAT_MOVTO (ID, FAT_CONTRATO_ID, PES_PESSOA_ID, DH_MOVTO, GEN_SIT_FAT, GEN_SITUACAO_ID) "
    "values (gen_id(GEN_FAT_MOVTO_ID, 1), :CONTRATO, :PESSOA, :DH_MOVTO, :SIT_FAT, 1) returning ID"_s;
const QString kInserirFatMovtoItem =
    u"insert into FAT_MOVTO_ITEM (ID, FAT_MOVTO_ID, FAT_PRODUTO_ID, VL_ITEM, QT_ITEM, GEN_SITUACAO_ID) "
    "values (gen_id(GEN_FAT_MOVTO_ITEM_ID, 1), :MOVTO, :PRODUTO, :VALOR, :QUANTIDADE, 1)"_s;
const QString kInserirFatMovtoFin =
    u"insert into FAT_MOVTO_FIN (ID, FAT_MOVTO_ID, FIN_MOVTO_ID, GEN_SITUACAO_ID) "
    "values (gen_id(GEN_FAT_MOVTO_FIN_ID, 1), :MOVTO, :FIN_MOVTO, 1)"_s;

constexpr int kSitFatPendente = 101;

// A "MENSALIDADE" product for every monthly-customer contract that has none. Once products
// carry an account, the new one takes account 1, as the products before it did.
void mensalidadeParaContratosSemProduto(TTransacaoMigracao& t, bool comConta)
{
    const std::int64_t produto = t.inserir(
        comConta ? u"insert into FAT_PRODUTO (ID, NM_PRODUTO, GEN_SITUACAO_ID, FIN_PLCONTA_ID) "
                   "values (gen_id(GEN_FAT_PRODUTO_ID, 1), 'MENSALIDADE', 1, 1) returning ID"_s
                 : u"insert into FAT_PRODUTO (ID, NM_PRODUTO, GEN_SITUACAO_ID) "
                   "values (gen_id(GEN_FAT_PRODUTO_ID, 1), 'MENSALIDADE', 1) returning ID"_s,
        {});
    t.executar(u"update VORAN_CONTRATO set FAT_PRODUTO_ID = :PRODUTO where FAT_PRODUTO_ID is null"_s,
               {{u"PRODUTO"_s, produto}});
}

}  // namespace

// TUp_1_3_0_0 --------------------------------------------------------------------------------

TUp_1_3_0_0::TUp_1_3_0_0(TSchemaContext& ctx) : TUpdate(ctx), FRelogio([this] { return db().getDataHoraServidor(); })
{
}

const std::vector<TUp_1_3_0_0::TSubPasso>& TUp_1_3_0_0::subPassos()
{
    static const std::vector<TSubPasso> passos = {
        {"1.3.0.0", &TUp_1_3_0_0::passoFinanceiro},
        {"1.3.0.0-1", &TUp_1_3_0_0::passoMovimento},
        {"1.3.0.0-2", &TUp_1_3_0_0::passoTabelasAntigas},
        {"1.3.0.0-3", &TUp_1_3_0_0::passoPessoa},
        {"1.3.0.0-4", &TUp_1_3_0_0::passoPessoaCredenciado},
        {"1.3.0.0-5", &TUp_1_3_0_0::passoFaturamento},
        {"1.3.1.0", &TUp_1_3_0_0::passoContratos},
        {"1.3.1.0-1", &TUp_1_3_0_0::passoProdutoDoContrato},
        {"1.3.1.0-2", &TUp_1_3_0_0::passoPrimeirosFaturamentos},
        {"1.3.1.1-0", &TUp_1_3_0_0::passoGeradorContrato},
        {"1.3.1.3-0", &TUp_1_3_0_0::passoGeradorFormaPgto},
    };
    return passos;
}

const QStringList& TUp_1_3_0_0::versoes()
{
    static const QStringList lista = [] {
        QStringList v;
        for (const TSubPasso& p : subPassos()) v.append(QString::fromLatin1(p.versao));
        return v;
    }();
    return lista;
}

bool TUp_1_3_0_0::execute()
{
    bool algum = false;
    for (const TSubPasso& p : subPassos()) {
        FVersao = QString::fromLatin1(p.versao);
        if (guarded(FVersao, [&] { return (this->*p.corpo)(); })) {
            algum = true;
        } else if (!db().versaoExiste(FVersao)) {
            return algum;
        }
    }
    return TUp_1_3_acesso(ctx()).execute() || algum;
}

bool TUp_1_3_0_0::migrarDados(const std::function<void(TTransacaoMigracao&)>& corpo)
{
    return migrar(ctx(), FVersao, corpo);
}

TVencimento TUp_1_3_0_0::primeiroVencimento(QDate inicio, QDate hoje)
{
    const auto diaOuPrimeiro = [](QDate mes, int dia) {
        const QDate data(mes.year(), mes.month(), dia);
        return data.isValid() ? data : QDate(mes.year(), mes.month(), 1);
    };
    TVencimento vencimento;
    vencimento.dia = inicio.day();
    if (hoje.month() == 2 && vencimento.dia >= 29) vencimento.dia = 1;
    vencimento.data = vencimento.dia < hoje.day() ? diaOuPrimeiro(hoje.addMonths(1), vencimento.dia)
                                                   : diaOuPrimeiro(hoje, vencimento.dia);
    return vencimento;
}

// The builders' refused additions of required columns to these tables leave the server's
// picture of the tables on this attachment wrong until it is attached again, so the money
// moves start on a fresh attachment. The schema claim, which names the attachment, comes along.
void TUp_1_3_0_0::reconectar()
{
    std::int64_t anterior = 0;
    if (const auto banco = db().getDatabase(); banco && banco->isAttached()) {
        try {
            anterior = TTravaSchema::ceder(*banco);
        } catch (const qv::fb::Error&) {
            // No claim table: this start runs without one.
        }
    }
    if (!conn().connect() || anterior == 0) return;
    const auto banco = db().getDatabase();
    if (!banco || !TTravaSchema::retomar(*banco, anterior))
        throw qv::fb::Error(u"A exclusividade da atualização do banco foi perdida na reconexão"_s);
}

bool TUp_1_3_0_0::passoFinanceiro()
{
    reconectar();
    return TMigracaoFinanceira(ctx()).executar();
}

// The movement's own ID; the text key stays its primary key.
bool TUp_1_3_0_0::passoMovimento()
{
    const TUpComandos sql(ctx());
    sql.criarGeradorSeFaltar(u"GEN_VORAN_MOVTO_ID"_s);
    camposPelaConexao(conn(), u"VORAN_MOVTO"_s,
                      {{"FIN_MOVTO_ID", ftLargeint, 0, false}, {"FIN_CAIXAOPERADOR_ID", ftLargeint, 0, false}});
    chavesPelaConexao(conn(), {{"FK_FIN_MOVTO_ID_QVP_01", "VORAN_MOVTO", "FIN_MOVTO_ID", "FIN_MOVTO"},
                               {"FK_FIN_CXOPERADOR_ID_QVP_00", "VORAN_MOVTO", "FIN_CAIXAOPERADOR_ID", "FIN_CAIXAOPERADOR"}});
    db().addField(u"VORAN_MOVTO"_s, u"ID"_s, ftLargeint, 0, false);
    sql.executar(u"update VORAN_MOVTO set ID = gen_id(GEN_VORAN_MOVTO_ID, 1) where ID is null"_s);
    db().setFieldNotNull(u"VORAN_MOVTO"_s, u"ID"_s);
    db().addField(u"VORAN_TABELAPRECO"_s, u"ID"_s, ftLargeint, 0, false);
    db().addForeignKey(u"FK_VORAN_MOVTO_TABPRECO"_s, u"VORAN_MOVTO"_s, u"FK_CATEGORIA"_s, u"VORAN_TABELAPRECO"_s,
                       u"HANDLE25"_s);
    sql.executar(u"CREATE INDEX IDX_VORAN_MOVTO_ACESSO ON VORAN_MOVTO (HANDLE25, DE_PLACA, DH_ENTRADA, DH_SAIDA, "
                 "NU_SMARTCARD)"_s);
    conn().addField(u"VORAN_TABPRECOHORARIO"_s, u"FIN_PLCONTA_ID"_s, ftLargeint, 0, false);
    chavesPelaConexao(conn(), {{"FK_FIN_PLCONTA_ID_QVP_00", "VORAN_TABPRECOHORARIO", "FIN_PLCONTA_ID", "FIN_PLCONTA"}});
    return true;
}

bool TUp_1_3_0_0::passoTabelasAntigas()
{
    for (const char* tabela : {"ACS_LOG_EQUIPAMENTO", "ACS_SMARTCARD_LOG", "ACS_SMARTCARD_STATUS"}) {
        conn().DropTable(l1(tabela));
    }
    // The card's situation needs its column before the flag that holds it goes; a card
    // marked inactive must not come back active.
    if (temColuna(db(), u"ACS_SMARTCARD"_s, u"FL_STATUS"_s)) {
        db().addField(u"ACS_SMARTCARD"_s, u"GEN_SITUACAO_ID"_s, ftLargeint, 0, false);
        const bool movida = migrarDados([](TTransacaoMigracao& t) {
            t.executar(u"update ACS_SMARTCARD set GEN_SITUACAO_ID = 2 where GEN_SITUACAO_ID is null and FL_STATUS = 1"_s);
            t.executar(u"update ACS_SMARTCARD set GEN_SITUACAO_ID = 1 where GEN_SITUACAO_ID is null"_s);
        });
        if (!movida) return false;
    }
    db().dropField(u"ACS_SMARTCARD"_s, u"FL_STATUS"_s);
    db().dropField(u"ACS_SMARTCARD"_s, u"FK_SITUACAO"_s);

    const TUpComandos sql(ctx());
    const QString modelo = u"ACS_EQUIPMODELO"_s;
    for (const char* coluna : {"TX_PARAMS", "GEN_SITUACAO_ID", "ACS_EQUIPFABRIC_ID"}) db().setFieldNull(modelo, l1(coluna));
    sql.executar(u"update ACS_EQUIPMODELO set GEN_SITUACAO_ID = 1 where GEN_SITUACAO_ID = 0 or GEN_SITUACAO_ID is null"_s);
    sql.executar(
        u"update ACS_EQUIPMODELO set ACS_EQUIPFABRIC_ID = 1 where ACS_EQUIPFABRIC_ID = 0 or ACS_EQUIPFABRIC_ID is null"_s);
    sql.executar(u"update ACS_EQUIPMODELO set TX_PARAMS = ' ' where TX_PARAMS is null"_s);
    for (const char* coluna : {"ACS_EQUIPFABRIC_ID", "GEN_SITUACAO_ID", "TX_PARAMS"}) db().setFieldNotNull(modelo, l1(coluna));
    return true;
}

bool TUp_1_3_0_0::passoPessoa()
{
    const TUpComandos sql(ctx());
    if (!db().existeGenerator(u"GEN_PES_PESSOA_ID"_s)) {
        sql.executar(u"CREATE GENERATOR GEN_PES_PESSOA_ID"_s);
        sql.executar(u"SET GENERATOR GEN_PES_PESSOA_ID TO 1"_s);
    }
    sql.executar(u"update ENTIDADE set ID = gen_id(GEN_PES_PESSOA_ID, 1) where ID is null"_s);
    db().dropField(u"VORAN_CONTRATO_VEICULO"_s, u"FK_RTIPOSITUACAO"_s);
    db().dropField(u"CONTRATO"_s, u"FK_RTIPOSITUACAO"_s);
    db().dropTable(u"R_TIPO_SITUACAO"_s);
    return true;
}

// A credentialed person takes the person of its monthly-customer contract; with several
// contracts, the one of the last row read.
bool TUp_1_3_0_0::passoPessoaCredenciado()
{
    if (!conn().fieldExist(u"ACS_CREDENCIADO"_s, u"PES_PESSOA_ID"_s)) {
        conn().addField(u"ACS_CREDENCIADO"_s, u"PES_PESSOA_ID"_s, ftLargeint, 0, false);
    }
    const bool movida = migrarDados([](TTransacaoMigracao& t) {
        const auto linhas = t.lerSePuder(
            u"select c.ID, e.ID from ACS_CREDENCIADO c "
            "join VORAN_CONTRATO v on v.ACS_CREDENCIADO_ID = c.ID "
            "join CONTRATO k on k.HANDLE25 = v.FK_CONTRATO "
            "join ENTIDADE e on e.HANDLE25 = k.FK_ENTIDADE "
            "where c.PES_PESSOA_ID is null order by c.ID"_s);
        for (const qv::fb::Row& linha : linhas) {
            t.executar(u"update ACS_CREDENCIADO set PES_PESSOA_ID = :PESSOA where ID = :ID"_s,
                       {{u"PESSOA"_s, linha[1]}, {u"ID"_s, linha[0]}});
        }
    });
    if (!movida) return false;
    db().setFieldNotNull(u"ACS_CREDENCIADO"_s, u"PES_PESSOA_ID"_s);
    db().setFieldNotNull(u"ACS_CREDENCIADO"_s, u"ID"_s);
    conn().setFieldPrimaryKey(u"ACS_CREDENCIADO"_s, u"ID"_s);
    return true;
}

// Products, one per price table and "MENSALIDADE" for the contracts, and the billing tables.
bool TUp_1_3_0_0::passoFaturamento()
{
    const TUpComandos sql(ctx());
    sql.criarGeradorSeFaltar(u"GEN_FAT_PRODUTO_ID"_s);
    criarTabelaID(conn(), u"FAT_PRODUTO"_s, {{"NM_PRODUTO", ftString, 100, true}, {"GEN_SITUACAO_ID", ftLargeint, 0, true}},
                  {{"FK_GEN_SITUACAO_ID_FAT_01", "FAT_PRODUTO", "GEN_SITUACAO_ID", "GEN_SITUACAO"}});

    conn().addField(u"VORAN_TABELAPRECO"_s, u"FAT_PRODUTO_ID"_s, ftLargeint, 0, false);
    const bool tabelas = migrarDados([](TTransacaoMigracao& t) {
        const auto linhas =
            t.lerSePuder(u"select HANDLE25, DE_TABELAPRECO from VORAN_TABELAPRECO where FAT_PRODUTO_ID is null"_s);
        for (const qv::fb::Row& linha : linhas) {
            const std::int64_t produto =
                t.inserir(u"insert into FAT_PRODUTO (ID, NM_PRODUTO, GEN_SITUACAO_ID) "
                          "values (gen_id(GEN_FAT_PRODUTO_ID, 1), :NOME, 1) returning ID"_s,
                          {{u"NOME"_s, linha[1]}});
            t.executar(u"update VORAN_TABELAPRECO set FAT_PRODUTO_ID = :PRODUTO where HANDLE25 = :HANDLE25"_s,
                       {{u"PRODUTO"_s, produto}, {u"HANDLE25"_s, linha[0]}});
        }
    });
    if (!tabelas) return false;
    db().setFieldNotNull(u"VORAN_TABELAPRECO"_s, u"FAT_PRODUTO_ID"_s);
    chavesPeloAuxiliar(db(), {{"FK_FAT_PRODUTO_ID_QVP_01", "VORAN_TABELAPRECO", "FAT_PRODUTO_ID", "FAT_PRODUTO"}});

    conn().addField(u"VORAN_CONTRATO"_s, u"FAT_PRODUTO_ID"_s, ftLargeint, 0, false);
    if (!migrarDados([](TTransacaoMigracao& t) { mensalidadeParaContratosSemProduto(t, false); })) return false;
    db().setFieldNotNull(u"VORAN_CONTRATO"_s, u"FAT_PRODUTO_ID"_s);
    chavesPeloAuxiliar(db(), {{"FK_FAT_PRODUTO_ID_QVP_02", "VORAN_CONTRATO", "FAT_PRODUTO_ID", "FAT_PRODUTO"}});

    criarTabelaID(conn(), u"FAT_MOVTO"_s, {{"DH_MOVTO", ftDateTime, 0, true}, {"GEN_SITUACAO_ID", ftLargeint, 0, true}},
                  {{"FK_GEN_SITUACAO_ID_FAT_02", "FAT_MOVTO", "GEN_SITUACAO_ID", "GEN_SITUACAO"}});
    criarTabelaID(conn(), u"FAT_MOVTO_ITEM"_s,
                  {{"FAT_MOVTO_ID", ftLargeint, 0, true},
                   {"FAT_PRODUTO_ID", ftLargeint, 0, true},
                   {"VL_ITEM", ftCurrency, 0, true},
                   {"QT_ITEM", ftCurrency, 0, true},
                   {"GEN_SITUACAO_ID", ftLargeint, 0, true}},
                  {{"FK_GEN_SITUACAO_ID_FAT_03", "FAT_MOVTO_ITEM", "GEN_SITUACAO_ID", "GEN_SITUACAO"},
                   {"FK_FAT_MOVTO_ID_FAT_01", "FAT_MOVTO_ITEM", "FAT_MOVTO_ID", "FAT_MOVTO"},
                   {"FK_FAT_PRODUTO_FAT_01", "FAT_MOVTO_ITEM", "FAT_PRODUTO_ID", "FAT_PRODUTO"}});
    criarTabelaID(conn(), u"FAT_MOVTO_FIN"_s,
                  {{"FAT_MOVTO_ID", ftLargeint, 0, true},
                   {"FIN_MOVTO_ID", ftLargeint, 0, true},
                   {"GEN_SITUACAO_ID", ftLargeint, 0, true}},
                  {{"FK_GEN_SITUACAO_ID_FAT_04", "FAT_MOVTO_FIN", "GEN_SITUACAO_ID", "GEN_SITUACAO"},
                   {"FK_FAT_MOVTO_ID_FAT_02", "FAT_MOVTO_FIN", "FAT_MOVTO_ID", "FAT_MOVTO"},
                   {"FK_FIN_MOVTO_FAT_01", "FAT_MOVTO_FIN", "FIN_MOVTO_ID", "FIN_MOVTO"}});
    return true;
}

// Billing contracts from the old contracts, which go once they are moved; the past paid
// stays are billed.
bool TUp_1_3_0_0::passoContratos()
{
    const TUpComandos sql(ctx());
    sql.executar(u"update ENTIDADE set ID = gen_id(GEN_PES_PESSOA_ID, 1) where ID is null"_s);
    for (const char* gerador : {"GEN_FAT_MOVTO_ID", "GEN_FAT_MOVTO_ITEM_ID", "GEN_FAT_MOVTO_FIN_ID"}) {
        sql.criarGeradorSeFaltar(l1(gerador));
    }
    // Required, but on a table with rows Firebird takes it only nullable; it is dropped below.
    sql.adicionarCampos(u"VORAN_CONTRATO"_s, {{u"VL_CONTRATO"_s, ftCurrency, 0, true}});
    sql.criarGeradorSeFaltar(u"GEN_FAT_CONTRATO_ID"_s);
    criarTabelaID(conn(), u"FAT_CONTRATO"_s,
                  {{"PES_PESSOA_ID", ftLargeint, 0, true},
                   {"DT_INICIO", ftDate, 0, true},
                   {"DH_EMISSAO", ftDateTime, 0, true},
                   {"TX_OBSERVACAO", ftString, 5000, false},
                   {"NU_DIA_VENC", ftSmallint, 0, true},
                   {"VL_CONTRATO", ftCurrency, 0, true},
                   {"FAT_PRODUTO_ID", ftLargeint, 0, true},
                   {"GEN_SITUACAO_ID", ftLargeint, 0, true}},
                  {{"FK_GEN_SITUACAO_ID_FAT_05", "FAT_CONTRATO", "GEN_SITUACAO_ID", "GEN_SITUACAO"},
                   {"FK_FAT_PRODUTO_ID_FAT_02", "FAT_CONTRATO", "FAT_PRODUTO_ID", "FAT_PRODUTO"}});
    for (const char* tabela : {"VORAN_CONTRATO", "VORAN_CONTRATO_SMARTCARD", "VORAN_CONTRATO_VEICULO"}) {
        conn().addField(l1(tabela), u"FAT_CONTRATO_ID"_s, ftLargeint, 0, false);
    }
    conn().addField(u"CONTRATO"_s, u"TX_OBSERVACAO"_s, ftString, 1, false);

    // The old contracts are dropped below: they move whole, or the step stops before that.
    const bool contratos = migrarDados([](TTransacaoMigracao& t) {
        const auto linhas = t.lerSePuder(
            u"select v.FK_CONTRATO, v.FAT_PRODUTO_ID, c.VL_CONTRATO, c.DT_INICIO, c.DH_EMISSAO, c.TX_OBSERVACAO, "
            "c.FL_STATUS, e.ID from VORAN_CONTRATO v "
            "join CONTRATO c on c.HANDLE25 = v.FK_CONTRATO "
            "join ENTIDADE e on e.HANDLE25 = c.FK_ENTIDADE "
            "where v.FAT_CONTRATO_ID is null order by v.HANDLE25"_s);
        // One billing contract per old contract, also when two monthly-customer contracts
        // share it: a second one would be billed along with the first.
        QSet<QString> movidos;
        for (const qv::fb::Row& linha : linhas) {
            const QString chave = linha[0].asString();
            if (movidos.contains(chave)) continue;
            movidos.insert(chave);
            const std::int64_t id = t.inserir(
                u"insert into FAT_CONTRATO (ID, PES_PESSOA_ID, DT_INICIO, DH_EMISSAO, VL_CONTRATO, TX_OBSERVACAO, "
                "FAT_PRODUTO_ID, NU_DIA_VENC, GEN_SITUACAO_ID) values (gen_id(GEN_FAT_CONTRATO_ID, 1), :PESSOA, "
                ":DT_INICIO, :DH_EMISSAO, :VL_CONTRATO, :TX_OBSERVACAO, :PRODUTO, 1, :SITUACAO) returning ID"_s,
                {{u"PESSOA"_s, linha[7]},
                 {u"DT_INICIO"_s, linha[3].asDate()},
                 {u"DH_EMISSAO"_s, linha[4]},
                 {u"VL_CONTRATO"_s, linha[2]},
                 {u"TX_OBSERVACAO"_s, linha[5]},
                 {u"PRODUTO"_s, linha[1]},
                 {u"SITUACAO"_s, !linha[6].isNull() && linha[6].asInteger() == 1 ? 2 : 1}});
            const TParams params{{u"ID"_s, id}, {u"CHAVE"_s, chave}};
            t.executar(u"update VORAN_CONTRATO set FAT_CONTRATO_ID = :ID, ID = :ID, VL_CONTRATO = :VALOR "
                       "where FK_CONTRATO = :CHAVE"_s,
                       {{u"ID"_s, id}, {u"VALOR"_s, linha[2]}, {u"CHAVE"_s, chave}});
            t.executar(u"update VORAN_CONTRATO_SMARTCARD set FAT_CONTRATO_ID = :ID where FK_CONTRATO = :CHAVE"_s, params);
            t.executar(u"update VORAN_CONTRATO_VEICULO set FAT_CONTRATO_ID = :ID where FK_CONTRATO = :CHAVE"_s, params);
        }
    });
    if (!contratos) return false;
    db().setFieldNotNull(u"VORAN_CONTRATO_SMARTCARD"_s, u"FAT_CONTRATO_ID"_s);
    chavesPeloAuxiliar(db(), {{"FK_FAT_CONTRATO_ID_QVP_02", "VORAN_CONTRATO_SMARTCARD", "FAT_CONTRATO_ID", "FAT_CONTRATO"}});
    db().setFieldNotNull(u"VORAN_CONTRATO_VEICULO"_s, u"FAT_CONTRATO_ID"_s);
    chavesPeloAuxiliar(db(), {{"FK_FAT_CONTRATO_ID_QVP_03", "VORAN_CONTRATO_VEICULO", "FAT_CONTRATO_ID", "FAT_CONTRATO"}});

    camposPelaConexao(conn(), u"FAT_MOVTO"_s,
                      {{"PES_PESSOA_ID", ftLargeint, 0, false}, {"FAT_CONTRATO_ID", ftLargeint, 0, false}});
    chavesPelaConexao(conn(), {{"FK_FAT_CONTRATO_ID_FAT_01", "FAT_MOVTO", "FAT_CONTRATO_ID", "FAT_CONTRATO"}});
    conn().addField(u"FAT_PRODUTO"_s, u"FIN_PLCONTA_ID"_s, ftLargeint, 0, false);
    sql.executar(u"update FAT_PRODUTO set FIN_PLCONTA_ID = 1 where FIN_PLCONTA_ID is null"_s);
    db().setFieldNotNull(u"FAT_PRODUTO"_s, u"FIN_PLCONTA_ID"_s);
    chavesPeloAuxiliar(db(), {{"FK_FIN_PLCONTA_ID_FAT_01", "FAT_PRODUTO", "FIN_PLCONTA_ID", "FIN_PLCONTA"}});
    db().addField(u"VORAN_MOVTO"_s, u"FAT_MOVTO_ID"_s, ftLargeint, 0, false);
    chavesPeloAuxiliar(db(), {{"FK_FAT_MOVTO_ID_QVP_01", "VORAN_MOVTO", "FAT_MOVTO_ID", "FAT_MOVTO"}});

    const bool estadias = migrarDados([](TTransacaoMigracao& t) {
        const auto linhas = t.lerSePuder(
            u"select m.HANDLE25, m.FIN_MOVTO_ID, p.FAT_PRODUTO_ID, f.DH_MOVTO, f.VL_MOVTO from VORAN_MOVTO m "
            "join VORAN_TABELAPRECO p on p.HANDLE25 = m.FK_CATEGORIA "
            "join FIN_MOVTO f on f.ID = m.FIN_MOVTO_ID "
            "where m.FIN_MOVTO_ID is not null and m.FAT_MOVTO_ID is null"_s);
        for (const qv::fb::Row& linha : linhas) {
            const std::int64_t movto = t.inserir(
                u"insert into FAT_MOVTO (ID, DH_MOVTO, GEN_SITUACAO_ID) values (gen_id(GEN_FAT_MOVTO_ID, 1), :DH_MOVTO, 1) "
                "returning ID"_s,
                {{u"DH_MOVTO"_s, linha[3]}});
            t.executar(kInserirFatMovtoItem, {{u"MOVTO"_s, movto},
                                              {u"PRODUTO"_s, linha[2]},
                                              {u"VALOR"_s, linha[4]},
                                              {u"QUANTIDADE"_s, qv::Currency::fromInt(1)}});
            t.executar(kInserirFatMovtoFin, {{u"MOVTO"_s, movto}, {u"FIN_MOVTO"_s, linha[1]}});
            t.executar(u"update VORAN_MOVTO set FAT_MOVTO_ID = :MOVTO where HANDLE25 = :HANDLE25"_s,
                       {{u"MOVTO"_s, movto}, {u"HANDLE25"_s, linha[0]}});
        }
    });
    if (!estadias) return false;

    db().dropForeignKey(u"FK_VORANCONTRATO_CONTRATO"_s, u"VORAN_CONTRATO"_s);
    db().dropForeignKey(u"FK_VORANCONCARD_CONTRATO"_s, u"VORAN_CONTRATO_SMARTCARD"_s);
    db().dropForeignKey(u"IDX_PK_CONTRATO"_s, u"CONTRATO"_s);
    for (const auto& [tabela, coluna] : {std::pair{"VORAN_CONTRATO", "VL_CONTRATO"}, {"VORAN_CONTRATO", "FK_CONTRATO"},
                                         {"VORAN_CONTRATO_SMARTCARD", "FK_CONTRATO"},
                                         {"VORAN_CONTRATO_VEICULO", "FK_CONTRATO"}}) {
        db().dropField(l1(tabela), l1(coluna));
    }
    db().dropForeignKey(u"FK_CONTRATO_ENTIDADE"_s, u"CONTRATO"_s);
    db().dropTable(u"CONTRATO"_s);

    conn().addField(u"VORAN_CONTRATO"_s, u"FAT_PRODUTO_ID"_s, ftLargeint, 0, false);
    if (!migrarDados([](TTransacaoMigracao& t) { mensalidadeParaContratosSemProduto(t, true); })) return false;
    db().setFieldNotNull(u"VORAN_CONTRATO"_s, u"FAT_PRODUTO_ID"_s);
    chavesPelaConexao(conn(), {{"FK_FAT_PRODUTO_ID_QVP_02", "VORAN_CONTRATO", "FAT_PRODUTO_ID", "FAT_PRODUTO"}});

    conn().ExecSQL(u"ALTER TABLE VORAN_CONTRATO DROP CONSTRAINT IDX_PK_VORAN_CONTRATO"_s);
    db().dropField(u"VORAN_CONTRATO"_s, u"HANDLE25"_s);
    db().setFieldNotNull(u"VORAN_CONTRATO"_s, u"ID"_s);
    db().setFieldPK(u"VORAN_CONTRATO"_s, u"ID"_s);
    return true;
}

bool TUp_1_3_0_0::passoProdutoDoContrato()
{
    conn().ExecSQL(u"ALTER TABLE VORAN_CONTRATO DROP CONSTRAINT FK_FAT_PRODUTO_ID_QVP_02"_s);
    db().dropField(u"VORAN_CONTRATO"_s, u"FAT_PRODUTO_ID"_s);
    db().setFieldNotNull(u"VORAN_CONTRATO"_s, u"FAT_CONTRATO_ID"_s);
    chavesPeloAuxiliar(db(), {{"FK_FAT_CONTRATO_ID_QVP_01", "VORAN_CONTRATO", "FAT_CONTRATO_ID", "FAT_CONTRATO"}});
    TUpComandos(ctx()).avancarGerador(u"GEN_ACS_CREDENCIADO_ID"_s, 1);
    return true;
}

// The billing situation, and the first pending billing of each active contract.
bool TUp_1_3_0_0::passoPrimeirosFaturamentos()
{
    const TUpComandos sql(ctx());
    conn().addField(u"FAT_MOVTO"_s, u"GEN_SIT_FAT"_s, ftLargeint, 0, false);
    sql.executar(u"update FAT_MOVTO set GEN_SIT_FAT = 4 where GEN_SIT_FAT is null"_s);
    sql.executar(u"update ACS_CREDENCIADO set PES_PESSOA_ID = 1 where PES_PESSOA_ID is null"_s);
    sql.executar(u"update ACS_CREDENCIADO set DT_VALIDADE = null"_s);

    const bool faturados = migrarDados([this](TTransacaoMigracao& t) {
        const auto contratos = t.lerSePuder(
            u"select ID, DT_INICIO, PES_PESSOA_ID, FAT_PRODUTO_ID, VL_CONTRATO from FAT_CONTRATO "
            "where GEN_SITUACAO_ID = 1 order by ID"_s);
        if (contratos.empty()) return;
        const QDate hoje = FRelogio().date();
        for (const qv::fb::Row& contrato : contratos) {
            const TVencimento vencimento = primeiroVencimento(contrato[1].asDate(), hoje);
            t.executar(u"update FAT_CONTRATO set NU_DIA_VENC = :DIA where ID = :ID"_s,
                       {{u"DIA"_s, vencimento.dia}, {u"ID"_s, contrato[0]}});
            const std::int64_t movto = t.inserir(kInserirFatMovto, {{u"CONTRATO"_s, contrato[0]},
                                                                    {u"PESSOA"_s, contrato[2]},
                                                                    {u"DH_MOVTO"_s, QDateTime(vencimento.data, QTime(0, 0))},
                                                                    {u"SIT_FAT"_s, kSitFatPendente}});
            t.executar(kInserirFatMovtoItem, {{u"MOVTO"_s, movto},
                                              {u"PRODUTO"_s, contrato[3]},
                                              {u"VALOR"_s, contrato[4]},
                                              {u"QUANTIDADE"_s, qv::Currency::fromInt(1)}});
        }
    });
    if (!faturados) return false;
    sql.executar(u"update FAT_MOVTO set GEN_SIT_FAT = 101 where GEN_SIT_FAT is null"_s);
    db().setFieldNotNull(u"FAT_MOVTO"_s, u"GEN_SIT_FAT"_s);
    chavesPeloAuxiliar(db(), {{"FK_GEN_SITUACAO_ID_FAT_06", "FAT_MOVTO", "GEN_SIT_FAT", "GEN_SITUACAO"}});
    return true;
}

// New contracts go on after the IDs taken over from the billing contracts.
bool TUp_1_3_0_0::passoGeradorContrato()
{
    if (!db().existeGenerator(u"GEN_VORAN_CONTRATO_ID"_s)) {
        const auto maior = db().getNovoDataSetSelectAberto(u"select coalesce(max(ID), 0) from VORAN_CONTRATO"_s, true);
        const std::int64_t valor = maior && !maior->isEmpty() ? maior->field(0).asInt64() : 0;
        const TUpComandos sql(ctx());
        sql.executar(u"CREATE GENERATOR GEN_VORAN_CONTRATO_ID"_s);
        sql.executar(u"SET GENERATOR GEN_VORAN_CONTRATO_ID TO "_s + QString::number(valor));
    }
    db().setFieldNotNull(u"ACS_CREDENCIADO"_s, u"ID"_s);
    return true;
}

// After the four fixed payment methods.
bool TUp_1_3_0_0::passoGeradorFormaPgto()
{
    if (!db().existeGenerator(u"GEN_FIN_FORMA_PGTO_ID"_s)) {
        const TUpComandos sql(ctx());
        sql.executar(u"CREATE GENERATOR GEN_FIN_FORMA_PGTO_ID"_s);
        sql.executar(u"SET GENERATOR GEN_FIN_FORMA_PGTO_ID TO 4"_s);
    }
    return true;
}
