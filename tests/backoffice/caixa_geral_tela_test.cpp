#include "backoffice/fm_CaixaGeral.h"
#include "core/un_dbfuncoesFIB.h"
#include "services/cash_prompts.h"
#include "services/un_FuncoesFinanceiro.h"
#include "tests/backoffice/cadastro_fixture.h"
#include "tests/support/impressora_buffer.h"
#include "tests/support/widget_app.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

template <typename T>
T* filho(QWidget& w, const char* nome)
{
    T* f = w.findChild<T*>(QLatin1String(nome));
    EXPECT_NE(f, nullptr) << nome;
    return f;
}

// The general register screen asks nothing through these.
class SemPerguntas : public TCaixaPrompts {
public:
    bool confirmar(const QString&) override { return false; }
    void avisar(const QString&) override {}
    QString abrirCaixaOperador(std::int64_t) override { return {}; }
    bool novaAnotacao(const QString&) override { return false; }
    bool gravarAnotacao(const QString&, const QString&, bool) override { return false; }
};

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
    SemPerguntas prompts;
    TFuncoesFinanceiro financeiro{banco().db(), parametros, prompts, [this] { return idLogado.toLongLong(); }};
    QTemporaryDir pasta;
    TDependenciasCaixaGeral dep{financeiro, &impressora.impressora(), {}, {}, {}, {}};
    std::unique_ptr<Tfrm_CaixaGeral> tela;
};

TEST_F(CaixaGeralTelaTest, BatchActionWritesIntoTheChosenFolderOnYesOnly)
{
    tela->show();
    auto* gerar = tela->findChild<QAction*>(QStringLiteral("actGerarLote"));
    ASSERT_NE(gerar, nullptr);

    presenter->queueAnswer(qv::ui::mrNo);
    gerar->trigger();
    EXPECT_TRUE(arquivos().isEmpty());
    ASSERT_EQ(presenter->shown().size(), 1u);
    EXPECT_EQ(presenter->shown()[0].caption, QStringLiteral("Confirmação"));
    EXPECT_EQ(presenter->shown()[0].text, QStringLiteral("Tem certeza que deseja gerar lote de RPS desse período?"));

    presenter->clear();
    presenter->queueAnswer(qv::ui::mrYes);
    gerar->trigger();
    ASSERT_EQ(arquivos().size(), 1);
    EXPECT_TRUE(arquivos()[0].startsWith(QStringLiteral("RPS_KELM_RD_")));
    EXPECT_TRUE(arquivos()[0].endsWith(QStringLiteral("_18991230_L1.xml")));
    EXPECT_EQ(textos().last(), QStringLiteral("Arquivo XML com Lote RPS criado com sucesso!"));
    EXPECT_EQ(filho<QLineEdit>(*tela, "edtNumLote")->text(), QStringLiteral("1"));
    EXPECT_EQ(banco().scalar(QStringLiteral("select count(*) from VORAN_MOVTO where NU_LOTERPS = 1"))->asInt64(), 3);

    const QString pngs = QStringLiteral(QT_TESTCASE_BUILDDIR "/../screens");
    QDir().mkpath(pngs);
    tela->resize(900, 600);
    tela->grab().save(pngs + QStringLiteral("/caixa_geral.png"));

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

}  // namespace
