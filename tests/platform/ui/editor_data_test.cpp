#include "platform/ui/qt/editor_data.h"
#include "platform/ui/qt/portugues.h"
#include "platform/ui/texto_data.h"

#include "tests/support/widget_app.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using namespace qv::ui;

constexpr int kAnoDoTeste = 2026;

// Typed texts and what they store; a refusal is an invalid field.
TEST(TextoData, TypedDatesWithOrWithoutSeparators)
{
    const struct {
        const char* nome;
        QString texto;
        bool vazio;
        std::optional<QDate> data;
    } casos[] = {
        {"with slashes", QStringLiteral("17/12/2027"), false, QDate(2027, 12, 17)},
        {"digits only", QStringLiteral("17122027"), false, QDate(2027, 12, 17)},
        {"one-digit day and month", QStringLiteral("1/2/2027"), false, QDate(2027, 2, 1)},
        {"two-digit year", QStringLiteral("17/12/27"), false, QDate(2027, 12, 17)},
        {"six digits", QStringLiteral("171227"), false, QDate(2027, 12, 17)},
        {"dashes and blanks around", QStringLiteral(" 05-03-2026 "), false, QDate(2026, 3, 5)},
        {"empty stays empty", QString(), true, std::nullopt},
        {"blanks stay empty", QStringLiteral("   "), true, std::nullopt},
        {"no 31st of April", QStringLiteral("31/04/2027"), false, std::nullopt},
        {"no 29th of February in 2027", QStringLiteral("29022027"), false, std::nullopt},
        {"month 13", QStringLiteral("01/13/2027"), false, std::nullopt},
        {"too few digits", QStringLiteral("1712202"), false, std::nullopt},
        {"day and month alone", QStringLiteral("17/12"), false, std::nullopt},
        {"letters", QStringLiteral("ab/cd/efgh"), false, std::nullopt},
        {"before 1900", QStringLiteral("01/01/1899"), false, std::nullopt},
        {"after 2099", QStringLiteral("01/01/2100"), false, std::nullopt},
        {"year 9999", QStringLiteral("31/12/9999"), false, std::nullopt},
        {"year 9999 in digits", QStringLiteral("31129999"), false, std::nullopt},
        {"first day of 1900", QStringLiteral("01/01/1900"), false, QDate(1900, 1, 1)},
        {"last day of 2099", QStringLiteral("31/12/2099"), false, QDate(2099, 12, 31)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const auto lido = lerData(c.texto, kAnoDoTeste);
        EXPECT_EQ(lido.vazio, c.vazio);
        EXPECT_EQ(lido.valor, c.data);
        EXPECT_EQ(lido.valido(), c.vazio || c.data.has_value());
    }
}

TEST(TextoData, TypedDatesAndTimes)
{
    const struct {
        const char* nome;
        QString texto;
        std::optional<QDateTime> valor;
    } casos[] = {
        {"date and time", QStringLiteral("17/12/2027 14:30"), QDateTime(QDate(2027, 12, 17), QTime(14, 30))},
        {"digits only", QStringLiteral("171220271430"), QDateTime(QDate(2027, 12, 17), QTime(14, 30))},
        {"digits with a blank", QStringLiteral("17122027 0905"), QDateTime(QDate(2027, 12, 17), QTime(9, 5))},
        {"seconds", QStringLiteral("1/2/2027 8:05:09"), QDateTime(QDate(2027, 2, 1), QTime(8, 5, 9))},
        {"date alone is midnight", QStringLiteral("17/12/2027"), QDateTime(QDate(2027, 12, 17), QTime(0, 0))},
        {"hour 24", QStringLiteral("17/12/2027 24:00"), std::nullopt},
        {"minute 60", QStringLiteral("17/12/2027 10:60"), std::nullopt},
        {"bad date", QStringLiteral("32/12/2027 10:00"), std::nullopt},
        {"two-digit year of the last century", QStringLiteral("15/03/85 10:00"), QDateTime(QDate(1985, 3, 15), QTime(10, 0))},
        {"two-digit year in digits", QStringLiteral("150385 0930"), QDateTime(QDate(1985, 3, 15), QTime(9, 30))},
        {"year 9999", QStringLiteral("31/12/9999 10:00"), std::nullopt},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const auto lido = lerDataHora(c.texto, kAnoDoTeste);
        EXPECT_FALSE(lido.vazio);
        EXPECT_EQ(lido.valor, c.valor);
    }
    EXPECT_TRUE(lerDataHora(QString()).vazio);
}

// Two-digit years fall in the hundred years from 49 before to 50 after the reference year.
TEST(TextoData, TwoDigitYearsAroundTheReferenceYear)
{
    const struct {
        const char* nome;
        int referencia;
        QString texto;
        std::optional<QDate> data;
    } casos[] = {
        {"85 is a birth year", 2026, QStringLiteral("15/03/85"), QDate(1985, 3, 15)},
        {"85 in six digits", 2026, QStringLiteral("150385"), QDate(1985, 3, 15)},
        {"99 is 1999", 2026, QStringLiteral("01/01/99"), QDate(1999, 1, 1)},
        {"77 opens the window", 2026, QStringLiteral("01/01/77"), QDate(1977, 1, 1)},
        {"76 closes it", 2026, QStringLiteral("31/12/76"), QDate(2076, 12, 31)},
        {"00 is 2000", 2026, QStringLiteral("010100"), QDate(2000, 1, 1)},
        {"26 is this year", 2026, QStringLiteral("05/06/26"), QDate(2026, 6, 5)},
        {"the window moves with the year", 2030, QStringLiteral("01/01/80"), QDate(2080, 1, 1)},
        {"and keeps 81 in the last century", 2030, QStringLiteral("01/01/81"), QDate(1981, 1, 1)},
        {"a window past 2099 is refused", 2060, QStringLiteral("01/01/05"), std::nullopt},
        {"no 29th of February in 1985", 2026, QStringLiteral("29/02/85"), std::nullopt},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(lerData(c.texto, c.referencia).valor, c.data);
    }
}

// Without a reference year the clock's is used.
TEST(TextoData, TwoDigitYearOfTheClocksYear)
{
    const QDate hoje = QDate::currentDate();
    EXPECT_EQ(lerData(hoje.toString(QStringLiteral("dd/MM/yy"))).valor, hoje);
    EXPECT_EQ(lerDataHora(hoje.toString(QStringLiteral("ddMMyy")) + QStringLiteral(" 1200")).valor,
              QDateTime(hoje, QTime(12, 0)));
}

class EditorDataTest : public ::testing::Test {
protected:
    void SetUp() override { qv::test::widgetApp(); }
};

// A form of two fields around the date, as a screen lays them out.
struct Formulario {
    Formulario()
    {
        auto* layout = new QVBoxLayout(&janela);
        layout->addWidget(antes);
        layout->addWidget(data);
        layout->addWidget(depois);
        janela.show();
        QApplication::setActiveWindow(&janela);
        data->setFocus();
        QApplication::processEvents();
    }
    QWidget janela;
    QLineEdit* antes = new QLineEdit(&janela);
    EditorData* data = new EditorData(&janela);
    QLineEdit* depois = new QLineEdit(&janela);
};

TEST_F(EditorDataTest, TypedTextKeepsItsSeparatorsAndReadsAsADate)
{
    const struct {
        const char* nome;
        const char* teclas;
        QString mostrado;  // after leaving the field
        std::optional<QDate> data;
        bool valido;
    } casos[] = {
        {"with slashes", "17/12/2027", QStringLiteral("17/12/2027"), QDate(2027, 12, 17), true},
        {"digits only", "17122027", QStringLiteral("17/12/2027"), QDate(2027, 12, 17), true},
        {"short day and month", "1/2/2027", QStringLiteral("01/02/2027"), QDate(2027, 2, 1), true},
        {"empty", "", QString(), std::nullopt, true},
        {"invalid stays as typed", "31/02/2027", QStringLiteral("31/02/2027"), std::nullopt, false},
        {"letters are not taken", "1x7/1y2/2027", QStringLiteral("17/12/2027"), QDate(2027, 12, 17), true},
        {"two-digit year shows four", "150385", QStringLiteral("15/03/1985"), QDate(1985, 3, 15), true},
        {"99 with slashes", "01/01/99", QStringLiteral("01/01/1999"), QDate(1999, 1, 1), true},
        {"year 9999 stays as typed", "31/12/9999", QStringLiteral("31/12/9999"), std::nullopt, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Formulario f;
        QTest::keyClicks(f.data, QLatin1String(c.teclas));
        QTest::keyClick(f.data, Qt::Key_Tab);
        EXPECT_TRUE(f.depois->hasFocus()) << "Tab leaves the field";
        EXPECT_EQ(f.data->text(), c.mostrado);
        EXPECT_EQ(f.data->data(), c.data);
        EXPECT_EQ(f.data->valido(), c.valido);
    }
}

TEST_F(EditorDataTest, ShiftTabLeavesBackwardsAndAFilledFieldCanBeBlanked)
{
    Formulario f;
    f.data->setData(QDate(2026, 5, 2));
    EXPECT_EQ(f.data->text(), QStringLiteral("02/05/2026"));
    QTest::keyClick(f.data, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(f.antes->hasFocus());

    f.data->setFocus();
    f.data->selectAll();
    QTest::keyClick(f.data, Qt::Key_Delete);
    QTest::keyClick(f.data, Qt::Key_Tab);
    EXPECT_TRUE(f.depois->hasFocus());
    EXPECT_TRUE(f.data->valido());
    EXPECT_EQ(f.data->data(), std::nullopt);
}

TEST_F(EditorDataTest, CalendarOpensOnTodayOrTheFieldsDateAndPicksADate)
{
    Formulario f;
    QTest::keyClick(f.data, Qt::Key_F4);
    ASSERT_NE(f.data->calendario(), nullptr);
    EXPECT_EQ(f.data->calendario()->selectedDate(), QDate::currentDate());
    f.data->calendario()->window()->close();
    QApplication::processEvents();

    f.data->setDataHora(QDateTime(QDate(2027, 12, 17), QTime(0, 0)));
    f.data->abrirCalendario();
    ASSERT_NE(f.data->calendario(), nullptr);
    EXPECT_EQ(f.data->calendario()->selectedDate(), QDate(2027, 12, 17));
    // Enter on a day takes it, as an edit by the operator.
    int editados = 0;
    QObject::connect(f.data, &QLineEdit::textEdited, [&editados] { ++editados; });
    f.data->calendario()->setSelectedDate(QDate(2027, 12, 24));
    emit f.data->calendario()->activated(QDate(2027, 12, 24));
    QApplication::processEvents();
    EXPECT_EQ(f.data->data(), QDate(2027, 12, 24));
    EXPECT_EQ(editados, 1);
    EXPECT_EQ(f.data->calendario(), nullptr) << "the calendar closes";

    f.data->setReadOnly(true);
    f.data->abrirCalendario();
    EXPECT_EQ(f.data->calendario(), nullptr) << "a read-only field opens no calendar";
}

TEST_F(EditorDataTest, DateAndTimeKeepsItsTimeWhenADayIsPicked)
{
    EditorData campo(nullptr, EditorData::Tipo::DataHora);
    campo.setText(QStringLiteral("171220271430"));
    EXPECT_EQ(campo.dataHora(), QDateTime(QDate(2027, 12, 17), QTime(14, 30)));
    emit campo.editingFinished();
    EXPECT_EQ(campo.text(), QStringLiteral("17/12/2027 14:30"));
    campo.show();
    campo.abrirCalendario();
    ASSERT_NE(campo.calendario(), nullptr);
    emit campo.calendario()->clicked(QDate(2027, 12, 20));
    EXPECT_EQ(campo.text(), QStringLiteral("20/12/2027 14:30"));
}

// Whatever LANG says, the calendar, the dates and Qt's own buttons speak Portuguese.
TEST_F(EditorDataTest, BrazilianPortugueseForCalendarsAndStandardButtons)
{
    const QLocale antes;
    const bool traduzido = usarPortuguesDoBrasil(*QCoreApplication::instance());
    EXPECT_TRUE(traduzido) << "Qt's pt_BR translations (qt6-translations-l10n) are installed";
    EXPECT_EQ(QLocale().name(), QStringLiteral("pt_BR"));
    EXPECT_EQ(QLocale().monthName(12), QStringLiteral("dezembro"));
    EXPECT_EQ(QLocale().toString(1234.5, 'f', 2), QStringLiteral("1.234,50"));

    Formulario f;
    f.data->setData(QDate(2027, 12, 17));
    f.data->abrirCalendario();
    ASSERT_NE(f.data->calendario(), nullptr);
    EXPECT_EQ(f.data->calendario()->locale().monthName(12), QStringLiteral("dezembro"));
    auto* mes = f.data->calendario()->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    ASSERT_NE(mes, nullptr);
    EXPECT_EQ(mes->text(), QStringLiteral("dezembro"));
    f.data->calendario()->window()->close();

    QDialogButtonBox botoes(QDialogButtonBox::Cancel);
    EXPECT_EQ(botoes.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancelar"));
    QLocale::setDefault(antes);
}

}  // namespace
