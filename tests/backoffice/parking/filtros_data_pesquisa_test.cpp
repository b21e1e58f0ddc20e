/*
 * Runs three search windows against a small seeded database to check how their date filters treat
 * typed text when Enter is pressed. The fixture constructor inserts rows in pairs that differ by
 * date, and a table of cases then names a window, its date field, a valid text, an impossible one
 * and the message expected. One loop drives each case through the same steps: a valid search that
 * must leave one row, then an impossible date that must leave that result alone. The second step
 * depends on the first, since the row it checks for was put in the grid by the valid search.
 */
#include "backoffice/cash/fm_pesq_CAIXAGERAL.h"
#include "backoffice/cash/fm_pesq_CAIXA_LANCAMENTO.h"
#include "backoffice/parking/fm_pesq_VORAN_MOVTO.h"
#include "platform/ui/qt/editor_data.h"
#include "tests/backoffice/cadastro_fixture.h"
#include "tests/support/widget_app.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// Two stays of one plate on two days, two general registers opened on two days, and two cash
// entries a month apart: each date filter below leaves one of each pair.
class FiltrosDataPesquisaTest : public qv::test::CadastroTest {
protected:
    FiltrosDataPesquisaTest()
    {
        // Qt needs a QApplication before the first widget is constructed, so this comes ahead of
        // the seeding and the windows.
        qv::test::widgetApp();
        const QString tabela = novaTabelaPreco("ROTATIVO", novoProduto("ESTACIONAMENTO"));
        for (const char* entrada : {"2026-03-05 10:00:00", "2026-03-06 10:00:00"}) {
            banco().exec(QStringLiteral("insert into VORAN_MOVTO (ID, HANDLE25, FK_EMPRESA, DE_PLACA, DH_ENTRADA, FK_CATEGORIA, "
                                        "FK_SITUACAO, FL_STATUS, FL_INTEGRACAO) values (gen_id(GEN_VORAN_MOVTO_ID, 1), '%1', "
                                        "'i000000000000000000000001', 'ABC1234', '%2', '%3', 'i000000000000000000000001', 0, 1)")
                             .arg(banco().db().getGenerator(QStringLiteral("VORAN_MOVTO")), QLatin1String(entrada), tabela));
        }
        for (const auto& [id, abertura] : {std::pair{1, "2026-12-10 07:00"}, std::pair{2, "2026-12-12 07:00"}}) {
            banco().exec(QStringLiteral("insert into FIN_CAIXA (ID, SEG_USUARIO_ID_ABERTURA, DH_ABERTURA, GEN_SITUACAO_ID) "
                                        "values (%1, %2, '%3', 1)").arg(id).arg(idLogado, QLatin1String(abertura)));
        }
        // Operator register 7 hangs on general register 1, and both cash entries below refer to
        // it, so it goes in between them.
        banco().exec(QStringLiteral("insert into FIN_CAIXAOPERADOR (ID, FIN_CAIXA_ID, DH_ABERTURA, VL_ABERTURA, SEG_USUARIO_ID, "
                                    "GEN_SITUACAO_ID) values (7, 1, '2026-12-10 07:00', 0, %1, 1)").arg(idLogado));
        for (const auto& [id, quando] : {std::pair{1, "2026-01-10 10:00"}, std::pair{2, "2026-02-10 10:00"}}) {
            banco().exec(QStringLiteral("insert into FIN_MOVTO (ID, FIN_CAIXAOPERADOR_ID, VL_MOVTO, DH_MOVTO, DE_HISTORICO, "
                                        "TP_LANCAMENTO, FL_VINCULADO, GEN_SIT_LANC, GEN_SITUACAO_ID) values "
                                        "(%1, 7, 0, '%2', 'Entrada', 1, 0, 101, 1)").arg(id).arg(QLatin1String(quando)));
        }
    }

