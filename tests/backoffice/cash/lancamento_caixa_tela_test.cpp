/*
 * Exercises the cash entry from its form down to the stored rows: saving, apportioning, settling,
 * closing its register, and the account tree and search around it. The dialogs a form would open
 * are callbacks in `telas`, so a test can count them, refuse them or run the real dialog with a
 * handler armed beforehand. Register questions go to `PromptsAbertura`, other messages to
 * `presenter`, whose answers must be queued before the call that asks. An entry's value follows
 * its apportionments, so most checks compare `VL_MOVTO` with the sum just saved. Some tests use
 * services or a second connection to act as another station.
 */
#include "backoffice/cash/fm_FechamentoCaixa.h"
#include "backoffice/cash/fm_baixa_lancamento.h"
#include "backoffice/cash/fm_cad_CAIXA_LANCAMENTO.h"
#include "backoffice/cash/fm_cad_CAIXA_LANC_RATEIO.h"
#include "backoffice/cash/fm_cad_plano_conta.h"
#include "backoffice/cash/fm_cons_plano_contas.h"
#include "backoffice/cash/fm_pesq_CAIXA_LANCAMENTO.h"
#include "backoffice/cash/registros_financeiro.h"
#include "services/cash_prompts.h"
#include "services/un_CaixaOperador.h"
#include "services/un_FuncoesFinanceiro.h"
#include "services/un_FechamentoCaixa.h"
#include "services/un_LancamentoCaixa.h"
#include "platform/fb/transaction.h"
#include "tests/backoffice/cadastro_fixture.h"
#include "tests/support/telas.h"
#include "tests/support/widget_app.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace {

using qv::test::filho;
using qv::test::noProximoDialogo;

using qv::Currency;

// Amounts are written in cents: `c(5000)` is 50,00.
Currency c(std::int64_t centavos) { return Currency::fromCents(centavos); }

// Renders the window once its pending updates are done.
void gravarTela(QWidget& janela, const QString& nome)
{
    QApplication::processEvents();
    EXPECT_TRUE(qv::test::gravarTela(janela, nome));
}

// Selects the first item whose text begins with `inicio`, so the prefix must be specific enough:
// "1.1" would stop at the first account of that branch. With no match it fails the test and leaves
// the selection as it was.
void escolher(QComboBox& lista, const QString& inicio)
{
    for (int i = 0; i < lista.count(); ++i) {
        if (lista.itemText(i).startsWith(inicio)) {
            lista.setCurrentIndex(i);
            return;
        }
    }
    ADD_FAILURE() << "no item " << inicio.toStdString();
}

// The register questions answered Yes; the opening writes a register with no opening amount.
class PromptsAbertura : public TCaixaPrompts {
public:
    explicit PromptsAbertura(TDBFuncoesFIB& db) : m_db(db) {}
    // One switch answers every register question; with `responder` false the entry form gets no
    // register to work in.
    bool confirmar(const QString&) override { return responder; }
    void avisar(const QString&) override {}
    // Opens a real register through the service and returns its id, so an entry started after the
    // question has a row to belong to. `aberturas` lets a test tell an opening made through the
    // prompt from one made by `caixaOperador()`.
    QString abrirCaixaOperador(std::int64_t operador) override
    {
        ++aberturas;
        return TCaixaOperador(m_db, [] { return QStringLiteral("1"); }).abrir(operador, Currency());
    }
    bool novaAnotacao(const QString&) override { return false; }
    bool gravarAnotacao(const QString&, const QString&, bool) override { return false; }

    bool responder = true;
    int aberturas = 0;

private:
    TDBFuncoesFIB& m_db;
};

// Fixture for the entry form, its apportionments, the account tree and the search. It starts with
// a general register but no operator register, so a test either calls `caixaOperador()` or lets
// the form ask for the opening.
class LancamentoTelaTest : public qv::test::CadastroTest {
protected:
    LancamentoTelaTest()
    {
        qv::test::widgetApp();
        banco().exec(QStringLiteral("insert into FIN_CAIXA (ID, SEG_USUARIO_ID_ABERTURA, DH_ABERTURA, GEN_SITUACAO_ID) "
                                    "values (1, %1, current_timestamp, 1)").arg(idLogado));
        // The body runs once the members below exist, so the address stored here is that of a
        // finished object.
        ambiente.financeiro = &financeiro;
    }

    std::int64_t usuario() const { return idLogado.toLongLong(); }

    // First row of the query, or nothing when it returns none, so a caller can assert on the row
    // before reading its columns.
    std::optional<qv::fb::Row> primeira(const QString& sql)
    {
        auto linhas = banco().rows(sql);
        if (linhas.empty()) return std::nullopt;
        return linhas.front();
    }

    // An entry of register `caixa` without apportionments.
    std::int64_t lancamento(std::int64_t caixa, const QString& historico, bool vinculado = false)
    {
        // The id comes from the table's own generator, so rows inserted here cannot collide with
        // entries that the forms save later from it.
        const std::int64_t id = banco().scalar(QStringLiteral("select gen_id(GEN_FIN_MOVTO_ID, 1) from RDB$DATABASE"))->asInt64();
        // Starts at value 0 and state 101, not yet settled. The link message is stored in every
        // row, while `vinculado` sets the flag that makes the entry a linked one.
        banco().exec(QStringLiteral("insert into FIN_MOVTO (ID, FIN_CAIXAOPERADOR_ID, VL_MOVTO, DH_MOVTO, DE_HISTORICO, "
                                    "TP_LANCAMENTO, FL_VINCULADO, DE_MSG_VINCULADO, GEN_SIT_LANC, GEN_SITUACAO_ID) values "
                                    "(%1, %2, 0, current_timestamp, '%3', 1, %4, 'Saída da placa ABC1234', 101, 1)")
                         .arg(id)
                         .arg(caixa)
                         .arg(historico)
                         .arg(vinculado ? 1 : 0));
        return id;
    }

    // Opens the register straight through the service, bypassing the prompts, and answers its
    // numeric id.
    std::int64_t caixaOperador()
    {
        return TCaixaOperador(banco().db(), [] { return QStringLiteral("1"); }).abrir(usuario(), Currency()).toLongLong();
    }

