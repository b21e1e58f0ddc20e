/*
 * Checks the parking price tables and their time bands, first through the record engines alone and
 * then through the windows built on them. Saving a new table also creates its product and a
 * tolerance band, so the band lists read here begin with that band. The helpers save through the
 * engines, while results are mostly read back by plain SQL, so an engine is not its own witness. A
 * record is opened for entry, or loaded by key and put in edit, before values are set and saved.
 * The presenter collects the messages and hands out answers, which must be queued before the call
 * that asks.
 */
#include "backoffice/framework/cadastro_pesquisa.h"
#include "core/un_QVFSegSistema.h"
#include "core/un_falha_banco.h"
#include "manager/cadastro_tabelapreco.h"
#include "platform/ui/msgbox.h"
#include "tests/backoffice/cadastro_fixture.h"

#include <QTime>

#include <optional>

namespace {

using qv::adm::TRegistroFaixaHorario;
using qv::adm::TRegistroTabelaPreco;

// Shares the helpers that create tables and bands and read them back. It starts no widget
// application, because the engine tests need none; a test that opens windows calls widgetApp()
// itself first.
class TabelaPrecoTest : public qv::test::CadastroTest {
protected:
    TabelaPrecoTest() { seg.setSistemaID(TQVFSecSistema::kSistemaAdministracao); }

    // A new table saved through the engine; its key, or empty when the save failed.
    QString novaTabela(const QString& descricao, int convenio = 0, int numero = 0)
    {
        TRegistroTabelaPreco registro(ambiente);
        if (!registro.Novo()) return {};
        registro.definirValor(QStringLiteral("DE_TABELAPRECO"), descricao);
        registro.definirValor(QStringLiteral("FL_CONVENIO"), convenio);
        registro.definirValor(QStringLiteral("NU_CONVENIO"), numero);
        // The key is read after the save has succeeded. Callers test the empty string to learn of
        // a refusal and the presenter to learn its reason.
        return registro.Gravar() ? registro.chave() : QString();
    }

    // Counts the inactive rows too, so it shows whether a row was written at all, not whether it
    // is in use.
    qint64 contar(const char* tabela) { return banco().count(QStringLiteral("select count(*) from %1").arg(QLatin1String(tabela))); }

    std::vector<qv::fb::Row> faixasAtivas(const QString& tabela)
    {
        // Tests read these columns by position: 0 description, 1 start, 2 end, 3 value, 4
        // tolerance flag, 5 receipt form, 6 account, 7 key. New columns belong at the end. The
        // order by start puts the tolerance band, which starts at 00:00, in row 0 and the first
        // ordinary band in row 1.
        return banco().rows(QStringLiteral("select DE_TABPRECOHORARIO, HR_INICIO, HR_FIM, VL_TABPRECOHORARIO, "
                                           "FL_TOLERANCIA, FK_FORMARECCONV, FIN_PLCONTA_ID, HANDLE25 "
                                           "from VORAN_TABPRECOHORARIO where FK_CATEGORIA = '%1' and FL_STATUS = 0 "
                                           "order by HR_INICIO, HR_FIM")
                                .arg(tabela));
    }

