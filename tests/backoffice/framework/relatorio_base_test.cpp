#include "backoffice/framework/fm_RelatorioBase.h"
#include "platform/report/report_preview.h"
#include "tests/backoffice/cadastro_fixture.h"
#include "tests/support/telas.h"
#include "tests/support/widget_app.h"

#include <QApplication>
#include <QLabel>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

using qv::fb::Value;
namespace rp = qv::report;

// Rows that take their time to be read, as a month of a busy site's movements do.
class LinhasLentas final : public rp::RowSource {
public:
    explicit LinhasLentas(int linhas) : m_linhas(linhas) {}

    int rowCount() const override { return m_linhas; }
    int fieldIndex(const QString& nome) const override
    {
        return nome.compare(QLatin1String("N"), Qt::CaseInsensitive) == 0 ? 0 : -1;
    }
    const Value& value(int linha, int) const override
    {
        if (linha != m_atual) {
            QThread::msleep(3);
            m_atual = linha;
            m_valor = Value(std::int64_t(linha + 1));
        }
        return m_valor;
    }

private:
    int m_linhas;
    mutable int m_atual = -1;
    mutable Value m_valor;
};

// A report screen over slow rows that notes how it was asked to build.
class RelatorioLento : public Tfrm_RelatorioBase {
public:
    explicit RelatorioLento(const TAmbienteCadastro& ambiente)
        : Tfrm_RelatorioBase(ambiente, TAparenciaRelatorio::cadastro(false))
    {
        FSegValidarFuncoes = false;
        setNomeFormulario(QStringLiteral("Relatório de teste"));
    }

    int linhas = 400;
    int montagens = 0;
    bool leituraAnunciada = false;
    Qt::CursorShape cursorNaLeitura = Qt::ArrowCursor;

protected:
    std::optional<rp::Report> montarRelatorio() override
    {
        ++montagens;
        leituraAnunciada = findChild<QLabel*>(QStringLiteral("lblLendoDados"))->isVisible();
        cursorNaLeitura = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor;
        rp::Report r;
        rp::Section& s = r.addSection(std::make_shared<LinhasLentas>(linhas));
        s.detail.height = 5;
        s.detail.text({0, 0, 40, 5}, rp::field(QStringLiteral("N")));
        return r;
    }
};

class RelatorioBaseTest : public qv::test::CadastroTest {
protected:
    RelatorioBaseTest() { qv::test::widgetApp(); }

    // Runs `aCada` every 20 ms of the window's thread while `trabalho` runs; how many times.
    static int enquanto(const std::function<void()>& trabalho, const std::function<void()>& aCada)
    {
        int batidas = 0;
        QTimer relogio;
        QObject::connect(&relogio, &QTimer::timeout, [&] {
            ++batidas;
            aCada();
        });
        relogio.start(20);
        trabalho();
        return batidas;
    }

    static QProgressDialog* andamento(QWidget& janela)
    {
        return janela.findChild<QProgressDialog*>(QStringLiteral("prgAndamento"));
    }
};

// Counts the paint events of one window's widgets while its progress window is up.
class ContaPinturas : public QObject {
public:
    explicit ContaPinturas(QWidget& janela) : m_janela(janela) { qApp->installEventFilter(this); }
    int pinturas = 0;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        auto* w = qobject_cast<QWidget*>(objeto);
        if (evento->type() == QEvent::Paint && w && w->window() == &m_janela
            && m_janela.findChild<QProgressDialog*>(QStringLiteral("prgAndamento")))
            ++pinturas;
        return false;
    }

private:
    QWidget& m_janela;
};

// While a slow report is laid out the window keeps repainting and its thread's timers run, the
// progress is shown and a second request meanwhile is ignored, not run inside the first.
TEST_F(RelatorioBaseTest, TheWindowRepaintsAndAnswersWhileASlowReportIsBuilt)
{
    RelatorioLento janela(ambiente);
    janela.show();
    QCoreApplication::processEvents();
    ContaPinturas contador(janela);
    bool visto = false;
    QString texto;
    Qt::CursorShape cursor = Qt::ArrowCursor;
    const int batidas = enquanto([&janela] { janela.visualizar(); },
                                 [&] {
                                     janela.update();
                                     QProgressDialog* dialogo = andamento(janela);
                                     if (visto || !dialogo || !dialogo->isVisible()) return;
                                     visto = true;
                                     EXPECT_TRUE(qv::test::gravarTela(*dialogo, QStringLiteral("andamento_relatorio")));
                                     texto = dialogo->labelText();
                                     cursor = QApplication::overrideCursor()->shape();
                                     EXPECT_TRUE(janela.ocupado());
                                     janela.visualizar();
                                     janela.imprimir();
                                     janela.exportarPdf();
                                     EXPECT_FALSE(janela.atualizarResultado());
                                 });

    EXPECT_EQ(janela.montagens, 1);
    EXPECT_GE(batidas, 5);
    EXPECT_GE(contador.pinturas, 5);
    EXPECT_TRUE(visto);
    EXPECT_EQ(texto, QStringLiteral("Montando o relatório..."));
    EXPECT_EQ(cursor, Qt::BusyCursor);
    // The read came first, under the busy cursor, its label painted before it.
    EXPECT_TRUE(janela.leituraAnunciada);
    EXPECT_EQ(janela.cursorNaLeitura, Qt::WaitCursor);

    EXPECT_EQ(janela.preview().report().pageCount(), 8);
    EXPECT_FALSE(janela.ocupado());
    EXPECT_FALSE(janela.findChild<QLabel*>(QStringLiteral("lblLendoDados"))->isVisible());
    EXPECT_FALSE(andamento(janela));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(textos().isEmpty()) << textos().join(QLatin1Char('|')).toStdString();

    janela.linhas = 10;
    janela.visualizar();
    EXPECT_EQ(janela.montagens, 2);
    EXPECT_EQ(janela.preview().report().pageCount(), 1);
}

// A progress cancelled by its button, or closed as the program ends, stops the layout: no
// report is shown, nothing is told, and the next request builds again.
TEST_F(RelatorioBaseTest, ACancelledLayoutLeavesNoReport)
{
    struct Caso {
        const char* nome;
        std::function<void(QProgressDialog&)> fechar;
    };
    const Caso casos[] = {
        {"Cancelar", [](QProgressDialog& d) { d.cancel(); }},
        {"closed by the program's end", [](QProgressDialog& d) { d.done(QDialog::Rejected); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        RelatorioLento janela(ambiente);
        janela.show();
        QCoreApplication::processEvents();
        bool resultado = true;
        enquanto([&] { resultado = janela.atualizarResultado(); },
                 [&] {
                     if (QProgressDialog* dialogo = andamento(janela); dialogo && dialogo->isVisible()) c.fechar(*dialogo);
                 });
        EXPECT_FALSE(resultado);
        EXPECT_EQ(janela.preview().report().pageCount(), 0);
        EXPECT_FALSE(janela.ocupado());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(textos().isEmpty()) << textos().join(QLatin1Char('|')).toStdString();

        janela.linhas = 10;
        EXPECT_TRUE(janela.atualizarResultado());
        EXPECT_EQ(janela.montagens, 2);
        EXPECT_EQ(janela.preview().report().pageCount(), 1);
    }
}

}  // namespace
