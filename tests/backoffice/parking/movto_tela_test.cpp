/*
 * Drives the parking movement window, its searches and its receipt through real widgets on a test
 * database. The fixture opens a cash register, creates two price tables with their bands and
 * stores one movement that most tests load with GetSQL. What the window would ask of people or
 * hardware, such as payment, the contract search and the pause, is handed in through
 * dependencias(), so a test scripts the answers and inspects the calls. Modal windows are driven
 * by steps queued with quandoAbrir before the blocking call that opens them. Results are then read
 * back from the database with SQL.
 */
#include "backoffice/framework/cadastro_pesquisa.h"
#include "backoffice/parking/fm_cad_voran_movto.h"
#include "backoffice/parking/fm_pesq_VORAN_MOVTO.h"
#include "backoffice/parking/fm_pesq_VORAN_TABPRECOHORARIO.h"
#include "platform/ui/qt/editor_data.h"
#include "tests/backoffice/cadastro_fixture.h"
#include "tests/backoffice/ida_e_volta.h"
#include "tests/backoffice/servicos_movto_teste.h"
#include "tests/platform/escpos/bytes_helper.h"
#include "tests/support/impressora_buffer.h"
#include "tests/support/telas.h"
#include "tests/support/widget_app.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

namespace {

using qv::test::gravarTela;

using qv::Currency;

// Runs `passo` on the modal window of type J that the next modal display opens (null when
// none stays open).
template <class J>
void quandoAbrir(std::function<void(J*)> passo)
{
    // A zero timer fires when an event loop next runs, and here that is the loop of the modal
    // window. It must therefore be queued before the call that opens the window, and the step has
    // to close that window or the call does not return. The cast gives null when the active modal
    // window is of another type, so the steps check their pointer first.
    QTimer::singleShot(0, [passo] { passo(dynamic_cast<J*>(QApplication::activeModalWidget())); });
}

// CadastroTest has to stay the first base: bases are built in this order, and the constructor of
// ServicosMovtoTeste is handed the database that CadastroTest owns.
class MovtoTelaTest : public qv::test::CadastroTest, protected qv::test::ServicosMovtoTeste {
protected:
    MovtoTelaTest()
        : ServicosMovtoTeste(banco().db(), instalacao.funcoes(), parametros, seg, idLogado.toLongLong())
    {
        qv::test::widgetApp();
        // The register is opened for the logged user before anything else is stored, so that
        // settling a movement and creating one both find it.
        abrirCaixas(idLogado.toLongLong());
        const std::int64_t produto = novoProduto("ESTACIONAMENTO");
        tabela = novaTabelaPreco("ROTATIVO", produto);
        // 7.50 for the whole day.
        faixaDiaria = novaFaixa(tabela, "DIARIA", "7.5", 0);
        // A second table with its own bands, one of them inactive.
        tabelaMoto = novaTabelaPreco("MOTO", produto);
        novaFaixa(tabelaMoto, "MOTO DIA", "4", 0);
        novaFaixa(tabelaMoto, "MOTO ANTIGA", "3", 1);
        movto = banco().db().getGenerator(QStringLiteral("VORAN_MOVTO"));
        // The stay runs from 4 March 10:00:00 to 5 March 12:30:07, that is 1 day, 2 hours, 30
        // minutes and 7 seconds. Several tests rely on these exact times, both for the text of the
        // stay and for the amount due of 15.00, so changing them means changing those
        // expectations.
        banco().exec(QStringLiteral("insert into VORAN_MOVTO (ID, HANDLE25, FK_EMPRESA, DE_PLACA, DH_ENTRADA, DH_SAIDA, "
                                    "FK_CATEGORIA, FK_SITUACAO, FL_STATUS, FL_INTEGRACAO) values (gen_id(GEN_VORAN_MOVTO_ID, 1), "
                                    "'%1', 'i000000000000000000000001', 'ABC1234', '2026-03-04 10:00:00', "
                                    "'2026-03-05 12:30:07', '%2', 'i000000000000000000000001', 0, 1)")
                         .arg(movto, tabela));
        banco().exec(QStringLiteral("update VORAN_MOVTO set FK_TABPRECOHORARIO = '%1' where HANDLE25 = '%2'")
                         .arg(faixaDiaria, movto));
        // The highest ID is this user's register only at this moment. A test that opens a register
        // for someone else moves the maximum, which is why the value is kept now.
        caixaOperador = banco().scalar(QStringLiteral("select max(ID) from FIN_CAIXAOPERADOR"))->asInt64();
    }

    // Stores a price band from 00:00 to 23:59 in the given table and returns its handle. The
    // amount is pasted into the SQL without quotes, so it must be written with a decimal point, as
    // in "7.5". A status of 1 makes the band inactive.
    QString novaFaixa(const QString& categoria, const char* nome, const char* valor, int status)
    {
        const QString h = banco().db().getGenerator(QStringLiteral("VORAN_TABPRECOHORARIO"));
        banco().exec(QStringLiteral("insert into VORAN_TABPRECOHORARIO (HANDLE25, DE_TABPRECOHORARIO, VL_TABPRECOHORARIO, "
                                    "HR_INICIO, HR_FIM, FK_CATEGORIA, FL_STATUS, FIN_PLCONTA_ID, FL_TOLERANCIA) "
                                    "values ('%1', '%2', %3, '00:00', '23:59', '%4', %5, 2, 0)")
                         .arg(h, QLatin1String(nome), QLatin1String(valor), categoria)
                         .arg(status));
        return h;
    }

