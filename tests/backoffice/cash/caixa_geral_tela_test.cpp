#include "backoffice/cash/fm_CaixaGeral.h"
#include "backoffice/cash/fm_cad_CAIXA.h"
#include "core/un_dbfuncoesFIB.h"
#include "services/un_FuncoesFinanceiro.h"
#include "tests/backoffice/cadastro_fixture.h"
#include "tests/backoffice/caixa_sem_perguntas.h"
#include "tests/support/impressora_buffer.h"
#include "tests/support/telas.h"
#include "tests/support/widget_app.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

using qv::test::filho;
using qv::test::gravarTela;

class CaixaGeralTelaTest : public qv::test::CadastroTest {
protected:
    CaixaGeralTelaTest()
    {
        qv::test::widgetApp();
        impressora.impressora().ativar();
        const std::int64_t usuario = idLogado.toLongLong();
        banco().exec(QStringLiteral("update EMPRESA set NM_EMPRESA = 'Estacionamento Centro', NU_CNPJ = '12345678000190', "
                                    "NU_INSC_MUNICIPAL = '1234567' where HANDLE25 = 'i000000000000000000000001'"));
        banco().exec(QStringLiteral("insert into FIN_CAIXA (ID, SEG_USUARIO_ID_ABERTURA, DH_ABERTURA, GEN_SITUACAO_ID) "
                                    "values (1, %1, current_timestamp, 1)").arg(usuario));
        banco().exec(QStringLiteral("insert into FIN_CAIXAOPERADOR (ID, FIN_CAIXA_ID, DH_ABERTURA, VL_ABERTURA, SEG_USUARIO_ID, "
                                    "GEN_SITUACAO_ID) values (7, 1, current_timestamp, 80, %1, 1)").arg(usuario));
        for (int rps = 1; rps <= 3; ++rps) {
            banco().exec(QStringLiteral("insert into VORAN_MOVTO (HANDLE25, ID, DE_PLACA, DH_ENTRADA, DH_SAIDA, FK_SITUACAO, "
                                        "FK_EMPRESA, FL_STATUS, FIN_CAIXAOPERADOR_ID, VL_PAGO, VL_TOTAL, NU_RPS, NU_SERIERPS) values "
                                        "('M%1', %1, 'ABC1234', current_timestamp, current_timestamp, 'i000000000000000000000004', "
                                        "'i000000000000000000000001', 0, 7, 10, 10, %1, 'A1')").arg(rps));
        }
        dep.pastaDados = [this] { return pasta.path(); };
        dep.namespaceNfse = [] { return QStringLiteral("http://municipio.example/iss/nfse.xsd"); };
        dep.usaNFS = [] { return true; };
        tela = std::make_unique<Tfrm_CaixaGeral>(ambiente, dep);
        tela->carregar(QStringLiteral("1"));
    }

    QStringList arquivos() const { return QDir(pasta.path() + QStringLiteral("/ArquivosXML")).entryList(QDir::Files); }

    qv::test::ImpressoraBuffer impressora;
    qv::test::CaixaSemPerguntas prompts;
    TFuncoesFinanceiro financeiro{banco().db(), parametros, prompts, [this] { return idLogado.toLongLong(); }};
    QTemporaryDir pasta;
    TDependenciasCaixaGeral dep{financeiro, &impressora.impressora(), {}, {}, {}, {}, {}, {}, {}, {}};
    std::unique_ptr<Tfrm_CaixaGeral> tela;
};

