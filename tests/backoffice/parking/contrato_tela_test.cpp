#include "backoffice/framework/dataset_table_model.h"
#include "backoffice/parking/cadastro_contrato.h"
#include "backoffice/parking/fm_cad_VORAN_CONTRATO.h"
#include "backoffice/parking/fm_cad_VORAN_CONTRATO_SMARTCARD.h"
#include "backoffice/parking/fm_pesq_CONTRATO.h"
#include "platform/ui/qt/editor_data.h"
#include "services/acs_smartcard/un_ACSSMARTCARD.h"
#include "services/un_ContratoVoran.h"
#include "services/un_FuncoesAcesso.h"
#include "services/un_FuncoesFinanceiro.h"
#include "tests/backoffice/cadastro_fixture.h"
#include "tests/backoffice/caixa_sem_perguntas.h"
#include "tests/support/telas.h"
#include "tests/support/widget_app.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QPointer>
#include <QTimer>
#include <QDialog>

#include <deque>
#include <functional>

namespace {

using qv::test::filho;
using qv::test::gravarTela;

using qv::Currency;

class LeitorRoteirizado : public TACSSMARTCARD {
public:
    QString getNumSmartCard() override { return cartao; }
    QString cartao;
};

// Runs `passo` on the modal dialog of that object name once it is open.
void naJanela(const QString& nome, std::function<void(QWidget&)> passo, int tentativas = 200)
{
    QTimer::singleShot(10, [nome, passo, tentativas] {
        QWidget* w = QApplication::activeModalWidget();
        if (w && w->objectName() == nome) {
            passo(*w);
            // A dialog the step left open would hold the test for ever.
            QPointer<QWidget> aberto(w);
            QTimer::singleShot(50, [aberto, nome] {
                if (!aberto || !aberto->isVisible()) return;
                ADD_FAILURE() << "dialog left open: " << nome.toStdString();
                if (auto* d = qobject_cast<QDialog*>(aberto.data())) d->reject();
            });
        } else if (tentativas > 0) {
            naJanela(nome, passo, tentativas - 1);
        } else {
            ADD_FAILURE() << "no dialog " << nome.toStdString();
        }
    });
}

// The texts of a grid, "cell|cell" per row.
QStringList linhasDaGrade(QTableView& grade)
{
    QStringList linhas;
    const QAbstractItemModel* m = grade.model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList celulas;
        for (int c = 0; c < m->columnCount(); ++c) celulas << m->index(r, c).data().toString().trimmed();
        linhas << celulas.join(QLatin1Char('|'));
    }
    return linhas;
}

void escolher(QWidget& janela, const QString& combo, const QString& texto)
{
    auto* c = filho<QComboBox>(janela, combo);
    const int i = c->findText(texto);
    ASSERT_GE(i, 0) << texto.toStdString();
    c->setCurrentIndex(i);
}

class ContratoTelaTest : public qv::test::CadastroTest {
protected:
    ContratoTelaTest()
    {
        qv::test::widgetApp();
        ambiente.acesso = &acesso;
        ambiente.financeiro = &financeiro;
        abrirCaixas(idLogado.toLongLong());
        novaTabelaPreco("MENSALISTA", novoProduto("MENSALIDADE"));
        for (const char* nome : {"JOANA MENSALISTA", "PEDRO AVULSO"}) {
            banco().exec(QStringLiteral("insert into ENTIDADE (HANDLE25, ID, NM_ENTIDADE, FL_STATUS, FK_TIPOPESSOA) "
                                        "values ('%1', %2, '%3', 0, 'I000000000000000000000001')")
                             .arg(banco().db().getGenerator(QStringLiteral("ENTIDADE")))
                             .arg(gerar("GEN_PES_PESSOA_ID"))
                             .arg(QLatin1String(nome)));
        }
        banco().exec(QStringLiteral("insert into ACS_SMARTCARD (ID, NU_SMARTCARD, GEN_SITUACAO_ID) values (%1, '4242', 1)")
                         .arg(gerar("GEN_ACS_SMARTCARD_ID")));
    }

    qint64 contar(const QString& sql) { return banco().count(sql); }

