/*
 * Checks that windows listing people stay complete and usable with tens of thousands of rows. The
 * fixture fills ENTIDADE with one SQL block and counts the result, and the tests then open real
 * windows on that data and compare what they show with what the database answers directly. Opening
 * times are recorded as test properties, without a limit that could fail a run. Combo boxes are
 * expected to hold their whole list once shown, while the search grid is expected to start partial
 * and grow as events are processed.
 */
#include "backoffice/cash/fm_cad_CAIXA_LANCAMENTO.h"
#include "backoffice/parking/fm_cad_VORAN_CONTRATO.h"
#include "backoffice/people/fm_pesq_entidade.h"
#include "tests/backoffice/cadastro_fixture.h"
#include "tests/support/telas.h"
#include "tests/support/widget_app.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <functional>
#include <memory>

namespace {

using qv::test::filho;

// Row numbers run from 0 to kPessoas - 1, so a test that names the last person, 19999, must change
// along with this value.
constexpr int kPessoas = 20000;

// A year of a busy site: 20,000 people with a few first names and surnames, every tenth one
// inactive.
class ListasPessoasTest : public qv::test::CadastroTest {
protected:
    ListasPessoasTest()
    {
        // The application object has to exist before a test builds its first widget.
        qv::test::widgetApp();
        // First name, surname and status all derive from the row number. Row 9 gives mod(9, 8) =
        // 1, BRUNO, then 9 / 8 = 1, SOUZA, and status 1 because mod(9, 10) = 9: an inactive "BRUNO
        // SOUZA 9". The unpaired last argument of each decode is its default, so remainder 7 gives
        // HUGO and remainder 4 gives ROCHA. The number at the end keeps the names distinct.
        banco().exec(QStringLiteral(
            "execute block as declare i integer = 0; begin"
            " while (i < %1) do begin"
            "  insert into ENTIDADE (HANDLE25, ID, NM_ENTIDADE, FL_STATUS, FK_TIPOPESSOA)"
            "   values ('B' || lpad(:i, 24, '0'), 1000000 + :i,"
            "   decode(mod(:i, 8), 0, 'ANA ', 1, 'BRUNO ', 2, 'CARLA ', 3, 'DANIEL ', 4, 'EVA ', 5, 'FABIO ', 6, 'GABI ', 'HUGO ')"
            "   || decode(mod(:i / 8, 5), 0, 'SILVA ', 1, 'SOUZA ', 2, 'LIMA ', 3, 'COSTA ', 'ROCHA ') || :i,"
            "   iif(mod(:i, 10) = 9, 1, 0), 'I000000000000000000000001');"
            "  i = i + 1;"
            " end end")
                         .arg(kPessoas));
        // Counted over the whole table rather than taken from kPessoas, so people already there
        // before the insert are included in what the lists must offer.
        pessoas = banco().count(QStringLiteral("select count(*) from ENTIDADE"));
    }

    // Shows the window as a launcher does and answers how long it took, in ms.
    static qint64 abrir(QWidget& janela)
    {
        // The clock stops after the pending events have run, so the work that showing the window
        // queues is part of the time, not just the call to show().
        QElapsedTimer relogio;
        relogio.start();
        janela.show();
        QCoreApplication::processEvents();
        return relogio.elapsed();
    }

    qint64 pessoas = 0;
};

// Each list of people offers every person after the empty choice, and the row chosen answers
// its key and its fields.
TEST_F(ListasPessoasTest, ListsOfPeopleOfferEveryPersonAfterTheEmptyChoice)
{
    // `lista` is the combo box's object name, and `chave` tells which key column that list answers
    // with: the contract stores a person's ID, the cash entry a HANDLE25.
    struct Caso {
        const char* nome;
        std::function<std::unique_ptr<Tfrm_FormBasicoEdicao>()> criar;
        const char* lista;
        const char* chave;
    };
    const Caso casos[] = {
        {"contract's Cliente",
         [this] { return std::make_unique<Tfrm_cad_VORAN_CONTRATO>(ambiente, tfEdicaoNormal); }, "cbxPES_PESSOA_ID", "ID"},
        {"cash entry's Pessoa", [this] { return std::make_unique<Tfrm_cad_CAIXA_LANCAMENTO>(ambiente, tfEdicaoNormal); },
         "cbxFK_ENTIDADE", "HANDLE25"},
    };
    // The last row inserted: 19999 mod 8 = 7 gives HUGO, 19999 / 8 = 2499 and 2499 mod 5 = 4 give
    // ROCHA. Its remainder by 10 is 9, so the person is inactive, and finding the name shows that
    // these lists do not leave inactive people out.
    const QString escolhida = QStringLiteral("HUGO ROCHA 19999");
    const qv::fb::Row linha = banco().rows(QStringLiteral("select ID, HANDLE25 from ENTIDADE where NM_ENTIDADE = '%1'")
                                               .arg(escolhida)).at(0);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QElapsedTimer relogio;
        relogio.start();
        // Building the window is timed apart from showing it and the two are added, so the
        // recorded figure is the same wherever the window loads its lists.
        const std::unique_ptr<Tfrm_FormBasicoEdicao> janela = c.criar();
        const qint64 criada = relogio.elapsed();
        RecordProperty(std::string(c.lista) + "_ms", int(criada + abrir(*janela)));

        auto* combo = filho<QComboBox>(*janela, QLatin1String(c.lista));
        ASSERT_TRUE(combo);
        EXPECT_EQ(janela->campos().opcoesLista(QLatin1String(c.lista)), pessoas);
        // The combo has one entry more than the list has people, for the empty choice at index 0.
        // A mismatch stops the test here, before an index is used.
        ASSERT_EQ(combo->count(), pessoas + 1);
        EXPECT_EQ(combo->itemText(0), QString());
        const int indice = combo->findText(escolhida, Qt::MatchExactly);
        ASSERT_GT(indice, 0);
        combo->setCurrentIndex(indice);
        const qv::fb::Value chave = janela->campos().chaveEscolhida(QLatin1String(c.lista));
        // `linha` was selected as ID, HANDLE25, so position 0 is the contract's key and position 1
        // the cash entry's.
        EXPECT_TRUE(chave.matches(QLatin1String(c.chave) == QLatin1String("ID") ? linha[0] : linha[1]));
        const qv::fb::DataSet* escolha = janela->campos().lista(QLatin1String(c.lista));
        ASSERT_TRUE(escolha);
        EXPECT_EQ(escolha->fieldByName(QStringLiteral("NM_ENTIDADE")).asString(), escolhida);
        janela->hide();
    }
}