    // The value as stored, not as a form shows it; a form that refreshed its field without writing
    // the total would be caught.
    Currency totalDe(std::int64_t movto)
    {
        return banco().scalar(QStringLiteral("select VL_MOVTO from FIN_MOVTO where ID = %1").arg(movto))->asCurrency();
    }

    // The apportionment form's answer: the account chosen by the start of its text, the value typed.
    std::function<bool(TAmbienteCadastro&, const QString&)> rateioDigitado(const QString& conta, const QString& valor)
    {
        // Copies the two texts, because the callback runs long after this function has returned
        // and its parameters are gone.
        return [conta, valor](TAmbienteCadastro& a, const QString& movto) {
            // Armed before `Novo`, which does not return until its dialog closes; a handler set
            // afterwards would never get to run.
            noProximoDialogo([conta, valor](QWidget& d) {
                escolher(*filho<QComboBox>(d, "cbxFIN_PLCONTA_ID"), conta);
                filho<QLineEdit>(d, "edtVL_RATEIO")->setText(valor);
                QTest::mouseClick(filho<QPushButton>(d, "btnConfirmar"), Qt::LeftButton);
            });
            return fm_cad_CAIXA_LANC_RATEIO::Novo(a, movto);
        };
    }

    // Declared ahead of `financeiro`, which is built from it: members are constructed in
    // declaration order.
    PromptsAbertura prompts{banco().db()};
    TFuncoesFinanceiro financeiro{banco().db(), parametros, prompts, [this] { return usuario(); }};
    TTelasLancamento telas;
};

// The last field allows change. Cash has it true; the cheque used further down has it false and is
// refused when it exceeds the amount due.
const qv::PaymentMethod kDinheiro{1, QStringLiteral("Dinheiro"), 0, true};

// Follows one entry through its whole life: opening the register, saving, two apportionments,
// settlement with change, closing. Each stage checks the database, so a failure points at the step
// that broke the chain.
TEST_F(LancamentoTelaTest, EntryWithTwoApportionmentsIsSettledAndItsRegisterClosed)
{
    int rateios = 0;
    // Runs the real apportionment dialog, with 30,00 on the first call and 20,00 on the second.
    // The count also tells who asked: the save the first time, the button the second.
    telas.novoRateio = [&](TAmbienteCadastro& a, const QString& movto) {
        ++rateios;
        return (rateios == 1 ? rateioDigitado(QStringLiteral("1.1.4"), QStringLiteral("30,00"))
                             : rateioDigitado(QStringLiteral("1.1.5"), QStringLiteral("20,00")))(a, movto);
    };
    telas.baixar = [](TAmbienteCadastro&, qv::PaymentGrid& pagamentos, Currency valor) {
        // The form must hand over the sum of both apportionments, 30,00 + 20,00.
        EXPECT_EQ(valor, c(5000));
        pagamentos = qv::PaymentGrid(valor, qv::PaymentGrid::NoChangeRule::UpToPending);
        // 60,00 in cash against 50,00 due leaves 10,00 of change, which must not reach the
        // settlement rows.
        pagamentos.enter(kDinheiro, c(6000));
        return true;
    };
    Tfrm_cad_CAIXA_LANCAMENTO t(ambiente, tfEdicaoNormal, telas);
    t.show();

    // No open register: the question opens one, and the entry goes into it.
    ASSERT_TRUE(t.Novo());
    // The register was opened by the form's question and not by the fixture, so the count is
    // exactly one.
    EXPECT_EQ(prompts.aberturas, 1);
    filho<QLineEdit>(t, "edtDE_HISTORICO")->setText(QStringLiteral("Lavagem"));
    ASSERT_TRUE(t.Gravar());
    EXPECT_EQ(rateios, 1) << "the save asks for the first apportionment";
    const std::int64_t movto = t.registro().chave().toLongLong();
    const std::int64_t caixa = financeiro.getCodCaixaOperador(usuario()).toLongLong();
    EXPECT_EQ(banco().scalar(QStringLiteral("select FIN_CAIXAOPERADOR_ID from FIN_MOVTO where ID = %1").arg(movto))->asInt64(),
              caixa);
    // The entry had no value of its own when saved; the first apportionment alone makes it 30,00.
    EXPECT_EQ(totalDe(movto), c(3000));

    filho<QTabWidget>(t, "cxPageControl")->setCurrentIndex(1);
    QTest::mouseClick(filho<QPushButton>(t, "btnNovoRateio"), Qt::LeftButton);
    EXPECT_EQ(rateios, 2);
    EXPECT_EQ(totalDe(movto), c(5000));
    // The open form must pick up the new total without being reloaded, since the operator goes on
    // to settle from this same window.
    EXPECT_EQ(filho<QLineEdit>(t, "edtVL_MOVTO")->text(), QStringLiteral("50,00"));
    EXPECT_EQ(filho<QTableView>(t, "grdRateio")->model()->rowCount(), 2);
    gravarTela(t, QStringLiteral("lancamento_caixa"));

    auto* btnBaixar = filho<QPushButton>(t, "btnBaixar");
    ASSERT_TRUE(btnBaixar->isEnabled());
    QTest::mouseClick(btnBaixar, Qt::LeftButton);
    EXPECT_EQ(banco().scalar(QStringLiteral("select GEN_SIT_LANC from FIN_MOVTO where ID = %1").arg(movto))->asInt64(), 102);
    // Sums what was kept: 60,00 received less 10,00 of change.
    EXPECT_EQ(banco().scalar(QStringLiteral("select sum(VL_BAIXA) from FIN_MOVTO_BAIXA where FIN_MOVTO_ID = %1").arg(movto))
                  ->asCurrency(),
              c(5000))
        << "the change is not kept";
    // Once settled, the form must not offer a second settlement.
    EXPECT_FALSE(btnBaixar->isEnabled());
    EXPECT_EQ(filho<QTableView>(t, "grdPagamento")->model()->rowCount(), 1);

    // The register closes with the entry's figures.
    Tfrm_FechamentoCaixa fechamento(ambiente, nullptr, {});
    // The register was opened with amount zero and holds this single entry, so its closing amount
    // is the entry's 50,00.
    fechamento.abrirCaixa(QString::number(caixa));
    presenter->queueAnswer(qv::ui::mrYes);
    fechamento.fecharCaixa();
    EXPECT_EQ(banco().scalar(QStringLiteral("select VL_FECHAMENTO from FIN_CAIXAOPERADOR where ID = %1").arg(caixa))->asCurrency(),
              c(5000));
    gravarTela(fechamento, QStringLiteral("lancamento_caixa_fechamento"));
}

