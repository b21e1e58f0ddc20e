/*
 * Checks how access equipment is registered, from the window down to the parameter text kept in
 * TX_PARAMS. The general page holds name and model; the model decides which parameter frame the
 * configuration page shows, and the frame turns the stored text into fields and back into text on
 * saving. Most tests insert a row by SQL, open it through Janela, edit widgets found by object
 * name, save, and compare the column with the expected text. The last test hands the saved texts
 * to the service's drivers, which must be able to load them.
 */
#include "backoffice/framework/cadastro_pesquisa.h"
#include "core/un_falha_banco.h"
#include "manager/cadastro_equipamento.h"
#include "manager/fm_qvp_cad_equipamento.h"
#include "manager/frames_equipamento.h"
#include "service/un_AtualizaEquipamento.h"
#include "service/un_QVPEquip_GertecBuscaPrecoG2.h"
#include "tests/backoffice/cadastro_fixture.h"
#include "tests/support/telas.h"
#include "tests/support/widget_app.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace {

using qv::test::gravarTela;

using qv::adm::Tfrm_QVP_cad_equipamento;
using qv::adm::TRegistroEquipamento;

// Header line of a parameter text: two columns parted by a tab, closed by CR LF. The lines below
// it follow the same form.
const QString kCabecalho = QStringLiteral("nm_param\tvl_param\r\n");

// Compared for equality with the saved column, so the order of the names, the CR LF after each
// line and the tab before an empty value all count. It is built from kCabecalho, which must stay
// defined above it to be initialised first.
const QString kTextoPadraoHenry = kCabecalho + QStringLiteral(
                                                   "NU_IPEQUIPAMENTO\t192.168.0.200\r\n"
                                                   "NU_LEITORAACESSO\t3\r\n"
                                                   "NU_LEITORACREDENCIADO\t3\r\n"
                                                   "NU_PORTA\t3000\r\n"
                                                   "NU_PORTASERVICO\t6000\r\n"
                                                   "TP_EXPEDIDORACESSO\t2\r\n"
                                                   "TP_MODOTRABALHO\t1\r\n"
                                                   "TX_URLSNAPSHOTDLINK\t\r\n");

class EquipamentoTest : public qv::test::CadastroTest {
protected:
    EquipamentoTest() { seg.setSistemaID(TQVFSecSistema::kSistemaAdministracao); }

    // A row written straight to the table; its ID.
    QString inserir(const QString& nome, int modelo, const QString& params)
    {
        // The ID is drawn before the insert, so the same number can serve as key and be returned
        // to the caller.
        const qint64 id = banco().scalar(QStringLiteral("select gen_id(GEN_ACS_EQUIPAMENTO_ID, 1) from RDB$DATABASE"))->asInt64();
        qv::fb::Transaction t(*banco().db().getDatabase());
        qv::fb::Statement s(t, QStringLiteral("insert into ACS_EQUIPAMENTO (ID, DE_EQUIPAMENTO, ACS_EQUIPMODELO_ID, FL_DEBUG, "
                                              "TX_PARAMS, GEN_SITUACAO_ID) values (:ID, :NOME, :MODELO, 0, :PARAMS, 1)"));
        // Bound parameters carry the tabs and line breaks of the text unchanged, with no quoting
        // inside the SQL.
        s.setParams({{QStringLiteral("ID"), id},
                     {QStringLiteral("NOME"), nome},
                     {QStringLiteral("MODELO"), modelo},
                     {QStringLiteral("PARAMS"), params}});
        s.execute();
        // Until the commit, other transactions, such as those of a window opened afterwards, would
        // not see the row.
        t.commit();
        return QString::number(id);
    }

    // Reads the column straight from the table, so a test sees what was stored and not what the
    // window shows.
    QString params(const QString& id)
    {
        return banco().scalar(QStringLiteral("select TX_PARAMS from ACS_EQUIPAMENTO where ID = %1").arg(id))->asString();
    }

    // Takes the greatest ID as that of the row just saved. This holds as long as IDs come from a
    // rising generator and no other row is inserted in between.
    QString novoId()
    {
        return QString::number(
            banco().scalar(QStringLiteral("select max(ID) from ACS_EQUIPAMENTO"))->asInt64());
    }