    // Saves a band of the table through the band engine, answering the gap question as told.
    bool gravarFaixa(const QString& tabela, QTime inicio, QTime fim, int centavos = 100,
                     const std::optional<int>& conta = 1)
    {
        TRegistroFaixaHorario registro(ambiente);
        // The table comes before novaFaixa(), which refuses a band that has none.
        registro.setCodCategoria(tabela);
        if (!registro.novaFaixa()) return false;
        registro.definirValor(QStringLiteral("DE_TABPRECOHORARIO"), QStringLiteral("FAIXA"));
        registro.definirValor(QStringLiteral("HR_INICIO"), inicio);
        registro.definirValor(QStringLiteral("HR_FIM"), fim);
        // Given in cents, so the default 100 is 1.00; a negative amount is let through to try the
        // refusal.
        registro.definirValor(QStringLiteral("VL_TABPRECOHORARIO"), qv::Currency::fromCents(centavos));
        registro.definirValor(QStringLiteral("FK_FORMARECCONV"), QStringLiteral("i000000000000000000000001"));
        // With std::nullopt the account is never set, which is how a test asks for a band without
        // one.
        if (conta) registro.definirValor(QStringLiteral("FIN_PLCONTA_ID"), *conta);
        return registro.Gravar();
    }
};

TEST_F(TabelaPrecoTest, NewTableComesWithItsProductAndToleranceBand)
{
    TRegistroTabelaPreco registro(ambiente);
    ASSERT_TRUE(registro.Novo());
    EXPECT_EQ(registro.valor(QStringLiteral("FL_CONVENIO")).asInt64(), 0);
    EXPECT_EQ(registro.valor(QStringLiteral("NU_VIASTICKETENTRADA")).asInt64(), 1);
    EXPECT_EQ(registro.valor(QStringLiteral("NU_VIASTICKETSAIDA")).asInt64(), 2);
    registro.definirValor(QStringLiteral("DE_TABELAPRECO"), QStringLiteral("CAMINHOES"));
    ASSERT_TRUE(registro.Gravar()) << textos().join(QLatin1Char('|')).toStdString();
    const QString tabela = registro.chave();

    // The join goes through the table's own FAT_PRODUTO_ID, so one row proves both that the
    // product exists and that the table points at it. The product takes its name from the
    // description.
    const auto produto = banco().rows(QStringLiteral("select p.NM_PRODUTO, p.FIN_PLCONTA_ID, p.GEN_SITUACAO_ID "
                                                     "from VORAN_TABELAPRECO t join FAT_PRODUTO p on p.ID = t.FAT_PRODUTO_ID "
                                                     "where t.HANDLE25 = '%1'")
                                          .arg(tabela));
    ASSERT_EQ(produto.size(), 1u);
    EXPECT_EQ(produto[0][0].asString(), QStringLiteral("CAMINHOES"));
    EXPECT_EQ(produto[0][1].asInt64(), 1);
    EXPECT_EQ(produto[0][2].asInt64(), 1);

    const auto faixas = faixasAtivas(tabela);
    // The band nobody typed: one minute from 00:00 to 00:01, free of charge and flagged as
    // tolerance, with receipt form and account already filled.
    ASSERT_EQ(faixas.size(), 1u);
    EXPECT_EQ(faixas[0][0].asString(), QStringLiteral("Tolerancia"));
    EXPECT_EQ(faixas[0][1].asTime(), QTime(0, 0));
    EXPECT_EQ(faixas[0][2].asTime(), QTime(0, 1));
    EXPECT_EQ(faixas[0][3].asCurrency(), qv::Currency());
    EXPECT_EQ(faixas[0][4].asInt64(), 1);
    EXPECT_EQ(faixas[0][5].asString(), QStringLiteral("i000000000000000000000001"));
    EXPECT_EQ(faixas[0][6].asInt64(), 1);

    // The window's band list follows the saved table.
    qv::fb::DataSet* lista = registro.dataSet(qv::adm::kFaixasDaTabela);
    ASSERT_NE(lista, nullptr);
    // The list is reopened by hand before it is counted; nothing here claims that saving refreshes
    // it.
    registro.reabrirDataSet(*lista);
    EXPECT_EQ(lista->recordCount(), 1);

    // Saving it again adds neither product nor band.
    const qint64 produtos = contar("FAT_PRODUTO");
    ASSERT_TRUE(registro.alterar());
    // The new description makes this a real change, so the unchanged counts below come from an
    // update and not from a save with nothing to do.
    registro.definirValor(QStringLiteral("DE_TABELAPRECO"), QStringLiteral("CAMINHOES 2"));
    ASSERT_TRUE(registro.Gravar());
    EXPECT_EQ(contar("FAT_PRODUTO"), produtos);
    EXPECT_EQ(faixasAtivas(tabela).size(), 1u);
}

TEST_F(TabelaPrecoTest, FailureAtEachWriteOfANewTableLeavesNothing)
{
    banco().exec(QStringLiteral("create exception E_FALHA_TESTE 'falha injetada'"));
    // Row counts of the three tables that saving a new price table writes to. Comparing two such
    // lists shows whether a failed save left a row in any of them.
    const auto retrato = [this] {
        return QList<qint64>{contar("FAT_PRODUTO"), contar("VORAN_TABELAPRECO"), contar("VORAN_TABPRECOHORARIO")};
    };
    for (const char* tabela : {"FAT_PRODUTO", "VORAN_TABELAPRECO", "VORAN_TABPRECOHORARIO"}) {
        SCOPED_TRACE(tabela);
        const auto antes = retrato();
        // Firebird runs triggers of one event in order of position, so the high number lets the
        // table's other insert triggers go first and the failure comes as late as it can. Whatever
        // the save wrote before that point has to be undone with it.
        banco().exec(QStringLiteral("create trigger TG_FALHA_TESTE for %1 active before insert position 32000 as "
                                    "begin exception E_FALHA_TESTE; end")
                         .arg(QLatin1String(tabela)));
        EXPECT_TRUE(novaTabela(QStringLiteral("FALHA")).isEmpty());
        // Dropped before the next pass, which creates a trigger of the same name on another table,
        // and before the last save, which has to succeed.
        banco().exec(QStringLiteral("drop trigger TG_FALHA_TESTE"));
        EXPECT_EQ(retrato(), antes);
    }
    // With the triggers gone the same call works, so the refusals above came from the injected
    // failures and not from the data.
    EXPECT_FALSE(novaTabela(QStringLiteral("SEM FALHA")).isEmpty());
}

TEST_F(TabelaPrecoTest, AgreementNeedsANumberOfItsOwn)
{
    const QString primeiro = novaTabela(QStringLiteral("CONVENIO A"), 1, 7);
    ASSERT_FALSE(primeiro.isEmpty());
    const QString inativo = novaTabela(QStringLiteral("CONVENIO VELHO"), 1, 9);
    // Deactivated by SQL after being saved with number 9, to show below that an inactive table
    // does not hold on to its number.
    banco().exec(QStringLiteral("update VORAN_TABELAPRECO set FL_STATUS = 1 where HANDLE25 = '%1'").arg(inativo));
    // Tables saved by one case stay for the next ones, so 9 and 8 are taken once their cases have
    // run. A case added here that expects to be saved needs a number of its own.
    const struct {
        const char* nome;
        int convenio;
        int numero;
        QString recusa;  // empty: saved
    } casos[] = {
        {"not an agreement", 0, 0, {}},
        {"agreement without number", 1, 0, qv::adm::kMsgNumeroConvenio},
        {"negative number", 1, -3, qv::adm::kMsgNumeroConvenio},
        {"number of an active agreement", 1, 7,
         QStringLiteral("O número de convênio 7 já é usado pela tabela \"CONVENIO A\".")},
        {"number of an inactive table", 1, 9, {}},
        {"fresh number", 1, 8, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        presenter->clear();
        const qint64 antes = contar("VORAN_TABELAPRECO");
        // Both sides say "refused": an empty key on the left, an expected message on the right.
        EXPECT_EQ(novaTabela(QStringLiteral("OUTRA"), c.convenio, c.numero).isEmpty(), !c.recusa.isEmpty());
        EXPECT_EQ(contar("VORAN_TABELAPRECO"), antes + (c.recusa.isEmpty() ? 1 : 0));
        if (!c.recusa.isEmpty()) {
            EXPECT_TRUE(textos().contains(c.recusa)) << textos().join(QLatin1Char('|')).toStdString();
        }
    }
    // A table keeps its own number when saved again.
    TRegistroTabelaPreco registro(ambiente);
    // Number 7 is already in the database under this very table, so the check for duplicates must
    // leave out the record being saved.
    ASSERT_TRUE(registro.GetSQL(primeiro));
    ASSERT_TRUE(registro.alterar());
    EXPECT_TRUE(registro.Gravar());
}

TEST_F(TabelaPrecoTest, SearchMatchesTheTextAnywhereAsAParameterAndOnlyActiveTables)
{
    ASSERT_FALSE(novaTabela(QStringLiteral("DIARIA MOTOS")).isEmpty());
    const QString inativa = novaTabela(QStringLiteral("MOTOS ANTIGA"));
    banco().exec(QStringLiteral("update VORAN_TABELAPRECO set FL_STATUS = 1 where HANDLE25 = '%1'").arg(inativa));
    ASSERT_FALSE(novaTabela(QStringLiteral("O'HARA")).isEmpty());
    // Runs the search of the window's own description with one text and returns the names found,
    // trimmed so that padding from the database does not matter.
    const auto listadas = [this](const QString& texto) {
        TExecutorPesquisa pesquisa(banco().db());
        pesquisa.executar(montarConsulta(qv::adm::descricaoPesquisaTabelaPreco(), {texto}));
        QStringList nomes;
        for (pesquisa.dataSet().first(); !pesquisa.dataSet().eof(); pesquisa.dataSet().next())
            nomes.append(pesquisa.dataSet().fieldByName(QStringLiteral("DE_TABELAPRECO")).asString().trimmed());
        return nomes;
    };
    // The text is found in the middle of "DIARIA MOTOS", while "MOTOS ANTIGA", which starts with
    // it, is left out for being inactive.
    EXPECT_EQ(listadas(QStringLiteral("MOTOS")), QStringList{QStringLiteral("DIARIA MOTOS")});
    // An apostrophe pasted into the statement would end its string literal; as a parameter it is a
    // character like the others.
    EXPECT_EQ(listadas(QStringLiteral("'HAR")), QStringList{QStringLiteral("O'HARA")});
    // An empty text filters nothing. These two checks use contains() because the list holds the
    // other active tables as well.
    EXPECT_TRUE(listadas(QString()).contains(QStringLiteral("DIARIA MOTOS")));
    EXPECT_FALSE(listadas(QString()).contains(QStringLiteral("MOTOS ANTIGA")));
}

TEST_F(TabelaPrecoTest, BandsAreCheckedAgainstTheTablesOtherActiveBands)
{
    const QString tabela = novaTabela(QStringLiteral("FAIXAS"));
    ASSERT_FALSE(tabela.isEmpty());
    // Tolerance 00:00-00:01, then the bands are entered.
    EXPECT_TRUE(gravarFaixa(tabela, QTime(0, 1), QTime(1, 0)));
    EXPECT_FALSE(gravarFaixa(tabela, QTime(0, 0), QTime(0, 0))) << "a new band left at its defaults";
    // 00:30 to 02:00 runs into the band 00:01 to 01:00. Merely touching is allowed: that band
    // starts at 00:01, exactly where the tolerance ends.
    EXPECT_FALSE(gravarFaixa(tabela, QTime(0, 30), QTime(2, 0))) << "overlap";
    EXPECT_FALSE(gravarFaixa(tabela, QTime(2, 0), QTime(1, 0))) << "end before start";
    // 01:00 to 02:00 would fit right after the last band, so the value is the one thing wrong
    // here, as the missing account is in the next attempt.
    EXPECT_FALSE(gravarFaixa(tabela, QTime(1, 0), QTime(2, 0), -100)) << "negative value";
    presenter->clear();
    EXPECT_FALSE(gravarFaixa(tabela, QTime(1, 0), QTime(2, 0), 100, std::nullopt)) << "no account";
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Informe a conta destino da faixa: o valor recebido é lançado nessa "
                                                   "conta do plano de contas.")});
    presenter->clear();
    // Queued ahead because the question comes up inside Gravar(). The bands end at 01:00 and the
    // new one starts at 03:00, so the message must name 01:00 to 03:00; answering No leaves the
    // band unsaved.
    presenter->queueAnswer(qv::ui::mrNo);
    EXPECT_FALSE(gravarFaixa(tabela, QTime(3, 0), QTime(4, 0))) << "gap declined";
    ASSERT_FALSE(textos().isEmpty());
    EXPECT_TRUE(textos().join(QLatin1Char('|')).contains(QStringLiteral("01:00 a 03:00"))) << textos().join(QLatin1Char('|')).toStdString();
    presenter->queueAnswer(qv::ui::mrYes);
    EXPECT_TRUE(gravarFaixa(tabela, QTime(3, 0), QTime(4, 0))) << "gap confirmed";
    // Fits exactly between 01:00 and 03:00. No gap is left to ask about, so no answer is queued.
    EXPECT_TRUE(gravarFaixa(tabela, QTime(1, 0), QTime(3, 0))) << "gap filled";
    const auto faixas = faixasAtivas(tabela);
    // The tolerance band and three others. The one saved last sits in row 2, since rows follow the
    // start time and not the order of entry.
    ASSERT_EQ(faixas.size(), 4u);
    EXPECT_EQ(faixas[2][1].asTime(), QTime(1, 0));
    EXPECT_EQ(faixas[3][2].asTime(), QTime(4, 0));
}