// The apportionment's "Valor" as operators type and paste it: kept as typed, or refused at the
// field (which keeps the focus) with nothing written.
TEST_F(LancamentoTelaTest, ApportionmentValueIsStoredAsTypedOrRefusedAtItsField)
{
    const std::int64_t movto = lancamento(caixaOperador(), QStringLiteral("Digitação"));
    // `gravado` is the amount expected in the table, or empty for a refusal; `aviso` is the
    // message of that refusal and null when the value is saved. `colado` chooses the clipboard
    // over single keys, which is how the line break in "10,00\n" gets to the field.
    const struct {
        const char* texto;
        bool colado;
        std::optional<Currency> gravado;
        const char* aviso;
    } casos[] = {
        {"1.000,00", false, c(100000), nullptr},
        {"1.000,00", true, c(100000), nullptr},
        {"10,00\n", true, c(1000), nullptr},
        {"12,5", false, c(1250), nullptr},
        {"12,345", false, std::nullopt, "O campo \"Valor\" aceita no máximo duas casas decimais: 12,345."},
        {"0,001", false, std::nullopt, "O campo \"Valor\" aceita no máximo duas casas decimais: 0,001."},
        {"1e9", false, std::nullopt, "Valor inválido no campo \"Valor\": 1e9 (use o formato 1.234,56)."},
        {"1,000.00", false, std::nullopt, "Valor inválido no campo \"Valor\": 1,000.00 (use o formato 1.234,56)."},
        {"-5", false, std::nullopt, "O campo \"Valor\" não aceita valor negativo: -5."},
        {"99999999999999", false, std::nullopt, "O campo \"Valor\" aceita no máximo 9.999.999.999,99."},
    };
    // Running totals over the accepted cases: 1.000,00 + 1.000,00 + 10,00 + 12,50 gives 2.022,50
    // in four rows. Both must stay there through the six refusals that follow.
    Currency total;
    int gravados = 0;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.texto);
        presenter->clear();
        const QString texto = QString::fromUtf8(caso.texto);
        // Runs inside the dialog that `Novo` opens further down. Capturing by reference works
        // because that call is made in the same pass of the loop, while `caso` and `texto` are
        // still alive.
        noProximoDialogo([&](QWidget& d) {
            escolher(*filho<QComboBox>(d, "cbxFIN_PLCONTA_ID"), QStringLiteral("1.1.4"));
            auto* valor = filho<QLineEdit>(d, "edtVL_RATEIO");
            valor->setFocus();
            if (caso.colado) {
                QGuiApplication::clipboard()->setText(texto);
                QTest::keyClick(valor, Qt::Key_V, Qt::ControlModifier);
            } else {
                QTest::keyClicks(valor, texto);
                // The field must not drop keys while typing: "12,345" silently cut to "12,34"
                // would be saved as an amount nobody entered.
                EXPECT_EQ(valor->text(), texto) << "every key reaches the field";
            }
            QTest::mouseClick(filho<QPushButton>(d, "btnConfirmar"), Qt::LeftButton);
            // A saved value has already closed the dialog, so the checks that follow apply to
            // refusals, where it stays open.
            if (caso.gravado) return;
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(textos(), QStringList{QString::fromUtf8(caso.aviso)});
            // The rejected text and the focus both remain, so the operator can correct the value
            // in place.
            EXPECT_EQ(d.focusWidget(), valor);
            EXPECT_EQ(valor->text(), texto);
            if (QLatin1String(caso.texto) == QLatin1String("1e9")) gravarTela(d, QStringLiteral("rateio_valor_recusado"));
            // After a refusal the dialog is still open; without this click `Novo` would never
            // return.
            QTest::mouseClick(filho<QPushButton>(d, "btnCancelarRodape"), Qt::LeftButton);
        });
        // `Novo` answers true when a row was saved and false after a cancel, so its result must
        // match the expectation of the case.
        EXPECT_EQ(fm_cad_CAIXA_LANC_RATEIO::Novo(ambiente, QString::number(movto)), caso.gravado.has_value());
        if (caso.gravado) {
            EXPECT_TRUE(textos().isEmpty()) << textos().join(QLatin1Char('|')).toStdString();
            total += *caso.gravado;
            ++gravados;
            // The highest id is the row just saved, as the same entry collects the rows of every
            // accepted case.
            EXPECT_EQ(banco()
                          .scalar(QStringLiteral("select first 1 VL_RATEIO from FIN_MOVTO_RATEIO where FIN_MOVTO_ID = %1 "
                                                 "order by ID desc")
                                      .arg(movto))
                          ->asCurrency(),
                      *caso.gravado);
        }
        // Checked after each case, refused ones included, so a row written before a refusal shows
        // up at the case that caused it.
        EXPECT_EQ(banco().scalar(QStringLiteral("select count(*) from FIN_MOVTO_RATEIO where FIN_MOVTO_ID = %1").arg(movto))
                      ->asInt64(),
                  gravados);
        EXPECT_EQ(totalDe(movto), total);
    }
}

TEST_F(LancamentoTelaTest, SavingWithoutApportionmentAsksUntilTheAnswerIsYes)
{
    int rateios = 0;
    // Behaves like an operator who leaves the apportionment dialog without saving.
    telas.novoRateio = [&](TAmbienteCadastro&, const QString&) {
        ++rateios;
        return false;
    };
    Tfrm_cad_CAIXA_LANCAMENTO t(ambiente, tfEdicaoNormal, telas);
    ASSERT_TRUE(t.Novo());
    filho<QLineEdit>(t, "edtDE_HISTORICO")->setText(QStringLiteral("Sem rateio"));
    // No sends the operator back to the apportionment dialog and Yes accepts the entry without
    // one. Two answers therefore give two dialogs and two identical questions.
    presenter->queueAnswer(qv::ui::mrNo);
    presenter->queueAnswer(qv::ui::mrYes);
    ASSERT_TRUE(t.Gravar());
    EXPECT_EQ(rateios, 2);
    EXPECT_EQ(textos(), (QStringList{Tfrm_cad_CAIXA_LANCAMENTO::kMsgSemRateio, Tfrm_cad_CAIXA_LANCAMENTO::kMsgSemRateio}));
    // The save succeeds all the same, and an entry without apportionments is worth zero.
    EXPECT_EQ(totalDe(t.registro().chave().toLongLong()), Currency());
}

