#include "core/program_context.h"
#include "services/servicos_programa.h"
#include "tests/core/funcoes_env_fixture.h"
#include "tests/services/billing_fixture.h"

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
        EXPECT_EQ(servicos.FuncoesFinanceiro(), nullptr);
        qv::test::ScriptedCaixaPrompts prompts;
        TServicosPrograma comCaixa(context, &prompts);
        EXPECT_EQ(comCaixa.FuncoesFinanceiro() != nullptr, c.faturamento);
        EXPECT_EQ(comCaixa.FuncoesCaixa() != nullptr, c.faturamento);
    }
}

}  // namespace