    // The window on one of its pages, shown offscreen.
    struct Janela {
        explicit Janela(TAmbienteCadastro& ambiente) : w(ambiente, tfEdicaoNormal)
        {
            w.resize(620, 480);
            w.show();
            QTest::qWait(20);
        }
        // The tab widget is dereferenced unchecked, and the two methods below rely on the order of
        // its pages: 0 is the general page, 1 the configuration.
        QTabWidget& paginas() { return *w.findChild<QTabWidget*>(QStringLiteral("pgcEquipamento")); }
        void geral() { paginas().setCurrentIndex(0); }
        void configuracao() { paginas().setCurrentIndex(1); }
        // Model 6 is found by its label. Another number is compared with the position in the list,
        // not with the model's ID. Without a match the choice stays as it was.
        void modelo(int id)
        {
            auto* combo = w.findChild<QComboBox*>(QStringLiteral("lkpModelo"));
            const QString nome = id == 6 ? QStringLiteral("Gertec Busca Preço G2") : QString();
            for (int i = 0; i < combo->count(); ++i)
                if (combo->itemText(i) == nome || (id != 6 && i == id)) {
                    combo->setCurrentIndex(i);
                    return;
                }
        }
        // Looks the field up through the current frame on each call, because a change of model can
        // replace the frame and leave an older pointer dangling. Returns null without a frame or
        // without such a field, so callers check the frame first.
        QLineEdit* texto(const char* nome)
        {
            return w.FrameEquipParams() ? w.FrameEquipParams()->findChild<QLineEdit*>(QLatin1String(nome)) : nullptr;
        }
        // Held by value: the window is destroyed with its Janela, at the end of the enclosing
        // block or loop pass.
        Tfrm_QVP_cad_equipamento w;
    };
};

TEST(RegistroFramesEquipamento, ClassFoundByNameInAnyCase)
{
    qv::test::widgetApp();
    const auto& registro = qv::adm::registroFramesEquipamento();
    // These names differ from the registered ones in letter case at most.
    for (const char* nome : {"Tframe_QVPEquip_params_Henry8X", "TFRAME_QVPEQUIP_PARAMS_HENRY8X",
                             "Tframe_QVPEquip_params_GERTECBUSCAPRECOG2", "tframe_qvpequip_params_gertecbuscaprecog2"}) {
        SCOPED_TRACE(nome);
        EXPECT_NE(registro.procurar(QLatin1String(nome)), nullptr);
    }
    // The whole name has to match: the bare prefix, a shortened name, a name without the prefix
    // and an empty one find nothing.
    for (const char* nome : {"Tframe_QVPEquip_params_", "Tframe_QVPEquip_params_Henry8", "Henry8X", ""}) {
        SCOPED_TRACE(nome);
        EXPECT_EQ(registro.procurar(QLatin1String(nome)), nullptr);
    }

    const struct {
        const char* nmClass;
        int modelo;
        const char* classe;
    } modelos[] = {
        {"Henry8X", 1, "Tframe_QVPEquip_params_Henry8X"},
        {"GERTECBUSCAPRECOG2", 6, "Tframe_QVPEquip_params_GERTECBUSCAPRECOG2"},
        {"", 7, "Tframe_QVPEquip_params_Henry8X"},      // the validator, driven as a Henry 8X
        {"  ", 3, "Tframe_QVPEquip_params_Henry8X"},
        {"", 99, "Tframe_QVPEquip_params_"},            // no driver: no frame
    };
    // A class name that is not blank is appended to the prefix. A blank one, spaces included,
    // leaves the choice to the model number: 3 and 7 give the Henry 8X frame, while 99 leaves the
    // bare prefix, which the registry does not find.
    for (const auto& m : modelos) {
        SCOPED_TRACE(m.modelo);
        EXPECT_EQ(qv::adm::classeFrameDoModelo(QLatin1String(m.nmClass), m.modelo), QLatin1String(m.classe));
    }
}

