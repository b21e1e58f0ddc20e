#include "backoffice/framework/cadastro_mensagens.h"
#include "backoffice/parking/fm_PESQ_VORAN_BLOQUEIO.h"
#include "backoffice/parking/fm_cad_ACSSMARTCARD.h"
#include "backoffice/parking/fm_cad_VORAN_BLOQUEIO.h"
#include "backoffice/parking/leitura_cartao.h"
#include "backoffice/parking/registros_estacionamento.h"
#include "backoffice/people/fm_cad_empresa.h"
#include "backoffice/people/fm_cad_endereco_entidade.h"
#include "backoffice/people/fm_cad_entidade.h"
#include "backoffice/people/fm_pesq_entidade.h"
#include "backoffice/people/registros_cadastro.h"
#include "tests/backoffice/cadastro_fixture.h"
#include "tests/backoffice/leitor_roteirizado.h"
#include "tests/support/telas.h"
#include "tests/support/widget_app.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

using qv::test::LeitorRoteirizado;
using qv::test::filho;
using qv::test::gravarTela;

const QString kFisica = QStringLiteral("I000000000000000000000001");

class TelasTest : public qv::test::CadastroTest {
protected:
    TelasTest() { qv::test::widgetApp(); }

    // Names of the top-bar operation buttons that are shown and enabled.
    static QStringList botoesAtivos(QWidget& janela)
    {
        QStringList nomes;
        for (const char* nome : {"btnPesquisar", "btnNovo", "btnAlterar", "btnExcluir", "btnSalvar", "btnCancelar", "btnSituacao"}) {
            auto* b = janela.findChild<QPushButton*>(QLatin1String(nome));
            if (b && b->isVisibleTo(&janela) && b->isEnabled()) nomes.append(QLatin1String(nome));
        }
        return nomes;
    }

    qint64 contar(const QString& sql) { return banco().count(sql); }

    // Chooses the list's item of that text; an empty text chooses nothing.
    static void escolher(QComboBox& lista, const QString& texto)
    {
        const int indice = texto.isEmpty() ? 0 : lista.findText(texto, Qt::MatchStartsWith);
        ASSERT_GE(indice, 0) << texto.toStdString();
        lista.setCurrentIndex(indice);
    }
};

TEST_F(TelasTest, KeysAndButtonsFollowTheState)
{
    Tfrm_cad_VORAN_BLOQUEIO janela(ambiente, tfEdicaoNormal);
    janela.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(janela.isVisible());
    auto* placa = filho<QLineEdit>(janela, "edtDE_PLACA");
    const QStringList navegacao{"btnPesquisar", "btnNovo", "btnAlterar", "btnExcluir"};
    EXPECT_EQ(botoesAtivos(janela), navegacao);
    // Nothing can be typed before Novo or Alterar.
    EXPECT_TRUE(placa->isReadOnly());

    QTest::keyClick(&janela, Qt::Key_F10);
    EXPECT_EQ(janela.estado(), fesInsercao);
    EXPECT_EQ(botoesAtivos(janela), (QStringList{"btnSalvar", "btnCancelar"}));
    EXPECT_FALSE(placa->isReadOnly());
    QTest::keyClicks(placa, QStringLiteral("abc1d23"));
    EXPECT_EQ(placa->text(), QStringLiteral("ABC1D23"));
    QTest::keyClicks(filho<QWidget>(janela, "edtTX_MOTIVO"), QStringLiteral("Furto"));
    QTest::keyClick(&janela, Qt::Key_F6);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from VORAN_BLOQUEIO where DE_PLACA = 'ABC1D23' and FL_ATIVO = 0")), 1);
    EXPECT_EQ(janela.estado(), fesVisualizacao);
    EXPECT_EQ(botoesAtivos(janela), navegacao + QStringList{"btnSituacao"});

    QTest::keyClick(&janela, Qt::Key_F11);
    EXPECT_EQ(janela.estado(), fesAlteracao);
    filho<QCheckBox>(janela, "chkFL_ATIVO")->click();
    QTest::keyClick(&janela, Qt::Key_F8);
    EXPECT_EQ(botoesAtivos(janela), navegacao + QStringList{"btnSituacao"});
    EXPECT_TRUE(filho<QCheckBox>(janela, "chkFL_ATIVO")->isChecked());

    presenter->queueAnswer(qv::ui::mrYes);
    QTest::keyClick(&janela, Qt::Key_F7);
    EXPECT_EQ(contar(QStringLiteral("select count(*) from VORAN_BLOQUEIO")), 0);
    EXPECT_EQ(textos().last(), MsgCadastro::kConfirmaExclusao);
}

