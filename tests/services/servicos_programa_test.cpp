#include "core/program_context.h"
#include "services/servicos_programa.h"
#include "tests/core/funcoes_env_fixture.h"

#include <gtest/gtest.h>

namespace {

class ServicosPrograma : public InstallationTest {};

TEST_F(ServicosPrograma, BillingOnlyInTheWindowPrograms)
{
    writeConfig();
    struct Case { TPrograma programa; bool faturamento; };
    const Case cases[] = {{TPrograma::Terminal, true}, {TPrograma::Administracao, true}, {TPrograma::Servico, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.programa));
        TProgramContext context(c.programa, program);
        TServicosPrograma servicos(context);
        EXPECT_EQ(servicos.FuncoesFaturamento() != nullptr, c.faturamento);
    }
}

}  // namespace