TEST_F(EquipamentoTest, NewEquipmentKeepsABlankTextUntilItsFrameIsSavedWithTheDefaults)
{
    qv::test::widgetApp();
    {
        // The inner block destroys this window before the second one opens, so the values checked
        // later come from the table.
        Janela j(ambiente);
        ASSERT_TRUE(j.w.Novo()) << textos().join(QLatin1Char('|')).toStdString();
        j.w.findChild<QLineEdit*>(QStringLiteral("edtNome"))->setText(QStringLiteral("CANCELA ENTRADA"));
        EXPECT_TRUE(gravarTela(j.w, QStringLiteral("adm_cad_equipamento_geral")));
        ASSERT_TRUE(j.w.Gravar()) << textos().join(QLatin1Char('|')).toStdString();
    }
    const QString id = novoId();
    const auto linha = banco().rows(
        QStringLiteral("select TX_PARAMS, FL_DEBUG, ACS_EQUIPMODELO_ID, GEN_SITUACAO_ID from ACS_EQUIPAMENTO where ID = %1").arg(id));
    ASSERT_EQ(linha.size(), 1u);
    // The configuration page was never opened, so the column holds a single space and no parameter
    // lines.
    EXPECT_EQ(linha[0][0].asString(), QStringLiteral(" "));
    EXPECT_EQ(linha[0][1].asInt64(), 0);
    EXPECT_EQ(linha[0][2].asInt64(), 1);
    EXPECT_EQ(linha[0][3].asInt64(), 1);

    Janela j(ambiente);
    ASSERT_TRUE(j.w.GetSQL(id));
    j.configuracao();
    ASSERT_NE(j.w.FrameEquipParams(), nullptr);
    // The stored text is blank, so the values shown here are the frame's own defaults.
    EXPECT_EQ(j.texto("edtIP")->text(), QStringLiteral("192.168.0.200"));
    EXPECT_EQ(j.texto("edtPortaServico")->text(), QStringLiteral("6000"));
    EXPECT_EQ(j.w.FrameEquipParams()->findChild<QComboBox*>(QStringLiteral("cmbModoTrabalho"))->currentText(),
              QStringLiteral("OffLine"));
    EXPECT_EQ(j.w.FrameEquipParams()->findChild<QComboBox*>(QStringLiteral("cmbTipoLeitoraRotativo"))->currentText(),
              QStringLiteral("Ticket"));
    EXPECT_TRUE(gravarTela(j.w, QStringLiteral("adm_cad_equipamento_henry8x")));
    // No field is touched: starting the edit and saving is enough to replace the blank with the
    // full default text.
    ASSERT_TRUE(j.w.alterar());
    ASSERT_TRUE(j.w.Gravar()) << textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(params(id), kTextoPadraoHenry);
}

TEST_F(EquipamentoTest, HenryFrameOnANewRowShowsTheDefaultsAndSavesThemExactly)
{
    qv::test::widgetApp();
    // A model added after the window opened is offered once a row is loaded.
    const QString outro = inserir(QStringLiteral("OUTRO"), 1, QStringLiteral(" "));
    // Opened before model 21 is inserted, so the list filled at opening cannot contain it.
    Janela j(ambiente);
    banco().exec(QStringLiteral("insert into ACS_EQUIPMODELO (ID, DE_EQUIPMODELO, TX_PARAMS, ACS_EQUIPFABRIC_ID, "
                                "GEN_SITUACAO_ID, NM_CLASS) values (21, 'Henry 8X - Novo', ' ', 1, 1, 'henry8x')"));
    ASSERT_TRUE(j.w.GetSQL(outro));
    auto* modelos = j.w.findChild<QComboBox*>(QStringLiteral("lkpModelo"));
    EXPECT_GE(modelos->findText(QStringLiteral("Henry 8X - Novo")), 0);

    ASSERT_TRUE(j.w.Novo()) << textos().join(QLatin1Char('|')).toStdString();
    // A new row has no frame yet. It appears once a model is chosen and the configuration page is
    // opened.
    EXPECT_EQ(j.w.FrameEquipParams(), nullptr);
    // This model's NM_CLASS is written 'henry8x' in lower case, so the window also depends on the
    // lookup ignoring case.
    modelos->setCurrentIndex(modelos->findText(QStringLiteral("Henry 8X - Novo")));
    j.w.findChild<QLineEdit*>(QStringLiteral("edtNome"))->setText(QStringLiteral("CANCELA SAIDA"));
    j.configuracao();
    ASSERT_NE(j.w.FrameEquipParams(), nullptr);
    const struct {
        const char* campo;
        const char* valor;
    } padroes[] = {{"edtIP", "192.168.0.200"},     {"edtPorta", "3000"},           {"edtPortaServico", "6000"},
                   {"edtLeitoraRotativo", "3"}, {"edtLeitoraCredenciado", "3"}, {"edtURLSnapShot", ""}};
    for (const auto& p : padroes) EXPECT_EQ(j.texto(p.campo)->text(), QLatin1String(p.valor)) << p.campo;
    // The other equipment's default service port is the daemon's too.
    j.texto("edtPortaServico")->setText(QStringLiteral("6001"));
    ASSERT_TRUE(j.w.Gravar()) << textos().join(QLatin1Char('|')).toStdString();
    // The expected text is the default with one line changed. The search string includes the full
    // name NU_PORTASERVICO, so the NU_PORTA line keeps its 3000. replace() alters the copy in
    // place and returns it.
    QString esperado = kTextoPadraoHenry;
    EXPECT_EQ(params(novoId()), esperado.replace(QStringLiteral("NU_PORTASERVICO\t6000"), QStringLiteral("NU_PORTASERVICO\t6001")));
}

