#include "core/un_QVFSegSistema.h"
#include "schema/un_catalogo_seguranca.h"
#include "tests/platform/ini/qstring_print.h"
#include "tests/support/schema_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using qv::test::SchemaDatabase;

const QStringList kTabelasCatalogo = {
    QStringLiteral("SEG_SISTEMA"),     QStringLiteral("SEG_TELA"),           QStringLiteral("SEG_TELA_GRUPO_FUNCAO"),
    QStringLiteral("SEG_TELA_FUNCAO"), QStringLiteral("SEG_PERFIL_SISTEMA"), QStringLiteral("SEG_PERFIL_TELA"),
    QStringLiteral("SEG_PERFIL_TELA_FUNCAO"),
};

// The ID of a function by system, screen and code.
const QString kFuncao = QStringLiteral(
    "select f.ID from SEG_TELA_FUNCAO f join SEG_TELA t on t.ID = f.SEG_TELA_ID"
    " where t.SEG_SISTEMA_ID = %1 and t.NM_SIGLA_TELA = '%2' and f.NM_SIGLA_FUNCAO = '%3'");

std::int64_t idFuncao(SchemaDatabase& base, int sistema, const char* tela, const char* codigo)
{
    const auto id = base.scalar(kFuncao.arg(sistema).arg(QLatin1String(tela), QLatin1String(codigo)));
    return id ? id->asInt64() : -1;
}

// One first start, read by every test of the suite and changed by none.
class CatalogoNovoBanco : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_base = std::make_unique<SchemaDatabase>();
        s_base->construir();
    }
    static void TearDownTestSuite() { s_base.reset(); }

    static std::unique_ptr<SchemaDatabase> s_base;
    SchemaDatabase& base = *s_base;
};

std::unique_ptr<SchemaDatabase> CatalogoNovoBanco::s_base;

TEST_F(CatalogoNovoBanco, HoldsTheWholeCatalogueGrantedToProfileOne)
{
    struct Caso {
        const char* nome;
        const char* sql;
        qint64 esperado;
    };
    const Caso casos[] = {
        {"sistemas", "select count(*) from SEG_SISTEMA", 2},
        {"sistemas 1 e 2 com seus códigos",
         "select count(*) from SEG_SISTEMA where (ID = 1 and NM_SIGLA_SISTEMA = 'QUADRIVO_E_CAIXA'"
         " and NM_SISTEMA = 'Quadrivo - Caixa') or (ID = 2 and NM_SIGLA_SISTEMA = 'QUADRIVO_E_ADM'"
         " and NM_SISTEMA = 'Quadrivo - ADM')",
         2},
        {"telas", "select count(*) from SEG_TELA", 36},
        {"telas do ADM", "select count(*) from SEG_TELA where SEG_SISTEMA_ID = 2", 25},
        {"telas do caixa", "select count(*) from SEG_TELA where SEG_SISTEMA_ID = 1", 11},
        {"grupos", "select count(*) from SEG_TELA_GRUPO_FUNCAO", 40},
        {"funções", "select count(*) from SEG_TELA_FUNCAO", 191},
        {"funções do ADM",
         "select count(*) from SEG_TELA_FUNCAO f join SEG_TELA t on t.ID = f.SEG_TELA_ID where t.SEG_SISTEMA_ID = 2",
         122},
        {"funções do caixa",
         "select count(*) from SEG_TELA_FUNCAO f join SEG_TELA t on t.ID = f.SEG_TELA_ID where t.SEG_SISTEMA_ID = 1",
         69},
        {"sistemas concedidos ao perfil 1", "select count(*) from SEG_PERFIL_SISTEMA where SEG_PERFIL_ID = 1", 2},
        {"telas concedidas ao perfil 1", "select count(*) from SEG_PERFIL_TELA where SEG_PERFIL_ID = 1", 36},
        {"funções liberadas ao perfil 1",
         "select count(*) from SEG_PERFIL_TELA_FUNCAO where SEG_PERFIL_ID = 1 and GEN_SITUACAO_ID = 6", 191},
        {"nenhuma concessão a outro perfil",
         "select (select count(*) from SEG_PERFIL_SISTEMA where SEG_PERFIL_ID <> 1)"
         " + (select count(*) from SEG_PERFIL_TELA where SEG_PERFIL_ID <> 1)"
         " + (select count(*) from SEG_PERFIL_TELA_FUNCAO where SEG_PERFIL_ID <> 1) from RDB$DATABASE",
         0},
        {"o grupo de e-mail fica sem função",
         "select count(*) from SEG_TELA_FUNCAO f join SEG_TELA_GRUPO_FUNCAO g on g.ID = f.SEG_TELA_GRUPO_FUNCAO_ID"
         " where g.NM_SIGLA_GRUPO = 'GR_PESSOA_EMAIL'",
         0},
        {"os códigos de e-mail estão no grupo de telefone",
         "select count(*) from SEG_TELA_FUNCAO f join SEG_TELA_GRUPO_FUNCAO g on g.ID = f.SEG_TELA_GRUPO_FUNCAO_ID"
         " where g.NM_SIGLA_GRUPO = 'GR_PESSOA_TELEFONE' and f.NM_SIGLA_FUNCAO like 'FN_CAD_PES_MAIL_%'"
         " and f.TX_DESCRICAO like '%telefone%'",
         8},
        {"nome da função segundo a palavra final do código",
         "select count(*) from SEG_TELA_FUNCAO where NM_FUNCAO <> case"
         " when NM_SIGLA_FUNCAO like '%\\_NOVO' escape '\\' then 'Incluir'"
         " when NM_SIGLA_FUNCAO like '%\\_ALTERAR' escape '\\' then 'Alterar'"
         " when NM_SIGLA_FUNCAO like '%\\_EXCLUIR' escape '\\' then 'Excluir'"
         " when NM_SIGLA_FUNCAO like '%\\_VISUALIZAR' escape '\\' then 'Visualizar'"
         " when NM_SIGLA_FUNCAO like '%\\_PESQUISAR' escape '\\' then 'Pesquisar'"
         " when NM_SIGLA_FUNCAO like '%\\_ABRIR' escape '\\' then 'Abrir'"
         " when NM_SIGLA_FUNCAO like '%\\_FECHAR' escape '\\' then 'Fechar' end",
         0},
        {"telas e grupos numerados na ordem das listas",
         "select count(*) from SEG_TELA where (ID = 1 and NM_SIGLA_TELA = 'FRM_CAD_PESSOA' and SEG_SISTEMA_ID = 2)"
         " or (ID = 26 and NM_SIGLA_TELA = 'FRM_CAD_PESSOA' and SEG_SISTEMA_ID = 1)"
         " or (ID = 36 and NM_SIGLA_TELA = 'FRM_CAD_FATURAMENTO')",
         3},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        EXPECT_EQ(base.count(QString::fromUtf8(caso.sql)), caso.esperado);
    }
}