    // A movement of that plate entered then, open.
    QString novoMovto(const char* placa, const char* entrada)
    {
        // The row has no exit time and no band, and it uses the ROTATIVO table, so the constructor
        // must have created that table first. The handle is generated beforehand because the
        // caller may need it after the insert.
        const QString h = banco().db().getGenerator(QStringLiteral("VORAN_MOVTO"));
        banco().exec(QStringLiteral("insert into VORAN_MOVTO (ID, HANDLE25, FK_EMPRESA, DE_PLACA, DH_ENTRADA, FK_CATEGORIA, "
                                    "FK_SITUACAO, FL_STATUS, FL_INTEGRACAO) values (gen_id(GEN_VORAN_MOVTO_ID, 1), '%1', "
                                    "'i000000000000000000000001', '%2', '%3', '%4', 'i000000000000000000000001', 0, 1)")
                         .arg(h, QLatin1String(placa), QLatin1String(entrada), tabela));
        return h;
    }

    // A null combo gives an empty list, so a missing widget shows up as a failed comparison and
    // not as a crash.
    QStringList itensDe(QComboBox* combo)
    {
        QStringList itens;
        for (int i = 0; combo && i < combo->count(); ++i) itens << combo->itemText(i);
        return itens;
    }

    // Finds a child by type and object name. A miss is recorded as a failure under the widget's
    // name and null is returned, because EXPECT_NE does not end the test.
    template <class W>
    W* achar(QWidget& janela, const char* nome)
    {
        auto* w = janela.findChild<W*>(QLatin1String(nome));
        EXPECT_NE(w, nullptr) << nome;
        return w;
    }

    // Builds what the window needs from its surroundings. `pagar` stands for the payment step: it
    // receives the methods and the grid with the amount due, and returns whether payment was made.
    // `contrato` returns the chosen contract's ID as text, empty when the search is cancelled. The
    // pause is only written to `pausas`, so tests do not wait. The lambdas hold `this`, so the
    // window must not outlive the fixture.
    TDependenciasMovto dependencias(std::function<bool(const std::vector<qv::PaymentMethod>&, qv::PaymentGrid&)> pagar,
                                    std::function<QString()> contrato = {})
    {
        return {manual, [this] { return consulta.formasPagamento(); }, std::move(pagar), std::move(contrato),
                [this](std::chrono::milliseconds d) { pausas.push_back(d); }};
    }

    // Pays the whole amount with the first method.
    static bool pagarTudo(const std::vector<qv::PaymentMethod>& formas, qv::PaymentGrid& g)
    {
        // The check for an empty list comes first because front() needs an element. With no method
        // it returns false, the same answer as a cancelled payment.
        return !formas.empty() && g.enter(formas.front(), g.due()) == qv::PaymentGrid::Outcome::Added;
    }

    qint64 contar(const QString& sql) { return banco().count(sql); }

    // Handle of the ROTATIVO table, the one the stored movement and those from novoMovto start
    // with.
    QString tabela;
    // Handle of the MOTO table, whose two bands let a test tell a refreshed band list from the old
    // one.
    QString tabelaMoto;
    QString faixaDiaria;
    // Handle of the movement stored by the constructor, at first open and without a contract.
    QString movto;
    // ID of the register opened for the logged user, expected on new movements when no register is
    // given.
    std::int64_t caixaOperador = 0;
    // Pauses the window asked for, in order, recorded instead of waited.
    std::vector<std::chrono::milliseconds> pausas;
};

TEST_F(MovtoTelaTest, BaixarTakesTheScriptedPaymentAndClosesTheMovement)
{
    // Holds the amount due at each call of the payment step. Comparing the whole vector with a
    // single element later proves both the amount and that payment was asked for once.
    std::vector<Currency> pedidos;
    Tfrm_cad_voran_movto janela(ambiente, tfEdicaoNormal,
                                dependencias([&](const std::vector<qv::PaymentMethod>& formas, qv::PaymentGrid& g) {
                                    pedidos.push_back(g.due());
                                    return !formas.empty() && g.enter(formas.front(), g.due()) == qv::PaymentGrid::Outcome::Added;
                                }));
    ASSERT_TRUE(janela.GetSQL(movto));
    janela.show();
    QCoreApplication::processEvents();
    auto* baixar = janela.findChild<QPushButton*>(QStringLiteral("btnBaixar"));
    ASSERT_NE(baixar, nullptr);
    EXPECT_TRUE(baixar->isEnabled());
    // The exit lies 26 hours, 30 minutes and 7 seconds after the entry: one full day, then 2
    // hours, 30 minutes and 7 seconds.
    EXPECT_EQ(janela.textoPermanencia(), QStringLiteral("1 d, 2 hr, 30 min e 7 segs"));
    EXPECT_TRUE(gravarTela(janela, QStringLiteral("movto_aberto")));

    baixar->click();
    EXPECT_EQ(pedidos, std::vector<Currency>{Currency::fromCents(1500)});  // two passes over the day band
    // In these tests the situation ending in 1 marks an open movement and the one ending in 4 a
    // settled one. The query also wants the financial entry linked and the amount stored, so a
    // change of situation alone would not pass.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from VORAN_MOVTO where FK_SITUACAO = 'i000000000000000000000004' "
                                    "and FIN_MOVTO_ID is not null and VL_PAGO = 15")),
              1);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from FIN_MOVTO_BAIXA")), 1);
    EXPECT_FALSE(baixar->isEnabled());  // reloaded closed
    // Settling succeeds silently: a message of any kind would have been recorded by the presenter.
    EXPECT_EQ(presenter->shown().size(), 0u);
    EXPECT_TRUE(gravarTela(janela, QStringLiteral("movto_baixado")));
}