TEST_F(CaixaGeralTelaTest, BatchActionWritesIntoTheChosenFolderOnYesOnly)
{
    tela->show();
    auto* gerar = tela->findChild<QAction*>(QStringLiteral("actGerarLote"));
    ASSERT_NE(gerar, nullptr);

    // No is the default: Enter writes nothing and uses up no batch number; nor does No.
    for (const bool enter : {true, false}) {
        SCOPED_TRACE(enter ? "Enter" : "No");
        presenter->clear();
        if (enter) presenter->queueEnter();
        else presenter->queueAnswer(qv::ui::mrNo);
        gerar->trigger();
        EXPECT_TRUE(arquivos().isEmpty());
        ASSERT_EQ(presenter->shown().size(), 1u);
        EXPECT_EQ(presenter->shown()[0].caption, QStringLiteral("Confirmação"));
        EXPECT_EQ(presenter->shown()[0].text, QStringLiteral("Tem certeza que deseja gerar lote de RPS desse período?"));
        EXPECT_EQ(presenter->shown()[0].defaultButton, qv::ui::mrNo);
        EXPECT_EQ(banco().count(QStringLiteral("select count(*) from VORAN_MOVTO where NU_LOTERPS is not null")), 0);
    }

    presenter->clear();
    presenter->queueAnswer(qv::ui::mrYes);
    gerar->trigger();
    ASSERT_EQ(arquivos().size(), 1);
    EXPECT_TRUE(arquivos()[0].startsWith(QStringLiteral("RPS_KELM_RD_")));
    EXPECT_TRUE(arquivos()[0].endsWith(QStringLiteral("_18991230_L1.xml")));
    EXPECT_EQ(textos().last(), QStringLiteral("Arquivo XML com Lote RPS criado com sucesso!"));
    EXPECT_EQ(filho<QLineEdit>(*tela, "edtNumLote")->text(), QStringLiteral("1"));
    // The progress went up to the one file written and is gone.
    auto* progresso = filho<QProgressDialog>(*tela, "prgLote");
    ASSERT_NE(progresso, nullptr);
    EXPECT_EQ(progresso->maximum(), 1);
    EXPECT_EQ(progresso->value(), 1);
    EXPECT_FALSE(progresso->isVisible());
    EXPECT_EQ(banco().scalar(QStringLiteral("select count(*) from VORAN_MOVTO where NU_LOTERPS = 1"))->asInt64(), 3);

    tela->resize(900, 600);
    gravarTela(*tela, QStringLiteral("caixa_geral"));

    // A failure is told, not swallowed.
    banco().exec(QStringLiteral("update EMPRESA set NU_CNPJ = null"));
    presenter->clear();
    presenter->queueAnswer(qv::ui::mrYes);
    gerar->trigger();
    ASSERT_EQ(presenter->shown().size(), 2u);
    EXPECT_TRUE(presenter->shown()[1].text.contains(QStringLiteral("CNPJ da empresa"))) << presenter->shown()[1].text.toStdString();
    EXPECT_EQ(arquivos().size(), 1);
}

TEST_F(CaixaGeralTelaTest, PrintsThePreviewAndClosesOnYes)
{
    tela->imprimir();
    ASSERT_EQ(impressora.trabalhos().size(), 1u);
    EXPECT_TRUE(impressora.trabalhos()[0].contains("FECHAMENTO DE CAIXA GERAL (PREVIA)"));
    EXPECT_EQ(filho<QTableWidget>(*tela, "grdCaixasOperador")->rowCount(), 1);

    presenter->queueAnswer(qv::ui::mrYes);
    tela->fecharCaixa();
    EXPECT_FALSE(filho<QLabel>(*tela, "lblFechamento")->text().isEmpty());
    EXPECT_FALSE(filho<QPushButton>(*tela, "btnFecharCaixa")->isEnabled());
    EXPECT_FALSE(banco().scalar(QStringLiteral("select VL_FECHAMENTO from FIN_CAIXAOPERADOR where ID = 7"))->isNull());

    impressora.impressora().desativar();
    presenter->clear();
    tela->imprimir();
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Sem impressora ativa.")});
}

// Texts of a grid, row by row, cells joined by "|".
QStringList linhasDe(QTableWidget* g)
{
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r) {
        QStringList celulas;
        for (int c = 0; c < g->columnCount(); ++c) celulas.append(g->item(r, c) ? g->item(r, c)->text() : QString());
        out.append(celulas.join(QLatin1Char('|')));
    }
    return out;
}

