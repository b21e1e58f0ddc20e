#include "schema/un_FINBuildDataBase.h"

#include "schema/un_sessao_schema.h"

#include <initializer_list>

namespace {

struct TChave {
    const char* nome;
    const char* tabelaRef;
};

struct TColuna {
    const char* nome;
    int tipo;
    int tamanho;
    bool obrigatorio;
    // Foreign key on the column to tabelaRef.ID; none when nome is null.
    TChave chave = {nullptr, nullptr};
};

enum class TPedirChave { Nao, DeNovo };

// A table keyed by ID (the connection's kind), its columns, then its foreign keys in the
// order of `ordemChaves` (else of the columns). With DeNovo the primary key is asked for
// once more right after the creation; a table that has one refuses it.
void criarTabela(TZTK_Conn& conn, const QString& tabela, std::initializer_list<TColuna> colunas,
                 TPedirChave pedirChave = TPedirChave::DeNovo, std::initializer_list<QString> ordemChaves = {})
{
    conn.addTable(tabela);
    if (pedirChave == TPedirChave::DeNovo) conn.setFieldPrimaryKey(tabela, QStringLiteral("ID"));
    for (const TColuna& c : colunas) {
        conn.addField(tabela, QString::fromLatin1(c.nome), c.tipo, c.tamanho, c.obrigatorio);
    }
    const auto adicionarChave = [&](const TColuna& c) {
        if (c.chave.nome) {
            conn.addForeignKey(QString::fromLatin1(c.chave.nome), tabela, QString::fromLatin1(c.nome),
                               QString::fromLatin1(c.chave.tabelaRef), QStringLiteral("ID"));
        }
    };
    if (ordemChaves.size() == 0) {
        for (const TColuna& c : colunas) adicionarChave(c);
    } else {
        for (const QString& nome : ordemChaves) {
            for (const TColuna& c : colunas) {
                if (c.chave.nome && nome == QLatin1String(c.chave.nome)) adicionarChave(c);
            }
        }
    }
}

void criarGerador(TZTK_Conn& conn, const QString& nome, int valor)
{
    if (conn.generatorExist(nome)) return;
    conn.ExecSQL(QStringLiteral("CREATE SEQUENCE ") + nome);
    conn.ExecSQL(QStringLiteral("SET GENERATOR ") + nome + QStringLiteral(" TO ") + QString::number(valor));
}

}  // namespace

