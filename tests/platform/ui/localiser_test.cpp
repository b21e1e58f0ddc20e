#include "platform/ini/win1252.h"
#include "platform/ui/qt/localiser.h"
#include "tests/support/widget_app.h"

#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString writeLangIni(const QTemporaryDir& dir, const QString& text)
{
    const QString path = dir.filePath(QStringLiteral("lang.ini"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(qv::ini::encodeWindows1252(text));
    return path;
}

struct Window {
    QDialog dialog;
    QPushButton* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    QLabel* nome = new QLabel(QStringLiteral("Name"), &dialog);
    QGroupBox* grupo = new QGroupBox(QStringLiteral("Group"), &dialog);
    QLabel* outro = new QLabel(QStringLiteral("Other"), &dialog);
    Window()
    {
        dialog.setObjectName(QStringLiteral("frm_teste"));
        ok->setObjectName(QStringLiteral("btnOk"));
        nome->setObjectName(QStringLiteral("lblNome"));
        grupo->setObjectName(QStringLiteral("grpDados"));
        outro->setObjectName(QStringLiteral("lblOutro"));
    }
};

TEST(Localiser, TextsOfTheWindowsSectionAndOfEveryWindow)
{
    qv::test::widgetApp();
    const QTemporaryDir dir;
    const QString path = writeLangIni(dir, QStringLiteral("[*]\r\nbtnOk=Confirmar\r\n"
                                                          "[FRM_TESTE]\r\nCaption=Cadastro de Cartões\r\n"
                                                          "lblNome=Descrição\r\ngrpDados=Dados\r\n"
                                                          "[outra]\r\nlblOutro=Nunca\r\n"));
    qv::ui::Localiser localiser;
    ASSERT_TRUE(localiser.load(path));
    Window w;
    localiser.apply(w.dialog);
    EXPECT_EQ(w.dialog.windowTitle(), QStringLiteral("Cadastro de Cartões"));
    EXPECT_EQ(w.ok->text(), QStringLiteral("Confirmar"));
    EXPECT_EQ(w.nome->text(), QStringLiteral("Descrição"));
    EXPECT_EQ(w.grupo->title(), QStringLiteral("Dados"));
    EXPECT_EQ(w.outro->text(), QStringLiteral("Other")) << "another window's section stays out";
}

TEST(Localiser, AppliedOnShowOnlyWhileActive)
{
    qv::test::widgetApp();
    const QTemporaryDir dir;
    qv::ui::Localiser localiser;
    ASSERT_TRUE(localiser.load(writeLangIni(dir, QStringLiteral("[frm_teste]\r\nlblNome=Placa\r\n"))));
    {
        Window w;
        w.dialog.show();
        EXPECT_EQ(w.nome->text(), QStringLiteral("Name"));
    }
    localiser.setActive(true);
    Window w;
    w.dialog.show();
    EXPECT_EQ(w.nome->text(), QStringLiteral("Placa"));
    localiser.setActive(false);
}

TEST(Localiser, UnreadableFileKeepsTheTexts)
{
    const QTemporaryDir dir;
    qv::ui::Localiser localiser;
    ASSERT_TRUE(localiser.load(writeLangIni(dir, QStringLiteral("[frm_teste]\r\nlblNome=Placa\r\n"))));
    EXPECT_FALSE(localiser.load(dir.filePath(QStringLiteral("missing.ini"))));
    qv::test::widgetApp();
    Window w;
    localiser.apply(w.dialog);
    EXPECT_EQ(w.nome->text(), QStringLiteral("Placa"));
}

}  // namespace