// Typing the start of a name in the contract's list chooses the first person it begins.
TEST_F(ListasPessoasTest, TypingInTheContractsListFindsThePerson)
{
    Tfrm_cad_VORAN_CONTRATO janela(ambiente, tfEdicaoNormal);
    abrir(janela);
    // The name is typed into a new record, and Cancelar() at the end drops it before the window is
    // hidden.
    ASSERT_TRUE(janela.Novo());
    auto* cliente = filho<QComboBox>(janela, QStringLiteral("cbxPES_PESSOA_ID"));
    cliente->setFocus();
    QTest::keyClicks(cliente, QStringLiteral("HUGO"));
    // The database's own name order decides who comes first. The number is compared as text, so
    // among the fixture's people HUGO COSTA 10031 comes before HUGO COSTA 31.
    const qv::fb::Row primeiro =
        banco().rows(QStringLiteral("select first 1 ID, NM_ENTIDADE from ENTIDADE where NM_ENTIDADE starting with 'HUGO' "
                                    "order by NM_ENTIDADE")).at(0);
    EXPECT_EQ(cliente->currentText(), primeiro[1].asString());
    EXPECT_TRUE(janela.campos().chaveEscolhida(QStringLiteral("cbxPES_PESSOA_ID")).matches(primeiro[0]));
    ASSERT_TRUE(janela.Cancelar());
    janela.hide();
}

// The person search opens on "Todos" with its first rows at once and reads the rest while the
// window is idle: every active person in name order, any of them chosen by its key.
TEST_F(ListasPessoasTest, PersonSearchShowsItsFirstRowsAtOnceAndReadsTheRestMeanwhile)
{
    // The expected rows use the filter and order the grid should show, so the two can be compared
    // by position.
    const std::vector<qv::fb::Row> ativas =
        banco().rows(QStringLiteral("select HANDLE25, NM_ENTIDADE from ENTIDADE where FL_STATUS = 0 order by NM_ENTIDADE"));
    Tfrm_pesq_entidade janela(ambiente);
    RecordProperty("pesquisa_ms", int(abrir(janela)));
    QAbstractItemModel& grade = *janela.grade().model();
    // Far fewer rows than the fixture's 18,000 active people, which shows that opening the window
    // did not read the whole result. The next check rules out an empty grid.
    EXPECT_LT(grade.rowCount(), 2000);
    ASSERT_GT(grade.rowCount(), 0);
    EXPECT_EQ(grade.index(0, 0).data().toString(), ativas.front()[1].asString());

    // The loop below only processes events and does not call fetchMore itself, so the grid has to
    // grow by its own idle reading. The limit of 30 seconds turns a stalled read into a failed row
    // count instead of an endless loop.
    QElapsedTimer relogio;
    relogio.start();
    while (grade.canFetchMore({}) && relogio.elapsed() < 30000) QCoreApplication::processEvents();
    ASSERT_EQ(grade.rowCount(), int(ativas.size()));
    // Row 0 was compared before the rest arrived; the second, middle and last rows show that the
    // later blocks were appended in order.
    for (int i : {1, int(ativas.size()) / 2, int(ativas.size()) - 1})
        EXPECT_EQ(grade.index(i, 0).data().toString(), ativas[size_t(i)][1].asString()) << i;

    // The last row can be chosen only after the full read, so the key it answers comes from a
    // block loaded while idle.
    janela.grade().setCurrentIndex(grade.index(int(ativas.size()) - 1, 0));
    QTest::mouseClick(filho<QPushButton>(janela, QStringLiteral("btnOk")), Qt::LeftButton);
    EXPECT_EQ(janela.CodSelecionado(), ativas.back()[0].asString().trimmed());
}

}  // namespace
