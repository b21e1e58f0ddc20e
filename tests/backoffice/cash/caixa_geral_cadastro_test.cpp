#include "backoffice/cash/caixa_geral_cadastro.h"
#include "backoffice/cash/fm_cad_CAIXAGERAL.h"
#include "backoffice/cash/fm_pesq_CAIXAGERAL.h"
#include "backoffice/framework/cadastro_mensagens.h"
#include "core/un_dbfuncoesFIB.h"
#include "tests/backoffice/cadastro_fixture.h"
#include "tests/support/telas.h"
#include "tests/support/widget_app.h"

#include <QApplication>
#include <QTest>
#include "platform/ui/qt/editor_data.h"
#include <QPushButton>
#include <QTableView>
#include <QTimer>

namespace {

using qv::test::gravarTela;

class CaixaGeralCadastroTest : public qv::test::CadastroTest {
protected:
    // The manual opening is a right of the administration program only.
    CaixaGeralCadastroTest()
    {
        qv::test::widgetApp();
        entrarNaAdministracao();
    }

    void entrarNaAdministracao()
    {
        const QString login = seg.UsuarioNome();
        seg.setSistemaID(2);
        ASSERT_TRUE(seg.login(login, QStringLiteral("segredo")));
    }

    qint64 caixas() { return banco().count(QStringLiteral("select count(*) from FIN_CAIXA")); }
};

TEST_F(CaixaGeralCadastroTest, NewRegisterIsStampedWithItsKeyUserAndSituation)
{
    TRegistroCaixaGeral r(ambiente);
    ASSERT_TRUE(r.Novo());
    EXPECT_EQ(r.valor(QStringLiteral("SEG_USUARIO_ID_ABERTURA")).asInt64(), idLogado.toLongLong());
    const QDateTime servidor = banco().db().getDataHoraServidor();
    EXPECT_LE(std::abs(r.valor(QStringLiteral("DH_ABERTURA")).asDateTime().secsTo(servidor)), 5);

    // An opening typed by the user is kept.
    const QDateTime retroativa(QDate(2026, 12, 1), QTime(7, 30));
    ASSERT_TRUE(r.definirValor(QStringLiteral("DH_ABERTURA"), retroativa));
    ASSERT_TRUE(r.Gravar()) << r.getMensagensErro().toStdString();
    const auto linhas = banco().rows(QStringLiteral("select ID, SEG_USUARIO_ID_ABERTURA, DH_ABERTURA, GEN_SITUACAO_ID, "
                                                    "DH_FECHAMENTO from FIN_CAIXA"));
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0][0].asString(), r.chave());
    EXPECT_EQ(linhas[0][1].asInt64(), idLogado.toLongLong());
    EXPECT_EQ(linhas[0][2].asDateTime(), retroativa);
    EXPECT_EQ(linhas[0][3].asInt64(), 1);
    EXPECT_TRUE(linhas[0][4].isNull());

    // The next one draws the next key from the generator.
    TRegistroCaixaGeral outro(ambiente);
    ASSERT_TRUE(outro.Novo());
    ASSERT_TRUE(outro.Gravar());
    EXPECT_GT(outro.chave().toLongLong(), r.chave().toLongLong());
}

TEST_F(CaixaGeralCadastroTest, RefusalsWriteNothing)
{
    {
        TRegistroCaixaGeral r(ambiente);
        ASSERT_TRUE(r.Novo());
        ASSERT_TRUE(r.definirValor(QStringLiteral("DH_ABERTURA"), qv::fb::Value()));
        EXPECT_FALSE(r.Gravar());
        EXPECT_EQ(textos().last(), TRegistroCaixaGeral::kSemAbertura);
        EXPECT_EQ(r.campoComErro(), QStringLiteral("edtDH_ABERTURA"));
    }
    // A profile without the opening right.
    logar(criarUsuario(QStringLiteral("operador"), 2));
    entrarNaAdministracao();
    presenter->clear();
    TRegistroCaixaGeral r(ambiente);
    EXPECT_FALSE(r.Novo());
    EXPECT_EQ(textos(), QStringList{comSuporte(MsgCadastro::kSemPermissaoFuncao)});
    EXPECT_EQ(caixas(), 0);
}

TEST_F(CaixaGeralCadastroTest, NovoShowsTheFormAndSavesOnConfirmar)
{
    bool exibido = false;
    QTimer::singleShot(0, [&] {
        auto* janela = qobject_cast<QWidget*>(QApplication::activeModalWidget());
        ASSERT_NE(janela, nullptr);
        exibido = true;
        EXPECT_EQ(janela->objectName(), QStringLiteral("frm_cad_CAIXAGERAL"));
        auto* data = janela->findChild<qv::ui::EditorData*>(QStringLiteral("edtDH_ABERTURA"));
        ASSERT_NE(data, nullptr);
        data->setText(QStringLiteral("16/12/2026 06:00"));
        janela->resize(420, 220);
        EXPECT_TRUE(gravarTela(*janela, QStringLiteral("cad_caixa_geral")));
        janela->findChild<QPushButton*>(QStringLiteral("btnConfirmar"))->click();
    });
    EXPECT_TRUE(fm_cad_CAIXAGERAL::Novo(ambiente));
    EXPECT_TRUE(exibido);
    EXPECT_EQ(banco().count(QStringLiteral("select count(*) from FIN_CAIXA where DH_ABERTURA = '2026-12-16 06:00:00' "
                                           "and GEN_SITUACAO_ID = 1")),
              1);
}