TEST_F(LancamentoTelaTest, WithoutAnOpenRegisterNoEntryStarts)
{
    // Answers No to opening a register. `Novo` must then give up before the record enters editing,
    // and `presenter` stays silent because the question went through the prompts.
    prompts.responder = false;
    Tfrm_cad_CAIXA_LANCAMENTO t(ambiente, tfEdicaoNormal, telas);
    EXPECT_FALSE(t.Novo());
    EXPECT_FALSE(t.registro().emEdicao());
    EXPECT_EQ(prompts.aberturas, 0);
    EXPECT_TRUE(textos().isEmpty());
}

TEST_F(LancamentoTelaTest, LinkedEntriesAndClosedRegistersRefuseEveryChange)
{
    const std::int64_t aberto = caixaOperador();
    // Belongs to the same register that is closed below, so this entry meets both reasons for
    // refusal. The cases expect the link message, which fixes the order: the link is reported
    // ahead of the closed register.
    const std::int64_t vinculado = lancamento(aberto, QStringLiteral("Saída"), true);
    const std::int64_t deFechado = lancamento(aberto, QStringLiteral("Antigo"));
    TLancamentoCaixa servico(banco().db());
    // Added while the register is still open, since a closed one refuses it. The change and delete
    // checks need an existing row to select.
    ASSERT_TRUE(servico.incluirRateio(deFechado, 6, c(1000)).erro.isEmpty());
    banco().exec(QStringLiteral("update FIN_CAIXAOPERADOR set DH_FECHAMENTO = current_timestamp where ID = %1").arg(aberto));

    // The text between the asterisks is the entry's own link message, as written by
    // `lancamento()`. The `\r` separators are part of the expected string.
    const QString msgVinculo = QStringLiteral("Este registro está vinculado a outros processo e não pode ser %1.\r***\r"
                                              "Saída da placa ABC1234\r***");
    const QString msgFechado = QStringLiteral("Este registro está vinculado a um caixa fechado e não pode ser %1.");
    int dialogos = 0;
    // Shared by the three dialogs and answers true, as if the operator had saved. The count must
    // end at zero, which proves the refusal comes before any dialog opens.
    const auto contar = [&dialogos](TAmbienteCadastro&, const QString&) {
        ++dialogos;
        return true;
    };
    telas.novoRateio = contar;
    telas.alterarRateio = contar;
    telas.excluirRateio = contar;

    struct Caso {
        const char* nome;
        std::int64_t movto;
        // Answers the operation's own result. Operations that are used here without a result
        // return false, so the loop can expect false in every case.
        std::function<bool(Tfrm_cad_CAIXA_LANCAMENTO&)> operacao;
        QString mensagem;
    };
    const auto alterar = [](Tfrm_cad_CAIXA_LANCAMENTO& t) { return t.alterar(); };
    const auto excluir = [](Tfrm_cad_CAIXA_LANCAMENTO& t) { return t.Excluir(); };
    const auto novoRateio = [](Tfrm_cad_CAIXA_LANCAMENTO& t) {
        t.novoRateio();
        return false;
    };
    // Selects the first row before acting. Change and delete run one after the other and give two
    // messages, so this stays out of the table, whose cases expect exactly one.
    const auto mudarRateio = [](Tfrm_cad_CAIXA_LANCAMENTO& t) {
        filho<QTableView>(t, "grdRateio")->setCurrentIndex(filho<QTableView>(t, "grdRateio")->model()->index(0, 0));
        t.alterarRateio();
        t.excluirRateio();
        return false;
    };
    const Caso casos[] = {
        {"edit of a linked entry", vinculado, alterar, msgVinculo.arg(QStringLiteral("alterado"))},
        {"delete of a linked entry, before the question", vinculado, excluir, msgVinculo.arg(QStringLiteral("excluido"))},
        {"apportionment added to a linked entry", vinculado, novoRateio, msgVinculo.arg(QStringLiteral("alterado"))},
        {"edit in a closed register", deFechado, alterar, msgFechado.arg(QStringLiteral("alterado"))},
        {"delete in a closed register", deFechado, excluir, msgFechado.arg(QStringLiteral("excluido"))},
        {"apportionment added in a closed register", deFechado, novoRateio, msgFechado.arg(QStringLiteral("alterado"))},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        presenter->clear();
        // A new form for each case, so no selection or edit state carries over from the previous
        // refusal.
        Tfrm_cad_CAIXA_LANCAMENTO t(ambiente, tfEdicaoNormal, telas);
        ASSERT_TRUE(t.GetSQL(QString::number(caso.movto)));
        EXPECT_FALSE(caso.operacao(t));
        EXPECT_EQ(textos(), QStringList{caso.mensagem});
        EXPECT_FALSE(t.registro().emEdicao());
    }
    {
        SCOPED_TRACE("apportionment changed or deleted in a closed register");
        presenter->clear();
        Tfrm_cad_CAIXA_LANCAMENTO t(ambiente, tfEdicaoNormal, telas);
        ASSERT_TRUE(t.GetSQL(QString::number(deFechado)));
        mudarRateio(t);
        // Deleting an apportionment also says "alterado": for the entry it is a change, not a
        // deletion.
        EXPECT_EQ(textos(), (QStringList{msgFechado.arg(QStringLiteral("alterado")), msgFechado.arg(QStringLiteral("alterado"))}));
    }
    EXPECT_EQ(dialogos, 0);
    // Both entries must still be in situation 1; a delete that went through before its message
    // would lower the count.
    EXPECT_EQ(banco().count(QStringLiteral("select count(*) from FIN_MOVTO where GEN_SITUACAO_ID = 1 and ID in (%1, %2)")
                                .arg(vinculado)
                                .arg(deFechado)),
              2);
}

