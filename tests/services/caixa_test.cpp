/*
 * Checks how RPS numbers and their series are drawn from the one row of NFS_CURITIBA. Each test
 * sets the city, inserts the row or leaves it out, and compares what the service returns with what
 * the table holds afterwards. The last test draws from several threads at once, each with its own
 * database helper and parameters, and examines the union of their numbers.
 */
#include "core/un_funcoes.h"
#include "services/un_FuncoesCaixa.h"
#include "tests/services/billing_fixture.h"

#include <barrier>
#include <set>
#include <thread>

namespace {

class CaixaRPSTest : public qv::test::BillingTest {
protected:
    void numeracao(int numero, const char* serie)
    {
        executar(QStringLiteral("insert into NFS_CURITIBA (HANDLE25, NU_RPS, NU_SERIERPS) "
                                "values ('1000000000000000000000001', :NU, :SERIE)"),
                 {{QStringLiteral("NU"), numero}, {QStringLiteral("SERIE"), QString::fromLatin1(serie)}});
    }
    std::int64_t ultimoNumero() { return valor(QStringLiteral("select NU_RPS from NFS_CURITIBA")).asInt64(); }

    TFuncoesCaixa caixa{helper, *parametros, prompts};
};

TEST_F(CaixaRPSTest, NumbersOnlyForCuritibaSpelledExactly)
{
    numeracao(41, " A1 ");
    struct Case {
        const char* cidade;
        int numero;
        std::int64_t guardado;
        const char* serie;
    };
    // The cases share one row and run in order: the first two leave 41 stored, then each draw adds
    // one, giving 42 and 43. The row holds " A1 ", so the expected "A1" also shows that the series
    // comes back trimmed.
    const Case casos[] = {
        {"Curitiba", 0, 41, ""},
        {"", 0, 41, ""},
        {"CURITIBA", 42, 42, "A1"},
        {"CURITIBA", 43, 43, "A1"},
    };
    for (const Case& c : casos) {
        SCOPED_TRACE(c.cidade);
        setCidadeNFS(QString::fromLatin1(c.cidade));
        EXPECT_EQ(caixa.getNumRPS(), c.numero);
        EXPECT_EQ(ultimoNumero(), c.guardado);
        EXPECT_EQ(caixa.getNumRPSSerie(), QString::fromLatin1(c.serie));
    }
    EXPECT_TRUE(prompts.avisos.empty());
}

TEST_F(CaixaRPSTest, WithoutTheNumberingRowWarnsAndAbortsSilently)
{
    setCidadeNFS(QStringLiteral("CURITIBA"));
    EXPECT_THROW(caixa.getNumRPS(), qv::EAbortoSilencioso);
    ASSERT_EQ(prompts.avisos.size(), 1u);
    EXPECT_EQ(prompts.avisos[0], QStringLiteral("Dados da NFS não configurados.\r") + TFuncoes::getMsgContateSuporte());
    EXPECT_EQ(caixa.getNumRPSSerie(), QString());
}

// Terminals numbering at the same moment each get numbers of their own, none lost.
TEST_F(CaixaRPSTest, TerminalsDrawingAtOnceGetDistinctNumbers)
{
    numeracao(41, "A1");
    setCidadeNFS(QStringLiteral("CURITIBA"));
    constexpr int kTerminais = 2;
    constexpr int kNumerosPorTerminal = 20;

    struct Terminal {
        std::unique_ptr<TDBFuncoesFIB> db;
        std::optional<TParametros> params;
        std::vector<int> numeros;
        std::string erro;
    };
    // Sized before any thread starts, so the references the threads hold to its elements stay
    // valid.
    std::vector<Terminal> terminais(kTerminais);
    for (Terminal& t : terminais) {
        t.db = novoHelper();
        t.params.emplace(*t.db, *funcoes);
    }
    std::barrier juntos(kTerminais);
    std::vector<std::thread> threads;
    for (Terminal& t : terminais) {
        threads.emplace_back([&] {
            TFuncoesCaixa rps(*t.db, *t.params, prompts);
            juntos.arrive_and_wait();
            // An exception leaving a thread's function would end the whole process, so its text is
            // kept and checked after the join.
            try {
                for (int i = 0; i < kNumerosPorTerminal; ++i) t.numeros.push_back(rps.getNumRPS());
            } catch (const std::exception& e) {
                t.erro = e.what();
            }
        });
    }
    for (auto& th : threads) th.join();

    std::set<int> todos;
    for (const Terminal& t : terminais) {
        EXPECT_EQ(t.erro, "");
        todos.insert(t.numeros.begin(), t.numeros.end());
    }
    const int total = kTerminais * kNumerosPorTerminal;
    // The set drops duplicates: 40 elements between 42 and 81 leave neither a repeat nor a gap.
    EXPECT_EQ(todos.size(), size_t(total));
    EXPECT_EQ(*todos.begin(), 42);
    EXPECT_EQ(*todos.rbegin(), 41 + total);
    EXPECT_EQ(ultimoNumero(), 41 + total);
}

}  // namespace