TEST_F(MovtoTelaTest, CancelledPaymentOrMissingRightWritesNothing)
{
    Tfrm_cad_voran_movto janela(ambiente, tfEdicaoNormal,
                                dependencias([](const std::vector<qv::PaymentMethod>&, qv::PaymentGrid&) { return false; }));
    ASSERT_TRUE(janela.GetSQL(movto));
    // The payment step answers false, so baixar() must give up before it writes a financial entry.
    EXPECT_FALSE(janela.baixar());
    EXPECT_EQ(contar(QStringLiteral("select count(*) from FIN_MOVTO")), 0);

    // This local holds a user's ID and hides the fixture field of the same name, which holds a
    // register's ID, until the end of the test.
    const std::int64_t caixaOperador = criarUsuario(QStringLiteral("caixa.sem.direito"), 2);
    // The user changes while the window stays open with its movement loaded, so the right has to
    // be checked when baixar() runs and not just when the window opens.
    logar(caixaOperador);
    EXPECT_FALSE(janela.baixar());
    // value(0) yields an empty string if no message was shown, so that case fails the comparison
    // instead of reading past the list.
    EXPECT_EQ(textos().value(0), qv::voran::kMsgSemDireitoMovto);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from VORAN_MOVTO where FK_SITUACAO = 'i000000000000000000000001'")), 1);
}

TEST_F(MovtoTelaTest, SearchFindsByPlateAndEntryDayAsParameters)
{
    // With the fixture's movement of 4 March there are three rows for ABC1234. On 5 March there
    // are also three: midnight, 23:59:59 and the XYZ9999 at noon. The one at midnight on 6 March
    // must stay out, which checks that the day's upper end is exclusive of the next day.
    novoMovto("ABC1234", "2026-03-05 00:00:00");
    novoMovto("ABC1234", "2026-03-05 23:59:59");
    novoMovto("XYZ9999", "2026-03-05 12:00:00");
    novoMovto("XYZ9999", "2026-03-06 00:00:00");
    const QDate dia5(2026, 3, 5);
    const struct {
        const char* nome;
        QString placa;
        std::optional<QDate> data;
        int linhas;
    } casos[] = {
        {"no plate and no date: nothing", {}, std::nullopt, 0},
        {"plate only", QStringLiteral("ABC1234"), std::nullopt, 3},
        {"plate typed in lower case", QStringLiteral(" abc1234 "), std::nullopt, 3},
        {"day only, both ends of the day", {}, dia5, 3},
        {"plate and day", QStringLiteral("XYZ9999"), dia5, 1},
        {"a quote is a value, not SQL", QStringLiteral("A' OR '1"), std::nullopt, 0},
    };
    // One executor serves all the cases, so rows left from an earlier search would show up in the
    // count of the next.
    TExecutorPesquisa executor(banco().db());
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        executor.executar(consultaPesquisaMovto(c.placa, c.data));
        EXPECT_EQ(executor.dataSet().recordCount(), c.linhas);
    }
}

TEST_F(MovtoTelaTest, F5SearchLoadsTheChosenMovement)
{
    // A second plate on the same day, which the filtered search must leave out for its single row
    // to mean anything.
    novoMovto("OUT9999", "2026-03-04 11:00:00");
    Tfrm_cad_voran_movto janela(ambiente, tfEdicaoNormal, dependencias(pagarTudo));
    // The value -1 cannot be a row count, so the check after Pesquisar() also fails when the step
    // did not run.
    int linhasSemFiltro = -1;
    QStringList titulos;
    quandoAbrir<Tfrm_pesq_VORAN_MOVTO>([&](Tfrm_pesq_VORAN_MOVTO* pesquisa) {
        ASSERT_NE(pesquisa, nullptr);
        linhasSemFiltro = pesquisa->grade().model()->rowCount();
        auto* placa = pesquisa->findChild<QLineEdit*>(QStringLiteral("edtPlaca"));
        placa->setText(QStringLiteral("ABC1234XYZ"));  // longer than a plate: searched, not refused
        // The long plate simply runs as a search; the check after it confirms that no message was
        // shown.
        pesquisa->findChild<QPushButton*>(QStringLiteral("btnFiltrar"))->click();
        EXPECT_TRUE(textos().isEmpty());
        placa->setText(QStringLiteral("ABC1234"));
        // Day first: 4 March 2026, the entry day of the fixture's movement.
        pesquisa->findChild<qv::ui::EditorData*>(QStringLiteral("edtDataAcesso"))->setText(QStringLiteral("4/3/2026"));
        // Enter in a filter field filters and leaves the window open.
        QApplication::setActiveWindow(pesquisa);
        // The field needs the focus inside an active window before Return is sent, otherwise the
        // key would not act as it does for a person filling in the filter.
        placa->setFocus();
        QTest::keyClick(placa, Qt::Key_Return);
        EXPECT_TRUE(pesquisa->isVisible());
        EXPECT_EQ(pesquisa->grade().model()->rowCount(), 1);
        for (int c = 0; c < pesquisa->grade().model()->columnCount(); ++c)
            titulos << pesquisa->grade().model()->headerData(c, Qt::Horizontal).toString();
        EXPECT_TRUE(gravarTela(*pesquisa, QStringLiteral("pesq_movto")));
        // Enter in the grid chooses the row ("Ok").
        pesquisa->grade().setCurrentIndex(pesquisa->grade().model()->index(0, 0));
        pesquisa->grade().setFocus();
        QTest::keyClick(&pesquisa->grade(), Qt::Key_Return);
    });
    // Blocks until the queued step has chosen a row and closed the search, so the values the step
    // captured are complete when the lines below read them.
    janela.Pesquisar();
    EXPECT_EQ(linhasSemFiltro, 0);
    EXPECT_EQ(titulos, (QStringList{QStringLiteral("Placa"), QStringLiteral("Entrada"), QStringLiteral("Saída"),
                                    QStringLiteral("Valor total")}));
    // The form's key is now the chosen row's handle, although the test did not call GetSQL itself.
    EXPECT_EQ(janela.registro().chave(), movto);
    EXPECT_EQ(janela.textoPermanencia(), QStringLiteral("1 d, 2 hr, 30 min e 7 segs"));
}