TEST_F(TabelaPrecoTest, ToleranceBandIsKeptAndOnlyItsEndChanges)
{
    const QString tabela = novaTabela(QStringLiteral("TOLERANCIA"));
    ASSERT_FALSE(tabela.isEmpty());
    ASSERT_TRUE(gravarFaixa(tabela, QTime(0, 1), QTime(1, 0)));
    const auto faixas = faixasAtivas(tabela);
    const QString tolerancia = faixas[0][7].asString();
    const QString outra = faixas[1][7].asString();

    presenter->clear();
    TRegistroFaixaHorario registro(ambiente);
    // The refused delete still leaves the band loaded in the record, which is why ehTolerancia()
    // answers for it and the edit below needs no new load.
    EXPECT_FALSE(registro.excluirFaixa(tolerancia));
    EXPECT_TRUE(textos().join(QLatin1Char('|')).contains(qv::adm::kMsgExcluirTolerancia));
    EXPECT_TRUE(registro.ehTolerancia());
    EXPECT_EQ(faixasAtivas(tabela).size(), 2u);

    // Ending it at 00:00 does without tolerance; the band after it now leaves a gap to confirm.
    ASSERT_TRUE(registro.alterar());
    registro.definirValor(QStringLiteral("HR_FIM"), QTime(0, 0));
    // With the end moved back to 00:00, the minute up to 00:01, where the next band starts, is
    // covered by no band; the save asks about it and gets this Yes.
    presenter->queueAnswer(qv::ui::mrYes);
    EXPECT_TRUE(registro.Gravar());
    // A band from 00:00 to 00:00 is refused when it is a new one; the tolerance band may have it,
    // meaning no tolerance at all.
    EXPECT_EQ(faixasAtivas(tabela)[0][2].asTime(), QTime(0, 0));

    TRegistroFaixaHorario outraFaixa(ambiente);
    presenter->queueAnswer(qv::ui::mrYes);
    EXPECT_TRUE(outraFaixa.excluirFaixa(outra));
    // Counts active bands, so it holds whether the delete removes the row or just deactivates it.
    // The tolerance band is the one left.
    EXPECT_EQ(faixasAtivas(tabela).size(), 1u);

    presenter->clear();
    // Here setCodCategoria() is never called, so the refusal comes at novaFaixa(), before there is
    // anything to fill in.
    TRegistroFaixaHorario semTabela(ambiente);
    EXPECT_FALSE(semTabela.novaFaixa());
    EXPECT_TRUE(textos().join(QLatin1Char('|')).contains(qv::adm::kMsgFaixaSemTabela));
}