    // A new contract typed into the window and saved.
    void novoContrato(Tfrm_cad_VORAN_CONTRATO& janela, const QString& forma, const QString& valor, const QDate& inicio,
                      const QString& diaVenc)
    {
        ASSERT_TRUE(janela.Novo());
        escolher(janela, QStringLiteral("cbxPES_PESSOA_ID"), QStringLiteral("JOANA MENSALISTA"));
        escolher(janela, QStringLiteral("cbxFAT_PRODUTO_ID"), QStringLiteral("MENSALIDADE"));
        filho<QLineEdit>(janela, QStringLiteral("edtVL_CONTRATO"))->setText(valor);
        auto* dtInicio = filho<qv::ui::EditorData>(janela, QStringLiteral("edtDT_INICIO"));
        dtInicio->clear();
        QTest::keyClicks(dtInicio, inicio.toString(QStringLiteral("dd/MM/yyyy")));
        filho<QLineEdit>(janela, QStringLiteral("edtNU_DIA_VENC"))->setText(diaVenc);
        escolher(janela, QStringLiteral("cbxACS_FCA_ID"), forma);
    }

    QTableView& grade(QWidget& janela, const char* nome) { return *filho<QTableView>(janela, QLatin1String(nome)); }

    qv::test::CaixaSemPerguntas prompts;
    TFuncoesAcesso acesso{banco().db(), instalacao.funcoes()};
    TFuncoesFinanceiro financeiro{banco().db(), parametros, prompts, [this] { return idLogado.toLongLong(); }};
};