TEST_F(CaixaGeralTelaTest, CaixaMenuOpensRegistersWithoutReloading)
{
    std::vector<QString> chamadas;
    dep.novoCaixaGeral = [&chamadas] { chamadas.push_back(QStringLiteral("geral")); };
    dep.novoCaixaOperador = [&chamadas](const QString& cod) { chamadas.push_back(QStringLiteral("operador ") + cod); };
    Tfrm_CaixaGeral vazia(ambiente, dep);
    auto* abrirGeral = vazia.findChild<QAction*>(QStringLiteral("actAbrirCaixaGeral"));
    auto* abrirOperador = vazia.findChild<QAction*>(QStringLiteral("actAbrirCaixaOperador"));
    ASSERT_TRUE(abrirGeral && abrirOperador);
    auto* menu = vazia.findChild<QAction*>(QStringLiteral("mnuCaixa"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->text(), QStringLiteral("Caixa"));
    EXPECT_EQ(abrirGeral->text(), QStringLiteral("Abrir Novo Caixa Geral"));
    EXPECT_EQ(abrirOperador->text(), QStringLiteral("Abrir Novo Caixa Operador"));
    // No general register shown: no operator register to open inside one.
    EXPECT_FALSE(abrirOperador->isEnabled());
    abrirOperador->trigger();
    abrirGeral->trigger();
    EXPECT_EQ(chamadas, std::vector<QString>{QStringLiteral("geral")});

    vazia.carregar(QStringLiteral("1"));
    banco().exec(QStringLiteral("update FIN_CAIXA set DH_FECHAMENTO = current_timestamp where ID = 1"));
    chamadas.clear();
    ASSERT_TRUE(abrirOperador->isEnabled());
    abrirOperador->trigger();
    abrirGeral->trigger();
    EXPECT_EQ(chamadas, (std::vector<QString>{QStringLiteral("operador 1"), QStringLiteral("geral")}));
    EXPECT_TRUE(filho<QLabel>(vazia, "lblFechamento")->text().isEmpty()) << "the screen was not reloaded";
}

TEST_F(CaixaGeralTelaTest, OperatorRegisterOpensInTheShownRegisterForTheChosenOperator)
{
    const std::int64_t outro = criarUsuario(QStringLiteral("caixa.b"), 2);
    const auto responder = [](const char* operador, const char* saldo, bool png) {
        QTimer::singleShot(0, [=] {
            auto* dialogo = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialogo, nullptr);
            EXPECT_EQ(dialogo->windowTitle(), QStringLiteral("Sistema para Gestão de Estacionamento - Abertura de caixa do operador"));
            auto* lista = filho<QComboBox>(*dialogo, "cbxSEG_USUARIO_ID");
            ASSERT_NE(lista, nullptr);
            EXPECT_EQ(lista->currentText(), QStringLiteral("admin.teste")) << "the logged user comes chosen";
            lista->setCurrentIndex(lista->findText(QLatin1String(operador)));
            filho<QLineEdit>(*dialogo, "edtSaldoInicial")->setText(QLatin1String(saldo));
            if (png) {
                EXPECT_TRUE(gravarTela(*dialogo, QStringLiteral("abertura_caixa_operador")));
            }
            filho<QPushButton>(*dialogo, "btnConfirmar")->click();
        });
    };

    responder("caixa.b", "25,00", true);
    const QString novo = fm_cad_CAIXA::Novo(ambiente, QStringLiteral("1"));
    ASSERT_FALSE(novo.isEmpty());
    const auto linha = banco().rows(QStringLiteral("select FIN_CAIXA_ID, SEG_USUARIO_ID, VL_ABERTURA, DH_FECHAMENTO, GEN_SITUACAO_ID "
                                                   "from FIN_CAIXAOPERADOR where ID = %1").arg(novo));
    ASSERT_EQ(linha.size(), 1u);
    EXPECT_EQ(linha[0][0].asInt64(), 1);
    EXPECT_EQ(linha[0][1].asInt64(), outro);
    EXPECT_EQ(linha[0][2].asCurrency(), qv::Currency::fromInt(25));
    EXPECT_TRUE(linha[0][3].isNull());
    EXPECT_EQ(linha[0][4].asInt64(), 1);

    // The logged user already works in register 7: refused, told, nothing written.
    presenter->clear();
    responder("admin.teste", "0,00", false);
    EXPECT_TRUE(fm_cad_CAIXA::Novo(ambiente, QStringLiteral("1")).isEmpty());
    EXPECT_EQ(textos(), QStringList{QStringLiteral("O operador já possui um caixa aberto.")});
    EXPECT_EQ(banco().count(QStringLiteral("select count(*) from FIN_CAIXAOPERADOR")), 2);
}