TEST_F(TabelaPrecoTest, DescriptionIsCheckedBeforeAnythingIsWritten)
{
    // This ending is expected in the empty case alone; the other messages tell the operator
    // exactly what to correct and come without it.
    const QString suporte = QStringLiteral("\nSe o problema persistir, entre em contato com o suporte técnico da TAVEK Zarezarare.");
    // The limit is read from Firebird's system tables, in characters and not bytes, so widening
    // the column does not break the test as long as it stays below the 300 characters tried.
    const QString maximo = QStringLiteral("O campo \"Descrição\" aceita no máximo %1 caracteres.")
                               .arg(banco().scalar(QStringLiteral("select f.RDB$CHARACTER_LENGTH from RDB$RELATION_FIELDS r "
                                                                  "join RDB$FIELDS f on f.RDB$FIELD_NAME = r.RDB$FIELD_SOURCE "
                                                                  "where r.RDB$RELATION_NAME = 'VORAN_TABELAPRECO' "
                                                                  "and r.RDB$FIELD_NAME = 'DE_TABELAPRECO'"))
                                        ->asInt64());
    // The euro sign, the stroked t and the emoji have no place in Latin-1, while the accented
    // capitals of the last case do. The emoji takes two UTF-16 units and must be quoted whole. The
    // control character is shown by its visible symbol, U+2401. Its literal is split in two
    // because C is a hexadecimal digit and would otherwise be read as part of the \x01 escape.
    const struct {
        const char* caso;
        // A database value rather than a string, so the first case can pass one that was never
        // filled, and the typed value can be compared as it is at the end.
        qv::fb::Value descricao;
        QString aviso;  // empty: saved
    } casos[] = {
        {"empty", {}, QStringLiteral("É necessário preencher o campo \"Descrição\"") + suporte},
        {"emoji", QStringLiteral("AB🚗C"),
         QStringLiteral("O campo \"Descrição\" contém o caractere \"🚗\", que o banco de dados não aceita.")},
        {"euro sign", QStringLiteral("A€B"),
         QStringLiteral("O campo \"Descrição\" contém o caractere \"€\", que o banco de dados não aceita.")},
        {"t with stroke", QStringLiteral("ŧ"),
         QStringLiteral("O campo \"Descrição\" contém o caractere \"ŧ\", que o banco de dados não aceita.")},
        {"300 characters", QString(300, QLatin1Char('A')), maximo},
        {"pasted control character", QStringLiteral("AB\x01") + QStringLiteral("C"),
         QStringLiteral("O campo \"Descrição\" contém o caractere \"\u2401\", que o banco de dados não aceita.")},
        {"Latin-1 letters", QStringLiteral("ÇÃÉ"), QString()},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        presenter->clear();
        const qint64 tabelas = contar("VORAN_TABELAPRECO");
        const qint64 produtos = contar("FAT_PRODUTO");
        TRegistroTabelaPreco registro(ambiente);
        ASSERT_TRUE(registro.Novo());
        registro.definirValor(QStringLiteral("DE_TABELAPRECO"), c.descricao);
        const bool gravou = registro.Gravar();
        if (c.aviso.isEmpty()) {
            ASSERT_TRUE(gravou) << textos().join(QLatin1Char('|')).toStdString();
            // Read through the product's name, so the accented letters are checked after a round
            // trip to the database and in the copy made from the description.
            EXPECT_EQ(banco().scalar(QStringLiteral("select p.NM_PRODUTO from VORAN_TABELAPRECO t join FAT_PRODUTO p "
                                                    "on p.ID = t.FAT_PRODUTO_ID where t.HANDLE25 = '%1'")
                                         .arg(registro.chave()))
                          ->asString(),
                      c.descricao.asString());
            continue;
        }
        EXPECT_FALSE(gravou);
        // The whole list is compared, so a second message about the same mistake would fail too.
        EXPECT_EQ(textos(), QStringList{c.aviso});
        // The engine knows the field by the name of its editor in the window, not by its column.
        EXPECT_EQ(registro.campoComErro(), QStringLiteral("edtDescricao"));
        // Nothing of the table reached the database, and what was typed is still there to correct.
        EXPECT_EQ(contar("VORAN_TABELAPRECO"), tabelas);
        EXPECT_EQ(contar("FAT_PRODUTO"), produtos);
        EXPECT_TRUE(registro.inserindo());
        EXPECT_EQ(registro.valor(QStringLiteral("DE_TABELAPRECO")), c.descricao);
    }
}