TEST_F(ContratoTelaTest, PeriodContractWithVehicleCardSettlementAndDeletion)
{
    instalacao.definir(QStringLiteral("SMARTCARD"), QStringLiteral("SMARTCARDMODELO"),
                       Tfrm_cad_VORAN_CONTRATO_SMARTCARD::kModeloLeitor);
    LeitorRoteirizado leitor;
    leitor.cartao = QStringLiteral("4242");
    leitor.setAuto(true);
    ambiente.leitor = &leitor;

    Tfrm_cad_VORAN_CONTRATO janela(ambiente, tfEdicaoNormal);
    janela.setPagamento([](const std::vector<qv::PaymentMethod>& formas, qv::PaymentGrid& g) {
        return !formas.empty() && g.enter(formas.front(), g.due()) == qv::PaymentGrid::Outcome::Added;
    });
    janela.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(janela.formaExibida(), 0);

    // A period contract started on the 10th and due on the 5th: 300.00 gives 250.00 first.
    novoContrato(janela, QStringLiteral("Período"), QStringLiteral("300,00"), QDate(2026, 1, 10), QStringLiteral("5"));
    EXPECT_EQ(janela.formaExibida(), 3);
    // The period tab shows what was typed, before any save.
    EXPECT_EQ(filho<QLineEdit>(janela, QStringLiteral("edtPeriodoVL_CONTRATO"))->text(), QStringLiteral("300,00"));
    EXPECT_EQ(filho<QLineEdit>(janela, QStringLiteral("edtPeriodoNU_DIA_VENC"))->text(), QStringLiteral("5"));
    EXPECT_EQ(filho<QComboBox>(janela, QStringLiteral("cbxSituacao"))->currentText(), QStringLiteral("ATIVO"));
    ASSERT_TRUE(janela.Gravar()) << textos().join(QLatin1Char('\n')).toStdString();
    const QString contrato = banco().scalar(QStringLiteral("select max(ID) from FAT_CONTRATO"))->asString();
    EXPECT_EQ(contar(QStringLiteral("select count(*) from VORAN_CONTRATO where FAT_CONTRATO_ID = %1").arg(contrato)), 1);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from ACS_CREDENCIADO a join FAT_CONTRATO c on c.ID = a.FAT_CONTRATO_ID "
                                    "where c.ID = %1 and a.PES_PESSOA_ID = c.PES_PESSOA_ID and a.ACS_FCA_ID = 3 "
                                    "and a.NU_ACESSOSSIMULTANEOS = 1 and a.DT_INICIO = '2026-01-10' "
                                    "and a.GEN_SITUACAO_ID = 1 and a.DH_CRIADO is not null")
                         .arg(contrato)),
              1);
    EXPECT_EQ(linhasDaGrade(grade(janela, "grdFaturamento")).size(), 1);
    EXPECT_TRUE(linhasDaGrade(grade(janela, "grdFaturamento")).value(0).contains(QStringLiteral("|10/01/2026")));
    EXPECT_TRUE(linhasDaGrade(grade(janela, "grdFaturamento")).value(0).contains(QStringLiteral("250")));
    EXPECT_TRUE(gravarTela(janela, QStringLiteral("contrato_geral")));

    // A vehicle through its dialog.
    naJanela(QStringLiteral("frm_cad_VORAN_CONTRATO_VEICULO"), [](QWidget& d) {
        filho<QLineEdit>(d, QStringLiteral("edtDE_PLACA"))->setText(QStringLiteral("ABC1D23"));
        filho<QLineEdit>(d, QStringLiteral("edtNM_CONDUTOR"))->setText(QStringLiteral("JOANA"));
        escolher(d, QStringLiteral("cbxFK_CATEGORIA"), QStringLiteral("MENSALISTA"));
        EXPECT_TRUE(gravarTela(d, QStringLiteral("contrato_veiculo_dialogo")));
        // Enter in a field confirms the dialog.
        QTest::keyClick(filho<QLineEdit>(d, QStringLiteral("edtNM_CONDUTOR")), Qt::Key_Return);
    });
    filho<QPushButton>(janela, QStringLiteral("btnNovoVeiculo"))->click();
    EXPECT_EQ(linhasDaGrade(grade(janela, "grdVeiculos")), QStringList{QStringLiteral("ABC1D23|JOANA|ATIVO")});
    filho<QTabWidget>(janela, QStringLiteral("cxPgListas"))->setCurrentIndex(0);
    EXPECT_TRUE(gravarTela(janela, QStringLiteral("contrato_veiculos")));

    // A card read from the station's reader, whose events are held off meanwhile.
    bool autoDuranteDialogo = true;
    naJanela(QStringLiteral("frm_cad_VORAN_CONTRATO_SMARTCARD"), [&](QWidget& d) {
        autoDuranteDialogo = leitor.Auto();
        EXPECT_TRUE(filho<QLineEdit>(d, QStringLiteral("edtNumeroCartao"))->isReadOnly());
        filho<QPushButton>(d, QStringLiteral("btnLerCartao"))->click();
        EXPECT_EQ(filho<QLineEdit>(d, QStringLiteral("edtNumeroCartao"))->text(), QStringLiteral("4242"));
        EXPECT_TRUE(gravarTela(d, QStringLiteral("contrato_cartao_dialogo")));
        filho<QPushButton>(d, QStringLiteral("btnConfirmar"))->click();
    });
    presenter->clear();
    filho<QPushButton>(janela, QStringLiteral("btnNovoCartao"))->click();
    EXPECT_FALSE(autoDuranteDialogo);
    EXPECT_TRUE(leitor.Auto());
    EXPECT_TRUE(textos().contains(Tfrm_cad_VORAN_CONTRATO_SMARTCARD::kCartaoLocalizado));
    EXPECT_EQ(linhasDaGrade(grade(janela, "grdCartoes")), QStringList{QStringLiteral("4242|ATIVA")});
    EXPECT_EQ(contar(QStringLiteral("select count(*) from ACS_CRED_SMARTCARD l join VORAN_CONTRATO_SMARTCARD c "
                                    "on c.ACS_CRED_SMARTCARD_ID = l.ID where l.GEN_SITUACAO_ID = 1 and c.FL_STATUS = 0 "
                                    "and c.FAT_CONTRATO_ID = %1")
                         .arg(contrato)),
              1);

    // Block and unblock from the card menu.
    grade(janela, "grdCartoes").setCurrentIndex(grade(janela, "grdCartoes").model()->index(0, 0));
    auto* bloquear = janela.findChild<QAction*>(QStringLiteral("actBloquearCartao"));
    auto* desbloquear = janela.findChild<QAction*>(QStringLiteral("actDesbloquearCartao"));
    ASSERT_TRUE(bloquear && desbloquear);
    EXPECT_TRUE(bloquear->isVisible());
    EXPECT_FALSE(desbloquear->isVisible());
    bloquear->trigger();
    EXPECT_EQ(linhasDaGrade(grade(janela, "grdCartoes")), QStringList{QStringLiteral("4242|BLOQUEADO")});
    grade(janela, "grdCartoes").setCurrentIndex(grade(janela, "grdCartoes").model()->index(0, 0));
    EXPECT_TRUE(desbloquear->isVisible());
    filho<QTabWidget>(janela, QStringLiteral("cxPgListas"))->setCurrentIndex(1);
    EXPECT_TRUE(gravarTela(janela, QStringLiteral("contrato_cartoes")));

    // The same card cannot be linked twice.
    naJanela(QStringLiteral("frm_cad_VORAN_CONTRATO_SMARTCARD"), [](QWidget& d) {
        filho<QPushButton>(d, QStringLiteral("btnLerCartao"))->click();
        EXPECT_TRUE(filho<QLineEdit>(d, QStringLiteral("edtNumeroCartao"))->text().isEmpty());
        filho<QPushButton>(d, QStringLiteral("btnCancelarRodape"))->click();
    });
    presenter->clear();
    filho<QPushButton>(janela, QStringLiteral("btnNovoCartao"))->click();
    EXPECT_TRUE(textos().contains(qv::contrato::kMsgCartaoJaVinculado));
    EXPECT_EQ(linhasDaGrade(grade(janela, "grdCartoes")).size(), 1);

    // Settling the pro-rata billing moves the validity to 5 February and opens the next one.
    grade(janela, "grdFaturamento").setCurrentIndex(grade(janela, "grdFaturamento").model()->index(0, 0));
    auto* baixar = filho<QPushButton>(janela, QStringLiteral("btnBaixarFaturamento"));
    ASSERT_TRUE(baixar->isEnabled());
    baixar->click();
    EXPECT_EQ(filho<qv::ui::EditorData>(janela, QStringLiteral("edtDT_VALIDADE"))->data(), QDate(2026, 2, 5));
    const QStringList faturas = linhasDaGrade(grade(janela, "grdFaturamento"));
    ASSERT_EQ(faturas.size(), 2) << faturas.join(QLatin1Char('\n')).toStdString();
    // Newest first: the settled one carries the settlement's time.
    EXPECT_TRUE(faturas[0].endsWith(QStringLiteral("|250,00|FECHADO"))) << faturas[0].toStdString();
    EXPECT_TRUE(faturas[1].endsWith(QStringLiteral("|05/02/2026 00:00|300,00|PENDENTE"))) << faturas[1].toStdString();
    EXPECT_EQ(contar(QStringLiteral("select count(*) from FIN_MOVTO where GEN_SIT_LANC = 102 and VL_MOVTO = 250")), 1);
    filho<QTabWidget>(janela, QStringLiteral("cxPgListas"))->setCurrentIndex(2);
    EXPECT_TRUE(gravarTela(janela, QStringLiteral("contrato_faturamento")));

    // "Definir nova validade".
    naJanela(QStringLiteral("frm_cad_validade"), [](QWidget& d) {
        filho<qv::ui::EditorData>(d, QStringLiteral("edtNovaValidade"))->setText(QStringLiteral("31032026"));
        EXPECT_TRUE(gravarTela(d, QStringLiteral("contrato_validade_dialogo")));
        filho<QPushButton>(d, QStringLiteral("btnConfirmar"))->click();
    });
    janela.findChild<QAction*>(QStringLiteral("actDefinirValidade"))->trigger();
    EXPECT_EQ(filho<qv::ui::EditorData>(janela, QStringLiteral("edtDT_VALIDADE"))->data(), QDate(2026, 3, 31));

    // Deleting the contract takes its credential and card link with it; its billings stay.
    presenter->queueAnswer(qv::ui::mrYes);
    ASSERT_TRUE(janela.Excluir());
    EXPECT_EQ(contar(QStringLiteral("select count(*) from ACS_CREDENCIADO where GEN_SITUACAO_ID = 1")), 0);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from ACS_CRED_SMARTCARD where GEN_SITUACAO_ID <> 2")), 0);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from VORAN_CONTRATO_SMARTCARD where FL_STATUS = 0")), 0);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from VORAN_CONTRATO where FL_STATUS = 0")), 0);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from FAT_MOVTO where GEN_SITUACAO_ID = 1")), 2);
}