void TFIN_BuildDataBase::Build()
{
    const TTravaSchema trava(ctx());
    const TLoteEmUso lote(ctx());
    TZTK_BuildDataBase::Build();

    TZTK_Conn& c = conn();

    criarTabela(c, QStringLiteral("FIN_CAIXA"),
                {{"SEG_USUARIO_ID_ABERTURA", ftLargeint, 0, true, {"FK_SEG_USUARIO_ID_FIN_01", "SEG_USUARIO"}},
                 {"SEG_USUARIO_ID_FECHAMENTO", ftLargeint, 0, false, {"FK_SEG_USUARIO_ID_FIN_02", "SEG_USUARIO"}},
                 {"DH_ABERTURA", ftDateTime, 0, true},
                 {"DH_FECHAMENTO", ftDateTime, 0, false},
                 {"GEN_SITUACAO_ID", ftLargeint, 0, true, {"FK_GEN_SITUACAO_ID_FIN_01", "GEN_SITUACAO"}}});

    criarTabela(c, QStringLiteral("FIN_CAIXAOPERADOR"),
                {{"FIN_CAIXA_ID", ftLargeint, 0, true, {"FK_FIN_CAIXA_ID_FIN_01", "FIN_CAIXA"}},
                 {"DH_ABERTURA", ftDateTime, 0, true},
                 {"DH_FECHAMENTO", ftDateTime, 0, false},
                 {"VL_ABERTURA", ftCurrency, 0, false},
                 {"VL_FECHAMENTO", ftCurrency, 0, false},
                 {"TX_ANOTACAO", ftString, 1000, false},
                 {"SEG_USUARIO_ID", ftLargeint, 0, true, {"FK_SEG_USUARIO_ID_FIN_03", "SEG_USUARIO"}},
                 {"GEN_SITUACAO_ID", ftLargeint, 0, true, {"FK_GEN_SITUACAO_ID_FIN_02", "GEN_SITUACAO"}}});

    criarTabela(c, QStringLiteral("FIN_PLCONTA"),
                {{"FIN_PLCONTA_ID", ftLargeint, 0, false, {"FK_FIN_PLCONTA_ID_01", "FIN_PLCONTA"}},
                 {"GEN_SITUACAO_ID", ftLargeint, 0, true, {"FK_GEN_SITUACAO_ID_FIN_06", "GEN_SITUACAO"}}});

    criarTabela(c, QStringLiteral("FIN_MOVTO"),
                {{"FIN_CAIXAOPERADOR_ID", ftLargeint, 0, true, {"FK_FIN_CXOPERADOR_ID_FIN_00", "FIN_CAIXAOPERADOR"}},
                 {"GEN_SITUACAO_ID", ftLargeint, 0, true, {"FK_GEN_SITUACAO_ID_FIN_03", "GEN_SITUACAO"}},
                 {"FL_VINCULADO", ftBoolean, 0, false},
                 {"DE_MSG_VINCULADO", ftString, 250, false},
                 {"GEN_SIT_LANC", ftLargeint, 0, true, {"FK_GEN_SITUACAO_ID_FIN_09", "GEN_SITUACAO"}}});

    criarTabela(c, QStringLiteral("FIN_MOVTO_RATEIO"),
                {{"FIN_PLCONTA_ID", ftLargeint, 0, true, {"FK_FIN_PLCONTA_ID_FIN_00", "FIN_PLCONTA"}},
                 {"FIN_MOVTO_ID", ftLargeint, 0, true, {"FK_FIN_MOVTO_ID_FIN_00", "FIN_MOVTO"}},
                 {"GEN_SITUACAO_ID", ftLargeint, 0, true, {"FK_GEN_SITUACAO_ID_FIN_04", "GEN_SITUACAO"}}});

    criarTabela(c, QStringLiteral("FIN_CAIXA_OBS"),
                {{"FIN_CAIXAOPERADOR_ID", ftLargeint, 0, true, {"FK_FIN_CAIXAOPERADOR_ID_FIN_01", "FIN_CAIXAOPERADOR"}},
                 {"GEN_SITUACAO_ID", ftLargeint, 0, true, {"FK_GEN_SITUACAO_ID_FIN_07", "GEN_SITUACAO"}},
                 {"TX_OBSERVACAO", ftString, 1500, true},
                 {"DH_OBSERVACAO", ftDateTime, 0, true}});

    // Seeded methods take IDs 1 to 4; the next one made gets 5.
    criarGerador(c, QStringLiteral("GEN_FIN_FORMA_PGTO_ID"), 4);
    criarTabela(c, QStringLiteral("FIN_FORMA_PGTO"),
                {{"DE_FORMA_PGTO", ftString, 25, true},
                 {"DE_FORMA_PGTO_CUPOM", ftString, 10, true},
                 {"FL_TROCO", ftBoolean, 0, true},
                 {"NU_ORDEM", ftLargeint, 0, true},
                 {"GEN_SITUACAO_ID", ftLargeint, 0, true, {"FK_GEN_SITUACAO_ID_FIN_08", "GEN_SITUACAO"}}},
                TPedirChave::Nao);
    const auto forma = [](int id, const char* descricao, const char* cupom, bool troco, int ordem) {
        return TLinha{{QStringLiteral("ID"), id},
                      {QStringLiteral("DE_FORMA_PGTO"), descricao},
                      {QStringLiteral("DE_FORMA_PGTO_CUPOM"), cupom},
                      {QStringLiteral("FL_TROCO"), troco ? 1 : 0},
                      {QStringLiteral("NU_ORDEM"), ordem},
                      {QStringLiteral("GEN_SITUACAO_ID"), 1}};
    };
    semear(QStringLiteral("FIN_FORMA_PGTO"),
           {forma(1, "Dinheiro", "Dinheiro", true, 0), forma(2, "Cheque", "Cheque", false, 1),
            forma(3, "Cartão. Débito", "Debito", false, 2), forma(4, "Cartão Crédito", "Credito", false, 3)});

    for (const char* gerador : {"GEN_FIN_MOVTO_ID", "GEN_FIN_MOVTO_RATEIO_ID", "GEN_FIN_MOVTO_BAIXA_ID", "GEN_FIN_CAIXA_ID",
                                "GEN_FIN_CAIXAOPERADOR_ID", "GEN_FIN_CAIXA_OBS_ID", "GEN_FIN_PLCONTA_ID"}) {
        criarGerador(c, QLatin1String(gerador), 0);
    }

    criarTabela(c, QStringLiteral("FIN_MOVTO_BAIXA"),
                {{"FIN_FORMA_PGTO_ID", ftLargeint, 0, true, {"FK_FIN_FORMA_PGTO_ID_00", "FIN_FORMA_PGTO"}},
                 {"FIN_MOVTO_ID", ftLargeint, 0, true, {"FK_FIN_MOVTO_ID_02", "FIN_MOVTO"}},
                 {"VL_BAIXA", ftCurrency, 0, true},
                 {"GEN_SITUACAO_ID", ftLargeint, 0, true, {"FK_GEN_SITUACAO_ID_FIN_05", "GEN_SITUACAO"}}},
                TPedirChave::Nao,
                {QStringLiteral("FK_FIN_MOVTO_ID_02"), QStringLiteral("FK_FIN_FORMA_PGTO_ID_00"),
                 QStringLiteral("FK_GEN_SITUACAO_ID_FIN_05")});

    const auto situacao = [](int id, const char* nome) {
        return TLinha{{QStringLiteral("ID"), id}, {QStringLiteral("NM_SITUACAO"), nome}};
    };
    semearSemFalha(QStringLiteral("GEN_SITUACAO"),
                   {situacao(101, "PENDENTE"), situacao(102, "BAIXADO"), situacao(103, "CANCELADO")});
}