TEST_F(MovtoTelaTest, BandSearchRunsUnderItsCallersScreen)
{
    // Without a screen of its own it is refused.
    EXPECT_TRUE(fm_pesq_VORAN_TABPRECOHORARIO::pesquisar(ambiente, {}, {}).isEmpty());
    ASSERT_EQ(textos().size(), 1);
    EXPECT_TRUE(textos().front().startsWith(QStringLiteral("Tela sem permissão de acesso.")));

    int linhas = -1;
    quandoAbrir<Tfrm_pesq_VORAN_TABPRECOHORARIO>([&](Tfrm_pesq_VORAN_TABPRECOHORARIO* pesquisa) {
        ASSERT_NE(pesquisa, nullptr);
        linhas = pesquisa->grade().model()->rowCount();
        // Rows are indexed by position, so the column is looked up by name rather than fixed to
        // its place in the query.
        const int coluna = pesquisa->qry_Pesquisa().fieldIndex(QStringLiteral("HANDLE25"));
        for (int i = 0; i < linhas; ++i)
            if (pesquisa->qry_Pesquisa().row(i)[size_t(coluna)].asString().trimmed() == faixaDiaria)
                pesquisa->grade().setCurrentIndex(pesquisa->grade().model()->index(i, 0));
        EXPECT_TRUE(gravarTela(*pesquisa, QStringLiteral("pesq_faixa_horario")));
        // The search returns the key of the grid's current row, which the loop above set to the
        // DIARIA band.
        pesquisa->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
    });
    // The caller passes its own screen and action, and the search is allowed under those instead
    // of needing a permission of its own.
    const QString chave = fm_pesq_VORAN_TABPRECOHORARIO::pesquisar(ambiente, qv::voran::kTelaMovto,
                                                                   QStringLiteral("FN_CAD_VORAN_MOVTO_PESQUISAR"));
    // The single message is the refusal from the first call. The list was not cleared, so a second
    // refusal would make it two.
    EXPECT_EQ(textos().size(), 1) << "no refusal under the caller's screen";
    EXPECT_EQ(linhas, contar(QStringLiteral("select count(*) from VORAN_TABPRECOHORARIO"))) << "every band, inactive ones too";
    EXPECT_EQ(chave, faixaDiaria);
}

TEST_F(MovtoTelaTest, BandListFollowsThePriceTable)
{
    Tfrm_cad_voran_movto janela(ambiente, tfEdicaoNormal, dependencias(pagarTudo));
    ASSERT_TRUE(janela.GetSQL(movto));
    auto* faixas = achar<QComboBox>(janela, "cbxFK_TABPRECOHORARIO");
    auto* tabelas = achar<QComboBox>(janela, "cbxFK_CATEGORIA");
    // ROTATIVO has one band, so the list is the empty choice and DIARIA. The bands of MOTO must
    // not appear.
    EXPECT_EQ(itensDe(faixas), (QStringList{QString(), QStringLiteral("DIARIA")}));
    EXPECT_EQ(faixas->currentText(), QStringLiteral("DIARIA"));

    ASSERT_TRUE(janela.alterar());
    const int moto = tabelas->findText(QStringLiteral("MOTO"));
    ASSERT_GE(moto, 0);
    // Qt emits `activated` when a user picks an entry, not when code sets the index, so the test
    // emits it by hand to trigger the reaction to a new price table.
    tabelas->setCurrentIndex(moto);
    emit tabelas->activated(moto);
    EXPECT_EQ(itensDe(faixas), (QStringList{QString(), QStringLiteral("MOTO DIA"), QStringLiteral("MOTO ANTIGA")}));
    // The old band does not belong to the new table, so the choice falls back to the empty entry,
    // and saving then stores null in FK_TABPRECOHORARIO.
    EXPECT_EQ(faixas->currentIndex(), 0);
    ASSERT_TRUE(janela.Gravar());
    EXPECT_EQ(contar(QStringLiteral("select count(*) from VORAN_MOVTO where HANDLE25 = '%1' and FK_CATEGORIA = '%2' "
                                    "and FK_TABPRECOHORARIO is null").arg(movto, tabelaMoto)),
              1);

    // Cancelling a choice brings the stored table's bands back.
    ASSERT_TRUE(janela.alterar());
    // The stored table is now MOTO, so going to ROTATIVO is an unsaved change that Cancelar() can
    // take back.
    const int rotativo = tabelas->findText(QStringLiteral("ROTATIVO"));
    tabelas->setCurrentIndex(rotativo);
    emit tabelas->activated(rotativo);
    EXPECT_EQ(itensDe(faixas), (QStringList{QString(), QStringLiteral("DIARIA")}));
    ASSERT_TRUE(janela.Cancelar());
    // Three entries again: the empty choice and the two bands of MOTO. The ROTATIVO list would
    // have two.
    EXPECT_EQ(itensDe(faixas).size(), 3);
}

TEST_F(MovtoTelaTest, TotalFollowsTheAmounts)
{
    // The stored total equals the sum of its parts, so loading the row has nothing to correct and
    // the form must not start an edit.
    banco().exec(QStringLiteral("update VORAN_MOVTO set VL_CP = 1.25, VL_TOTAL = 1.25 where HANDLE25 = '%1'").arg(movto));
    Tfrm_cad_voran_movto janela(ambiente, tfEdicaoNormal, dependencias(pagarTudo));
    ASSERT_TRUE(janela.GetSQL(movto));
    EXPECT_EQ(janela.estado(), fesVazio) << "a row that adds up is only shown";
    ASSERT_TRUE(janela.alterar());
    auto* avulso = achar<QLineEdit>(janela, "edtVL_AVULSO");
    auto* ccp = achar<QLineEdit>(janela, "edtVL_CCP");
    // setText does not emit editingFinished, so the signal is sent by hand, as leaving the field
    // would do. The amounts are typed with a decimal comma.
    avulso->setText(QStringLiteral("5,00"));
    emit avulso->editingFinished();
    ccp->setText(QStringLiteral("2,50"));
    emit ccp->editingFinished();
    // 1.25 stored in VL_CP, plus 5.00 and 2.50 typed here, gives 8.75.
    EXPECT_EQ(achar<QLineEdit>(janela, "edtVL_TOTAL")->text(), QStringLiteral("8,75"));
    ASSERT_TRUE(janela.Gravar());
    // The paid amount leaves VL_CCP out: 8.75 - 2.50 = 6.25.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from VORAN_MOVTO where HANDLE25 = '%1' and VL_TOTAL = 8.75 "
                                    "and VL_PAGO = 6.25 and VL_CCP = 2.5 and VL_AVULSO = 5").arg(movto)),
              1);
}

