/*
 * Exercises the person, company and address windows by typing and clicking, then compares the
 * screen with the stored rows. Values usually go in through one window and are checked in a second
 * one opened on the same key, so that a load from the database is proved and not just what the
 * first window still held. Fields change only while a row is being inserted or edited, so Novo,
 * alterar or an edit started by a click comes before any input and Gravar or Cancelar ends it. A
 * failed save prints the collected messages to show why it was refused.
 */
#include "backoffice/framework/cadastro_mensagens.h"
#include "backoffice/people/fm_cad_empresa.h"
#include "backoffice/people/fm_cad_endereco_entidade.h"
#include "backoffice/people/fm_cad_entidade.h"
#include "backoffice/people/fm_pesq_entidade.h"
#include "backoffice/people/registros_cadastro.h"
#include "tests/backoffice/telas_fixture.h"
#include "tests/support/telas.h"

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
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

using qv::test::TelasTest;
using qv::test::filho;
using qv::test::gravarTela;

// Key stored in FK_TIPOPESSOA for a natural person. It serves the records saved without a window;
// the window tests pick the kind by its text in the combo box.
const QString kFisica = QStringLiteral("I000000000000000000000001");

TEST_F(TelasTest, PersonWindowPagesAndTabs)
{
    Tfrm_cad_entidade janela(ambiente, tfEdicaoNormal);
    janela.resize(1100, 760);
    janela.show();
    QCoreApplication::processEvents();
    auto* tipo = filho<QComboBox>(janela, "cbxFK_TIPOPESSOA");
    EXPECT_FALSE(janela.abaEnderecoVisivel());

    ASSERT_TRUE(janela.Novo());
    // Starting a new person is not enough: the address tab appears only after the first save, as
    // checked further down.
    EXPECT_FALSE(janela.abaEnderecoVisivel());
    struct Caso {
        const char* nome;
        QString tipo;
        bool fisica;
    };
    // The cases share one window, so the page has to switch on and then off again; a blank kind
    // counts as not being a natural person.
    const Caso casos[] = {{"física", QStringLiteral("Fis"), true},
                          {"jurídica", QStringLiteral("Jur"), false},
                          {"em branco", QString(), false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        escolher(*tipo, c.tipo);
        EXPECT_EQ(janela.paginaPessoaFisica(), c.fisica);
    }

    QTest::keyClicks(filho<QLineEdit>(janela, "edtNM_ENTIDADE"), QStringLiteral("Joao da Silva"));
    // The loop above ended on the blank kind, so it has to be chosen again before the save.
    escolher(*tipo, QStringLiteral("Fis"));
    filho<QCheckBox>(janela, "cxCbxCliente")->click();
    // Eleven digits are typed and the field adds the punctuation, while the table receives the
    // bare digits, as the query after the save shows.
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
    // Two rows, cliente from the first save and fornecedor now: the click that started the edit
    // also counted as a change.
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
    // One solid colour, so the pixel sampled later is red whatever size the window scales the
    // photo to. PNG loses nothing, which keeps the colour exactly 200, 0, 0.
    QImage vermelha(24, 32, QImage::Format_RGB32);
    vermelha.fill(QColor(200, 0, 0));
    const QString arquivoFoto = pasta.filePath(QStringLiteral("foto.png"));
    ASSERT_TRUE(vermelha.save(arquivoFoto));
    QFile lido(arquivoFoto);
    ASSERT_TRUE(lido.open(QIODevice::ReadOnly));
    // The bytes of the file and not of the decoded image, since these are what the record must
    // hold.
    const QByteArray bytesFoto = lido.readAll();
    // A file that exists and can be read but holds no picture, to tell that case from a missing
    // file.
    const QString arquivoTexto = pasta.filePath(QStringLiteral("nota.txt"));
    QFile texto(arquivoTexto);
    ASSERT_TRUE(texto.open(QIODevice::WriteOnly));
    texto.write("isto nao e uma imagem");
    texto.close();

    // Shared by reference with the callback below, so a case changes what the next click "chooses"
    // just by assigning it. It is declared ahead of the windows that use it.
    QString escolhido;
    const auto abrirJanela = [&](Tfrm_cad_entidade& janela) {
        // Takes the place of the file dialog, which would wait for a user. An empty path means
        // nothing was chosen.
        janela.setEscolherArquivoFoto([&escolhido] { return escolhido; });
        janela.resize(1100, 760);
        janela.show();
        QCoreApplication::processEvents();
    };
    const auto corDaFoto = [](Tfrm_cad_entidade& janela) {
        // Samples a point a little inside the label's picture, enough to tell the red photo from
        // the placeholder.
        return filho<QLabel>(janela, "cxImgFoto")->pixmap().toImage().pixelColor(4, 4);
    };
    // The grey shown when there is no photo.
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
        // The picture comes last: the first three cases expect the placeholder to be still in
        // place, and the photo left by the last one is what gets saved below. Choosing nothing is
        // silent, while an unreadable and a missing file give the same message.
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
        // Saving ends the edit, and the photo buttons are usable only during one.
        EXPECT_FALSE(carregar->isEnabled());
        // Copied out because the window is destroyed at the end of this block.
        chave = janela.registro().chave();
        EXPECT_TRUE(gravarTela(janela, QStringLiteral("cadastro_pessoa_foto")));
    }
    // Measures the stored photo in bytes, to be compared with the file size. The same query serves
    // again at the end, where a removed photo must give null and not a length of zero.
    const QString fotoGravada = QStringLiteral("select octet_length(AQ_FOTO) from ENTIDADEFISICA where FK_ENTIDADE = '%1'").arg(chave);
    EXPECT_EQ(banco().scalar(fotoGravada)->asInt64(), bytesFoto.size());

    Tfrm_cad_entidade janela(ambiente, tfEdicaoNormal);
    abrirJanela(janela);
    ASSERT_TRUE(janela.GetSQL(chave));
    EXPECT_EQ(corDaFoto(janela), vermelho);
    // registro() is typed as a more general record, and the cast is valid because this window
    // works on a TRegistroEntidade. Equal sizes were checked above; this compares the content
    // itself.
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
    // Two names begin with "An" and the third does not, so the search below must return 2 of the 3
    // rows.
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
    // Entry 1 of the list searches by name; Return in the value field runs the search without a
    // button.
    chave->setCurrentIndex(1);
    QTest::keyClicks(filho<QLineEdit>(pesquisa, "edtValor"), QStringLiteral("An"));
    QTest::keyClick(filho<QLineEdit>(pesquisa, "edtValor"), Qt::Key_Return);
    EXPECT_EQ(pesquisa.grade().model()->rowCount(), 2);
    EXPECT_TRUE(gravarTela(pesquisa, QStringLiteral("pesquisa_pessoa")));

    banco().exec(QStringLiteral("create table ENTIDADEFISICARH (FK_ENTIDADE char(25), NU_FICHARH varchar(20))"));
    // A new window is needed to see the table, since the key list is filled as the window is
    // built: this one is never shown and already offers 6 keys.
    Tfrm_pesq_entidade comTabela(ambiente);
    EXPECT_EQ(filho<QComboBox>(comTabela, "cbxChave")->count(), 6);
}