// Three registers: closed on 10/12 by "fecha.b", closed on 14/12 at 09:00, and one open.
class PesquisaCaixaGeralTest : public CaixaGeralCadastroTest {
protected:
    PesquisaCaixaGeralTest()
    {
        const std::int64_t a = idLogado.toLongLong();
        const std::int64_t b = criarUsuario(QStringLiteral("fecha.b"), 1);
        inserir(1, a, "2026-12-10 07:00", b, "2026-12-10 15:00");
        inserir(2, a, "2026-12-12 07:00", a, "2026-12-14 09:00");
        inserir(3, b, "2026-12-15 07:00", 0, nullptr);
    }

    void inserir(int id, std::int64_t abriu, const char* abertura, std::int64_t fechou, const char* fechamento)
    {
        banco().exec(QStringLiteral("insert into FIN_CAIXA (ID, SEG_USUARIO_ID_ABERTURA, DH_ABERTURA, SEG_USUARIO_ID_FECHAMENTO, "
                                    "DH_FECHAMENTO, GEN_SITUACAO_ID) values (%1, %2, '%3', %4, %5, 1)")
                         .arg(id)
                         .arg(abriu)
                         .arg(QLatin1String(abertura))
                         .arg(fechou ? QString::number(fechou) : QStringLiteral("null"))
                         .arg(fechamento ? QStringLiteral("'%1'").arg(QLatin1String(fechamento)) : QStringLiteral("null")));
    }

    QStringList ids(const TConsultaPesquisa& c)
    {
        TExecutorPesquisa executor(banco().db());
        executor.executar(c);
        QStringList out;
        for (int i = 0; i < executor.dataSet().recordCount(); ++i)
            out.append(executor.dataSet().row(i)[size_t(executor.dataSet().fieldIndex(QStringLiteral("ID")))].asString());
        return out;
    }
};

TEST_F(PesquisaCaixaGeralTest, DateFiltersSelectTheRegisters)
{
    struct Caso {
        const char* nome;
        std::optional<QDate> abertura;
        std::optional<QDate> fechamento;
        QStringList esperados;
    };
    const Caso casos[] = {
        {"no filter lists all, newest opening first", {}, {}, {"3", "2", "1"}},
        {"opening from the day, at midnight", QDate(2026, 12, 12), {}, {"3", "2"}},
        {"closing by a day includes that whole day", {}, QDate(2026, 12, 14), {"2", "1"}},
        {"closing by the day before leaves it out", {}, QDate(2026, 12, 13), {"1"}},
        {"both filters", QDate(2026, 12, 11), QDate(2026, 12, 14), {"2"}},
        {"an open register never passes a closing filter", QDate(2026, 12, 15), QDate(2026, 12, 31), {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(ids(montarPesquisaCaixaGeral(c.abertura, c.fechamento)), c.esperados);
    }
}

TEST_F(PesquisaCaixaGeralTest, WindowShowsUsersAndAnswersTheFocusedKey)
{
    Tfrm_pesq_CAIXAGERAL janela(ambiente);
    janela.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(janela.windowTitle().section(QStringLiteral(" - "), -1), QStringLiteral("Pesquisa e caixa geral"));
    QAbstractItemModel& m = *janela.grade().model();
    ASSERT_EQ(m.rowCount(), 3);
    const QStringList titulos{m.headerData(0, Qt::Horizontal).toString(), m.headerData(1, Qt::Horizontal).toString(),
                              m.headerData(2, Qt::Horizontal).toString(), m.headerData(3, Qt::Horizontal).toString()};
    EXPECT_EQ(titulos, (QStringList{"Op. Abertura", "Data Abertura", "Op. Fechamento", "Data Fechamento"}));
    EXPECT_EQ(m.index(0, 0).data().toString(), QStringLiteral("fecha.b"));
    EXPECT_TRUE(m.index(0, 2).data().toString().isEmpty());
    EXPECT_EQ(m.index(2, 2).data().toString(), QStringLiteral("fecha.b"));

    auto* abertura = janela.findChild<qv::ui::EditorData*>(QStringLiteral("edtAbertura"));
    ASSERT_NE(abertura, nullptr);
    EXPECT_FALSE(Tfrm_pesq_CAIXAGERAL::dataDoFiltro(*abertura));
    QTest::keyClicks(abertura, QStringLiteral("11122026"));
    janela.findChild<QPushButton*>(QStringLiteral("btnFiltrar"))->click();
    ASSERT_EQ(m.rowCount(), 2);
    janela.grade().setCurrentIndex(m.index(1, 0));
    EXPECT_TRUE(gravarTela(janela, QStringLiteral("pesquisa_caixa_geral")));
    janela.findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
    EXPECT_EQ(janela.CodSelecionado(), QStringLiteral("2"));

    // Cancelar answers no key, even with a row focused.
    janela.show();
    janela.grade().setCurrentIndex(m.index(0, 0));
    janela.findChild<QPushButton*>(QStringLiteral("btnCancelar"))->click();
    EXPECT_TRUE(janela.CodSelecionado().isEmpty());
}

}  // namespace