TEST_F(MovtoTelaTest, LeavingTheTimesTellsTheStayAndRefusesAnExitBeforeTheEntry)
{
    Tfrm_cad_voran_movto janela(ambiente, tfEdicaoNormal, dependencias(pagarTudo));
    ASSERT_TRUE(janela.GetSQL(movto));
    ASSERT_TRUE(janela.alterar());
    auto* saida = achar<qv::ui::EditorData>(janela, "edtDH_SAIDA");
    // The same entry time as the fixture's movement, so every exit below is counted from what the
    // form has loaded.
    const QDateTime entrada(QDate(2026, 3, 4), QTime(10, 0));
    // The order matters for the last two cases. The refused exit must leave the label as it was,
    // so it expects the "2 hr" of the case before it. In the first case, 300 seconds after a full
    // day reads "1 d, 5 min", without a part for zero hours.
    const struct {
        const char* nome;
        QDateTime saida;
        bool aceita;
        QString rotulo;
    } casos[] = {
        {"a day and five minutes: no hour part, no \" e \"", entrada.addDays(1).addSecs(300), true,
         QStringLiteral("1 d, 5 min")},
        {"equal times are accepted", entrada, true, QString()},
        {"two hours", entrada.addSecs(7200), true, QStringLiteral("2 hr")},
        {"a minute before the entry", entrada.addSecs(-60), false, QStringLiteral("2 hr")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Cleared for each case, so the comparison below sees the messages of this exit alone.
        presenter->clear();
        saida->setDataHora(c.saida);
        // The window is not shown in this test, so focus does not move by itself. The event is
        // sent straight to the field to run what leaving it does.
        QFocusEvent sair(QEvent::FocusOut);
        QCoreApplication::sendEvent(saida, &sair);
        EXPECT_EQ(textos(), c.aceita ? QStringList() : QStringList{qv::voran::kMsgSaidaAntesEntrada});
        EXPECT_EQ(janela.textoPermanencia(), c.rotulo);
    }
}

TEST_F(MovtoTelaTest, NovoTakesTheGivenRegisterOrTheUsersOpenOne)
{
    // A register that belongs to another user. Being opened last it has the highest ID, so the
    // blank case fails if the form takes the newest register instead of the logged user's own.
    abrirCaixas(criarUsuario(QStringLiteral("outro.operador"), TQVFSecSistema::kPerfilAdministrador));
    const std::int64_t outroCaixa = banco().scalar(QStringLiteral("select max(ID) from FIN_CAIXAOPERADOR"))->asInt64();
    const struct {
        const char* nome;
        QString caixa;
        std::int64_t esperado;
    } casos[] = {
        {"the register given", QString::number(outroCaixa), outroCaixa},
        {"blank: the user's open register", QString(), caixaOperador},
    };
    // Novo receives the financial service through the environment, since dependencias() does not
    // carry it. It must be set before the window opens.
    ambiente.financeiro = &financeiro;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // The register's ID makes the plate different in each case, so the count below cannot pick
        // up the row of the previous one. Register 7, for example, gives the plate NEW7.
        const QString placa = QStringLiteral("NEW%1").arg(c.esperado);
        quandoAbrir<Tfrm_cad_voran_movto>([&](Tfrm_cad_voran_movto* dialogo) {
            ASSERT_NE(dialogo, nullptr);
            // A movement that is still being created cannot be settled, so the button stays hidden
            // in this dialog.
            EXPECT_FALSE(dialogo->findChild<QPushButton*>(QStringLiteral("btnBaixar"))->isVisible());
            dialogo->findChild<QLineEdit*>(QStringLiteral("edtDE_PLACA"))->setText(placa);
            dialogo->findChild<qv::ui::EditorData*>(QStringLiteral("edtDH_ENTRADA"))
                ->setDataHora(QDateTime(QDate(2026, 3, 6), QTime(9, 0)));
            auto* tabelas = dialogo->findChild<QComboBox*>(QStringLiteral("cbxFK_CATEGORIA"));
            tabelas->setCurrentIndex(tabelas->findText(QStringLiteral("ROTATIVO")));
            // The picture is taken in one of the two cases, because both show the same dialog.
            if (c.caixa.isEmpty()) {
                EXPECT_TRUE(gravarTela(*dialogo, QStringLiteral("movto_novo")));
            }
            dialogo->findChild<QPushButton*>(QStringLiteral("btnConfirmar"))->click();
        });
        // Returns after the queued step has confirmed the dialog, and true means that a movement
        // was saved.
        EXPECT_TRUE(fm_cad_voran_movto::Novo(ambiente, dependencias(pagarTudo), c.caixa));
        // Both user columns must hold the logged user, even when the register given belongs to
        // someone else. %3 appears twice, and a single arg() call fills both places.
        EXPECT_EQ(contar(QStringLiteral("select count(*) from VORAN_MOVTO where DE_PLACA = '%1' and FIN_CAIXAOPERADOR_ID = %2 "
                                        "and FK_SITUACAO = 'i000000000000000000000001' and FL_STATUS = 0 "
                                        "and SEG_USUARIO_ID_ENTRADA = %3 and SEG_USUARIO_ID_SAIDA = %3 "
                                        "and FK_EMPRESA = 'i000000000000000000000001'")
                             .arg(placa)
                             .arg(c.esperado)
                             .arg(idLogado)),
                  1);
    }
}