TEST_F(TabelaPrecoTest, ProductNameRefusedByTheServerIsToldAsTheDescription)
{
    // The database empties the product's name behind the screen's back.
    banco().exec(QStringLiteral("create trigger TESTE_PRODUTO_SEM_NOME for FAT_PRODUTO before insert as "
                                "begin new.NM_PRODUTO = null; end"));
    // Counted before the attempt, to show afterwards that the failure at the product left no table
    // behind.
    const qint64 tabelas = contar("VORAN_TABELAPRECO");
    TRegistroTabelaPreco registro(ambiente);
    ASSERT_TRUE(registro.Novo());
    registro.definirValor(QStringLiteral("DE_TABELAPRECO"), QStringLiteral("CARROS"));
    EXPECT_FALSE(registro.Gravar());
    // The description was filled, so this refusal comes from the server, about a column the
    // operator never sees. It is worded for the field on the screen, since the product's name is
    // taken from it.
    EXPECT_EQ(textos(), QStringList{QStringLiteral("É necessário preencher o campo \"Descrição\".")});
    EXPECT_EQ(contar("VORAN_TABELAPRECO"), tabelas);
    EXPECT_EQ(registro.valor(QStringLiteral("DE_TABELAPRECO")).asString(), QStringLiteral("CARROS"));
}

}  // namespace

#include "backoffice/parking/fm_pesq_VORAN_TABPRECOHORARIO.h"
#include "manager/fm_cad_VORAN_TABELAPRECO.h"
#include "tests/support/telas.h"
#include "tests/support/widget_app.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace {

using qv::test::gravarTela;

// Goes through both windows: the table's window must list the tolerance band first, and the band's
// window must leave just the end of that band open to change. The last part shows the exception, a
// tolerance band without an account.
TEST_F(TabelaPrecoTest, WindowListsTheNewTablesToleranceBandAndItsWindowOpensOnlyTheEnd)
{
    qv::test::widgetApp();
    const QString tabela = novaTabela(QStringLiteral("MOTOS"));
    ASSERT_FALSE(tabela.isEmpty());
    ASSERT_TRUE(gravarFaixa(tabela, QTime(0, 1), QTime(1, 0), 500));

    qv::adm::Tfrm_cad_VORAN_TABELAPRECO janela(ambiente, tfEdicaoNormal);
    janela.resize(760, 520);
    janela.show();
    // Lets the event loop run for a moment so that the window is laid out and painted before it is
    // used.
    QTest::qWait(20);
    ASSERT_TRUE(janela.GetSQL(tabela));
    auto* paginas = janela.findChild<QTabWidget*>(QStringLiteral("pgcTabela"));
    auto* grade = janela.findChild<QTableView*>(QStringLiteral("grdFaixas"));
    ASSERT_TRUE(paginas && grade);
    QStringList titulos;
    for (int i = 0; i < paginas->count(); ++i) titulos << paginas->tabText(i);
    EXPECT_EQ(titulos, (QStringList{QStringLiteral("Geral"), QStringLiteral("Faixa de horário geral"),
                                    QStringLiteral("Ticket")}));
    // The table was saved with FL_CONVENIO 0, so there is no agreement number to show.
    EXPECT_FALSE(janela.findChild<QWidget*>(QStringLiteral("edtNumConvenio"))->isVisible());
    paginas->setCurrentIndex(1);
    QTest::qWait(20);
    // The tolerance band and the one saved above, listed once the bands tab is shown.
    ASSERT_EQ(grade->model()->rowCount(), 2);
    EXPECT_EQ(grade->model()->index(0, 0).data().toString(), QStringLiteral("Tolerancia"));
    gravarTela(janela, "adm_cad_tabelapreco");

    qv::adm::Tfrm_cad_VORAN_TABPRECOHORARIO faixa(ambiente, tfEdicaoSimples);
    faixa.resize(480, 300);
    faixa.show();
    // Row 0, column 7 is the key of the tolerance band.
    ASSERT_TRUE(faixa.GetSQL(faixasAtivas(tabela)[0][7].asString()));
    ASSERT_TRUE(faixa.alterar());
    QTest::qWait(20);
    for (const char* objeto : {"edtDescricao", "edtInicio", "edtValor", "lkpFormaRecebimento", "lkpPlanoConta"}) {
        SCOPED_TRACE(objeto);
        EXPECT_FALSE(faixa.findChild<QWidget*>(QLatin1String(objeto))->isEnabled());
    }
    EXPECT_TRUE(faixa.findChild<QWidget*>(QStringLiteral("edtFim"))->isEnabled());
    gravarTela(faixa, "adm_cad_faixahorario_tolerancia");
    // Leaves the edit without saving, so the same window can load the band again below.
    faixa.Cancelar();

    // A tolerance band that older data left without an account gets one, or it could never be saved.
    banco().exec(QStringLiteral("update VORAN_TABPRECOHORARIO set FIN_PLCONTA_ID = null where HANDLE25 = '%1'")
                     .arg(faixasAtivas(tabela)[0][7].asString()));
    ASSERT_TRUE(faixa.GetSQL(faixasAtivas(tabela)[0][7].asString()));
    ASSERT_TRUE(faixa.alterar());
    QTest::qWait(20);
    // Just the missing account opens; the value stays closed, as for any tolerance band.
    EXPECT_TRUE(faixa.findChild<QWidget*>(QStringLiteral("lkpPlanoConta"))->isEnabled());
    EXPECT_FALSE(faixa.findChild<QWidget*>(QStringLiteral("edtValor"))->isEnabled());
    faixa.Cancelar();
}

