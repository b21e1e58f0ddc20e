#include "backoffice/framework/cadastro_pesquisa.h"
#include "core/un_dbfuncoesFIB.h"
#include "platform/fb/statement.h"
#include "tests/support/schema_model.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using qv::fb::Value;

// The numbers 1 to :ATE, with their inverse around 7 when asked (a row that fails to be read).
TConsultaPesquisa numeros(int ate, bool falhaNoSete = false)
{
    return {QStringLiteral("with recursive n(i) as (select 1 from rdb$database union all select i + 1 from n where i < :ATE) "
                           "select i as N%1 from n")
                .arg(falhaNoSete ? QStringLiteral(", 100 / (i - 7) as Q") : QString()),
            {{QStringLiteral("ATE"), ate}}};
}

class LeituraPaginadaTest : public ::testing::Test {
protected:
    LeituraPaginadaTest()
    {
        qv::fb::Transaction t(*db().getDatabase());
        conexao = qv::fb::firstRow(t, QStringLiteral("select current_connection from rdb$database"))->at(0).asInt64();
    }

    TDBFuncoesFIB& db() { return base.banco().db(); }

    // Transactions open on the program's attachment, seen from the test's own.
    qint64 transacoes()
    {
        return base.banco().count(
            QStringLiteral("select count(*) from MON$TRANSACTIONS where MON$ATTACHMENT_ID = %1").arg(conexao));
    }

    static QList<qint64> valores(const TLeituraPaginada& l)
    {
        QList<qint64> v;
        for (int i = 0; i < l.linhas(); ++i) v.append(l.valor(i, 0).asInt64());
        return v;
    }

    qv::test::BancoComSchema base;
    qint64 conexao = 0;
};

// The first page when the search runs, one page at each lerMais once included; the cursor's
// transaction lives until the last row is read, or until the search runs again.
TEST_F(LeituraPaginadaTest, ReadsPageByPageAndEndsItsTransactionAtTheLastRow)
{
    const qint64 antes = transacoes();
    TLeituraPaginada leitura(db(), 3, 4);
    leitura.abrir(numeros(10));
    EXPECT_EQ(valores(leitura), (QList<qint64>{1, 2, 3}));
    EXPECT_TRUE(leitura.temMais());
    EXPECT_EQ(transacoes(), antes + 1);

    EXPECT_EQ(leitura.lerMais(), 4);
    EXPECT_EQ(leitura.linhas(), 3);  // read aside until included
    leitura.incluirLidas();
    EXPECT_EQ(leitura.lerMais(), 3);
    leitura.incluirLidas();
    EXPECT_EQ(valores(leitura), (QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_FALSE(leitura.temMais());
    EXPECT_EQ(transacoes(), antes);
    EXPECT_EQ(leitura.lerMais(), 0);

    leitura.abrir(numeros(10));
    leitura.abrir(numeros(8));
    EXPECT_EQ(transacoes(), antes + 1) << "the first reading was not ended";
    EXPECT_EQ(valores(leitura), (QList<qint64>{1, 2, 3}));

    // Fewer rows than a page: nothing is left open.
    leitura.abrir(numeros(2));
    EXPECT_EQ(valores(leitura), (QList<qint64>{1, 2}));
    EXPECT_FALSE(leitura.temMais());
    EXPECT_EQ(transacoes(), antes);
    EXPECT_EQ(leitura.campos(), QStringList{QStringLiteral("N")});
    EXPECT_EQ(leitura.campo(QStringLiteral("n")), 0);
    EXPECT_EQ(leitura.campo(QStringLiteral("X")), -1);
}

// Each field reads as the search's dataset shows it: dates, times and numbers in its formats,
// NULL as nothing.
TEST_F(LeituraPaginadaTest, TextsAreTheSearchDatasetsTexts)
{
    const TConsultaPesquisa consulta{
        QStringLiteral("select cast('2026-03-04' as date) as D, cast('13:45:10' as time) as H, "
                       "cast('2026-03-04 13:45:10' as timestamp) as DH, cast(1234.5 as numeric(15,2)) as V, "
                       "cast(3.14159 as numeric(18,5)) as V5, cast(null as varchar(5)) as NADA, 'abc' as T, 42 as I "
                       "from rdb$database"),
        {}};
    TLeituraPaginada leitura(db());
    leitura.abrir(consulta);
    TExecutorPesquisa executor(db());
    executor.executar(consulta);
    const qv::fb::DataSet& ds = executor.dataSet();
    ASSERT_EQ(leitura.linhas(), 1);
    ASSERT_EQ(leitura.campos().size(), ds.fieldCount());
    for (int c = 0; c < ds.fieldCount(); ++c) {
        SCOPED_TRACE(ds.columns()[size_t(c)].name.toStdString());
        EXPECT_EQ(leitura.texto(0, c), ds.displayText(0, c));
    }
    EXPECT_EQ(leitura.texto(0, 2), QStringLiteral("04/03/2026 13:45:10"));
}

// A search that cannot run leaves nothing read and nothing open; a page that fails later ends
// the reading with the rows read up to it, and its text is told.
TEST_F(LeituraPaginadaTest, FailuresEndTheReadingAndAreTold)
{
    const qint64 antes = transacoes();
    TLeituraPaginada leitura(db(), 3, 2);
    QStringList falhas;
    leitura.setAoFalhar([&falhas](const QString& texto) { falhas.append(texto); });

    EXPECT_THROW(leitura.abrir({QStringLiteral("select N from TABELA_QUE_NAO_EXISTE"), {}}), qv::fb::Error);
    EXPECT_EQ(leitura.linhas(), 0);
    EXPECT_FALSE(leitura.temMais());
    EXPECT_EQ(transacoes(), antes);

    leitura.abrir(numeros(10, true));
    EXPECT_EQ(leitura.lerMais(), 2);
    leitura.incluirLidas();
    EXPECT_TRUE(falhas.isEmpty());
    // 6 is read, 7 fails.
    EXPECT_EQ(leitura.lerMais(), 1);
    leitura.incluirLidas();
    ASSERT_EQ(falhas.size(), 1);
    EXPECT_FALSE(falhas[0].trimmed().isEmpty());
    EXPECT_EQ(valores(leitura), (QList<qint64>{1, 2, 3, 4, 5, 6}));
    EXPECT_FALSE(leitura.temMais());
    EXPECT_EQ(transacoes(), antes);
}

}  // namespace