// The contract's "Valor" and "Dia Venc." as typed: kept, or refused at their field with the
// reason and nothing written.
TEST_F(ContratoTelaTest, TypedValueAndDueDayAreKeptOrRefusedAtTheirField)
{
    Tfrm_cad_VORAN_CONTRATO janela(ambiente, tfEdicaoNormal);
    janela.show();
    QCoreApplication::processEvents();
    const qint64 antes = banco().count(QStringLiteral("select count(*) from FAT_CONTRATO"));
    const struct {
        const char* valor;
        const char* dia;
        const char* objeto;
        const char* aviso;
    } casos[] = {
        {"-100,00", "10", "edtVL_CONTRATO", "O campo \"Valor\" não aceita valor negativo: -100,00."},
        {"150,001", "10", "edtVL_CONTRATO", "O campo \"Valor\" aceita no máximo duas casas decimais: 150,001."},
        {"1.500,00", "32", "edtNU_DIA_VENC", "O campo \"Dia Venc.\" aceita números de 0 a 31."},
        {"1.500,00", "-1", "edtNU_DIA_VENC", "O campo \"Dia Venc.\" aceita números de 0 a 31."},
        {"1.500,00", "1o", "edtNU_DIA_VENC", "Número inválido no campo \"Dia Venc.\": 1o."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.aviso);
        novoContrato(janela, QStringLiteral("Crédito/Acesso"), QLatin1String(c.valor), QDate(2026, 1, 10),
                     QLatin1String(c.dia));
        presenter->clear();
        EXPECT_FALSE(janela.Gravar());
        EXPECT_EQ(textos(), QStringList{QString::fromUtf8(c.aviso)});
        EXPECT_EQ(janela.focusWidget(), filho<QLineEdit>(janela, QLatin1String(c.objeto)));
        EXPECT_EQ(banco().count(QStringLiteral("select count(*) from FAT_CONTRATO")), antes);
        janela.Cancelar();
    }
    novoContrato(janela, QStringLiteral("Crédito/Acesso"), QStringLiteral("1.500,00"), QDate(2026, 1, 10),
                 QStringLiteral("10"));
    ASSERT_TRUE(janela.Gravar()) << textos().join(QLatin1Char('\n')).toStdString();
    const auto linha = banco().rows(
        QStringLiteral("select VL_CONTRATO, NU_DIA_VENC from FAT_CONTRATO where ID = %1").arg(janela.registro().chave()));
    ASSERT_EQ(linha.size(), 1u);
    EXPECT_EQ(linha[0][0].asCurrency(), qv::Currency::fromInt(1500));
    EXPECT_EQ(linha[0][1].asInt64(), 10);
}