TEST_F(EquipamentoTest, FrameEditsSurviveAVisitToGeralAndTravelToTheFrameOfANewClass)
{
    qv::test::widgetApp();
    const QString id = inserir(QStringLiteral("TOTEM"), 1, kTextoPadraoHenry);
    Janela j(ambiente);
    // AlterarCod loads the row and opens it for editing in one step, so Gravar can follow without
    // a call to alterar().
    ASSERT_TRUE(j.w.AlterarCod(id));
    j.configuracao();
    j.texto("edtIP")->setText(QStringLiteral("10.0.0.9"));
    j.texto("edtPortaServico")->setText(QStringLiteral("6100"));
    // Leaving the page and coming back must not reload the stored text over the typed values,
    // which are not saved yet.
    j.geral();
    j.configuracao();
    EXPECT_EQ(j.texto("edtIP")->text(), QStringLiteral("10.0.0.9"));

    // Model 6 takes the Gertec G2 frame, handed what was typed.
    j.geral();
    // The model is changed with unsaved edits pending, so the new frame has to be filled from the
    // old frame's values and not from the table.
    j.modelo(6);
    EXPECT_TRUE(gravarTela(j.w, QStringLiteral("adm_cad_equipamento_gertecg2_geral")));
    j.configuracao();
    ASSERT_NE(j.w.FrameEquipParams(), nullptr);
    EXPECT_EQ(j.w.FrameEquipParams()->objectName(), QStringLiteral("frame_QVPEquip_params_GertecBuscaPrecoG2"));
    EXPECT_EQ(j.texto("edtIP")->text(), QStringLiteral("10.0.0.9"));
    // The Henry text has no line for this field, so the new frame shows its own default.
    EXPECT_EQ(j.texto("edtCartaoCarro")->text(), QStringLiteral("N"));
    // Position 2 of the direction list is written as NU_ACAO 2, the first line looked for below.
    j.w.FrameEquipParams()->findChild<QComboBox*>(QStringLiteral("cmbDirecao"))->setCurrentIndex(2);
    EXPECT_TRUE(gravarTela(j.w, QStringLiteral("adm_cad_equipamento_gertecg2")));
    ASSERT_TRUE(j.w.Gravar()) << textos().join(QLatin1Char('|')).toStdString();
    const QString texto = params(id);
    // Looks for single lines instead of the whole text: the chosen direction, the two values typed
    // in the Henry frame, a port carried over unchanged and a default that only the new frame has.
    for (const char* linha : {"NU_ACAO\t2\r\n", "NU_IPEQUIPAMENTO\t10.0.0.9\r\n", "NU_PORTASERVICO\t6100\r\n",
                              "NU_PORTA\t3000\r\n", "TX_LAYOUTCARTAOCARRO\tN\r\n"})
        EXPECT_TRUE(texto.contains(QLatin1String(linha))) << linha << "\n" << texto.toStdString();
    EXPECT_EQ(banco().scalar(QStringLiteral("select ACS_EQUIPMODELO_ID from ACS_EQUIPAMENTO where ID = %1").arg(id))->asInt64(), 6);
}