// Another station closes the register (its closing holds the register's row, committed a moment
// later) while a save here lands money in it: the save waits for the closing and is refused,
// and the closing's amount stays what the register holds.
TEST_F(LancamentoTelaTest, SavesRacingAClosingOfTheirRegisterAreRefused)
{
    const QString fechado = QStringLiteral("Este registro está vinculado a um caixa fechado e não pode ser alterado.");
    struct Caso {
        const char* nome;
        // Prepares the save on the entry of the register and answers the engine, in edit.
        std::function<std::unique_ptr<TRegistroCadastro>(std::int64_t caixa, std::int64_t movto)> preparar;
    };
    const Caso casos[] = {
        {"a new entry",
         [this](std::int64_t caixa, std::int64_t) {
             auto r = std::make_unique<TRegistroLancamento>(ambiente);
             // Names the register directly, as no form is there to find or open one.
             r->setCaixaOperador(caixa);
             // `EXPECT` and not `ASSERT`, because the fatal macros return without a value and
             // cannot be used in a function that returns one.
             EXPECT_TRUE(r->Novo());
             r->definirValor(QStringLiteral("DE_HISTORICO"), QStringLiteral("Nova"));
             return std::unique_ptr<TRegistroCadastro>(std::move(r));
         }},
        {"an edited entry",
         [this](std::int64_t, std::int64_t movto) {
             auto r = std::make_unique<TRegistroLancamento>(ambiente);
             EXPECT_TRUE(r->GetSQL(QString::number(movto)));
             EXPECT_TRUE(r->alterar());
             r->definirValor(QStringLiteral("DE_HISTORICO"), QStringLiteral("Mudada"));
             return std::unique_ptr<TRegistroCadastro>(std::move(r));
         }},
        {"a new apportionment",
         [this](std::int64_t, std::int64_t movto) {
             auto r = std::make_unique<TRegistroRateio>(ambiente);
             r->setMovto(movto);
             EXPECT_TRUE(r->Novo());
             r->definirValor(QStringLiteral("FIN_PLCONTA_ID"), 6);
             // 99,00 differs clearly from the seeded 10,00, so an amount that slipped into the
             // closing would be visible.
             r->definirValor(QStringLiteral("VL_RATEIO"), c(9900));
             return std::unique_ptr<TRegistroCadastro>(std::move(r));
         }},
    };
    int rodada = 0;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Each round ends with its register closed, so the next one gets its own operator and
        // register; the counter keeps the login names distinct.
        const std::int64_t operador = criarUsuario(QStringLiteral("op.corrida%1").arg(++rodada), TQVFSecSistema::kPerfilAdministrador);
        const std::int64_t caixa =
            TCaixaOperador(banco().db(), [] { return QStringLiteral("1"); }).abrir(operador, Currency()).toLongLong();
        const std::int64_t movto = lancamento(caixa, QStringLiteral("Existente"));
        ASSERT_TRUE(TLancamentoCaixa(banco().db()).incluirRateio(movto, 6, c(1000)).erro.isEmpty());
        // Puts the entry in the settled state directly, with its 10,00 apportionment, the amount
        // the closing is expected to store.
        banco().exec(QStringLiteral("update FIN_MOVTO set GEN_SIT_LANC = 102 where ID = %1").arg(movto));
        const auto contagem = [&] {
            // Packs two counts into one number, entries times 100 plus apportionments. The seed
            // gives 101; a stray entry would make it 201 and a stray apportionment 102.
            return banco().count(QStringLiteral("select (select count(*) from FIN_MOVTO where FIN_CAIXAOPERADOR_ID = %1) * 100 "
                                                "+ (select count(*) from FIN_MOVTO_RATEIO where FIN_MOVTO_ID = %2) from RDB$DATABASE")
                                     .arg(caixa)
                                     .arg(movto));
        };
        const qint64 antes = contagem();
        auto r = caso.preparar(caixa, movto);
        presenter->clear();

        auto outro = base.attachAnother();
        // The closing runs on a second connection, so its row lock is foreign to the save and the
        // save has to wait for it.
        qv::fb::Transaction fechando(*outro);
        // Closes inside the open transaction without committing: the row is held, but the closing
        // is not yet visible to others.
        ASSERT_EQ(TFechamentoCaixa(banco().db()).fecharNa(fechando, caixa), TFechamentoCaixa::Resultado::Fechado);
        // Commits after 700 ms, while the main thread is expected to be waiting inside `Gravar`.
        // Until the join, this thread alone touches `fechando`.
        std::thread estacao([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
            fechando.commit();
        });
        EXPECT_FALSE(r->Gravar());
        // Joined before anything else is checked, so the commit is complete when the tables are
        // read. No fatal assertion stands between the start and the join: leaving the scope with
        // the thread still joinable would terminate the program.
        estacao.join();
        EXPECT_EQ(textos(), QStringList{fechado});
        EXPECT_EQ(contagem(), antes);
        // The edited case set the history to "Mudada"; the old text shows that nothing of the
        // refused save remained.
        EXPECT_EQ(banco().scalar(QStringLiteral("select DE_HISTORICO from FIN_MOVTO where ID = %1").arg(movto))->asString(),
                  QStringLiteral("Existente"));
        EXPECT_EQ(banco().scalar(QStringLiteral("select VL_FECHAMENTO from FIN_CAIXAOPERADOR where ID = %1").arg(caixa))->asCurrency(),
                  c(1000));
    }
}