TEST_F(ContratoTelaTest, CreditContractBillingFromTheItemDialog)
{
    Tfrm_cad_VORAN_CONTRATO janela(ambiente, tfEdicaoNormal);
    janela.show();
    QCoreApplication::processEvents();
    novoContrato(janela, QStringLiteral("Crédito/Acesso"), QStringLiteral("0"), QDate(2026, 1, 10), QStringLiteral("0"));
    EXPECT_EQ(janela.formaExibida(), 2);
    ASSERT_TRUE(janela.Gravar()) << textos().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(linhasDaGrade(grade(janela, "grdFaturamento")).isEmpty());

    // Cancelled: nothing.
    naJanela(QStringLiteral("frm_cad_faturamentovoran"),
             [](QWidget& d) { filho<QPushButton>(d, QStringLiteral("btnCancelar"))->click(); });
    filho<QPushButton>(janela, QStringLiteral("btnGerarFaturamento"))->click();
    EXPECT_TRUE(linhasDaGrade(grade(janela, "grdFaturamento")).isEmpty());

    // 20 accesses at 1.505 each: the unit is kept in cents and the total is what is stored.
    naJanela(QStringLiteral("frm_cad_faturamentovoran"), [](QWidget& d) {
        filho<QSpinBox>(d, QStringLiteral("edtQtde"))->setValue(20);
        filho<QLineEdit>(d, QStringLiteral("edtValorUnit"))->setText(QStringLiteral("1,505"));
        emit filho<QLineEdit>(d, QStringLiteral("edtValorUnit"))->editingFinished();
        EXPECT_EQ(filho<QLineEdit>(d, QStringLiteral("edtValorTotal"))->text(), QStringLiteral("30,20"));
        EXPECT_TRUE(gravarTela(d, QStringLiteral("contrato_item_faturamento_dialogo")));
        filho<QPushButton>(d, QStringLiteral("btnConfirmar"))->click();
    });
    filho<QPushButton>(janela, QStringLiteral("btnGerarFaturamento"))->click();
    const QStringList faturas = linhasDaGrade(grade(janela, "grdFaturamento"));
    ASSERT_EQ(faturas.size(), 1);
    EXPECT_TRUE(faturas[0].endsWith(QStringLiteral("|30,20|PENDENTE"))) << faturas[0].toStdString();

    // Deleting asks first; No keeps it, Yes cancels it.
    grade(janela, "grdFaturamento").setCurrentIndex(grade(janela, "grdFaturamento").model()->index(0, 0));
    presenter->queueAnswer(qv::ui::mrNo);
    filho<QPushButton>(janela, QStringLiteral("btnExcluirFaturamento"))->click();
    EXPECT_EQ(linhasDaGrade(grade(janela, "grdFaturamento")).size(), 1);
    presenter->queueAnswer(qv::ui::mrYes);
    grade(janela, "grdFaturamento").setCurrentIndex(grade(janela, "grdFaturamento").model()->index(0, 0));
    filho<QPushButton>(janela, QStringLiteral("btnExcluirFaturamento"))->click();
    EXPECT_TRUE(linhasDaGrade(grade(janela, "grdFaturamento")).isEmpty());
    EXPECT_TRUE(textos().contains(QStringLiteral("Confirma a exclusão do faturamento?")));
}