TEST_F(EquipamentoTest, DirectionPositionsAreTheLanesAction)
{
    qv::test::widgetApp();
    // The text holds a single parameter; the frame still opens with the others absent.
    const QString id = inserir(QStringLiteral("G2"), 6, kCabecalho + QStringLiteral("NU_ACAO\t1\r\n"));
    Janela j(ambiente);
    ASSERT_TRUE(j.w.GetSQL(id));
    // The frame exists right after GetSQL, without a visit to the configuration page.
    auto* direcao = j.w.FrameEquipParams()->findChild<QComboBox*>(QStringLiteral("cmbDirecao"));
    ASSERT_NE(direcao, nullptr);
    EXPECT_EQ(direcao->currentText(), QStringLiteral("Saída"));
    // The position in the list is the number written: Ambos 0, Saída 1, Entrada 2 and the item
    // with the empty label 3. Reordering the items would change the meaning of the rows already
    // stored.
    const struct {
        const char* item;
        const char* linha;
    } casos[] = {{"Ambos", "NU_ACAO\t0\r\n"}, {"Saída", "NU_ACAO\t1\r\n"}, {"Entrada", "NU_ACAO\t2\r\n"}, {"", "NU_ACAO\t3\r\n"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.item);
        direcao->setCurrentText(QString::fromUtf8(c.item));
        // GetParams builds the text from the widgets as they stand, so each choice is checked
        // without saving.
        EXPECT_TRUE(j.w.FrameEquipParams()->GetParams().contains(QLatin1String(c.linha)));
    }
}

TEST_F(EquipamentoTest, RefusedValuesWriteNothing)
{
    qv::test::widgetApp();
    inserir(QStringLiteral("OUTRO"), 2, kCabecalho + QStringLiteral("NU_PORTASERVICO\t6200\r\n"));
    // This row is made inactive below, which frees its port: 6300 is accepted further down, while
    // 6200, held by an active row, is refused.
    const QString inativo = inserir(QStringLiteral("VELHO"), 2, kCabecalho + QStringLiteral("NU_PORTASERVICO\t6300\r\n"));
    banco().exec(QStringLiteral("update ACS_EQUIPAMENTO set GEN_SITUACAO_ID = 2 where ID = %1").arg(inativo));
    const QString id = inserir(QStringLiteral("TOTEM"), 1, kTextoPadraoHenry);
    // The refused cases come first on purpose of the checks: they expect the row still to hold the
    // default text and the name TOTEM, which an accepted case overwrites. Among them 70000 exceeds
    // the highest port, 65535, and 300 the highest part of an IPv4 address, 255. Port 0 is
    // accepted.
    const struct {
        const char* campo;
        const char* valor;
        bool aceito;
    } casos[] = {
        {"edtPorta", "3x00", false},         {"edtPortaServico", "6200", false}, {"edtPortaServico", "70000", false},
        {"edtLeitoraRotativo", "-2", false}, {"edtIP", "10.0.0.300", false},     {"edtURLSnapShot", "file:///x", false},
        {"edtPortaServico", "6300", true},   {"edtPortaServico", "0", true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.campo) + "=" + c.valor);
        presenter->clear();
        Janela j(ambiente);
        ASSERT_TRUE(j.w.AlterarCod(id));
        j.configuracao();
        j.texto(c.campo)->setText(QString::fromUtf8(c.valor));
        // The name belongs to the other page and is valid in itself. Changing it too shows that
        // one refused parameter holds back the whole row.
        j.w.findChild<QLineEdit*>(QStringLiteral("edtNome"))->setText(QStringLiteral("RENOMEADO"));
        EXPECT_EQ(j.w.Gravar(), c.aceito) << textos().join(QLatin1Char('|')).toStdString();
        // A refusal must come with a message, and an accepted save with none.
        EXPECT_EQ(textos().isEmpty(), c.aceito);
        if (c.aceito) {
            EXPECT_TRUE(params(id).contains(QStringLiteral("NU_PORTASERVICO\t") + QString::fromUtf8(c.valor)));
        } else {
            EXPECT_EQ(params(id), kTextoPadraoHenry);
            EXPECT_EQ(banco().scalar(QStringLiteral("select DE_EQUIPAMENTO from ACS_EQUIPAMENTO where ID = %1").arg(id))
                          ->asString().trimmed(),
                      QStringLiteral("TOTEM"));
            // Drops the refused edit before the window is destroyed at the end of this pass.
            j.w.Cancelar();
        }
    }
}

