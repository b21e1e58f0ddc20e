/*
 * Checks the lookup records and their windows against a test database. Some tests drive a record
 * directly: Novo starts a row, definirValor fills it, Gravar stores it, and SQL then reads the
 * table back. Others open a window, find its widgets by object name, fill them and save through
 * the window. The fixture supplies the environment, the database and the presenter, whose
 * collected messages come back through textos() and are printed when a step is refused.
 */
#include "backoffice/framework/cadastro_pesquisa.h"
#include "manager/cadastros_genericos.h"
#include "manager/fm_cad_generico.h"
#include "tests/backoffice/cadastro_fixture.h"
#include "tests/support/telas.h"
#include "tests/support/widget_app.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

using qv::test::gravarTela;

using qv::adm::TMembroGenerico;
using qv::fb::Value;

// The lookups are screens of the administration program.
class GenericoTest : public qv::test::CadastroTest {
protected:
    // GoogleTest builds the fixture anew for each test, so the system is already chosen before a
    // test creates its first record or window.
    GenericoTest() { seg.setSistemaID(2); }

    // The result is dereferenced unchecked, so the query must yield a row. The aggregates count(*)
    // and max() yield one even when nothing matches.
    std::int64_t unico(const QString& sql) { return banco().scalar(sql)->asInt64(); }
};

TEST_F(GenericoTest, NewRowsTakeTheirMembersDefaults)
{
    // Payment methods: no change, after the greatest order.
    banco().exec(QStringLiteral("update FIN_FORMA_PGTO set NU_ORDEM = 7 where ID = 4"));
    // The record asks this callback for the greatest order in use, counting only rows with
    // GEN_SITUACAO_ID 1. The update above makes that 7, so Novo proposes 8. The lambda captures
    // the fixture and must not outlive it.
    qv::adm::TRegistroFormaPagamento pagamento(ambiente, [this] {
        return unico(QStringLiteral("select max(NU_ORDEM) from FIN_FORMA_PGTO where GEN_SITUACAO_ID = 1"));
    });
    ASSERT_TRUE(pagamento.Novo());
    EXPECT_EQ(pagamento.valor(QStringLiteral("FL_TROCO")).asInt64(), 0);
    EXPECT_EQ(pagamento.valor(QStringLiteral("NU_ORDEM")).asInt64(), 8);
    pagamento.definirValor(QStringLiteral("DE_FORMA_PGTO"), Value("Pix"));
    pagamento.definirValor(QStringLiteral("DE_FORMA_PGTO_CUPOM"), Value("Pix"));
    ASSERT_TRUE(pagamento.Gravar()) << textos().join(QLatin1Char('|')).toStdString();
    // FL_TROCO and NU_ORDEM were not set by hand, so finding them in the table shows that Gravar
    // writes the defaults too.
    EXPECT_EQ(unico(QStringLiteral("select NU_ORDEM from FIN_FORMA_PGTO where DE_FORMA_PGTO = 'Pix'")), 8);
    EXPECT_EQ(unico(QStringLiteral("select FL_TROCO from FIN_FORMA_PGTO where DE_FORMA_PGTO = 'Pix'")), 0);

    // Models: a new one belongs to the make it was started for.
    banco().exec(QStringLiteral("insert into GEN_MARCA (ID, NM_MARCA, FL_STATUS) values (gen_id(GEN_GEN_MARCA_ID, 1), 'FIAT', 0)"));
    const std::int64_t marca = unico(QStringLiteral("select ID from GEN_MARCA where NM_MARCA = 'FIAT'"));
    qv::adm::TRegistroMarcaModelo modelo(ambiente);
    // The make is given before Novo, and nothing else here fills GEN_MARCA_ID.
    modelo.setMarca(marca);
    ASSERT_TRUE(modelo.Novo());
    modelo.definirValor(QStringLiteral("NM_MODELO"), Value("UNO"));
    ASSERT_TRUE(modelo.Gravar()) << textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(unico(QStringLiteral("select GEN_MARCA_ID from GEN_MARCA_MODELO where NM_MODELO = 'UNO'")), marca);
}

TEST_F(GenericoTest, DeletedColourIsMarkedInactiveAndStillListed)
{
    auto cor = qv::adm::criarRegistroGenerico(TMembroGenerico::Cor, ambiente);
    ASSERT_TRUE(cor->Novo());
    cor->definirValor(QStringLiteral("NM_COR"), Value("PRATA"));
    ASSERT_TRUE(cor->Gravar()) << textos().join(QLatin1Char('|')).toStdString();
    const QString id = cor->chave();
    // Reloads the stored row, so ativo() and Excluir work on what the table holds.
    ASSERT_TRUE(cor->GetSQL(id));
    EXPECT_TRUE(cor->ativo());
    ASSERT_TRUE(cor->Excluir()) << textos().join(QLatin1Char('|')).toStdString();
    // Excluir keeps the row and turns FL_STATUS to 1, the inactive mark; the active makes inserted
    // in these tests carry 0.
    EXPECT_EQ(unico(QStringLiteral("select count(*) from GEN_COR where ID = %1").arg(id)), 1);
    EXPECT_EQ(unico(QStringLiteral("select FL_STATUS from GEN_COR where ID = %1").arg(id)), 1);

    TExecutorPesquisa pesquisa(banco().db());
    // The query comes from the colour's own search description, so a condition on active rows
    // added there would make this test fail.
    pesquisa.executar(montarConsulta(qv::adm::descricaoGenerico(TMembroGenerico::Cor).pesquisa, {}));
    bool listada = false;
    for (pesquisa.dataSet().first(); !pesquisa.dataSet().eof(); pesquisa.dataSet().next())
        listada = listada || pesquisa.dataSet().fieldByName(QStringLiteral("NM_COR")).asString() == QStringLiteral("PRATA");
    EXPECT_TRUE(listada);
}