TEST_F(ContratoTelaTest, PeriodContractWithoutValueOrDueDay)
{
    Tfrm_cad_VORAN_CONTRATO janela(ambiente, tfEdicaoNormal);
    janela.show();
    QCoreApplication::processEvents();
    // A due day outside 1-31 is refused before anything is written.
    novoContrato(janela, QStringLiteral("Período"), QStringLiteral("100"), QDate(2026, 1, 10), QStringLiteral("0"));
    presenter->clear();
    EXPECT_FALSE(janela.Gravar());
    EXPECT_TRUE(textos().contains(TRegistroContrato::kDiaVencInvalido));
    EXPECT_EQ(contar(QStringLiteral("select count(*) from FAT_CONTRATO")), 0);
    ASSERT_TRUE(janela.Cancelar());

    // A start date that does not exist is refused, never saved as no date; the typed text stays.
    novoContrato(janela, QStringLiteral("Período"), QStringLiteral("100"), QDate(2026, 1, 10), QStringLiteral("5"));
    auto* inicio = filho<qv::ui::EditorData>(janela, QStringLiteral("edtDT_INICIO"));
    inicio->setText(QStringLiteral("31/02/2026"));
    presenter->clear();
    EXPECT_FALSE(janela.Gravar());
    EXPECT_EQ(textos().size(), 1);
    EXPECT_TRUE(textos().value(0).contains(QStringLiteral("Data inválida no campo \"Início\": 31/02/2026")))
        << textos().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(inicio->text(), QStringLiteral("31/02/2026"));
    EXPECT_EQ(contar(QStringLiteral("select count(*) from FAT_CONTRATO")), 0);
    ASSERT_TRUE(janela.Cancelar());

    // Value 0: saved with no billing and no message; generating then says why.
    novoContrato(janela, QStringLiteral("Período"), QStringLiteral("0"), QDate(2026, 1, 10), QStringLiteral("5"));
    presenter->clear();
    ASSERT_TRUE(janela.Gravar());
    EXPECT_TRUE(textos().isEmpty()) << textos().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(contar(QStringLiteral("select count(*) from FAT_MOVTO")), 0);
    filho<QPushButton>(janela, QStringLiteral("btnGerarFaturamento"))->click();
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Para gerar o faturamento o valor do contrato deve ser maior que zero.")});
    EXPECT_EQ(contar(QStringLiteral("select count(*) from FAT_MOVTO")), 0);
}