// The server dropped the connection before Salvar: the look-up of the other equipment's
// service ports says so, nothing is written and the typed values stay for the next Salvar.
TEST_F(EquipamentoTest, ConnectionLostAtTheServicePortLookUpIsToldAndTheTypedValuesStay)
{
    qv::test::widgetApp();
    // A named local keeps the handler in force until the test ends; a temporary would be gone
    // after this statement.
    const qv::TFalhaBancoEmVigor falhas{std::make_shared<TFalhaBanco>(banco().conn(), [](const QString&) {})};
    const QString id = inserir(QStringLiteral("TOTEM"), 1, kTextoPadraoHenry);
    Janela j(ambiente);
    ASSERT_TRUE(j.w.AlterarCod(id));
    j.configuracao();
    j.texto("edtPortaServico")->setText(QStringLiteral("6400"));
    auto* nome = j.w.findChild<QLineEdit*>(QStringLiteral("edtNome"));
    nome->setText(QStringLiteral("RENOMEADO"));
    // The connection drops after the values are typed, so the loss is first met inside Gravar.
    banco().derrubarConexao();
    presenter->clear();
    EXPECT_FALSE(j.w.Gravar());
    // Compared as a whole list: the loss is told once, with no second message from the refused
    // save.
    EXPECT_EQ(textos(), QStringList{QStringLiteral(
                            "A conexão com o banco de dados foi perdida e foi restabelecida. Repita a operação.")});
    // This query also needs a working connection, so it shows that the connection was restored as
    // the message says.
    EXPECT_EQ(params(id), kTextoPadraoHenry);
    EXPECT_EQ(j.texto("edtPortaServico")->text(), QStringLiteral("6400"));
    EXPECT_EQ(nome->text(), QStringLiteral("RENOMEADO"));
    // Nothing is typed again and the edit is not reopened: the same window saves the values it
    // kept.
    EXPECT_TRUE(j.w.Gravar()) << textos().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(params(id).contains(QStringLiteral("NU_PORTASERVICO\t6400")));
}