TEST_F(CaixaGeralTelaTest, SearchLoadsTheChosenRegister)
{
    banco().exec(QStringLiteral("insert into FIN_CAIXA (ID, SEG_USUARIO_ID_ABERTURA, DH_ABERTURA, DH_FECHAMENTO, GEN_SITUACAO_ID, "
                                "NU_LOTERPS) values (2, %1, '2026-11-02 07:00', '2026-11-02 19:00', 1, 5)")
                     .arg(idLogado));
    QStringList respostas{QString(), QStringLiteral("2")};
    dep.pesquisar = [&respostas] { return respostas.takeFirst(); };
    Tfrm_CaixaGeral janela(ambiente, dep);
    janela.carregar(QStringLiteral("1"));
    auto* pesquisar = filho<QPushButton>(janela, "btnPesquisar");
    EXPECT_EQ(pesquisar->toolTip(), QStringLiteral("Visualizar relatório"));
    pesquisar->click();
    EXPECT_EQ(janela.codCaixaGeral(), QStringLiteral("1")) << "nothing chosen keeps the register";
    pesquisar->click();
    EXPECT_EQ(janela.codCaixaGeral(), QStringLiteral("2"));
    EXPECT_EQ(filho<QLabel>(janela, "lblFechamento")->text(), QStringLiteral("02/11/2026 19:00:00"));
    EXPECT_EQ(filho<QLineEdit>(janela, "edtNumLote")->text(), QStringLiteral("5"));
    EXPECT_FALSE(filho<QPushButton>(janela, "btnFecharCaixa")->isEnabled());
    EXPECT_EQ(filho<QTableWidget>(janela, "grdCaixasOperador")->rowCount(), 0);
}

TEST_F(CaixaGeralTelaTest, PagesReadTheirDataWhenShownAndBillingIsGroupedByKind)
{
    const auto tabela = banco().rows(QStringLiteral("select first 1 HANDLE25, DE_TABELAPRECO from VORAN_TABELAPRECO order by HANDLE25"));
    ASSERT_EQ(tabela.size(), 1u);
    const QString nomeTabela = tabela[0][1].asString().trimmed();
    banco().exec(QStringLiteral("update VORAN_MOVTO set FK_CATEGORIA = '%1', VL_CP = iif(ID < 3, 10, 0)").arg(tabela[0][0].asString()));
    banco().exec(QStringLiteral("insert into FIN_CAIXA_OBS (ID, FIN_CAIXAOPERADOR_ID, TX_OBSERVACAO, DH_OBSERVACAO, FL_AUTOMATICO, "
                                "GEN_SITUACAO_ID) values (1, 7, 'Apagada pelo operador', current_timestamp, 0, 2)"));

    Tfrm_CaixaGeral janela(ambiente, dep);
    janela.resize(900, 600);
    janela.show();
    janela.carregar(QStringLiteral("1"));
    auto* paginas = filho<QTabWidget>(janela, "pgcDados");
    auto* faturamento = filho<QTableWidget>(janela, "grdFaturamento");
    auto* notas = filho<QTableWidget>(janela, "grdAnotacoes");
    EXPECT_EQ(faturamento->rowCount(), 0) << "billing is read when its page is shown";

    paginas->setCurrentIndex(Tfrm_CaixaGeral::abaFaturamento);
    const QStringList esperado{QStringLiteral("Tipo: POS||"),
                               nomeTabela + QStringLiteral("|2|20,00"),
                               QStringLiteral("Subtotal : R$||20,00"),
                               QStringLiteral("Tipo: TOLERANCIA||"),
                               nomeTabela + QStringLiteral("|1|0,00"),
                               QStringLiteral("Subtotal : R$||0,00")};
    EXPECT_EQ(linhasDe(faturamento), esperado);
    EXPECT_EQ(faturamento->columnSpan(0, 0), 3);
    EXPECT_EQ(filho<QLabel>(janela, "lblTotalPos")->text(), QStringLiteral("20,00"));
    EXPECT_TRUE(gravarTela(janela, QStringLiteral("caixa_geral_faturamento")));

    paginas->setCurrentIndex(Tfrm_CaixaGeral::abaAnotacoes);
    ASSERT_EQ(notas->rowCount(), 1);
    EXPECT_EQ(notas->item(0, 0)->text(), QStringLiteral("Apagada pelo operador")) << "deleted notes are listed too";

    // Each selection reads the page again.
    banco().exec(QStringLiteral("insert into FIN_CAIXAOPERADOR (ID, FIN_CAIXA_ID, DH_ABERTURA, VL_ABERTURA, SEG_USUARIO_ID, "
                                "GEN_SITUACAO_ID) values (8, 1, current_timestamp, 0, %1, 1)")
                     .arg(idLogado));
    paginas->setCurrentIndex(Tfrm_CaixaGeral::abaCaixas);
    EXPECT_EQ(filho<QTableWidget>(janela, "grdCaixasOperador")->rowCount(), 2);

    // Another register loaded from the summary page: a click in its grid rereads the pages
    // read for the register before.
    banco().exec(QStringLiteral("insert into FIN_CAIXA (ID, SEG_USUARIO_ID_ABERTURA, DH_ABERTURA, GEN_SITUACAO_ID) "
                                "values (2, %1, current_timestamp, 1)")
                     .arg(idLogado));
    paginas->setCurrentIndex(Tfrm_CaixaGeral::abaResumo);
    janela.carregar(QStringLiteral("2"));
    EXPECT_EQ(faturamento->rowCount(), 6) << "not read again before the click";
    janela.atualizarAbas();
    EXPECT_EQ(faturamento->rowCount(), 0);
    EXPECT_EQ(notas->rowCount(), 0);
    EXPECT_EQ(filho<QTableWidget>(janela, "grdCaixasOperador")->rowCount(), 0);
}