// The form takes its register when it opens; another station closes the register before the
// movement is confirmed: nothing lands in the closed register and the operator is told why.
TEST_F(MovtoTelaTest, ANewMovementIsRefusedWhenItsRegisterClosedWhileTheFormWasOpen)
{
    ambiente.financeiro = &financeiro;
    presenter->clear();
    quandoAbrir<Tfrm_cad_voran_movto>([&](Tfrm_cad_voran_movto* dialogo) {
        ASSERT_NE(dialogo, nullptr);
        dialogo->findChild<QLineEdit*>(QStringLiteral("edtDE_PLACA"))->setText(QStringLiteral("FEC1234"));
        dialogo->findChild<qv::ui::EditorData*>(QStringLiteral("edtDH_ENTRADA"))->setDataHora(QDateTime(QDate(2026, 3, 6), QTime(9, 0)));
        auto* tabelas = dialogo->findChild<QComboBox*>(QStringLiteral("cbxFK_CATEGORIA"));
        tabelas->setCurrentIndex(tabelas->findText(QStringLiteral("ROTATIVO")));
        // Closes the register directly in the database while the dialog is open. The form already
        // holds the register's ID, so the refusal has to come from a check made on saving.
        banco().exec(QStringLiteral("update FIN_CAIXAOPERADOR set DH_FECHAMENTO = current_timestamp where ID = %1").arg(caixaOperador));
        dialogo->findChild<QPushButton*>(QStringLiteral("btnConfirmar"))->click();
        // After the refusal the dialog stays open with what was typed. The step must then reject
        // it, or the modal call below would not return.
        EXPECT_TRUE(dialogo->isVisible());
        dialogo->reject();
    });
    fm_cad_voran_movto::Novo(ambiente, dependencias(pagarTudo), QString());
    EXPECT_TRUE(textos().contains(QStringLiteral("Este registro está vinculado a um caixa fechado e não pode ser alterado.")));
    EXPECT_EQ(contar(QStringLiteral("select count(*) from VORAN_MOVTO where DE_PLACA = 'FEC1234'")), 0);
}

TEST_F(MovtoTelaTest, ConverterAsksThenAttachesTheChosenContract)
{
    // The ID is drawn before the insert because the contract and the credential below both refer
    // to this person.
    const qint64 entidade = banco().scalar(QStringLiteral("select gen_id(GEN_PES_PESSOA_ID, 1) from RDB$DATABASE"))->asInt64();
    banco().exec(QStringLiteral("insert into ENTIDADE (HANDLE25, ID, NM_ENTIDADE, FL_STATUS, FK_TIPOPESSOA) values "
                                "('%1', %2, 'MENSALISTA', 0, 'I000000000000000000000001')")
                     .arg(banco().db().getGenerator(QStringLiteral("ENTIDADE")))
                     .arg(entidade));
    const qint64 contrato = banco().scalar(QStringLiteral("select gen_id(GEN_FAT_CONTRATO_ID, 1) from RDB$DATABASE"))->asInt64();
    // The product comes from a select on FAT_PRODUTO, where the aggregate max(ID) yields exactly
    // one row, so one contract is inserted.
    banco().exec(QStringLiteral("insert into FAT_CONTRATO (ID, PES_PESSOA_ID, DT_INICIO, DH_EMISSAO, NU_DIA_VENC, VL_CONTRATO, "
                                "FAT_PRODUTO_ID, GEN_SITUACAO_ID) select %1, %2, current_date, current_timestamp, 5, 150, "
                                "max(ID), 1 from FAT_PRODUTO")
                     .arg(contrato)
                     .arg(entidade));
    // A credit-form person with five accesses.
    banco().exec(QStringLiteral("insert into ACS_CREDENCIADO (ID, PES_PESSOA_ID, FAT_CONTRATO_ID, ACS_FCA_ID, VL_SALDOACESSOS, "
                                "DT_INICIO, NU_ACESSOSSIMULTANEOS, DH_CRIADO, GEN_SITUACAO_ID) values "
                                "(gen_id(GEN_ACS_CREDENCIADO_ID, 1), %1, %2, 2, 5, current_date, 1, current_timestamp, 1)")
                     .arg(entidade)
                     .arg(contrato));
    // Both variables are captured by reference in the contract search: `buscas` counts its calls,
    // and `escolhido` is what it returns at that moment. While it is empty, the search counts as
    // cancelled.
    int buscas = 0;
    QString escolhido;
    Tfrm_cad_voran_movto janela(ambiente, tfEdicaoNormal, dependencias(pagarTudo, [&] {
                                    ++buscas;
                                    return escolhido;
                                }));
    ASSERT_TRUE(janela.GetSQL(movto));
    auto* converter = janela.findChild<QAction*>(QStringLiteral("mniConverterMensalista"));
    ASSERT_NE(converter, nullptr);
    EXPECT_TRUE(converter->isEnabled());

    // Answers are queued before the question is asked. The three tries below use No, Yes and Yes
    // in that order.
    presenter->queueAnswer(qv::ui::mrNo);
    EXPECT_FALSE(janela.converterParaMensalista());
    EXPECT_EQ(buscas, 0) << "no: no search";
    presenter->queueAnswer(qv::ui::mrYes);
    EXPECT_FALSE(janela.converterParaMensalista());
    EXPECT_EQ(buscas, 1) << "the search cancelled";
    // Neither refusing nor cancelling the search may leave a contract on the movement.
    EXPECT_EQ(contar(QStringLiteral("select count(*) from VORAN_MOVTO where FAT_CONTRATO_ID is not null")), 0);

    escolhido = QString::number(contrato);
    presenter->queueAnswer(qv::ui::mrYes);
    converter->trigger();
    // Index 2 is the third question, after the one answered No and the one whose search was
    // cancelled. The text is compared exactly as the window shows it.
    EXPECT_EQ(textos().value(2), QStringLiteral("Deseja realmente alterar está movimentação para mensalista?"));
    EXPECT_EQ(contar(QStringLiteral("select count(*) from VORAN_MOVTO where HANDLE25 = '%1' and FAT_CONTRATO_ID = %2")
                         .arg(movto)
                         .arg(contrato)),
              1);
    // The person started with five accesses, and attaching the movement uses one: 5 - 1 = 4.
    EXPECT_EQ(banco().scalar(QStringLiteral("select VL_SALDOACESSOS from ACS_CREDENCIADO"))->asInt64(), 4);
    EXPECT_FALSE(converter->isEnabled()) << "a movement with a contract is not converted again";
    // No answer is queued for this call. It must return before the search, so the count stays at
    // the two searches already made.
    EXPECT_FALSE(janela.converterParaMensalista());
    EXPECT_EQ(buscas, 2);
}