TEST_F(TelasTest, CompanyAddressIsSavedAndLoadedFromItsTab)
{
    const QString empresa = banco().db().getGenerator(QStringLiteral("EMPRESA"));
    // The address columns are left out, so the fields start empty and the text typed later is the
    // whole value.
    banco().exec(QStringLiteral("insert into EMPRESA (HANDLE25, NM_EMPRESA, FL_TIPO, NU_CNPJ, FL_STATUS) "
                                "values ('%1', 'ESTACIONAMENTO CENTRAL', 'M', '11222333000181', 0)")
                     .arg(empresa));
    const QString sp = banco().scalar(QStringLiteral("select HANDLE25 from UF where NM_SIGLA_UF = 'SP'"))->asString();
    seg.setSistemaID(TQVFSecSistema::kSistemaAdministracao);  // the company is edited there
    // Ties a field of the window to its column. The entries must keep the order of the columns in
    // the select further down, because the two are compared by index.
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
        // The Filiais tab exists but is hidden and has no widgets inside.
        EXPECT_FALSE(abas->isTabVisible(abas->indexOf(abaFiliais)));
        EXPECT_TRUE(abaFiliais->findChildren<QWidget*>().isEmpty());

        ASSERT_TRUE(janela.GetSQL(empresa));
        ASSERT_TRUE(janela.alterar()) << textos().join(QLatin1Char('|')).toStdString();
        for (const Campo& c : endereco) {
            auto* edit = filho<QLineEdit>(janela, c.objeto);
            ASSERT_TRUE(edit);
            // Finding the field by name would succeed wherever it sat in the window; this proves
            // it is on the address tab.
            EXPECT_TRUE(abaEndereco->isAncestorOf(edit)) << c.objeto;
            QTest::keyClicks(edit, c.texto);
        }
        auto* uf = filho<QComboBox>(janela, "cbxFK_UF");
        ASSERT_TRUE(uf);
        EXPECT_TRUE(abaEndereco->isAncestorOf(uf));
        const QAbstractItemModel* grade = uf->model();
        ASSERT_EQ(grade->columnCount(), 2);
        EXPECT_EQ(grade->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Sigla"));
        EXPECT_EQ(grade->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Descrição"));
        // One row more than the UF table has, so a position in the grid is not a position in the
        // table and the state has to be looked up.
        EXPECT_EQ(grade->rowCount(), 1 + banco().count(QStringLiteral("select count(*) from UF")));
        // Searches the Sigla column from the top for exact matches, with -1 asking for all of
        // them, so a state listed twice would fail the size check.
        const QModelIndexList linhas = grade->match(grade->index(0, 0), Qt::DisplayRole, QStringLiteral("SP"), -1,
                                                    Qt::MatchExactly);
        ASSERT_EQ(linhas.size(), 1);
        EXPECT_EQ(grade->index(linhas[0].row(), 1).data().toString(), QStringLiteral("São Paulo"));
        uf->setCurrentIndex(linhas[0].row());
        // The closed combo shows the Sigla, not the description from the second column.
        EXPECT_EQ(uf->currentText(), QStringLiteral("SP"));
        ASSERT_TRUE(janela.Gravar()) << textos().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(gravarTela(janela, QStringLiteral("fm_cad_empresa")));
    }

    const qv::fb::Row linha = banco().rows(QStringLiteral("select DE_LOGRADOURO, DE_COMPLEMENTO, DE_BAIRRO, DE_CIDADE, FK_UF "
                                                          "from EMPRESA where HANDLE25 = '%1'").arg(empresa)).at(0);
    for (size_t i = 0; i < std::size(endereco); ++i) EXPECT_EQ(linha[i].asString(), endereco[i].texto) << endereco[i].coluna;
    // The screen shows "SP" but the company row stores the state's key, so it is compared with the
    // HANDLE25 read from UF.
    EXPECT_EQ(linha[4].asString(), sp);

    // Loads the company in a second window, which can only know the address from the database.
    Tfrm_cad_empresa outra(ambiente, tfEdicaoNormal);
    outra.show();
    ASSERT_TRUE(outra.GetSQL(empresa));
    for (const Campo& c : endereco) EXPECT_EQ(filho<QLineEdit>(outra, c.objeto)->text(), c.texto) << c.objeto;
    EXPECT_EQ(filho<QComboBox>(outra, "cbxFK_UF")->currentText(), QStringLiteral("SP"));
}

// A person's address offers the states in the same grid, with "Sigla" and "Nome".
TEST_F(TelasTest, PersonAddressListsStatesBySiglaAndNome)
{
    // No person is loaded and no row is started: the state grid is already in place once the
    // window is open.
    Tfrm_cad_endereco_entidade janela(ambiente, tfEdicaoNormal);
    janela.show();
    QCoreApplication::processEvents();
    auto* uf = filho<QComboBox>(janela, "cbxFK_UF");
    ASSERT_TRUE(uf);
    const QAbstractItemModel* grade = uf->model();
    ASSERT_EQ(grade->columnCount(), 2);
    EXPECT_EQ(grade->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Sigla"));
    EXPECT_EQ(grade->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nome"));
}

}  // namespace