// The server dropped the connection while the window was open: the band list's reload says
// so and the window stays with the table's typed values; the next reload lists the bands.
TEST_F(TabelaPrecoTest, ConnectionLostAtTheBandListReloadIsToldAndTheWindowStays)
{
    qv::test::widgetApp();
    // Kept in a named variable until the test ends; a temporary would be destroyed at the end of
    // the statement. The callback it receives ignores its text.
    const qv::TFalhaBancoEmVigor falhas{std::make_shared<TFalhaBanco>(banco().conn(), [](const QString&) {})};
    const QString tabela = novaTabela(QStringLiteral("VANS"));
    ASSERT_FALSE(tabela.isEmpty());
    qv::adm::Tfrm_cad_VORAN_TABELAPRECO janela(ambiente, tfEdicaoNormal);
    janela.resize(760, 520);
    janela.show();
    ASSERT_TRUE(janela.GetSQL(tabela));
    auto* paginas = janela.findChild<QTabWidget*>(QStringLiteral("pgcTabela"));
    auto* grade = janela.findChild<QTableView*>(QStringLiteral("grdFaixas"));
    ASSERT_TRUE(paginas && grade);

    // Dropped once the window has loaded the table, so the first statement to meet the dead
    // connection is the band list's reload on the tab change below.
    banco().derrubarConexao();
    presenter->clear();
    paginas->setCurrentIndex(1);
    QTest::qWait(20);
    EXPECT_EQ(textos(), QStringList{QStringLiteral(
                            "A conexão com o banco de dados foi perdida e foi restabelecida. Repita a operação.")});
    EXPECT_TRUE(janela.isVisible());
    // Setting the tab that is already current signals no change in Qt, so the test goes to the
    // first tab and back to cause a second reload.
    paginas->setCurrentIndex(0);
    paginas->setCurrentIndex(1);
    QTest::qWait(20);
    // The tolerance band is listed now, and the message count is still one: the second reload ran
    // on the restored connection without a word.
    EXPECT_EQ(grade->model()->rowCount(), 1);
    EXPECT_EQ(textos().size(), 1);
}

TEST_F(TabelaPrecoTest, NewAccessTableListsEveryOtherTableButNotItself)
{
    qv::test::widgetApp();
    const QString a = novaTabela(QStringLiteral("TABELA A"));
    const QString b = novaTabela(QStringLiteral("TABELA B"));
    const QString inativa = novaTabela(QStringLiteral("TABELA VELHA"));
    ASSERT_FALSE(a.isEmpty() || b.isEmpty() || inativa.isEmpty());
    banco().exec(QStringLiteral("update VORAN_TABELAPRECO set FL_STATUS = 1 where HANDLE25 = '%1'").arg(inativa));
    // Table B now opens a table that is inactive, a state reached here by SQL because the inactive
    // one is not offered for choosing in the list of another table.
    banco().exec(QStringLiteral("update VORAN_TABELAPRECO set FK_TABPRECO_AUTO = '%1' where HANDLE25 = '%2'").arg(inativa, b));

    qv::adm::Tfrm_cad_VORAN_TABELAPRECO janela(ambiente, tfEdicaoNormal);
    janela.show();
    auto* lista = janela.findChild<QComboBox*>(QStringLiteral("lkpTabelaNovoAcesso"));
    ASSERT_NE(lista, nullptr);
    // Reads the list afresh at each call, because its items depend on the table the window has
    // loaded.
    const auto itens = [lista] {
        QStringList nomes;
        for (int i = 0; i < lista->count(); ++i) nomes << lista->itemText(i).trimmed();
        return nomes;
    };
    ASSERT_TRUE(janela.GetSQL(a));
    EXPECT_FALSE(itens().contains(QStringLiteral("TABELA A")));
    EXPECT_TRUE(itens().contains(QStringLiteral("TABELA B")));
    ASSERT_TRUE(janela.GetSQL(b));
    EXPECT_FALSE(itens().contains(QStringLiteral("TABELA B")));
    EXPECT_TRUE(itens().contains(QStringLiteral("TABELA A")));
    // A table left inactive is still shown where it is chosen, and saving keeps it.
    EXPECT_EQ(lista->currentText().trimmed(), QStringLiteral("TABELA VELHA"));
    ASSERT_TRUE(janela.alterar());
    // Saves without touching the choice. If the inactive table had been missing from the list, the
    // save could have cleared the link, and the query below would show it.
    ASSERT_TRUE(janela.Gravar()) << textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(banco().scalar(QStringLiteral("select FK_TABPRECO_AUTO from VORAN_TABELAPRECO where HANDLE25 = '%1'").arg(b))
                  ->asString(),
              inativa);
}

