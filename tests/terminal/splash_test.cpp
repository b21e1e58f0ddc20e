#include "terminal/fm_splash.h"
#include "tests/platform/ini/qstring_print.h"
#include "tests/support/telas.h"
#include "tests/support/widget_app.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

// The start-up window shows what the schema build says, each message in place of the last,
// and paints it while the start still holds the thread.
TEST(Splash, ShowsTheBuildsLatestMessage)
{
    qv::test::widgetApp();
    Tfrm_splash splash;
    splash.exibir();
    auto* mensagem = qv::test::filho<QLabel>(splash, QStringLiteral("lblMensagem"));
    ASSERT_NE(mensagem, nullptr);
    EXPECT_EQ(mensagem->text(), QString());

    splash.addMensagem(QStringLiteral("Criando o banco de dados"));
    splash.addMensagem(QStringLiteral("Iniciando atualização da estrutura de dados para a versão 1.3.8.5-3"));
    EXPECT_EQ(mensagem->text(), QStringLiteral("Iniciando atualização da estrutura de dados para a versão 1.3.8.5-3"));
    EXPECT_TRUE(mensagem->isVisible());
    // The whole text fits the window.
    EXPECT_GE(mensagem->width(), mensagem->fontMetrics().horizontalAdvance(mensagem->text()));
    EXPECT_TRUE(qv::test::gravarTela(splash, QStringLiteral("splash_construcao")));
}

}  // namespace