    // W must derive from Tfrm_FormBasicoPesquisa and be constructible from ambiente. The window is
    // built when the returned function is called, not when the table is filled; the function
    // captures this, so it must not outlive the fixture.
    template <class W>
    std::function<std::unique_ptr<Tfrm_FormBasicoPesquisa>()> janela()
    {
        return [this] { return std::make_unique<W>(ambiente); };
    }
};

// Enter in a date filter searches; a date that is no date is refused by the field's name and
// keeps the search that was on show, rather than searching without that filter.
TEST_F(FiltrosDataPesquisaTest, DataImpossivelRecusadaEEnterFiltra)
{
    // The valid texts also vary in form: 05/03/26 has a two-digit year and must find the stay of
    // 2026-03-05, while 12122026 has no separators and must find the register opened on
    // 2026-12-12. The impossible ones are well formed but name days the calendar lacks, such as 31
    // June.
    const struct {
        const char* nome;
        std::function<std::unique_ptr<Tfrm_FormBasicoPesquisa>()> abrir;
        std::function<void(Tfrm_FormBasicoPesquisa&)> preparar;  // the other filters
        const char* campo;
        QString valida;
        QString impossivel;
        QString mensagem;
    } casos[] = {
        {"movement search, with the plate", janela<Tfrm_pesq_VORAN_MOVTO>(),
         [](Tfrm_FormBasicoPesquisa& j) { j.findChild<QLineEdit*>(QStringLiteral("edtPlaca"))->setText(QStringLiteral("ABC1234")); },
         "edtDataAcesso", QStringLiteral("05/03/26"), QStringLiteral("31/06/2027"),
         QStringLiteral("Data inválida no campo \"Data do acesso\": 31/06/2027 (use o formato dd/mm/aaaa).")},
        {"general register search", janela<Tfrm_pesq_CAIXAGERAL>(), {}, "edtAbertura", QStringLiteral("12122026"),
         QStringLiteral("31/04/2026"),
         QStringLiteral("Data inválida no campo \"Abertura\": 31/04/2026 (use o formato dd/mm/aaaa).")},
        {"cash entry search", janela<TfRm_pesq_CAIXA_LANCAMENTO>(),
         [](Tfrm_FormBasicoPesquisa& j) {
             // This end date lies after both entries, January's and February's, so only the start
             // date can exclude the January one.
             j.findChild<qv::ui::EditorData*>(QStringLiteral("edtDataFinal"))->setText(QStringLiteral("28/02/2026 23:59"));
         },
         "edtDataInicio", QStringLiteral("01/02/2026 00:00"), QStringLiteral("30/02/2026 00:00"),
         QStringLiteral("Data inválida no campo \"Data início\": 30/02/2026 00:00 (use o formato dd/mm/aaaa hh:mm).")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // The previous case ended with a message on record, which would fail the isEmpty check
        // below.
        presenter->clear();
        const std::unique_ptr<Tfrm_FormBasicoPesquisa> j = c.abrir();
        j->show();
        // A child widget receives keyboard focus only in an active window, so activation and its
        // events come before setFocus.
        QApplication::setActiveWindow(j.get());
        QCoreApplication::processEvents();
        // The register case has no other filter, and calling an empty std::function would throw.
        if (c.preparar) c.preparar(*j);
        auto* campo = j->findChild<qv::ui::EditorData*>(QLatin1String(c.campo));
        ASSERT_NE(campo, nullptr);

        campo->setFocus();
        campo->setText(c.valida);
        QTest::keyClick(campo, Qt::Key_Return);
        EXPECT_EQ(j->grade().model()->rowCount(), 1) << "Enter in the date filter searches";
        EXPECT_TRUE(textos().isEmpty());

        campo->setText(c.impossivel);
        QTest::keyClick(campo, Qt::Key_Return);
        EXPECT_EQ(textos(), QStringList{c.mensagem});
        // Without the date filter both rows of the pair would match, giving 2; an emptied grid
        // would give 0.
        EXPECT_EQ(j->grade().model()->rowCount(), 1) << "the filter was dropped";
        EXPECT_EQ(j->focusWidget(), campo);
        j->hide();
    }
}

}  // namespace