TEST_F(ContratoTelaTest, SearchListsActiveContractsPaintedByValidity)
{
    Tfrm_cad_VORAN_CONTRATO janela(ambiente, tfEdicaoNormal);
    const QDate hoje = QDate::currentDate();
    struct Caso {
        const char* cliente;
        int dias;  // validity from today
    };
    const Caso casos[] = {{"JOANA MENSALISTA", -1}, {"PEDRO AVULSO", 3}};
    for (const Caso& c : casos) {
        novoContrato(janela, QStringLiteral("Isento/Livre"), QStringLiteral("0"), hoje, QStringLiteral("0"));
        escolher(janela, QStringLiteral("cbxPES_PESSOA_ID"), QLatin1String(c.cliente));
        filho<qv::ui::EditorData>(janela, QStringLiteral("edtDT_VALIDADE"))->setData(hoje.addDays(c.dias));
        ASSERT_TRUE(janela.Gravar()) << textos().join(QLatin1Char('\n')).toStdString();
    }
    naJanela(QStringLiteral("frm_cad_VORAN_CONTRATO_VEICULO"), [](QWidget& d) {
        filho<QLineEdit>(d, QStringLiteral("edtDE_PLACA"))->setText(QStringLiteral("XYZ9A87"));
        filho<QPushButton>(d, QStringLiteral("btnConfirmar"))->click();
        // Refused with the missing field's label; then completed.
        EXPECT_TRUE(d.isVisible());
        escolher(d, QStringLiteral("cbxFK_CATEGORIA"), QStringLiteral("MENSALISTA"));
        filho<QLineEdit>(d, QStringLiteral("edtNM_CONDUTOR"))->setText(QStringLiteral("PEDRO"));
        filho<QPushButton>(d, QStringLiteral("btnConfirmar"))->click();
    });
    presenter->clear();
    janela.novoVeiculo();
    EXPECT_EQ(textos().size(), 1);
    EXPECT_TRUE(textos().value(0).contains(QStringLiteral("\"Tabela de preço\""))) << textos().value(0).toStdString();

    Tfrm_pesq_CONTRATO pesquisa(ambiente);
    auto* chave = filho<QComboBox>(pesquisa, QStringLiteral("cbxChave"));
    EXPECT_EQ(chave->currentText(), QStringLiteral("Nome do cliente"));
    chave->setCurrentIndex(0);
    pesquisa.show();
    QCoreApplication::processEvents();
    QTableView& grid = pesquisa.grade();
    ASSERT_EQ(grid.model()->rowCount(), 2);
    EXPECT_EQ(grid.model()->index(0, 0).data().toString().trimmed(), QStringLiteral("JOANA MENSALISTA"));
    EXPECT_EQ(grid.model()->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(grid.model()->index(1, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 128, 0));
    grid.setCurrentIndex(grid.model()->index(1, 0));
    EXPECT_EQ(linhasDaGrade(*filho<QTableView>(pesquisa, QStringLiteral("grdVeiculos"))),
              QStringList{QStringLiteral("XYZ9A87|PEDRO|ATIVO")});
    EXPECT_TRUE(gravarTela(pesquisa, QStringLiteral("contrato_pesquisa")));

    // Each key with its value, always as a parameter.
    struct Filtro {
        int chave;
        const char* valor;
        QStringList clientes;
    };
    const Filtro filtros[] = {
        {1, "joana", {QStringLiteral("JOANA MENSALISTA")}},
        {6, "XYZ9A87", {QStringLiteral("PEDRO AVULSO")}},
        {6, "'OR''='", {}},
        {3, "123456789012", {QStringLiteral("JOANA MENSALISTA"), QStringLiteral("PEDRO AVULSO")}},
        {7, "4242", {}},
        // Longer than any column: nothing found, no database error.
        {1, "JOANA MENSALISTA DA SILVA PEREIRA DE OLIVEIRA SANTOS COSTA RIBEIRO ALMEIDA CARVALHO GOMES MARTINS "
            "ROCHA LIMA ARAUJO FERNANDES BARBOSA", {}},
        {2, "PEDRO PEDRO PEDRO PEDRO PEDRO PEDRO PEDRO PEDRO PEDRO PEDRO PEDRO PEDRO PEDRO PEDRO PEDRO PEDRO", {}},
        {4, "1198765432111987654321119876543211", {}},
        {5, "CENTRO CENTRO CENTRO CENTRO CENTRO CENTRO CENTRO CENTRO CENTRO CENTRO CENTRO CENTRO", {}},
        {6, "XYZ9A87XYZ9A87", {}},
        {7, "42424242424242424242424242424242424242424242", {}},
    };
    for (const Filtro& f : filtros) {
        SCOPED_TRACE(f.valor);
        chave->setCurrentIndex(f.chave);
        filho<QLineEdit>(pesquisa, QStringLiteral("edtValor"))->setText(QLatin1String(f.valor));
        ASSERT_TRUE(pesquisa.abreDataSet()) << textos().join(QLatin1Char('\n')).toStdString();
        QStringList clientes;
        for (int r = 0; r < grid.model()->rowCount(); ++r) clientes << grid.model()->index(r, 0).data().toString().trimmed();
        EXPECT_EQ(clientes, f.clientes);
    }
}

}  // namespace