TEST_F(CaixaGeralTelaTest, DoubleClickOnANoteRefusesSystemNotesAndEditsTheUsers)
{
    banco().exec(QStringLiteral("insert into FIN_CAIXA_OBS (ID, FIN_CAIXAOPERADOR_ID, TX_OBSERVACAO, DH_OBSERVACAO, FL_AUTOMATICO, "
                                "GEN_SITUACAO_ID) values (1, 7, 'Sangria', '2026-12-17 10:00', 1, 1)"));
    banco().exec(QStringLiteral("insert into FIN_CAIXA_OBS (ID, FIN_CAIXAOPERADOR_ID, TX_OBSERVACAO, DH_OBSERVACAO, FL_AUTOMATICO, "
                                "GEN_SITUACAO_ID) values (2, 7, 'Troco conferido', '2026-12-17 11:00', 0, 1)"));
    dep.alterarAnotacao = [this](std::int64_t cod) {
        QTimer::singleShot(0, [] {
            auto* dialogo = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialogo, nullptr);
            auto* memo = filho<QPlainTextEdit>(*dialogo, "memAnotacao");
            EXPECT_EQ(memo->toPlainText(), QStringLiteral("Troco conferido"));
            memo->setPlainText(QStringLiteral("Troco conferido com o gerente"));
            filho<QPushButton>(*dialogo, "btnConfirmar")->click();
        });
        return fm_cad_ANOTACAO_CAIXA::Alterar(ambiente, cod);
    };
    Tfrm_CaixaGeral janela(ambiente, dep);
    janela.carregar(QStringLiteral("1"));
    filho<QTabWidget>(janela, "pgcDados")->setCurrentIndex(Tfrm_CaixaGeral::abaAnotacoes);
    auto* notas = filho<QTableWidget>(janela, "grdAnotacoes");
    ASSERT_EQ(notas->rowCount(), 2);

    presenter->clear();
    janela.alterarAnotacao(1);
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Está é uma mensagem gerada pelo sistema e não pode ser alterada.")});
    EXPECT_EQ(notas->item(1, 0)->text(), QStringLiteral("Sangria"));

    presenter->clear();
    janela.alterarAnotacao(0);
    EXPECT_TRUE(textos().isEmpty());
    EXPECT_EQ(notas->item(0, 0)->text(), QStringLiteral("Troco conferido com o gerente")) << "the notes are read again";
    EXPECT_EQ(banco().scalar(QStringLiteral("select TX_OBSERVACAO from FIN_CAIXA_OBS where ID = 1"))->asString(),
              QStringLiteral("Sangria"));
}

}  // namespace