TEST_F(TabelaPrecoTest, BandValueIsTypedAndShownAsMoney)
{
    qv::test::widgetApp();
    const QString tabela = novaTabela(QStringLiteral("VALORES"));
    ASSERT_FALSE(tabela.isEmpty());
    ASSERT_TRUE(gravarFaixa(tabela, QTime(0, 1), QTime(1, 0)));
    // Row 1 is the ordinary band, 00:01 to 01:00; row 0 is the tolerance band, whose value cannot
    // be edited.
    const QString banda = faixasAtivas(tabela)[1][7].asString();
    // The point groups thousands and the comma starts the cents: "1.234,5" is 1234.50, and once
    // saved the field shows it in full as 1.234,50. "12.50" is refused instead of being guessed as
    // 12.50 or 1250. An empty field is not zero either: a free band needs 0,00 typed.
    const struct {
        const char* digitado;
        std::optional<qv::Currency> gravado;  // nothing: refused
        const char* exibido;  // refused: the start of the message
    } casos[] = {
        {"1.234,5", qv::Currency::fromCents(123450), "1.234,50"},
        {"7", qv::Currency::fromInt(7), "7,00"},
        {"12.50", std::nullopt, "Valor inválido no campo \"Valor\": 12.50 (use o formato 1.234,56)."},
        {"", std::nullopt, "Informe o valor da faixa (0,00 quando não for cobrada)."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        presenter->clear();
        qv::adm::Tfrm_cad_VORAN_TABPRECOHORARIO faixa(ambiente, tfEdicaoSimples);
        faixa.show();
        ASSERT_TRUE(faixa.GetSQL(banda));
        ASSERT_TRUE(faixa.alterar());
        faixa.findChild<QLineEdit*>(QStringLiteral("edtValor"))->setText(QString::fromUtf8(c.digitado));
        // Saved exactly when the case names a value; the messages are printed if the two disagree.
        EXPECT_EQ(faixa.Gravar(), c.gravado.has_value()) << textos().join(QLatin1Char('|')).toStdString();
        const qv::fb::Value valor = faixasAtivas(tabela)[1][3];
        if (c.gravado) {
            EXPECT_EQ(valor.asCurrency(), *c.gravado);
            EXPECT_EQ(faixa.findChild<QLineEdit*>(QStringLiteral("edtValor"))->text(), QString::fromUtf8(c.exibido));
        } else {
            ASSERT_FALSE(textos().isEmpty());
            // Compares the beginning alone, so text added after the message does not matter here.
            EXPECT_TRUE(textos().front().startsWith(QString::fromUtf8(c.exibido))) << textos().front().toStdString();
            faixa.Cancelar();
        }
    }
}

// Typed as operators type them: every key reaches the field, and saving keeps what was typed
// or tells at the field, which keeps the focus, why not, writing nothing.
TEST_F(TabelaPrecoTest, TypedBandValueAndCopiesAreKeptOrRefusedAtTheirField)
{
    qv::test::widgetApp();
    const QString tabela = novaTabela(QStringLiteral("DIGITADOS"));
    ASSERT_FALSE(tabela.isEmpty());
    ASSERT_TRUE(gravarFaixa(tabela, QTime(0, 1), QTime(1, 0), 1100));
    const QString banda = faixasAtivas(tabela)[1][7].asString();
    // Reads both the band's value and the number of copies as Currency, so one comparison serves
    // both: 3 copies are Currency::fromInt(3).
    const auto gravadoEm = [this](const QString& sql) { return banco().scalar(sql)->asCurrency(); };
    const QString valorDaFaixa =
        QStringLiteral("select VL_TABPRECOHORARIO from VORAN_TABPRECOHORARIO where HANDLE25 = '%1'").arg(banda);
    const QString viasDaTabela =
        QStringLiteral("select NU_VIASTICKETENTRADA from VORAN_TABELAPRECO where HANDLE25 = '%1'").arg(tabela);
    // "1.000" is a thousand, not one. Of the two long copy numbers, one is too big even for 64
    // bits and the other just for 32, where the limit is 2147483647; both must give the same
    // message. "-1" is a number outside the range, whereas "-" and "2e3" are not accepted as
    // numbers, so their message differs.
    const struct {
        const char* objeto;
        const char* texto;
        std::optional<qv::Currency> gravado;  // none: refused, the stored value stays
        const char* aviso;
    } casos[] = {
        {"edtValor", "1.000", qv::Currency::fromInt(1000), nullptr},
        {"edtValor", "-5", std::nullopt, "O campo \"Valor\" não aceita valor negativo: -5."},
        {"edtValor", "12,345", std::nullopt, "O campo \"Valor\" aceita no máximo duas casas decimais: 12,345."},
        {"edtValor", "1,000.00", std::nullopt, "Valor inválido no campo \"Valor\": 1,000.00 (use o formato 1.234,56)."},
        {"edtValor", "99999999999999", std::nullopt, "O campo \"Valor\" aceita no máximo 9.999.999.999,99."},
        {"edtViasEntrada", " 3 ", qv::Currency::fromInt(3), nullptr},
        {"edtViasEntrada", "0", qv::Currency(), nullptr},
        {"edtViasEntrada", "99999999999999999999", std::nullopt,
         "O campo \"Núm. vias entrada\" aceita números de 0 a 2147483647."},
        {"edtViasEntrada", "9999999999", std::nullopt, "O campo \"Núm. vias entrada\" aceita números de 0 a 2147483647."},
        {"edtViasEntrada", "-1", std::nullopt, "O campo \"Núm. vias entrada\" aceita números de 0 a 2147483647."},
        {"edtViasEntrada", "-", std::nullopt, "Número inválido no campo \"Núm. vias entrada\": -."},
        {"edtViasEntrada", "2e3", std::nullopt, "Número inválido no campo \"Núm. vias entrada\": 2e3."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        presenter->clear();
        // The field decides the rest of the case: which window opens, which record it loads and
        // which query reads the stored value.
        const bool faixa = QLatin1String(c.objeto) == QLatin1String("edtValor");
        const QString sql = faixa ? valorDaFaixa : viasDaTabela;
        // Read anew for each case, because an accepted case changes what is stored: after "1.000"
        // the refused values must leave 1000 in place, not the original 11.00.
        const qv::Currency antes = gravadoEm(sql);
        std::unique_ptr<Tfrm_FormBasicoEdicao> janela;
        if (faixa)
            janela = std::make_unique<qv::adm::Tfrm_cad_VORAN_TABPRECOHORARIO>(ambiente, tfEdicaoSimples);
        else
            janela = std::make_unique<qv::adm::Tfrm_cad_VORAN_TABELAPRECO>(ambiente, tfEdicaoNormal);
        janela->show();
        ASSERT_TRUE(janela->GetSQL(faixa ? banda : tabela));
        ASSERT_TRUE(janela->alterar());
        auto* campo = janela->findChild<QLineEdit*>(QLatin1String(c.objeto));
        ASSERT_NE(campo, nullptr);
        campo->setFocus();
        // Selects the present text so that the typing replaces it. The keys are sent one by one
        // because setText() goes past a validator, and a key swallowed by the field would go
        // unnoticed.
        campo->selectAll();
        QTest::keyClicks(campo, QString::fromUtf8(c.texto));
        EXPECT_EQ(campo->text(), QString::fromUtf8(c.texto)) << "every key reaches the field";
        // A real click on the button, as the operator does it; after a refusal the focus must be
        // at the field, whatever the click did to it.
        QTest::mouseClick(janela->findChild<QPushButton*>(QStringLiteral("btnSalvar")), Qt::LeftButton);
        if (c.gravado) {
            EXPECT_TRUE(textos().isEmpty()) << textos().join(QLatin1Char('|')).toStdString();
            EXPECT_FALSE(janela->registro().emEdicao());
            EXPECT_EQ(gravadoEm(sql), *c.gravado);
            continue;
        }
        EXPECT_EQ(textos(), QStringList{QString::fromUtf8(c.aviso)});
        // Refused means still in edit, with the typed text untouched and the stored value as
        // before, so the operator can correct it on the spot.
        EXPECT_TRUE(janela->registro().emEdicao());
        EXPECT_EQ(janela->focusWidget(), campo);
        EXPECT_EQ(campo->text(), QString::fromUtf8(c.texto));
        EXPECT_EQ(gravadoEm(sql), antes);
        if (QLatin1String(c.texto) == QLatin1String("9999999999"))
            qv::test::gravarTela(*janela, QStringLiteral("tabelapreco_vias_recusadas"));
        // Gives up the refused edit before the window is destroyed at the end of the pass.
        janela->Cancelar();
    }
}

TEST_F(TabelaPrecoTest, F5InTheBandWindowOpensTheChosenBand)
{
    qv::test::widgetApp();
    const QString tabela = novaTabela(QStringLiteral("BUSCA"));
    ASSERT_FALSE(tabela.isEmpty());
    ASSERT_TRUE(gravarFaixa(tabela, QTime(0, 1), QTime(2, 0), 1500));
    const QString escolhida = faixasAtivas(tabela)[1][7].asString();

    qv::adm::Tfrm_cad_VORAN_TABPRECOHORARIO faixa(ambiente, tfEdicaoSimples);
    faixa.show();
    QTest::qWait(20);
    presenter->clear();
    bool aberta = false;
    // Queued before the key press because F5 opens a modal search, and keyClick() returns after
    // that search closes. The timer fires inside the search's own event loop and plays the
    // operator there.
    QTimer::singleShot(0, [&] {
        auto* pesquisa = dynamic_cast<Tfrm_pesq_VORAN_TABPRECOHORARIO*>(QApplication::activeModalWidget());
        // A failed assertion leaves just this lambda, not the test; aberta then stays false and
        // the check after the key press reports it as well.
        ASSERT_NE(pesquisa, nullptr);
        aberta = true;
        const int coluna = pesquisa->qry_Pesquisa().fieldIndex(QStringLiteral("HANDLE25"));
        // Finds the row by key rather than by position, so the order of the search results does
        // not matter.
        for (int i = 0; i < pesquisa->grade().model()->rowCount(); ++i)
            if (pesquisa->qry_Pesquisa().row(i)[size_t(coluna)].asString().trimmed() == escolhida)
                pesquisa->grade().setCurrentIndex(pesquisa->grade().model()->index(i, 0));
        // Closes the search with the chosen row; without it the key press below would never
        // return.
        pesquisa->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
    });
    QTest::keyClick(&faixa, Qt::Key_F5);
    EXPECT_TRUE(aberta);
    EXPECT_TRUE(textos().isEmpty()) << textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(faixa.registro().chave(), escolhida);
    // The 1500 cents saved above, so the band's fields were filled and not just its key taken.
    EXPECT_EQ(faixa.findChild<QLineEdit*>(QStringLiteral("edtValor"))->text(), QStringLiteral("15,00"));
}

TEST_F(TabelaPrecoTest, F10TypesTheNewTableFromItsDescriptionWhereverTheFocusWas)
{
    qv::test::widgetApp();
    qv::adm::Tfrm_cad_VORAN_TABELAPRECO janela(ambiente, tfEdicaoNormal);
    janela.show();
    janela.activateWindow();
    // Qt reports no focus widget while none of the program's windows is active, so the checks
    // below need this one to be active first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    auto* paginas = janela.findChild<QTabWidget*>(QStringLiteral("pgcTabela"));
    auto* descricao = janela.findChild<QLineEdit*>(QStringLiteral("edtDescricao"));
    ASSERT_TRUE(paginas && descricao);
    // The operator was on the bands, then clicks the "Geral" tab and presses F10.
    paginas->setCurrentIndex(1);
    QTabBar* abas = paginas->tabBar();
    // Clicks the middle of the first tab instead of calling setCurrentIndex(), since a click can
    // move the focus as it does for the operator.
    QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(0).center());
    ASSERT_EQ(paginas->currentIndex(), 0);
    // Whatever holds the focus then, the tabs here.
    abas->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), abas);
    // Sent to the tabs, not to the window, so F10 must work from a widget that has no use for it.
    QTest::keyClick(abas, Qt::Key_F10);
    ASSERT_TRUE(janela.registro().inserindo());
    EXPECT_EQ(QApplication::focusWidget(), descricao);
    // Typed into whatever has the focus, so the text lands in the description just when F10 really
    // took the focus there.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("VANS"));
    EXPECT_EQ(descricao->text(), QStringLiteral("VANS"));
}

}  // namespace