TEST_F(CatalogoNovoBanco, TextsAreStoredAsWritten)
{
    struct Caso {
        const char* nome;
        const char* sql;
        const char* esperado;
    };
    const Caso casos[] = {
        {"tela com erro de grafia", "select NM_TELA from SEG_TELA where NM_SIGLA_TELA = 'FRM_REL_ESTATISTICAACESSO'",
         "Rel. Estatisca de Acesso"},
        {"tela do caixa com nome próprio",
         "select NM_TELA from SEG_TELA where NM_SIGLA_TELA = 'FRM_CAIXA_OPERADOR' and SEG_SISTEMA_ID = 1",
         "Caixa do operador"},
        {"tela do ADM com o mesmo código",
         "select NM_TELA from SEG_TELA where NM_SIGLA_TELA = 'FRM_CAIXA_OPERADOR' and SEG_SISTEMA_ID = 2",
         "Caixa do Operador"},
        {"grupo com acento", "select NM_GRUPO from SEG_TELA_GRUPO_FUNCAO where NM_SIGLA_GRUPO = 'GR_PESSOA_ENDERECO'",
         "Endereço"},
        {"descrição do caixa com erro de grafia",
         "select f.TX_DESCRICAO from SEG_TELA_FUNCAO f join SEG_TELA t on t.ID = f.SEG_TELA_ID"
         " where t.SEG_SISTEMA_ID = 1 and f.NM_SIGLA_FUNCAO = 'FN_CAD_PES_END_EXCLUIR'",
         "Permite excluir o endereço deuma pessoa."},
        {"a mesma descrição no ADM",
         "select f.TX_DESCRICAO from SEG_TELA_FUNCAO f join SEG_TELA t on t.ID = f.SEG_TELA_ID"
         " where t.SEG_SISTEMA_ID = 2 and f.NM_SIGLA_FUNCAO = 'FN_CAD_PES_END_EXCLUIR'",
         "Permite excluir o endereço de uma pessoa."},
        {"descrição com ponto dobrado",
         "select TX_DESCRICAO from SEG_TELA_FUNCAO where NM_SIGLA_FUNCAO = 'FN_CAD_GEN_COR_ALTERAR'",
         "Permite alterar o cadastro de uma cor de veículo.."},
        {"descrição sem ponto final",
         "select first 1 TX_DESCRICAO from SEG_TELA_FUNCAO"
         " where NM_SIGLA_FUNCAO = 'FN_CAIXA_OPERADOR_ANOTACAO_EXCLUIR'",
         "Permite excluir uma anotação do caixa do operador"},
        {"função própria do caixa",
         "select TX_DESCRICAO from SEG_TELA_FUNCAO where NM_SIGLA_FUNCAO = 'FN_CMD_CAIXA_VISUALIZAR'",
         "Permite acessoas a tela de funções do caixa."},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const auto valor = base.scalar(QString::fromUtf8(caso.sql));
        ASSERT_TRUE(valor.has_value());
        EXPECT_EQ(valor->asString(), QString::fromUtf8(caso.esperado));
    }
}