TEST_F(EquipamentoTest, NoFrameForAnUnknownClassOrAnUnreadableTextAndTheStoredTextIsKept)
{
    qv::test::widgetApp();
    // The model exists and is active, but no frame is registered for its class name.
    banco().exec(QStringLiteral("insert into ACS_EQUIPMODELO (ID, DE_EQUIPMODELO, TX_PARAMS, ACS_EQUIPFABRIC_ID, "
                                "GEN_SITUACAO_ID, NM_CLASS) values (20, 'Catraca X', ' ', 2, 1, 'CatracaX')"));
    // One column too many for the two-column header, which makes the whole text unreadable.
    const QString torto = kCabecalho + QStringLiteral("NU_PORTA\t3000\textra\r\n");
    const struct {
        const char* nome;
        int modelo;
        QString texto;
        QString mensagem;
    } casos[] = {
        {"unknown class", 20, kTextoPadraoHenry, QStringLiteral("Classe não registrada: Tframe_QVPEquip_params_CatracaX")},
        {"unreadable text", 1, torto, QStringLiteral("Os parâmetros gravados do equipamento não puderam ser lidos")},
        {"number that is none", 1, kCabecalho + QStringLiteral("NU_PORTA\tmil\r\n"),
         QStringLiteral("Os parâmetros gravados do equipamento não puderam ser lidos")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        presenter->clear();
        const QString id = inserir(QStringLiteral("EQUIP"), c.modelo, c.texto);
        Janela j(ambiente);
        // Loading succeeds even without a frame, so the fields of the general page can still be
        // edited.
        ASSERT_TRUE(j.w.AlterarCod(id));
        EXPECT_EQ(j.w.FrameEquipParams(), nullptr);
        EXPECT_TRUE(textos().join(QLatin1Char('|')).contains(c.mensagem)) << textos().join(QLatin1Char('|')).toStdString();
        j.w.findChild<QLineEdit*>(QStringLiteral("edtNome"))->setText(QStringLiteral("EQUIP 2"));
        ASSERT_TRUE(j.w.Gravar()) << textos().join(QLatin1Char('|')).toStdString();
        // The name was saved, yet the parameters must come back unchanged: with no frame to build
        // a text, writing a blank or default one would destroy the stored settings.
        EXPECT_EQ(params(id), c.texto);
    }
}

TEST_F(EquipamentoTest, ValidatorModelOpensTheHenryFrame)
{
    qv::test::widgetApp();
    const QString id = inserir(QStringLiteral("VALIDADOR"), 7, QStringLiteral(" "));
    Janela j(ambiente);
    ASSERT_TRUE(j.w.GetSQL(id));
    ASSERT_NE(j.w.FrameEquipParams(), nullptr);
    EXPECT_EQ(j.w.FrameEquipParams()->objectName(), QStringLiteral("frame_QVPEquip_params_Henry8X"));
    // A blank text is a normal state and raises no message, unlike a text that cannot be read.
    EXPECT_TRUE(textos().isEmpty()) << textos().join(QLatin1Char('|')).toStdString();
}

TEST_F(EquipamentoTest, EnteringTheFrameOfARowLookedAtStartsEditingBehindTheRight)
{
    qv::test::widgetApp();
    const QString id = inserir(QStringLiteral("TOTEM"), 1, kTextoPadraoHenry);
    // The pass with the right has to come first, because the other one logs in a restricted user
    // and nothing logs the former user back in.
    for (const bool comDireito : {true, false}) {
        SCOPED_TRACE(comDireito);
        presenter->clear();
        if (!comDireito) {
            // Takes the next free number as the profile's ID, since the insert below names its key
            // itself.
            const std::int64_t perfil = banco().scalar(QStringLiteral("select max(ID) + 1 from SEG_PERFIL"))->asInt64();
            banco().exec(QStringLiteral("insert into SEG_PERFIL (ID, NM_PERFIL, GEN_SITUACAO_ID) values (%1, 'SO VER', 1)").arg(perfil));
            seg.addSistemaPerfil(perfil, 1);
            seg.addSistemaPerfil(perfil, 2);
            logar(criarUsuario(QStringLiteral("so.ver"), perfil));
            // Chosen again after the login, so the window opens under the administration system
            // whatever logar leaves selected.
            seg.setSistemaID(TQVFSecSistema::kSistemaAdministracao);
            const std::int64_t tela = seg.getIDTelaSistema(TQVFSecSistema::kSistemaAdministracao, qv::adm::kTelaEquipamento);
            // The profile may view and search equipment; no right to alter is granted, so the row
            // loads but must not enter editing.
            for (const char* f : {"FN_CAD_EQUIPAMENTO_VISUALIZAR", "FN_CAD_EQUIPAMENTO_PESQUISAR"})
                seg.addFuncaoPerfil(perfil, seg.getIDFuncaoTela(tela, QLatin1String(f)), TQVFSecSistema::kSituacaoLiberado);
        }
        Janela j(ambiente);
        ASSERT_TRUE(j.w.GetSQL(id));
        j.configuracao();
        j.w.activateWindow();
        // Qt delivers focus events only in the active window, so setFocus before activation would
        // not reach the frame and no edit would start.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&j.w));
        j.texto("edtPorta")->setFocus();
        QTest::qWait(20);
        // Focus alone starts the edit for a user with the right. Without it the state does not
        // become fesAlteracao and a message is shown instead.
        EXPECT_EQ(j.w.estado() == fesAlteracao, comDireito);
        EXPECT_EQ(textos().isEmpty(), comDireito) << textos().join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(EquipamentoTest, SearchListsActiveEquipmentWithModelAndMaker)
{
    const QString ativo = inserir(QStringLiteral("CANCELA 1"), 6, QStringLiteral(" "));
    const QString excluido = inserir(QStringLiteral("CANCELA 2"), 1, QStringLiteral(" "));
    TRegistroEquipamento registro(ambiente);
    // The answer is queued before Excluir, which takes it for its confirmation question.
    presenter->queueAnswer(qv::ui::mrYes);
    ASSERT_TRUE(registro.GetSQL(excluido));
    ASSERT_TRUE(registro.Excluir()) << textos().join(QLatin1Char('|')).toStdString();
    // Deleting keeps the row and sets GEN_SITUACAO_ID to 2; it is this value that removes the row
    // from the search.
    EXPECT_EQ(banco().scalar(QStringLiteral("select GEN_SITUACAO_ID from ACS_EQUIPAMENTO where ID = %1").arg(excluido))->asInt64(), 2);

    TExecutorPesquisa pesquisa(banco().db());
    pesquisa.executar(montarConsulta(qv::adm::descricaoPesquisaEquipamento(), {}));
    QStringList linhas;
    for (pesquisa.dataSet().first(); !pesquisa.dataSet().eof(); pesquisa.dataSet().next())
        linhas << pesquisa.dataSet().fieldByName(QStringLiteral("ID")).asString() + QLatin1Char('|') +
                      pesquisa.dataSet().fieldByName(QStringLiteral("DE_EQUIPMODELO")).asString().trimmed() + QLatin1Char('|') +
                      pesquisa.dataSet().fieldByName(QStringLiteral("DE_FABRICANTE")).asString().trimmed();
    // Equality with a one-element list proves both points: the active row shows its model and
    // maker, and the deleted CANCELA 2 is missing.
    EXPECT_EQ(linhas, QStringList{ativo + QStringLiteral("|Gertec Busca Preço G2|Gertec")});

    qv::test::widgetApp();
    qv::adm::Tfrm_qvp_pesq_equipamento janela(ambiente);
    janela.resize(620, 360);
    janela.show();
    QTest::qWait(20);
    // The window lists the one active row as soon as it is open, with no search started by the
    // test.
    EXPECT_EQ(janela.grade().model()->rowCount(), 1);
    EXPECT_TRUE(gravarTela(janela, QStringLiteral("adm_pesq_equipamento")));
}

TEST_F(EquipamentoTest, EveryTextTheRegistryWritesLoadsInTheDaemon)
{
    qv::test::widgetApp();
    const QString henry = inserir(QStringLiteral("HENRY"), 1, QStringLiteral(" "));
    const QString validador = inserir(QStringLiteral("VALIDADOR"), 7, QStringLiteral(" "));
    const QString gertec = inserir(QStringLiteral("GERTEC"), 6, QStringLiteral(" "));
    // One edit per row, so that each blank text is replaced by a full one. The two service ports
    // differ because a port used by another active equipment is refused.
    const struct {
        QString id;
        const char* campo;
        const char* valor;
    } edicoes[] = {{henry, "edtPortaServico", "6101"}, {validador, "edtPortaServico", "6102"}, {gertec, "edtIP", "10.0.0.31"}};
    for (const auto& e : edicoes) {
        Janela j(ambiente);
        ASSERT_TRUE(j.w.AlterarCod(e.id));
        j.configuracao();
        j.texto(e.campo)->setText(QLatin1String(e.valor));
        ASSERT_TRUE(j.w.Gravar()) << textos().join(QLatin1Char('|')).toStdString();
    }

    const TAmbienteServico servico{instalacao.funcoes(), QString(), QStringLiteral("RQ57"), QStringLiteral("Quadrivo"), {}};
    // Maps a model's ID to a factory for its driver, so each row's ACS_EQUIPMODELO_ID picks the
    // class that has to read its text.
    const TTabelaDrivers drivers = tabelaDriversServico();
    const auto linhas = banco().rows(QStringLiteral("select ID, ACS_EQUIPMODELO_ID, TX_PARAMS from ACS_EQUIPAMENTO "
                                                    "where GEN_SITUACAO_ID = 1 order by ID"));
    ASSERT_EQ(linhas.size(), 3u);
    for (const auto& linha : linhas) {
        SCOPED_TRACE(linha[0].asString().toStdString());
        const auto fabrica = drivers.find(linha[1].asInt64());
        // Ends the test when a model has no driver, before the iterator is dereferenced below.
        ASSERT_NE(fabrica, drivers.end());
        std::unique_ptr<TQVPEquipamento> driver = fabrica->second(servico);
        // A text the driver cannot read would throw here, so this ties the format the frames write
        // to the one the service reads.
        EXPECT_NO_THROW(driver->carregarParams(linha[2].asString()));
        if (linha[0].asString() == gertec) {
            // The cast is unchecked. It relies on the row being the model 6 equipment, whose
            // factory builds this driver class.
            EXPECT_EQ(static_cast<TQVPEquip_GertecBuscaPrecoG2&>(*driver).IPEquipamento(), QStringLiteral("10.0.0.31"));
        }
    }
}

}  // namespace