namespace {

TEST_F(ContratoTelaTest, DockedInAPanelOutlivingTheCallersEnvironment)
{
    Tfrm_cad_VORAN_CONTRATO janela(ambiente, tfEdicaoNormal);
    novoContrato(janela, QStringLiteral("Isento/Livre"), QStringLiteral("0"), QDate(2026, 1, 10), QStringLiteral("0"));
    ASSERT_TRUE(janela.Gravar()) << textos().join(QLatin1Char('\n')).toStdString();
    const std::int64_t contrato = banco().scalar(QStringLiteral("select max(ID) from FAT_CONTRATO"))->asInt64();

    QWidget painel;
    painel.resize(1000, 720);
    {
        TAmbienteCadastro doChamador = ambiente;
        fm_cad_VORAN_CONTRATO::abrirEmPainel(doChamador, painel);
    }
    Tfrm_cad_VORAN_CONTRATO* docado = nullptr;
    {
        TAmbienteCadastro doChamador = ambiente;
        docado = fm_cad_VORAN_CONTRATO::abrirEmPainel(doChamador, painel, contrato);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // One window in the panel, a child of it, on the contract asked for.
    EXPECT_EQ(painel.findChildren<Tfrm_cad_VORAN_CONTRATO*>(Qt::FindDirectChildrenOnly).size(), 1);
    ASSERT_NE(docado, nullptr);
    EXPECT_EQ(docado->parentWidget(), &painel);
    EXPECT_FALSE(docado->isWindow());
    EXPECT_EQ(filho<QComboBox>(*docado, QStringLiteral("cbxPES_PESSOA_ID"))->currentText(), QStringLiteral("JOANA MENSALISTA"));
    // Its operations still reach the database after the caller's environment has gone.
    EXPECT_TRUE(docado->GetSQL(QString::number(contrato)));
    painel.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(gravarTela(painel, QStringLiteral("contrato_painel")));
}

}  // namespace

namespace {

TEST_F(ContratoTelaTest, CardKeySearchesTheReaderCardWhereTheStationReadsIt)
{
    instalacao.definir(QStringLiteral("SMARTCARD"), QStringLiteral("USASMARTCARD"), QStringLiteral("TRUE"));
    instalacao.definir(QStringLiteral("SMARTCARD"), QStringLiteral("SMARTCARDMODELO"),
                       Tfrm_cad_VORAN_CONTRATO_SMARTCARD::kModeloLeitor);
    Tfrm_cad_VORAN_CONTRATO janela(ambiente, tfEdicaoNormal);
    novoContrato(janela, QStringLiteral("Isento/Livre"), QStringLiteral("0"), QDate(2026, 1, 10), QStringLiteral("0"));
    ASSERT_TRUE(janela.Gravar()) << textos().join(QLatin1Char('\n')).toStdString();
    const std::int64_t contrato = banco().scalar(QStringLiteral("select max(ID) from FAT_CONTRATO"))->asInt64();
    const std::int64_t credenciado =
        banco().scalar(QStringLiteral("select ID from ACS_CREDENCIADO where FAT_CONTRATO_ID = %1").arg(contrato))->asInt64();
    const std::int64_t cartao = banco().scalar(QStringLiteral("select ID from ACS_SMARTCARD where NU_SMARTCARD = '4242'"))->asInt64();
    ASSERT_GT(acesso.addCredenciadoSmartCard(credenciado, cartao), 0);

    struct Caso {
        const char* nome;
        bool comLeitor;
        const char* digitado;
        qsizetype linhas;
    };
    const Caso casos[] = {
        {"no reader object: an empty number, nothing found", false, "4242", 0},
        {"the reader's card, whatever is typed", true, "9999", 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        LeitorRoteirizado leitor;
        leitor.cartao = QStringLiteral("4242");
        ambiente.leitor = c.comLeitor ? &leitor : nullptr;
        Tfrm_pesq_CONTRATO pesquisa(ambiente);
        filho<QComboBox>(pesquisa, QStringLiteral("cbxChave"))->setCurrentIndex(7);
        filho<QLineEdit>(pesquisa, QStringLiteral("edtValor"))->setText(QLatin1String(c.digitado));
        ASSERT_TRUE(pesquisa.abreDataSet());
        EXPECT_EQ(pesquisa.grade().model()->rowCount(), c.linhas);
    }
}

}  // namespace