TEST_F(LancamentoTelaTest, SavingAnEditKeepsASettlementMadeMeanwhile)
{
    const std::int64_t caixa = caixaOperador();
    const std::int64_t movto = lancamento(caixa, QStringLiteral("Lavagem"));
    TLancamentoCaixa servico(banco().db());
    ASSERT_TRUE(servico.incluirRateio(movto, 6, c(2500)).erro.isEmpty());
    Tfrm_cad_CAIXA_LANCAMENTO t(ambiente, tfEdicaoNormal, telas);
    ASSERT_TRUE(t.GetSQL(QString::number(movto)));
    // The edit begins while the entry is still unsettled, so the record in memory holds the state
    // from before the settlement.
    ASSERT_TRUE(t.alterar());

    // Another station settles it while this one edits the history.
    qv::PaymentGrid grade(c(2500), qv::PaymentGrid::NoChangeRule::UpToPending);
    grade.enter(kDinheiro, c(2500));
    // The service settles it outside the form; an empty string is its success answer.
    ASSERT_EQ(servico.baixar(movto, grade), QString());
    filho<QLineEdit>(t, "edtDE_HISTORICO")->setText(QStringLiteral("Lavagem completa"));
    ASSERT_TRUE(t.Gravar());
    const auto linha = primeira(QStringLiteral("select DE_HISTORICO, GEN_SIT_LANC, VL_MOVTO from FIN_MOVTO where ID = %1").arg(movto));
    ASSERT_TRUE(linha);
    EXPECT_EQ((*linha)[0].asString(), QStringLiteral("Lavagem completa"));
    // Writing back the loaded state would return the entry to 101 and undo the settlement. The
    // save must change the history and leave state and value as the database has them.
    EXPECT_EQ((*linha)[1].asInt64(), 102);
    EXPECT_EQ((*linha)[2].asCurrency(), c(2500));
    // The button must follow the state found at the save, not the one loaded before the
    // settlement.
    EXPECT_FALSE(filho<QPushButton>(t, "btnBaixar")->isEnabled());
}

TEST_F(LancamentoTelaTest, ApportionmentRulesAndTheEntryTotal)
{
    const std::int64_t caixa = caixaOperador();
    const std::int64_t movto = lancamento(caixa, QStringLiteral("Lavagem"));
    struct Caso {
        const char* nome;
        std::int64_t conta;
        Currency valor;
        QString mensagem;  // empty: saved
    };
    // The refusal concerns the two roots, accounts 1 and 10, and not every account with children:
    // account 2 has some and is accepted. Zero and negative amounts share one message here.
    const Caso casos[] = {
        {"a root account is refused", 1, c(1000), QStringLiteral("Não é permitido o fazer lançamentos na conta \"1 - Receita\".")},
        {"the expense root too", 10, c(1000), QStringLiteral("Não é permitido o fazer lançamentos na conta \"2 - Despesa\".")},
        {"zero is refused", 6, Currency(), QStringLiteral("O valor do rateio deve ser maior que zero.")},
        {"a negative value is refused", 6, c(-100), QStringLiteral("O valor do rateio deve ser maior que zero.")},
        {"30,00 on a leaf", 6, c(3000), {}},
        {"20,00 on a parent with children", 2, c(2000), {}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        presenter->clear();
        // Uses the record without its form, so the rules are shown to hold below the field checks.
        // The form would refuse "-5" earlier, with a message of its own.
        TRegistroRateio r(ambiente);
        r.setMovto(movto);
        ASSERT_TRUE(r.Novo());
        r.definirValor(QStringLiteral("FIN_PLCONTA_ID"), caso.conta);
        r.definirValor(QStringLiteral("VL_RATEIO"), caso.valor);
        EXPECT_EQ(r.Gravar(), caso.mensagem.isEmpty());
        EXPECT_EQ(textos(), caso.mensagem.isEmpty() ? QStringList{} : QStringList{caso.mensagem});
    }
    // 30,00 + 20,00 from the two accepted cases; the four refused ones add nothing.
    EXPECT_EQ(totalDe(movto), c(5000));

    // Deleting an apportionment brings the total down at once.
    const QString primeiro = banco().scalar(QStringLiteral("select min(ID) from FIN_MOVTO_RATEIO where FIN_MOVTO_ID = %1").arg(movto))
                                 ->asString();
    TRegistroRateio r(ambiente);
    // The lowest id belongs to the first one saved, the 30,00, so removing it leaves 50,00 - 30,00
    // = 20,00.
    ASSERT_TRUE(r.GetSQL(primeiro));
    presenter->queueAnswer(qv::ui::mrYes);
    ASSERT_TRUE(r.Excluir());
    EXPECT_EQ(totalDe(movto), c(2000));
}

// The settlement window ------------------------------------------------------------------------

class BaixaJanelaTest : public qv::test::CadastroTest {
protected:
    BaixaJanelaTest() { qv::test::widgetApp(); }

    // Cash is the one method here that accepts change. The window preselects it even though the
    // list has others, and the texts must match those passed to `pagar`.
    const std::vector<qv::PaymentMethod> formas{kDinheiro,
                                                {2, QStringLiteral("Cheque"), 1, false},
                                                {3, QStringLiteral("Cartão. Débito"), 2, false}};

    // Replaces the text of the value field, which the window fills with the amount still due, and
    // adds the payment with the mouse.
    static void pagar(Tfrm_Baixa_Lancamento& j, const QString& forma, const QString& valor)
    {
        filho<QComboBox>(j, "cbxFormaPagamento")->setCurrentText(forma);
        filho<QLineEdit>(j, "edtValor")->setText(valor);
        QTest::mouseClick(filho<QPushButton>(j, "btnAdicionar"), Qt::LeftButton);
    }
    static QString texto(QWidget& j, const char* nome) { return filho<QLabel>(j, nome)->text(); }
};

TEST_F(BaixaJanelaTest, CardCashCardZeroCashKeepsExactlyTheAmount)
{
    Tfrm_Baixa_Lancamento j(ambiente, formas, c(10000));
    j.show();
    EXPECT_EQ(filho<QComboBox>(j, "cbxFormaPagamento")->currentText(), QStringLiteral("Dinheiro")) << "starts on method 1";
    EXPECT_EQ(filho<QLineEdit>(j, "edtValor")->text(), QStringLiteral("100,00"));
    struct Passo {
        const char* forma;
        const char* valor;
        const char* total;
        const char* troco;
        const char* pendente;
    };
    // Amount due 100,00. Card 40,00 leaves 60,00. Cash 80,00 covers that with 20,00 of change.
    // Card 0 removes the card line, so 60,00 is kept and 40,00 is due again, while the change
    // already given stays. Cash 50,00 covers the 40,00 and adds 10,00, making the change 30,00.
    const Passo passos[] = {
        {"Cartão. Débito", "40,00", "R$ 40,00", "R$ 0,00", "60,00"},
        {"Dinheiro", "80,00", "R$ 100,00", "R$ 20,00", "0,00"},
        {"Cartão. Débito", "0", "R$ 60,00", "R$ 20,00", "40,00"},
        {"Dinheiro", "50,00", "R$ 100,00", "R$ 30,00", "0,00"},
    };
    for (const Passo& p : passos) {
        SCOPED_TRACE(p.valor);
        pagar(j, QString::fromUtf8(p.forma), QString::fromUtf8(p.valor));
        EXPECT_EQ(texto(j, "lblTotal"), QString::fromUtf8(p.total));
        EXPECT_EQ(texto(j, "lblTroco"), QString::fromUtf8(p.troco));
        EXPECT_EQ(filho<QLineEdit>(j, "edtValor")->text(), QString::fromUtf8(p.pendente));
        // The rule behind every step: what is kept and what is still due add up to the original
        // amount, with change in neither.
        EXPECT_EQ(j.pagamentos().kept() + j.pagamentos().pending(), c(10000));
    }
    EXPECT_TRUE(textos().isEmpty());
    // Zero removed the card and both cash payments share one line, so a single row remains.
    ASSERT_EQ(filho<QTableWidget>(j, "grdPagamentos")->rowCount(), 1);
    gravarTela(j, QStringLiteral("baixa_lancamento"));
    QTest::mouseClick(filho<QPushButton>(j, "btnBaixar"), Qt::LeftButton);
    EXPECT_TRUE(j.baixado());
}

// The settlement's "Valor" reads money as every screen does: "1.000" is a thousand.
TEST_F(BaixaJanelaTest, ValueReadsThousandsAndRefusesWhatIsNoAmount)
{
    Tfrm_Baixa_Lancamento j(ambiente, formas, c(5000));
    // The accepted value comes last. Every earlier case expects an empty grid, and the checks
    // after the loop read what this last one left.
    const struct {
        const char* valor;
        const char* aviso;  // null: taken
    } casos[] = {
        {"1,000.00", "Informe um valor válido."},
        {"12,345", "Informe o valor com no máximo duas casas decimais."},
        {"99999999999999", "O campo \"Valor\" aceita no máximo 9.999.999.999,99."},
        {"1.000", nullptr},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.valor);
        presenter->clear();
        pagar(j, QStringLiteral("Dinheiro"), QString::fromUtf8(caso.valor));
        if (caso.aviso) {
            EXPECT_EQ(textos(), QStringList{QString::fromUtf8(caso.aviso)});
            EXPECT_EQ(filho<QTableWidget>(j, "grdPagamentos")->rowCount(), 0);
            // After a refusal the cursor stays in the value, ready for a correction.
            EXPECT_EQ(j.focusWidget(), filho<QLineEdit>(j, "edtValor"));
        }
    }
    EXPECT_TRUE(textos().isEmpty()) << textos().join(QLatin1Char('|')).toStdString();
    // "1.000" read as one thousand against 50,00 due gives 950,00 of change. Read as a decimal it
    // would be 1,00 and leave 49,00 to pay.
    EXPECT_EQ(texto(j, "lblTroco"), QStringLiteral("R$ 950,00"));
    EXPECT_TRUE(j.pagamentos().pending().isZero());
}