TEST_F(GenericoTest, GenericWindowOnTwoMembers)
{
    qv::test::widgetApp();
    struct Caso {
        TMembroGenerico membro;
        const char* titulo;
        const char* campo;
        const char* valor;
        const char* conferir;  // count of the saved row
        const char* png;
    };
    // The product's count also requires FIN_PLCONTA_ID, so it reaches 1 only if the account picked
    // in the combo was saved with the name.
    const Caso casos[] = {
        {TMembroGenerico::Cor, "Cadastro de cor veículo", "edtNome", "GRAFITE",
         "select count(*) from GEN_COR where NM_COR = 'GRAFITE'", "adm_fm_cad_cor"},
        {TMembroGenerico::Produto, "Cadastro de produto", "edtNome", "ESTACIONAMENTO AVULSO",
         "select count(*) from FAT_PRODUTO where NM_PRODUTO = 'ESTACIONAMENTO AVULSO' and FIN_PLCONTA_ID is not null",
         "adm_fm_cad_produto"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.titulo);
        presenter->clear();
        qv::adm::Tfrm_cad_generico janela(ambiente, c.membro, tfEdicaoNormal);
        janela.show();
        QTest::qWait(20);
        EXPECT_TRUE(janela.windowTitle().endsWith(QString::fromUtf8(c.titulo))) << janela.windowTitle().toStdString();
        ASSERT_TRUE(janela.Novo()) << textos().join(QLatin1Char('|')).toStdString();
        auto* nome = janela.findChild<QLineEdit*>(QLatin1String(c.campo));
        ASSERT_NE(nome, nullptr);
        nome->setText(QString::fromUtf8(c.valor));
        // Only a window with an account combo enters this block; for the others findChild returns
        // null.
        if (auto* conta = janela.findChild<QComboBox*>(QStringLiteral("cmbPlanoConta"))) {
            // Guards the count() - 1 index below: an empty list would give -1.
            ASSERT_GT(conta->count(), 0);
            EXPECT_TRUE(conta->itemText(conta->count() - 1).contains(QStringLiteral(" - ")));
            conta->setCurrentIndex(conta->count() - 1);
        }
        gravarTela(janela, QString::fromLatin1(c.png));
        ASSERT_TRUE(janela.Gravar()) << textos().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(unico(QString::fromLatin1(c.conferir)), 1);
        janela.close();
    }
}

TEST_F(GenericoTest, TypeTableWindowHasNoScreenCodeAndCloses)
{
    qv::test::widgetApp();
    qv::adm::Tfrm_cad_generico janela(ambiente, TMembroGenerico::TipoTelefone, tfEdicaoNormal);
    janela.show();
    // Runs the event loop, so that work queued by show() is done before the message and the
    // visibility are checked.
    QTest::qWait(50);
    EXPECT_TRUE(textos().contains(comSuporte(MsgCadastro::kTelaSemPermissao))) << textos().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(janela.isVisible());
}

TEST_F(GenericoTest, MakeWithoutARowIgnoresTheModelButtons)
{
    qv::test::widgetApp();
    qv::adm::Tfrm_cad_marca janela(ambiente, tfEdicaoNormal);
    // With no make loaded the three actions return false and stay silent, which the empty message
    // list confirms.
    EXPECT_FALSE(janela.incluirModelo());
    EXPECT_FALSE(janela.excluirModelo());
    EXPECT_FALSE(janela.alterarModelo());
    EXPECT_TRUE(textos().isEmpty());

    // With a make loaded, its models are listed.
    banco().exec(QStringLiteral("insert into GEN_MARCA (ID, NM_MARCA, FL_STATUS) values (gen_id(GEN_GEN_MARCA_ID, 1), 'VW', 0)"));
    const std::int64_t marca = unico(QStringLiteral("select ID from GEN_MARCA where NM_MARCA = 'VW'"));
    // The chained arg calls fill the lowest marker first: the model's name goes to %1, then the
    // make's ID to %2.
    for (const char* m : {"GOL", "POLO"})
        banco().exec(QStringLiteral("insert into GEN_MARCA_MODELO (ID, NM_MODELO, GEN_MARCA_ID, FL_STATUS)"
                                    " values (gen_id(GEN_GEN_MARCA_MODELO_ID, 1), '%1', %2, 0)")
                         .arg(QLatin1String(m))
                         .arg(marca));
    // The window was opened before the make existed, so it is GetSQL that brings the two models
    // into the grid.
    ASSERT_TRUE(janela.GetSQL(QString::number(marca)));
    EXPECT_EQ(janela.gradeModelos().model()->rowCount(), 2);
    janela.resize(620, 480);
    gravarTela(janela, QStringLiteral("adm_fm_cad_marca"));
}

}  // namespace