TEST_F(TelasTest, SituacaoTogglesOnlyTheStatusAndEscAbandonsThePendingRow)
{
    Tfrm_cad_VORAN_BLOQUEIO janela(ambiente, tfEdicaoNormal);
    janela.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(janela.Novo());
    QTest::keyClicks(filho<QLineEdit>(janela, "edtDE_PLACA"), QStringLiteral("SIT0001"));
    QTest::keyClicks(filho<QWidget>(janela, "edtTX_MOTIVO"), QStringLiteral("Furto"));
    ASSERT_TRUE(janela.Gravar());
    const auto linha = [this] {
        return banco().rows(QStringLiteral("select FL_STATUS, DE_PLACA, FL_ATIVO, DH_BLOQUEIO, TX_MOTIVO from VORAN_BLOQUEIO"))
            .at(0);
    };
    const qv::fb::Row antes = linha();
    auto* situacao = filho<QPushButton>(janela, "btnSituacao");
    EXPECT_EQ(situacao->text(), QStringLiteral("INATIVAR"));
    presenter->clear();
    presenter->queueAnswer(qv::ui::mrYes);
    situacao->click();
    EXPECT_EQ(textos(), QStringList{MsgCadastro::kTrocaSituacao});
    qv::fb::Row depois = linha();
    EXPECT_EQ(depois[0].asInteger(), 1);
    for (size_t i = 1; i < antes.size(); ++i) EXPECT_TRUE(depois[i].matches(antes[i])) << i;
    EXPECT_EQ(situacao->text(), QStringLiteral("ATIVAR"));
    presenter->queueAnswer(qv::ui::mrYes);
    situacao->click();
    EXPECT_EQ(linha()[0].asInteger(), 0);

    // Esc with an edit pending leaves as Cancelar does.
    ASSERT_TRUE(janela.alterar());
    QTest::keyClicks(filho<QWidget>(janela, "edtTX_MOTIVO"), QStringLiteral(" e roubo"));
    QTest::keyClick(&janela, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(janela.isVisible());
    EXPECT_TRUE(janela.registro().operacaoCancelada());
    EXPECT_FALSE(janela.registro().emEdicao());
    EXPECT_EQ(linha()[4].asString(), QStringLiteral("Furto"));
}

TEST_F(TelasTest, TypingIntoALoadedRowEditsItBehindTheRight)
{
    TRegistroBloqueio r(ambiente);
    ASSERT_TRUE(r.Novo());
    r.definirValor(QStringLiteral("DE_PLACA"), QStringLiteral("DIG0001"));
    r.definirValor(QStringLiteral("TX_MOTIVO"), QStringLiteral("Furto"));
    ASSERT_TRUE(r.Gravar());
    const QString chave = r.chave();
    const auto motivo = [this] { return banco().scalar(QStringLiteral("select TX_MOTIVO from VORAN_BLOQUEIO"))->asString(); };

    {
        Tfrm_cad_VORAN_BLOQUEIO janela(ambiente, tfEdicaoNormal);
        ASSERT_TRUE(janela.GetSQL(chave));
        // The clerk's cursor, at the end of the text, stays where it was once the edit starts.
        auto* motivoEditor = filho<QPlainTextEdit>(janela, "edtTX_MOTIVO");
        motivoEditor->moveCursor(QTextCursor::End);
        QTest::keyClicks(motivoEditor, QStringLiteral(" e roubo"));
        EXPECT_EQ(janela.estado(), fesAlteracao);
        ASSERT_TRUE(janela.Gravar());
        EXPECT_EQ(motivo(), QStringLiteral("Furto e roubo"));
        EXPECT_TRUE(textos().isEmpty()) << textos().join(QLatin1Char('|')).toStdString();
    }
    {
        // A read-only dialog stays read-only.
        Tfrm_cad_VORAN_BLOQUEIO janela(ambiente, tfLeituraSimples);
        ASSERT_TRUE(janela.GetSQL(chave));
        QTest::keyClicks(filho<QWidget>(janela, "edtDE_PLACA"), QStringLiteral("X"));
        EXPECT_FALSE(janela.registro().emEdicao());
        EXPECT_EQ(filho<QLineEdit>(janela, "edtDE_PLACA")->text(), QStringLiteral("DIG0001"));
    }
    {
        // Without the right the field stays as it was and the refusal is told once.
        logar(criarUsuario(QStringLiteral("operador"), 2));
        Tfrm_cad_VORAN_BLOQUEIO janela(ambiente, tfEdicaoNormal);
        ASSERT_TRUE(janela.GetSQL(chave));
        presenter->clear();
        QTest::keyClicks(filho<QWidget>(janela, "edtDE_PLACA"), QStringLiteral("XYZ"));
        QTest::keyClick(filho<QWidget>(janela, "edtDE_PLACA"), Qt::Key_Backspace);
        EXPECT_FALSE(janela.registro().emEdicao());
        EXPECT_EQ(filho<QLineEdit>(janela, "edtDE_PLACA")->text(), QStringLiteral("DIG0001"));
        EXPECT_EQ(textos(), QStringList{comSuporte(MsgCadastro::kSemPermissaoFuncao)});
    }
    EXPECT_EQ(motivo(), QStringLiteral("Furto e roubo"));
}

TEST_F(TelasTest, RefusedRightClosesTheWindow)
{
    logar(criarUsuario(QStringLiteral("operador"), 2));
    Tfrm_cad_VORAN_BLOQUEIO janela(ambiente, tfEdicaoNormal);
    presenter->clear();
    janela.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(janela.isVisible());
    EXPECT_EQ(textos(), QStringList{comSuporte(MsgCadastro::kSemPermissaoFuncao)});
}

TEST_F(TelasTest, SearchAnswersTheChosenKeyOrNothing)
{
    for (const char* placa : {"AAA1111", "BBB2222"}) {
        TRegistroBloqueio r(ambiente);
        ASSERT_TRUE(r.Novo());
        r.definirValor(QStringLiteral("DE_PLACA"), QString::fromLatin1(placa));
        r.definirValor(QStringLiteral("TX_MOTIVO"), QStringLiteral("Inadimplente"));
        ASSERT_TRUE(r.Gravar());
    }
    const QString segunda =
        banco().scalar(QStringLiteral("select HANDLE25 from VORAN_BLOQUEIO where DE_PLACA = 'BBB2222'"))->asString().trimmed();

    Tfrm_pesq_VORAN_BLOQUEIO pesquisa(ambiente);
    pesquisa.show();
    QCoreApplication::processEvents();
    QTableView& grade = pesquisa.grade();
    ASSERT_EQ(grade.model()->rowCount(), 2);
    EXPECT_EQ(grade.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Placa"));
    EXPECT_EQ(grade.model()->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    int linha = -1;
    for (int i = 0; i < 2; ++i)
        if (grade.model()->index(i, 1).data().toString() == QLatin1String("BBB2222")) linha = i;
    ASSERT_GE(linha, 0);
    const QRect celula = grade.visualRect(grade.model()->index(linha, 1));
    QTest::mouseClick(grade.viewport(), Qt::LeftButton, {}, celula.center());
    QTest::mouseDClick(grade.viewport(), Qt::LeftButton, {}, celula.center());
    EXPECT_EQ(pesquisa.CodSelecionado(), segunda);
    EXPECT_EQ(pesquisa.result(), QDialog::Accepted);
    EXPECT_TRUE(gravarTela(pesquisa, QStringLiteral("pesquisa_bloqueios")));

    Tfrm_pesq_VORAN_BLOQUEIO outra(ambiente);
    outra.show();
    QCoreApplication::processEvents();
    filho<QPushButton>(outra, "btnCancelar")->click();
    EXPECT_TRUE(outra.CodSelecionado().isEmpty());
    EXPECT_EQ(outra.result(), QDialog::Rejected);
}

TEST_F(TelasTest, PersonWindowPagesAndTabs)
{
    Tfrm_cad_entidade janela(ambiente, tfEdicaoNormal);
    janela.resize(1100, 760);
    janela.show();
    QCoreApplication::processEvents();
    auto* tipo = filho<QComboBox>(janela, "cbxFK_TIPOPESSOA");
    EXPECT_FALSE(janela.abaEnderecoVisivel());

    ASSERT_TRUE(janela.Novo());
    EXPECT_FALSE(janela.abaEnderecoVisivel());
    struct Caso {
        const char* nome;
        QString tipo;
        bool fisica;
    };
    const Caso casos[] = {{"física", QStringLiteral("Fis"), true},
                          {"jurídica", QStringLiteral("Jur"), false},
                          {"em branco", QString(), false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        escolher(*tipo, c.tipo);
        EXPECT_EQ(janela.paginaPessoaFisica(), c.fisica);
    }

    QTest::keyClicks(filho<QLineEdit>(janela, "edtNM_ENTIDADE"), QStringLiteral("Joao da Silva"));
    escolher(*tipo, QStringLiteral("Fis"));
    filho<QCheckBox>(janela, "cxCbxCliente")->click();
    QTest::keyClicks(filho<QLineEdit>(janela, "edtNU_CPF_ENTIDADEFISICA"), QStringLiteral("12345678901"));
    EXPECT_EQ(filho<QLineEdit>(janela, "edtNU_CPF_ENTIDADEFISICA")->text(), QStringLiteral("123.456.789-01"));
    ASSERT_TRUE(janela.Gravar()) << textos().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(janela.abaEnderecoVisivel());
    EXPECT_TRUE(janela.paginaPessoaFisica());
    EXPECT_EQ(contar(QStringLiteral("select count(*) from ENTIDADEFISICA where NU_CPF = '12345678901'")), 1);
    EXPECT_TRUE(gravarTela(janela, QStringLiteral("cadastro_pessoa")));

    // A click on a kind of a loaded person starts an edit.
    filho<QCheckBox>(janela, "cxCbxFornecedor")->click();
    EXPECT_EQ(janela.estado(), fesAlteracao);
    ASSERT_TRUE(janela.Gravar());
    EXPECT_EQ(contar(QStringLiteral("select count(*) from ENTIDADETIPO where FK_ENTIDADE = '%1'").arg(janela.registro().chave())),
              2);
}

// The person's photo: loaded from a picture file and cleared only while editing, stored
// byte for byte in AQ_FOTO, shown again on the next load; a file that is no picture, a
// cancelled edit and a cleared photo leave or bring back what they should.
TEST_F(TelasTest, PersonPhotoIsLoadedStoredAndCleared)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    QImage vermelha(24, 32, QImage::Format_RGB32);
    vermelha.fill(QColor(200, 0, 0));
    const QString arquivoFoto = pasta.filePath(QStringLiteral("foto.png"));
    ASSERT_TRUE(vermelha.save(arquivoFoto));
    QFile lido(arquivoFoto);
    ASSERT_TRUE(lido.open(QIODevice::ReadOnly));
    const QByteArray bytesFoto = lido.readAll();
    const QString arquivoTexto = pasta.filePath(QStringLiteral("nota.txt"));
    QFile texto(arquivoTexto);
    ASSERT_TRUE(texto.open(QIODevice::WriteOnly));
    texto.write("isto nao e uma imagem");
    texto.close();

    QString escolhido;
    const auto abrirJanela = [&](Tfrm_cad_entidade& janela) {
        janela.setEscolherArquivoFoto([&escolhido] { return escolhido; });
        janela.resize(1100, 760);
        janela.show();
        QCoreApplication::processEvents();
    };
    const auto corDaFoto = [](Tfrm_cad_entidade& janela) {
        return filho<QLabel>(janela, "cxImgFoto")->pixmap().toImage().pixelColor(4, 4);
    };
    const QColor padrao(0xe8, 0xe8, 0xe8);
    const QColor vermelho(200, 0, 0);

    QString chave;
    {
        Tfrm_cad_entidade janela(ambiente, tfEdicaoNormal);
        abrirJanela(janela);
        auto* carregar = filho<QPushButton>(janela, "btnCarregarFoto");
        auto* limpar = filho<QPushButton>(janela, "btnLimparFoto");
        EXPECT_EQ(corDaFoto(janela), padrao);
        EXPECT_FALSE(carregar->isEnabled());
        EXPECT_FALSE(limpar->isEnabled());

        ASSERT_TRUE(janela.Novo());
        EXPECT_TRUE(carregar->isEnabled());
        QTest::keyClicks(filho<QLineEdit>(janela, "edtNM_ENTIDADE"), QStringLiteral("Maria Foto"));
        escolher(*filho<QComboBox>(janela, "cbxFK_TIPOPESSOA"), QStringLiteral("Fis"));
        filho<QCheckBox>(janela, "cxCbxCliente")->click();

        struct Caso {
            const char* nome;
            QString arquivo;
            QStringList mensagens;
            QColor cor;
        };
        const Caso casos[] = {
            {"nothing chosen", QString(), {}, padrao},
            {"not a picture", arquivoTexto, {Tfrm_cad_entidade::kMsgFotoInvalida}, padrao},
            {"missing file", pasta.filePath(QStringLiteral("sumiu.png")), {Tfrm_cad_entidade::kMsgFotoInvalida}, padrao},
            {"picture", arquivoFoto, {}, vermelho},
        };
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            presenter->clear();
            escolhido = c.arquivo;
            carregar->click();
            EXPECT_EQ(textos(), c.mensagens);
            EXPECT_EQ(corDaFoto(janela), c.cor);
        }
        ASSERT_TRUE(janela.Gravar()) << textos().join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(carregar->isEnabled());
        chave = janela.registro().chave();
        EXPECT_TRUE(gravarTela(janela, QStringLiteral("cadastro_pessoa_foto")));
    }
    const QString fotoGravada = QStringLiteral("select octet_length(AQ_FOTO) from ENTIDADEFISICA where FK_ENTIDADE = '%1'").arg(chave);
    EXPECT_EQ(banco().scalar(fotoGravada)->asInt64(), bytesFoto.size());

    Tfrm_cad_entidade janela(ambiente, tfEdicaoNormal);
    abrirJanela(janela);
    ASSERT_TRUE(janela.GetSQL(chave));
    EXPECT_EQ(corDaFoto(janela), vermelho);
    EXPECT_EQ(static_cast<TRegistroEntidade&>(janela.registro()).foto(), bytesFoto);

    // Cleared and cancelled: the stored photo comes back.
    ASSERT_TRUE(janela.alterar());
    filho<QPushButton>(janela, "btnLimparFoto")->click();
    EXPECT_EQ(corDaFoto(janela), padrao);
    ASSERT_TRUE(janela.Cancelar());
    EXPECT_EQ(corDaFoto(janela), vermelho);

    // Cleared and saved: no photo is stored.
    ASSERT_TRUE(janela.alterar());
    filho<QPushButton>(janela, "btnLimparFoto")->click();
    ASSERT_TRUE(janela.Gravar()) << textos().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(banco().scalar(fotoGravada)->isNull());
    EXPECT_EQ(corDaFoto(janela), padrao);
}

TEST_F(TelasTest, PersonSearchWindow)
{
    for (const char* nome : {"Ana Souza", "Antonio Lima", "Beatriz Ramos"}) {
        TRegistroEntidade r(ambiente);
        ASSERT_TRUE(r.Novo());
        r.definirValor(QStringLiteral("NM_ENTIDADE"), QString::fromLatin1(nome));
        r.definirValor(QStringLiteral("FK_TIPOPESSOA"), kFisica);
        r.setTipos({true, false, false});
        ASSERT_TRUE(r.Gravar());
    }
    Tfrm_pesq_entidade pesquisa(ambiente);
    pesquisa.show();
    QCoreApplication::processEvents();
    // No employee-number table in this database: the key is not offered.
    auto* chave = filho<QComboBox>(pesquisa, "cbxChave");
    EXPECT_EQ(chave->count(), 5);
    chave->setCurrentIndex(1);
    QTest::keyClicks(filho<QLineEdit>(pesquisa, "edtValor"), QStringLiteral("An"));
    QTest::keyClick(filho<QLineEdit>(pesquisa, "edtValor"), Qt::Key_Return);
    EXPECT_EQ(pesquisa.grade().model()->rowCount(), 2);
    EXPECT_TRUE(gravarTela(pesquisa, QStringLiteral("pesquisa_pessoa")));

    banco().exec(QStringLiteral("create table ENTIDADEFISICARH (FK_ENTIDADE char(25), NU_FICHARH varchar(20))"));
    Tfrm_pesq_entidade comTabela(ambiente);
    EXPECT_EQ(filho<QComboBox>(comTabela, "cbxChave")->count(), 6);
}

TEST_F(TelasTest, CardReadThroughTheStationReader)
{
    instalacao.definir(QStringLiteral("SMARTCARD"), QStringLiteral("SMARTCARDMODELO"), Tfrm_cad_ACSSMARTCARD::kModeloLeitor);
    LeitorRoteirizado leitor({QStringLiteral("4242"), QStringLiteral("4242"), QStringLiteral("4242")});
    ambiente.leitor = &leitor;
    Tfrm_cad_ACSSMARTCARD janela(ambiente, tfEdicaoNormal);
    janela.show();
    QCoreApplication::processEvents();
    auto* ler = filho<QPushButton>(janela, "btnLerCartao");
    EXPECT_FALSE(ler->isEnabled());
    ASSERT_TRUE(janela.Novo());
    EXPECT_TRUE(ler->isEnabled());
    EXPECT_TRUE(filho<QLineEdit>(janela, "edtNumCartao")->isReadOnly());
    presenter->clear();
    ler->click();
    EXPECT_EQ(textos(), (QStringList{MsgCartao::kRetire, MsgCartao::kRetire, MsgCartao::kVerificado}));
    EXPECT_EQ(filho<QLineEdit>(janela, "edtNumCartao")->text(), QStringLiteral("4242"));
    ASSERT_TRUE(janela.Gravar());
    EXPECT_EQ(contar(QStringLiteral("select count(*) from ACS_SMARTCARD where NU_SMARTCARD = '4242'")), 1);
}

TEST_F(TelasTest, CardSearchAsksTheNumberWithoutTheReaderModel)
{
    Tfrm_cad_ACSSMARTCARD janela(ambiente, tfEdicaoNormal);
    struct Caso {
        const char* nome;
        std::optional<QString> resposta;
        QString mensagem;
    };
    const Caso casos[] = {{"vazio", QString(), MsgCartao::kColoque},
                          {"desistiu", std::nullopt, MsgCartao::kColoque},
                          {"desconhecido", QStringLiteral("999"), TRegistroCartao::kNaoCadastrado}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        janela.setPerguntarNumero([&c] { return c.resposta; });
        presenter->clear();
        janela.Pesquisar();
        EXPECT_EQ(textos(), QStringList{c.mensagem});
        EXPECT_FALSE(janela.registro().temRegistro());
    }
}

// The company's address lives on its own tab, the state chosen from a grid of "Sigla" and
// "Descrição"; it is stored in the company row and shown again on the next load.
TEST_F(TelasTest, CompanyAddressIsSavedAndLoadedFromItsTab)
{
    const QString empresa = banco().db().getGenerator(QStringLiteral("EMPRESA"));
    banco().exec(QStringLiteral("insert into EMPRESA (HANDLE25, NM_EMPRESA, FL_TIPO, NU_CNPJ, FL_STATUS) "
                                "values ('%1', 'ESTACIONAMENTO CENTRAL', 'M', '11222333000181', 0)")
                     .arg(empresa));
    const QString sp = banco().scalar(QStringLiteral("select HANDLE25 from UF where NM_SIGLA_UF = 'SP'"))->asString();
    seg.setSistemaID(TQVFSecSistema::kSistemaAdministracao);  // the company is edited there
    struct Campo {
        const char* objeto;
        const char* coluna;
        QString texto;
    };
    const Campo endereco[] = {{"edtDE_LOGRADOURO", "DE_LOGRADOURO", QStringLiteral("Rua das Flores, 120")},
                              {"edtDE_COMPLEMENTO", "DE_COMPLEMENTO", QStringLiteral("Sobreloja")},
                              {"edtDE_BAIRRO", "DE_BAIRRO", QStringLiteral("Centro")},
                              {"edtDE_CIDADE", "DE_CIDADE", QStringLiteral("Campinas")}};
    {
        Tfrm_cad_empresa janela(ambiente, tfEdicaoNormal);
        janela.show();
        QCoreApplication::processEvents();
        auto* abas = filho<QTabWidget>(janela, "cxPageControl");
        auto* abaEndereco = filho<QWidget>(janela, "cxTabEndereco");
        auto* abaFiliais = filho<QWidget>(janela, "cxTabFiliais");
        ASSERT_TRUE(abas && abaEndereco && abaFiliais);
        EXPECT_EQ(abas->tabText(abas->indexOf(abaEndereco)), QStringLiteral("Endereço"));
        EXPECT_TRUE(abas->isTabVisible(abas->indexOf(abaEndereco)));
        EXPECT_EQ(abas->tabText(abas->indexOf(abaFiliais)), QStringLiteral("Filiais"));
        EXPECT_FALSE(abas->isTabVisible(abas->indexOf(abaFiliais)));
        EXPECT_TRUE(abaFiliais->findChildren<QWidget*>().isEmpty());

        ASSERT_TRUE(janela.GetSQL(empresa));
        ASSERT_TRUE(janela.alterar()) << textos().join(QLatin1Char('|')).toStdString();
        for (const Campo& c : endereco) {
            auto* edit = filho<QLineEdit>(janela, c.objeto);
            ASSERT_TRUE(edit);
            EXPECT_TRUE(abaEndereco->isAncestorOf(edit)) << c.objeto;
            QTest::keyClicks(edit, c.texto);
        }
        auto* uf = filho<QComboBox>(janela, "cbxFK_UF");
        ASSERT_TRUE(uf);
        EXPECT_TRUE(abaEndereco->isAncestorOf(uf));
        auto* grade = qobject_cast<QStandardItemModel*>(uf->model());
        ASSERT_TRUE(grade);
        ASSERT_EQ(grade->columnCount(), 2);
        EXPECT_EQ(grade->horizontalHeaderItem(0)->text(), QStringLiteral("Sigla"));
        EXPECT_EQ(grade->horizontalHeaderItem(1)->text(), QStringLiteral("Descrição"));
        EXPECT_EQ(grade->rowCount(), 1 + banco().count(QStringLiteral("select count(*) from UF")));
        const QList<QStandardItem*> linhas = grade->findItems(QStringLiteral("SP"));
        ASSERT_EQ(linhas.size(), 1);
        EXPECT_EQ(grade->item(linhas[0]->row(), 1)->text(), QStringLiteral("São Paulo"));
        uf->setCurrentIndex(linhas[0]->row());
        EXPECT_EQ(uf->currentText(), QStringLiteral("SP"));
        ASSERT_TRUE(janela.Gravar()) << textos().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(gravarTela(janela, QStringLiteral("fm_cad_empresa")));
    }

    const qv::fb::Row linha = banco().rows(QStringLiteral("select DE_LOGRADOURO, DE_COMPLEMENTO, DE_BAIRRO, DE_CIDADE, FK_UF "
                                                          "from EMPRESA where HANDLE25 = '%1'").arg(empresa)).at(0);
    for (size_t i = 0; i < std::size(endereco); ++i) EXPECT_EQ(linha[i].asString(), endereco[i].texto) << endereco[i].coluna;
    EXPECT_EQ(linha[4].asString(), sp);

    Tfrm_cad_empresa outra(ambiente, tfEdicaoNormal);
    outra.show();
    ASSERT_TRUE(outra.GetSQL(empresa));
    for (const Campo& c : endereco) EXPECT_EQ(filho<QLineEdit>(outra, c.objeto)->text(), c.texto) << c.objeto;
    EXPECT_EQ(filho<QComboBox>(outra, "cbxFK_UF")->currentText(), QStringLiteral("SP"));
}

// A person's address offers the states in the same grid, with "Sigla" and "Nome".
TEST_F(TelasTest, PersonAddressListsStatesBySiglaAndNome)
{
    Tfrm_cad_endereco_entidade janela(ambiente, tfEdicaoNormal);
    janela.show();
    QCoreApplication::processEvents();
    auto* uf = filho<QComboBox>(janela, "cbxFK_UF");
    ASSERT_TRUE(uf);
    auto* grade = qobject_cast<QStandardItemModel*>(uf->model());
    ASSERT_TRUE(grade);
    ASSERT_EQ(grade->columnCount(), 2);
    EXPECT_EQ(grade->horizontalHeaderItem(0)->text(), QStringLiteral("Sigla"));
    EXPECT_EQ(grade->horizontalHeaderItem(1)->text(), QStringLiteral("Nome"));
}

}  // namespace