TEST_F(CatalogoNovoBanco, FunctionsDifferPerSystem)
{
    struct Caso {
        const char* nome;
        int sistema;
        const char* tela;
        const char* codigo;
        bool registrada;
    };
    const Caso casos[] = {
        {"abertura manual do caixa geral no ADM", 2, "FRM_CAIXA_GERAL", "FN_CAIXA_GERAL_ABRIR", true},
        {"abertura manual do caixa geral nunca no caixa", 1, "FRM_CAIXA_GERAL", "FN_CAIXA_GERAL_ABRIR", false},
        {"fechamento do caixa geral nos dois", 1, "FRM_CAIXA_GERAL", "FN_CAIXA_GERAL_FECHAR", true},
        {"inclusão de empresa em nenhum", 2, "FRM_CAD_EMPRESA", "FN_CAD_EMPRESA_NOVO", false},
        {"alteração de empresa no ADM", 2, "FRM_CAD_EMPRESA", "FN_CAD_EMPRESA_ALTERAR", true},
        {"lançamento financeiro só no caixa", 2, "FRM_CAD_FINLANCAMENTO", "FN_CAD_FINLANCAMENTO_NOVO", false},
        {"baixa de lançamento no caixa", 1, "FRM_CAD_FINLANCAMENTO", "FN_CAD_FINLANCAMENTO_BAIXA_NOVO", true},
        {"relatório com prefixo dobrado", 2, "FRM_REL_FINLANCAMENTO", "FN_REL_FRM_REL_FINLANCAMENTO_VISUALIZAR", true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        EXPECT_EQ(idFuncao(base, caso.sistema, caso.tela, caso.codigo) > 0, caso.registrada);
    }
}

// Every row of the catalogue's tables, for comparing two starts.
std::vector<std::vector<qv::fb::Row>> conteudo(SchemaDatabase& base)
{
    std::vector<std::vector<qv::fb::Row>> tudo;
    for (const QString& tabela : kTabelasCatalogo)
        tudo.push_back(base.rows(QStringLiteral("select * from ") + tabela + QStringLiteral(" order by ID")));
    return tudo;
}

TEST(CatalogoProximaPartida, AddsOnlyWhatIsMissingAndKeepsChangedGrants)
{
    SchemaDatabase base;
    base.construir();
    // Later starts, as far as the catalogue goes: the product builder's last step.
    const auto proximaPartida = [&base] { registrarCatalogoSeguranca(base.db(), {}); };
    TQVFSecSistema seg(base.db());
    const auto funcao = [&base](int sistema, const char* tela, const char* codigo) {
        return idFuncao(base, sistema, tela, codigo);
    };
    const std::int64_t revogada = funcao(2, "FRM_CAD_PESSOA", "FN_CAD_PESSOA_EXCLUIR");
    ASSERT_GT(revogada, 0);
    seg.atualizarSituacaoFuncaoPerfil(1, revogada, 5);

    const auto antes = conteudo(base);
    proximaPartida();
    EXPECT_EQ(conteudo(base), antes) << "a second start changed the catalogue";

    // A code the database lacks (as a newer release would bring it) is inserted and granted.
    const std::int64_t removida = funcao(1, "FRM_CMD_CAIXA", "FN_CMD_CAIXA_VISUALIZAR");
    base.exec(QStringLiteral("delete from SEG_PERFIL_TELA_FUNCAO where SEG_TELA_FUNCAO_ID = %1").arg(removida));
    base.exec(QStringLiteral("delete from SEG_TELA_FUNCAO where ID = %1").arg(removida));
    proximaPartida();
    const std::int64_t nova = funcao(1, "FRM_CMD_CAIXA", "FN_CMD_CAIXA_VISUALIZAR");
    ASSERT_GT(nova, removida);
    EXPECT_TRUE(seg.existeFuncaoPerfil(1, nova));
    EXPECT_EQ(base.count(QStringLiteral("select count(*) from SEG_TELA_FUNCAO")), 191);
    EXPECT_EQ(base.count(QStringLiteral("select count(*) from SEG_PERFIL_TELA_FUNCAO")), 191);

    proximaPartida();
    EXPECT_EQ(base.count(QStringLiteral("select GEN_SITUACAO_ID from SEG_PERFIL_TELA_FUNCAO"
                                        " where SEG_TELA_FUNCAO_ID = %1")
                             .arg(revogada)),
              5);
    EXPECT_FALSE(seg.existeFuncaoPerfil(1, revogada));
}

TEST(CatalogoSemBanco, NothingIsRegisteredAndTheStartGoesOn)
{
    TDBFuncoesFIB semBanco([](const QString&) {}, [] { return QString(); });
    EXPECT_NO_THROW(registrarCatalogoSeguranca(semBanco, {}));
    TQVFSecSistema seg(semBanco);
    EXPECT_NO_THROW(registrarCatalogoSeguranca(seg));
}

}  // namespace