TEST_F(BaixaJanelaTest, RefusalsAndCancel)
{
    Tfrm_Baixa_Lancamento j(ambiente, formas, c(5000));
    // 60,00 by cheque on 50,00 would need 10,00 of change, which this method does not allow, so no
    // line is added.
    pagar(j, QStringLiteral("Cheque"), QStringLiteral("60,00"));
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Essa forma de pagamento não permite troco.")});
    EXPECT_EQ(filho<QTableWidget>(j, "grdPagamentos")->rowCount(), 0);
    presenter->clear();
    pagar(j, QStringLiteral("Cheque"), QStringLiteral("20,00"));
    // With 20,00 of 50,00 paid, 30,00 is missing; the window refuses and stays unsettled.
    QTest::mouseClick(filho<QPushButton>(j, "btnBaixar"), Qt::LeftButton);
    EXPECT_EQ(textos(), QStringList{QStringLiteral("o Valor recebido é menor que o a receber.")});
    EXPECT_FALSE(j.baixado());

    // Cancelar, even with the amount covered, settles nothing.
    pagar(j, QStringLiteral("Dinheiro"), QStringLiteral("30,00"));
    // 20,00 by cheque plus 30,00 in cash cover the 50,00, so the cancel below is tested at a point
    // where settling was possible.
    EXPECT_TRUE(j.pagamentos().pending().isZero());
    QTest::mouseClick(filho<QPushButton>(j, "btnCancelar"), Qt::LeftButton);
    EXPECT_FALSE(j.baixado());
}

// The operator's flow by keyboard: method, Enter, amount, Enter; once nothing is left to pay the
// focus is on "Baixar" and the next Enter settles.
TEST_F(BaixaJanelaTest, EnterAddsThenSettles)
{
    Tfrm_Baixa_Lancamento j(ambiente, formas, c(5000));
    j.show();
    // `hasFocus()` is true only for a widget in the active window, so the focus checks below
    // depend on this activation.
    QApplication::setActiveWindow(&j);
    auto* forma = filho<QComboBox>(j, "cbxFormaPagamento");
    auto* valor = filho<QLineEdit>(j, "edtValor");
    forma->setFocus();
    forma->setCurrentText(QStringLiteral("Cheque"));
    QTest::keyClick(forma, Qt::Key_Return);
    EXPECT_TRUE(valor->hasFocus()) << "Enter in the method moves to the value";
    valor->setText(QStringLiteral("20,00"));
    // Enter adds the payment. With 30,00 still due the focus returns to the method for the next
    // one.
    QTest::keyClick(valor, Qt::Key_Return);
    EXPECT_EQ(filho<QTableWidget>(j, "grdPagamentos")->rowCount(), 1);
    EXPECT_TRUE(forma->hasFocus()) << "something left to pay: back to the method";
    EXPECT_TRUE(j.isVisible());

    forma->setCurrentText(QStringLiteral("Dinheiro"));
    QTest::keyClick(forma, Qt::Key_Return);
    valor->setText(QStringLiteral("50,00"));
    // 50,00 in cash on the 30,00 still due gives 20,00 of change and leaves nothing to pay, which
    // moves the focus to the settle button.
    QTest::keyClick(valor, Qt::Key_Return);
    EXPECT_EQ(texto(j, "lblTroco"), QStringLiteral("R$ 20,00"));
    EXPECT_TRUE(filho<QPushButton>(j, "btnBaixar")->hasFocus());
    // Focus moves to the button during this key press. If the same press also reached the button,
    // the window would settle before the operator saw the change.
    EXPECT_TRUE(j.isVisible()) << "the Enter that added does not settle as well";
    EXPECT_FALSE(j.baixado());

    // A separate Enter on the button settles and closes the window.
    QTest::keyClick(filho<QPushButton>(j, "btnBaixar"), Qt::Key_Return);
    EXPECT_TRUE(j.baixado());
    EXPECT_FALSE(j.isVisible());
    EXPECT_TRUE(textos().isEmpty());
}

