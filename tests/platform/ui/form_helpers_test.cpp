#include "platform/ui/qt/form_helpers.h"

#include "tests/support/widget_app.h"

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace qv::ui;

class FormHelpers : public ::testing::Test {
protected:
    void SetUp() override { qv::test::widgetApp(); }
};

TEST_F(FormHelpers, DockedFormFillsThePanelWithoutFrameAndDiesWithIt)
{
    auto panel = std::make_unique<QWidget>();
    panel->resize(320, 200);
    panel->show();
    auto* form = new QDialog;  // a top-level window until docked; the panel owns it after
    form->setWindowTitle(QStringLiteral("Contrato"));
    QPointer<QDialog> watch(form);

    addFormInPanel(*panel, *form);
    QApplication::processEvents();
    panel->layout()->activate();

    EXPECT_EQ(form->parentWidget(), panel.get());
    EXPECT_FALSE(form->isWindow());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->geometry(), panel->rect());

    panel->resize(400, 300);
    panel->layout()->activate();
    EXPECT_EQ(form->geometry(), panel->rect());

    panel.reset();
    EXPECT_TRUE(watch.isNull());
}

TEST_F(FormHelpers, FindsChildrenByClassAndName)
{
    QWidget panel;
    auto* label = new QLabel(&panel);
    label->setObjectName(QStringLiteral("lbl_Titulo"));
    auto* check = new QCheckBox(&panel);
    check->setObjectName(QStringLiteral("chk_Ativo"));
    new QPushButton(&panel);

    struct Case {
        const char* name;
        const QMetaObject& type;
        int index;
    };
    const Case cases[] = {
        {"exact class", QLabel::staticMetaObject, 0},
        {"base class finds the first subclass", QAbstractButton::staticMetaObject, 1},
        {"exact later class", QPushButton::staticMetaObject, 2},
        {"absent class", QLineEdit::staticMetaObject, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(findClassInPanel(panel, c.type), c.index);
        EXPECT_EQ(findClassInWinControl(panel, c.type), c.index);
    }
    EXPECT_EQ(findClassInPanel<QCheckBox>(panel), 1);
    EXPECT_EQ(findComponentNameInWinControl(panel, QStringLiteral("chk_Ativo")), 1);
    EXPECT_EQ(findComponentNameInWinControl(panel, QStringLiteral("chk_ativo")), -1);
}

TEST_F(FormHelpers, OnlyBorderPanelsTakeTheButtonColour)
{
    QWidget border;
    border.setObjectName(QStringLiteral("pnl_Borda_Topo"));
    QWidget other;
    other.setObjectName(QStringLiteral("pnl_Topo"));
    const QPalette before = other.palette();

    setCorBordaForm(border);
    setCorBordaForm(other);

    EXPECT_EQ(border.palette().color(QPalette::Window), border.palette().color(QPalette::Button));
    EXPECT_TRUE(border.autoFillBackground());
    EXPECT_EQ(other.palette(), before);
    EXPECT_FALSE(other.autoFillBackground());
}

TEST_F(FormHelpers, PopupOpensAtTheSenderCorner)
{
    QWidget window;
    window.resize(400, 300);
    auto* toolbar = new QWidget(&window);
    toolbar->setGeometry(0, 0, 400, 40);
    auto* button = new QPushButton(toolbar);
    button->setGeometry(60, 4, 40, 30);
    window.show();
    QMenu menu;
    menu.addAction(QStringLiteral("Relatório"));

    exibirPopupMenu(*toolbar, *button, menu);

    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(menu.pos(), window.mapToGlobal(QPoint(60, 4)));
    menu.close();
}

TEST_F(FormHelpers, ButtonImagesComeOnlyFromTheImageFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString images = root.filePath(QStringLiteral("IMAGES"));
    ASSERT_TRUE(QDir().mkpath(images));
    QImage picture(16, 12, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QDir(images).filePath(QStringLiteral("novo.bmp"))));
    ASSERT_TRUE(picture.save(root.filePath(QStringLiteral("fora.bmp"))));

    EXPECT_EQ(getImgBotao(images, QStringLiteral("novo.bmp")).size(), QSize(16, 12));
    for (const char* name : {"ausente.bmp", "../fora.bmp", "..", "", "sub/novo.bmp"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(getImgBotao(images, QString::fromLatin1(name)).isNull());
    }
}

}  // namespace