TEST_F(MovtoTelaTest, ReprintPrintsTheSettledMovementsReceipt)
{
    qv::test::ImpressoraBuffer buffer;
    // Model and column count shape the expected bytes further down, so changing either one changes
    // the whole receipt.
    buffer.impressora().setModelo(qv::escpos::Modelo::Epson);
    buffer.impressora().setColunas(20);
    buffer.impressora().setPorta(QStringLiteral("tcp:127.0.0.1:9100"));
    // The printer goes into a copy, which leaves the fixture's environment as it was. The window
    // uses the buffer's printer, so the buffer is declared before the window and outlives it.
    TAmbienteCadastro comImpressora = ambiente;
    comImpressora.impressora = &buffer.impressora();
    banco().exec(QStringLiteral("update VORAN_MOVTO set NU_SMARTCARD = '77' where HANDLE25 = '%1'").arg(movto));
    Tfrm_cad_voran_movto janela(comImpressora, tfEdicaoNormal, dependencias(pagarTudo));
    ASSERT_TRUE(janela.GetSQL(movto));
    // The receipt belongs to a settled movement, so the payment has to be made before the reprint
    // is asked for.
    ASSERT_TRUE(janela.baixar());
    // The receipt number is made of eight characters from position 17 of the handle, read as a
    // number, which drops leading zeros: "00000012" prints as 12.
    const QString cupom = QString::number(movto.mid(17, 8).toLongLong());

    // Still off: the one more activation fails too.
    buffer.falharAoAbrir(true);
    janela.findChild<QAction*>(QStringLiteral("mniReimprimirRecibo"))->trigger();
    // The whole list is compared, so the failed reprint must show this one message and nothing
    // else, and leave no print job behind.
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Sem impressora ativa.")});
    EXPECT_TRUE(buffer.trabalhos().empty());

    // Back: the reprint activates it and prints.
    buffer.falharAoAbrir(false);
    janela.reimprimirRecibo();
    ASSERT_EQ(buffer.trabalhos().size(), 1u);
    const std::string d = "-------------------";
    // The time allowed for leaving is set during the settlement and depends on the clock, so it is
    // read back from the row instead of being written as a constant.
    const std::string liberado = banco()
                                     .scalar(QStringLiteral("select DH_LIBERADO from VORAN_MOVTO where HANDLE25 = '%1'").arg(movto))
                                     ->asDateTime()
                                     .toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"))
                                     .toStdString();
    // A pair in square brackets stands for one byte in hexadecimal, which hexBytes turns into the
    // raw value, and the rest is literal text. The company lines end in blanks where the test
    // company has no data, and those lines are still expected.
    const std::string esperado =
        "[1b]@[1b]t[10]\n[1b]a[01]EMPRESA PADRAO\n[1b]a[01]CNPJ: \n[1b]a[01]\n[1b]a[01]\n[1b]a[01] - \n[1b]a[01]" + d + "\n"
        "[1b]a[00]  Cupom Nr: " + cupom.toStdString() + "\n[1b]a[00]      Placa: ABC1234\n[1b]a[00]    Ticket: 77\n"
        "[1b]a[00]    Entrada: 04/03/2026 - 10:00:00\n[1b]a[00]      Saida: 05/03/2026 - 12:30:07\n"
        "[1b]a[00]Permanencia: 1 d, 2 hr, 30 min e 7 segs\n"
        "[1b]a[00]  Saida ate: " + liberado + "\n[1b]a[00]  Categoria: ROTATIVO\n[1b]a[00]      Total: R$      15,00\n"
        "[1b]a[00]   Dinheiro: R$      15,00\n[1b]a[01]" + d + "\n[1b]a[01]" + d + "\n"
        "[1b]a[01]Sistema Quadrivo\n[1b]a[01]OBRIGADO PELA PREFERENCIA\n[1b]a[01]VOLTE SEMPRE\n"
        "[1b]a[00] \n[1b]a[00] \n[1b]a[00] \n[1b]a[00] \n[1d]V[01]";
    EXPECT_EQ(buffer.trabalhos()[0], qv::test::hexBytes(esperado));
    // Two pauses of one second: one from the failed reprint and one from the printed one. The
    // settlement before them adds none.
    EXPECT_EQ(pausas, std::vector<std::chrono::milliseconds>(2, std::chrono::milliseconds(1000)))
        << "the pause follows the reprint whether it printed or not";
}

}  // namespace