// Plan of accounts and the entry search ----------------------------------------------------------

TEST_F(LancamentoTelaTest, AccountTreeAddsUnderTheSelectedAccountAndKeepsTheRoots)
{
    // The plan of accounts belongs to the administration program.
    seg.setSistemaID(2);
    // The login is repeated under the system id set above, as the account screen is tested in that
    // program's session.
    ASSERT_TRUE(seg.login(QStringLiteral("admin.teste"), QStringLiteral("segredo")));
    TTelasPlanoContas telasPlano;
    // Receives the id of the selected account as `pai` and opens the real form with it; the
    // handler types just the number and the description, so the parent has to come from the
    // selection.
    telasPlano.novo = [](TAmbienteCadastro& a, const QString& pai) {
        noProximoDialogo([](QWidget& d) {
            filho<QLineEdit>(d, "edtNU_PLCONTA")->setText(QStringLiteral("1.1.8"));
            filho<QLineEdit>(d, "edtDE_PLCONTA")->setText(QStringLiteral("Est. noturno"));
            QTest::mouseClick(filho<QPushButton>(d, "btnConfirmar"), Qt::LeftButton);
        });
        return fm_cad_plano_conta::Novo(a, pai);
    };
    Tfrm_cons_plano_contas t(ambiente, telasPlano);
    t.carregar();
    QTreeWidget& arvore = t.arvore();
    ASSERT_EQ(arvore.topLevelItemCount(), 2);
    QTreeWidgetItem* receita = arvore.topLevelItem(0);
    EXPECT_EQ(receita->text(1), QStringLiteral("Receita"));
    ASSERT_EQ(receita->childCount(), 1);
    // Account "1.1", the parent used below. Its id is 2, which is what the new account must store
    // as its parent.
    QTreeWidgetItem* estacionamento = receita->child(0);
    EXPECT_EQ(estacionamento->text(0), QStringLiteral("1.1"));
    EXPECT_TRUE(estacionamento->isExpanded());

    arvore.setCurrentItem(estacionamento);
    // Counted before adding, so the check does not depend on how many accounts the database starts
    // with.
    const int antes = estacionamento->childCount();
    t.novo();
    const auto nova = primeira(QStringLiteral("select FIN_PLCONTA_ID, GEN_SITUACAO_ID from FIN_PLCONTA where NU_PLCONTA = '1.1.8'"));
    EXPECT_TRUE(textos().isEmpty()) << textos().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(nova);
    EXPECT_EQ((*nova)[0].asInt64(), 2);
    EXPECT_EQ((*nova)[1].asInt64(), 1);
    // Walks down from the top again instead of using `estacionamento`, since a reload of the tree
    // may have replaced that item.
    ASSERT_EQ(arvore.topLevelItem(0)->child(0)->childCount(), antes + 1);
    gravarTela(t, QStringLiteral("plano_contas"));

    // The roots the cash figures total under stay.
    arvore.setCurrentItem(arvore.topLevelItem(0));
    presenter->clear();
    // The question comes first, even for a root. The refusal follows the Yes, so two messages are
    // expected and the second is the one compared.
    presenter->queueAnswer(qv::ui::mrYes);
    t.excluir();
    EXPECT_EQ(textos().size(), 2);
    EXPECT_EQ(textos().value(1), QStringLiteral("A conta \"Receita\" é fixa do sistema e não pode ser excluida."));
    EXPECT_EQ(banco().scalar(QStringLiteral("select GEN_SITUACAO_ID from FIN_PLCONTA where ID = 1"))->asInt64(), 1);
    EXPECT_EQ(arvore.topLevelItemCount(), 2);
}

TEST_F(LancamentoTelaTest, SearchListsTheLast30DaysNewestFirst)
{
    const std::int64_t caixa = caixaOperador();
    const std::int64_t velho = lancamento(caixa, QStringLiteral("Velho"));
    const std::int64_t ontem = lancamento(caixa, QStringLiteral("Ontem"));
    const std::int64_t hoje = lancamento(caixa, QStringLiteral("Hoje"));
    const std::int64_t excluido = lancamento(caixa, QStringLiteral("Excluido"));
    // One entry is moved outside the 30 days and another, further down, is marked deleted with
    // situation 2. Of the four, "Hoje" and "Ontem" remain.
    banco().exec(QStringLiteral("update FIN_MOVTO set DH_MOVTO = dateadd(-40 day to current_timestamp) where ID = %1").arg(velho));
    banco().exec(QStringLiteral("update FIN_MOVTO set DH_MOVTO = dateadd(-1 day to current_timestamp) where ID = %1").arg(ontem));
    banco().exec(QStringLiteral("update FIN_MOVTO set DH_MOVTO = dateadd(-1 minute to current_timestamp) where ID = %1").arg(hoje));
    banco().exec(QStringLiteral("update FIN_MOVTO set GEN_SITUACAO_ID = 2 where ID = %1").arg(excluido));
    TfRm_pesq_CAIXA_LANCAMENTO p(ambiente);
    ASSERT_TRUE(p.abreDataSet());
    // The grid's columns: "Data", "Histórico", "Valor", "Situação".
    const QAbstractItemModel& grade = *p.grade().model();
    ASSERT_EQ(grade.rowCount(), 2);
    // One minute ago comes before one day ago: the newest is on top.
    EXPECT_EQ(grade.index(0, 1).data().toString(), QStringLiteral("Hoje"));
    EXPECT_EQ(grade.index(1, 1).data().toString(), QStringLiteral("Ontem"));
    // The state column must show a text for the entry; the wording itself is left open.
    EXPECT_FALSE(grade.index(0, 3).data().toString().trimmed().isEmpty());
}

}  // namespace