namespace {

// Uses the real settlement window instead of a scripted payment, and checks that settling leaves
// the descriptive columns of the movement as they were.
TEST_F(MovtoTelaTest, BaixarSettlesInTheSettlementWindowAndKeepsTheCustomerModelAndColour)
{
    // Brand, model and colour are inserted first because the movement refers to the last two by
    // ID, and the model refers to its brand.
    banco().exec(QStringLiteral("insert into GEN_MARCA (ID, NM_MARCA, FL_STATUS) values (gen_id(GEN_GEN_MARCA_ID, 1), 'FIAT', 0)"));
    banco().exec(QStringLiteral("insert into GEN_MARCA_MODELO (ID, GEN_MARCA_ID, NM_MODELO, FL_STATUS) "
                                "values (gen_id(GEN_GEN_MARCA_MODELO_ID, 1), (select max(ID) from GEN_MARCA), 'UNO', 0)"));
    banco().exec(QStringLiteral("insert into GEN_COR (ID, NM_COR, FL_STATUS) values (gen_id(GEN_GEN_COR_ID, 1), 'PRATA', 0)"));
    banco().exec(QStringLiteral("update VORAN_MOVTO set NM_CLIENTE = 'Maria da Silva', NU_CPF_CNPJ = '52998224725', "
                                "DE_ENDERECO = 'Rua das Flores', NU_ENDERECO = '12', DE_COMPLEMENTO = 'ap 3', "
                                "NM_BAIRRO = 'Centro', NU_CEP = '80000000', "
                                "FK_CIDADE = (select first 1 HANDLE25 from CIDADE order by HANDLE25), "
                                "FK_UF = (select first 1 HANDLE25 from UF order by HANDLE25), "
                                "GEN_MARCA_MODELO_ID = (select first 1 ID from GEN_MARCA_MODELO order by ID), "
                                "GEN_COR_ID = (select first 1 ID from GEN_COR where FL_STATUS = 0 order by ID) "
                                "where HANDLE25 = '%1'").arg(movto));
    // One column list serves both reads, so position i is the same column before and after the
    // settlement.
    const QString colunas = QStringLiteral("NM_CLIENTE, NU_CPF_CNPJ, DE_ENDERECO, NU_ENDERECO, DE_COMPLEMENTO, NM_BAIRRO, "
                                           "NU_CEP, FK_CIDADE, FK_UF, GEN_MARCA_MODELO_ID, GEN_COR_ID");
    const qv::fb::Row antes =
        banco().rows(QStringLiteral("select %1 from VORAN_MOVTO where HANDLE25 = '%2'").arg(colunas, movto)).at(0);
    // A null that stayed null would prove nothing, so each column must hold a value before the
    // settlement is tried.
    for (size_t i = 0; i < antes.size(); ++i) ASSERT_FALSE(antes[i].isNull()) << i;

    // The payment function is left empty, and baixar() then opens the settlement window that the
    // queued step below operates.
    Tfrm_cad_voran_movto janela(ambiente, tfEdicaoNormal, dependencias({}));
    ASSERT_TRUE(janela.GetSQL(movto));
    auto* cor = achar<QComboBox>(janela, "cbxGEN_COR_ID");
    ASSERT_NE(cor, nullptr);
    EXPECT_GT(cor->count(), 1);
    // Index 0 is the empty choice, so a higher index shows that the stored colour was found in the
    // list.
    EXPECT_GT(cor->currentIndex(), 0);

    QString titulo;
    QString formaInicial;
    // The step takes the window as a plain QWidget and reaches its fields by object name, so it
    // does not depend on the window's class.
    quandoAbrir<QWidget>([&](QWidget* j) {
        ASSERT_NE(j, nullptr);
        titulo = j->windowTitle();
        formaInicial = achar<QComboBox>(*j, "cbxFormaPagamento")->currentText();
        // The window proposes the amount due, 15,00, so adding the first payment without typing
        // covers it in full.
        EXPECT_EQ(achar<QLineEdit>(*j, "edtValor")->text(), QStringLiteral("15,00"));
        achar<QPushButton>(*j, "btnAdicionar")->click();
        EXPECT_EQ(achar<QLabel>(*j, "lblTotal")->text(), QStringLiteral("R$ 15,00"));
        achar<QPushButton>(*j, "btnBaixar")->click();
    });
    ASSERT_TRUE(janela.baixar());
    EXPECT_TRUE(titulo.endsWith(QStringLiteral("Baixa de lançamento Financiero."))) << titulo.toStdString();
    // The method first offered is the first one in the list the test services return.
    EXPECT_EQ(formaInicial, consulta.formasPagamento().front().descricao);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from VORAN_MOVTO where FK_SITUACAO = 'i000000000000000000000004' "
                                    "and VL_PAGO = 15")),
              1);
    const qv::fb::Row depois =
        banco().rows(QStringLiteral("select %1 from VORAN_MOVTO where HANDLE25 = '%2'").arg(colunas, movto)).at(0);
    for (size_t i = 0; i < antes.size(); ++i) EXPECT_TRUE(depois[i].matches(antes[i])) << i;
}

}  // namespace

namespace {

// Makes the same unchanged save as the other parking windows, on the movement window.
TEST_F(MovtoTelaTest, SavedUnchangedTheMovementKeepsEveryColumn)
{
    qv::test::IdaEVolta idaEVolta(banco(), ambiente, *presenter);
    // The factory builds the window with the environment handed to it, not with the fixture's
    // `ambiente`, so the window works on what the runner has prepared. It is written out here
    // because this constructor also takes the dependencies.
    idaEVolta.executar({"movimento", [this](TAmbienteCadastro& a) -> std::unique_ptr<Tfrm_FormBasicoEdicao> {
                            return std::make_unique<Tfrm_cad_voran_movto>(a, tfEdicaoNormal, dependencias(pagarTudo));
                        }});
}

}  // namespace
