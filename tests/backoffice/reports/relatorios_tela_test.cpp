#include "backoffice/cash/fm_CaixaGeral.h"
#include "backoffice/cash/fm_FechamentoCaixa.h"
#include "backoffice/framework/relatorios_pagina.h"
#include "backoffice/reports/fm_relFINFechamentoCaixa.h"
#include "backoffice/reports/fm_relVORANFaturamentoMes.h"
#include "backoffice/reports/fm_relVORANMovtoPeriodo.h"
#include "core/un_dbfuncoesFIB.h"
#include "platform/report/render.h"
#include "platform/report/report_preview.h"
#include "platform/ui/qt/editor_data.h"
#include "services/un_FuncoesFinanceiro.h"
#include "tests/backoffice/cadastro_fixture.h"
#include "tests/backoffice/caixa_sem_perguntas.h"
#include "tests/platform/ini/qstring_print.h"
#include "tests/support/telas.h"
#include "tests/support/widget_app.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

using qv::test::pastaTelas;

using qv::Currency;
using qv::report::toText;

Currency c(std::int64_t centavos) { return Currency::fromCents(centavos); }

const QDateTime kEmissao(QDate(2026, 5, 2), QTime(9, 30, 15));

// The lines of the laid-out text whose band kind is `tipo`, without their positions.
QStringList bandas(const QString& texto, const QString& tipo)
{
    QStringList out;
    for (const QString& linha : texto.split(QLatin1Char('\n'))) {
        const QString resto = linha.mid(13);
        if (resto.startsWith(tipo + QLatin1Char(' '))) out << resto.mid(14).trimmed();
    }
    return out;
}

TCabecalhoRelatorio cabecalho()
{
    return {QStringLiteral("Quadrivo(V-1.3.8.5)"), QStringLiteral("Estacionamento Centro"), {}};
}

TEST(RelatorioPagina, FaturamentoMensalAgrupaPorMesComSomasExatas)
{
    const std::vector<TLinhaFaturamentoMes> linhas{
        {QDate(2026, 3, 1), QStringLiteral("AVULSO HORA"), c(300), c(1135), c(1000)},
        {QDate(2026, 3, 1), QStringLiteral("MENSAL"), c(200), c(300), c(500)},
        {QDate(2026, 4, 1), QStringLiteral("AVULSO HORA"), c(100), c(410), {}},
        {QDate(2026, 4, 1), QStringLiteral("MENSAL"), c(100), {}, c(15001)},
    };
    qv::report::Report r = relatorioFaturamentoMes(cabecalho(), QStringLiteral("Todos"), QDate(2026, 3, 1), QDate(2026, 4, 30), linhas);
    r.setPrintTime(kEmissao);
    const QString texto = toText(r.prepare());
    EXPECT_EQ(bandas(texto, QStringLiteral("title")),
              QStringList({"Faturamento por mês | Emissão: 02/05/2026 09:30:15 | Estacionamento Centro | Periodo: | "
                           "De 01/03/2026 até 30/04/2026 | Operador: | Todos"}));
    EXPECT_EQ(bandas(texto, QStringLiteral("groupHeader")),
              QStringList({"Mês: março/2026 | Descrição | Qtde | PÓS | Avulso | Total",
                           "Mês: abril/2026 | Descrição | Qtde | PÓS | Avulso | Total"}));
    EXPECT_EQ(bandas(texto, QStringLiteral("detail")),
              QStringList({"AVULSO HORA | 3 | R$ 11,35 | R$ 10,00 | R$ 21,35", "MENSAL | 2 | R$ 3,00 | R$ 5,00 | R$ 8,00",
                           "AVULSO HORA | 1 | R$ 4,10 | R$ 0,00 | R$ 4,10", "MENSAL | 1 | R$ 0,00 | R$ 150,01 | R$ 150,01"}));
    EXPECT_EQ(bandas(texto, QStringLiteral("groupFooter")),
              QStringList({"5 | R$ 14,35 | R$ 15,00 | R$ 29,35", "2 | R$ 4,10 | R$ 150,01 | R$ 154,11"}));
    EXPECT_EQ(bandas(texto, QStringLiteral("summary")), QStringList({"Total geral: | 7 | R$ 18,45 | R$ 165,01 | R$ 183,46"}));
    EXPECT_EQ(bandas(texto, QStringLiteral("pageFooter")), QStringList({"Quadrivo(V-1.3.8.5) | 1 de 1"}));
}

TEST(RelatorioPagina, AcessosRepetemCabecalhoDeColunasEFechamComTotais)
{
    std::vector<TLinhaAcesso> linhas;
    for (int i = 0; i < 80; ++i) {
        TLinhaAcesso l;
        l.nmProduto = QStringLiteral("AVULSO HORA");
        l.dePlaca = QStringLiteral("AAA%1").arg(i, 4, 10, QLatin1Char('0'));
        l.dhEntrada = QDateTime(QDate(2026, 3, 5), QTime(8, 0));
        l.dhSaida = l.dhEntrada.addSecs(50 * 60);
        l.tmPermanencia = QStringLiteral("50 min");
        l.vlCp = c(1);
        l.vlAvulso = c(1233);
        l.vlTotal = c(1234);
        linhas.push_back(l);
    }
    const qv::report::PreparedReport pronto =
        relatorioAcessoPeriodo(cabecalho(), {QStringLiteral("De 05/03/2026 Até 05/03/2026"), {}, {}, {}}, linhas).prepare();
    ASSERT_GE(pronto.pageCount(), 2);
    const QString texto = toText(pronto);
    EXPECT_EQ(bandas(texto, QStringLiteral("columnHeader")).size(), static_cast<qsizetype>(pronto.pageCount()));
    EXPECT_EQ(bandas(texto, QStringLiteral("columnHeader")).first(),
              "Placa | Entrada | Saída | Permanencia | Tabela | Credenciado | PÓS | Avulso | Total");
    EXPECT_EQ(bandas(texto, QStringLiteral("detail")).first(),
              "AAA0000 | 05/03/2026 08:00:00 | 05/03/2026 08:50:00 | 50 min | AVULSO HORA |  | 0,01 | 12,33 | 12,34");
    // 80 stays of 50 minutes; sums exact to the cent.
    EXPECT_EQ(bandas(texto, QStringLiteral("summary")), QStringList({"Qtde: 80 | 66 hr, 40 min | 0,80 | 986,40 | 987,20"}));
    EXPECT_TRUE(texto.contains(QStringLiteral("Periodo Saída: | De 05/03/2026 Até 05/03/2026")));
}

TEST(RelatorioPagina, PreviaNoTituloEnquantoOCaixaNaoFecha)
{
    TCaixaOperadorResumo aberto;
    aberto.id = 7;
    aberto.operador = QStringLiteral("ana");
    aberto.abertura = QDateTime(QDate(2026, 3, 5), QTime(8, 0));
    TCaixaOperadorResumo fechado = aberto;
    fechado.fechamento = QDateTime(QDate(2026, 3, 5), QTime(18, 0));
    struct Caso {
        const char* nome;
        std::optional<TCaixaOperadorResumo> caixa;
        const char* titulo;
    };
    const Caso casos[] = {
        {"no register", std::nullopt, "Fechamento de caixa(PRÉVIA)"},
        {"open register", aberto, "Fechamento de caixa(PRÉVIA)"},
        {"closed register", fechado, "Fechamento de caixa"},
    };
    TFigurasFechamento figuras;
    figuras.vlAbertura = c(8000);
    figuras.contas.contas = {{1, std::nullopt, QStringLiteral("1 - Receita"), c(5000)}};
    figuras.contas.receitas = c(5000);
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const QString texto = toText(relatorioFechamentoCaixa(cabecalho(), caso.caixa, figuras).prepare());
        EXPECT_TRUE(bandas(texto, QStringLiteral("title")).first().startsWith(QString::fromUtf8(caso.titulo) + QStringLiteral(" | ")));
        EXPECT_TRUE(texto.contains(QStringLiteral("Fundo de caixa: R$  | 80,00 | Receita: R$  | 50,00")));
    }
    TCaixaGeralRelatorio geral{aberto.abertura, std::nullopt, {aberto}, figuras};
    EXPECT_TRUE(toText(relatorioCaixaGeral(cabecalho(), geral).prepare()).contains(QStringLiteral("Fechamento de caixa geral(PRÉVIA) |")));
    geral.fechamento = fechado.fechamento;
    EXPECT_TRUE(toText(relatorioCaixaGeral(cabecalho(), geral).prepare()).contains(QStringLiteral("Fechamento de caixa geral |")));
}

class RelatoriosTelaTest : public qv::test::CadastroTest {
protected:
    RelatoriosTelaTest()
    {
        qv::test::widgetApp();
        banco().exec(QStringLiteral("update EMPRESA set NM_EMPRESA = 'Estacionamento Centro' where HANDLE25 = 'i000000000000000000000001'"));
        banco().exec(QStringLiteral("insert into FIN_CAIXA (ID, SEG_USUARIO_ID_ABERTURA, DH_ABERTURA, GEN_SITUACAO_ID) "
                                    "values (1, %1, current_timestamp, 1)").arg(idLogado));
        banco().exec(QStringLiteral("insert into FIN_CAIXAOPERADOR (ID, FIN_CAIXA_ID, DH_ABERTURA, VL_ABERTURA, SEG_USUARIO_ID, "
                                    "GEN_SITUACAO_ID) values (7, 1, current_timestamp, 80, %1, 1)").arg(idLogado));
        // Casual stays that left today: two not billed with an agreement receivable, one without value.
        const char* placas[] = {"ABC1234", "DEF5678", "GHI9012"};
        const char* valores[] = {"12.5", "7.35", nullptr};
        for (int i = 0; i < 3; ++i) {
            banco().exec(QStringLiteral("insert into VORAN_MOVTO (HANDLE25, ID, DE_PLACA, DH_ENTRADA, DH_SAIDA, FK_SITUACAO, "
                                        "FK_EMPRESA, FL_STATUS, FIN_CAIXAOPERADOR_ID, VL_CP) values ('M%1', %1, '%2', "
                                        "dateadd(-96 minute to cast('today' as timestamp) + 1), "
                                        "dateadd(-1 minute to cast('today' as timestamp) + 1), 'i000000000000000000000004', 'i000000000000000000000001', 0, 7, %3)")
                             .arg(i + 1)
                             .arg(QLatin1String(placas[i]), valores[i] ? QLatin1String(valores[i]) : QLatin1String("null")));
            if (valores[i]) {
                banco().exec(QStringLiteral("insert into VORAN_CONVENIORECEBER (HANDLE25, ID, VL_RECEBER, FK_MOVTO, FK_SITUACAO, "
                                            "FL_STATUS, DH_LANC) values ('R%1', %1, %2, 'M%1', 'i000000000000000000000001', 0, "
                                            "current_timestamp)").arg(i + 1).arg(QLatin1String(valores[i])));
            }
        }
    }

    static void mostrarResultado(QWidget& tela)
    {
        tela.findChild<QPushButton*>(QStringLiteral("btnVisualizar"))->click();
    }

    static const qv::report::PreparedReport& preview(QWidget& tela)
    {
        return tela.findChild<qv::report::ReportPreview*>(QStringLiteral("frxPreview"))->report();
    }
};

TEST_F(RelatoriosTelaTest, AcessosDoFiltroAoPreviewEAPlanilha)
{
    Tfrm_relVORANMovtoPeriodo tela(ambiente, cabecalho());
    tela.resize(1200, 800);
    tela.show();
    EXPECT_EQ(tela.windowTitle().contains(QStringLiteral("Relatótio de acessos")), true);
    EXPECT_FALSE(tela.findChild<QComboBox*>(QStringLiteral("cbxVeiculo"))->isEnabled());
    EXPECT_FALSE(tela.findChild<QComboBox*>(QStringLiteral("cbxCartao"))->isEnabled());
    tela.grab().save(pastaTelas() + QStringLiteral("/relatorio_acessos_filtro.png"));

    mostrarResultado(tela);
    const QString texto = toText(preview(tela));
    EXPECT_EQ(bandas(texto, QStringLiteral("detail")).size(), 3);
    EXPECT_TRUE(texto.contains(QStringLiteral("Qtde: 3 | 4 hr, 45 min | 19,85 | 0,00 | 19,85"))) << qPrintable(texto);
    tela.grab().save(pastaTelas() + QStringLiteral("/relatorio_acessos_resultado.png"));
    qv::report::renderPage(preview(tela), 0, 80).save(pastaTelas() + QStringLiteral("/relatorio_acessos_pagina.png"));

    // A plate that no stay has: an empty result, and nothing to export.
    tela.findChild<QTabWidget*>(QStringLiteral("pgcPrincipal"))->setCurrentIndex(0);
    tela.findChild<QLineEdit*>(QStringLiteral("edtPlaca"))->setText(QStringLiteral("ZZZ0000"));
    mostrarResultado(tela);
    EXPECT_TRUE(tela.resultado().empty());
    QTemporaryDir pasta;
    int perguntas = 0;
    tela.setEscolhaArquivo([&] { ++perguntas; return pasta.filePath(QStringLiteral("vazio.xls")); });
    tela.exportarExcel();
    EXPECT_EQ(perguntas, 0);

    tela.findChild<QTabWidget*>(QStringLiteral("pgcPrincipal"))->setCurrentIndex(0);
    tela.findChild<QLineEdit*>(QStringLiteral("edtPlaca"))->clear();
    mostrarResultado(tela);
    for (const QString& nome : {QStringLiteral("  "), pasta.filePath(QStringLiteral("acessos.xls"))}) {
        tela.setEscolhaArquivo([nome] { return nome; });
        tela.exportarExcel();
    }
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files), QStringList({"acessos.xls"}));
}

// A typed date that is no date refuses the report, naming its field, instead of dropping that
// bound and widening the report.
TEST_F(RelatoriosTelaTest, DataImpossivelRecusaORelatorioEmVezDeSoltarOFiltro)
{
    Tfrm_relVORANMovtoPeriodo tela(ambiente, cabecalho());
    tela.show();
    const struct {
        const char* campo;
        QString texto;
        QString mensagem;
    } casos[] = {
        {"edtSaidaDe", QStringLiteral("31/06/2026"),
         QStringLiteral("Data inválida no campo \"Data de saída (de)\": 31/06/2026 (use o formato dd/mm/aaaa).")},
        {"edtSaidaAte", QStringLiteral("31/11/2026"),
         QStringLiteral("Data inválida no campo \"Data de saída (até)\": 31/11/2026 (use o formato dd/mm/aaaa).")},
        {"edtEntradaDe", QStringLiteral("29/02/2026"),
         QStringLiteral("Data inválida no campo \"Data de entrada (de)\": 29/02/2026 (use o formato dd/mm/aaaa).")},
        {"edtEntradaAte", QStringLiteral("31/12/9999"),
         QStringLiteral("Data inválida no campo \"Data de entrada (até)\": 31/12/9999 (use o formato dd/mm/aaaa).")},
        {"edtFaturamentoDe", QStringLiteral("00/01/2026"),
         QStringLiteral("Data inválida no campo \"Data de faturamento (de)\": 00/01/2026 (use o formato dd/mm/aaaa).")},
        {"edtFaturamentoAte", QStringLiteral("1301"),
         QStringLiteral("Data inválida no campo \"Data de faturamento (até)\": 1301 (use o formato dd/mm/aaaa).")},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.campo);
        presenter->clear();
        auto* campo = tela.findChild<qv::ui::EditorData*>(QLatin1String(caso.campo));
        ASSERT_NE(campo, nullptr);
        const QString antes = campo->text();
        tela.findChild<QTabWidget*>(QStringLiteral("pgcPrincipal"))->setCurrentIndex(0);
        campo->setText(caso.texto);
        mostrarResultado(tela);
        EXPECT_EQ(textos(), QStringList{caso.mensagem});
        EXPECT_TRUE(tela.resultado().empty());
        EXPECT_EQ(preview(tela).pageCount(), 0);
        campo->setText(antes);
    }

    // The same three stays as with today's dates, once the dates are dates again.
    presenter->clear();
    tela.findChild<QTabWidget*>(QStringLiteral("pgcPrincipal"))->setCurrentIndex(0);
    mostrarResultado(tela);
    EXPECT_TRUE(textos().isEmpty());
    EXPECT_EQ(tela.resultado().size(), 3u);

    // The periods of the other reports name their field too.
    Tfrm_relVORANFaturamentoMes mensal(ambiente, cabecalho());
    mensal.show();
    presenter->clear();
    mensal.findChild<qv::ui::EditorData*>(QStringLiteral("edtDataFinal"))->setText(QStringLiteral("31/04/2026"));
    mostrarResultado(mensal);
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Data inválida no campo \"Data final\": 31/04/2026 (use o formato dd/mm/aaaa).")});
    EXPECT_EQ(preview(mensal).pageCount(), 0);
}

TEST_F(RelatoriosTelaTest, DemonstrativoEFaturamentoMensalMostramPaginas)
{
    Tfrm_relFINFechamentoCaixa demonstrativo(ambiente, cabecalho());
    demonstrativo.resize(1000, 800);
    demonstrativo.show();
    mostrarResultado(demonstrativo);
    const QString texto = toText(preview(demonstrativo));
    EXPECT_TRUE(texto.contains(QStringLiteral("Operador: | Todos")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Fundo de caixa: R$  | 80,00"))) << qPrintable(texto);
    EXPECT_EQ(demonstrativo.dados().totalFatPos, c(1985));
    demonstrativo.grab().save(pastaTelas() + QStringLiteral("/relatorio_demonstrativo_resultado.png"));
    qv::report::renderPage(preview(demonstrativo), 0, 80).save(pastaTelas() + QStringLiteral("/relatorio_demonstrativo_pagina.png"));

    Tfrm_relVORANFaturamentoMes mensal(ambiente, cabecalho());
    mensal.resize(1000, 800);
    mensal.show();
    auto* operador = mensal.findChild<QComboBox*>(QStringLiteral("cbxOperador"));
    ASSERT_GT(operador->count(), 0);
    operador->setCurrentIndex(operador->findText(QStringLiteral("admin.teste")));
    mostrarResultado(mensal);
    EXPECT_TRUE(toText(preview(mensal)).contains(QStringLiteral("Operador: | admin.teste")));
    ASSERT_EQ(mensal.resultado().size(), 1u);
    EXPECT_EQ(mensal.resultado()[0].vlCp, c(1985));
    qv::report::renderPage(preview(mensal), 0, 80).save(pastaTelas() + QStringLiteral("/relatorio_faturamento_mes_pagina.png"));
}

TEST_F(RelatoriosTelaTest, FechamentosMostramPreviaEExportamPdf)
{
    Tfrm_FechamentoCaixa fechamento(ambiente, nullptr, {});
    fechamento.abrirCaixa(QStringLiteral("7"));
    EXPECT_TRUE(toText(fechamento.relatorioPagina().prepare()).contains(QStringLiteral("Fechamento de caixa(PRÉVIA) |")));
    qv::report::renderPage(fechamento.relatorioPagina().prepare(), 0, 80)
        .save(pastaTelas() + QStringLiteral("/fechamento_caixa_relatorio.png"));
    banco().exec(QStringLiteral("update FIN_CAIXAOPERADOR set DH_FECHAMENTO = current_timestamp where ID = 7"));
    fechamento.carregar();
    EXPECT_FALSE(toText(fechamento.relatorioPagina().prepare()).contains(QStringLiteral("PRÉVIA")));

    qv::test::CaixaSemPerguntas prompts;
    TFuncoesFinanceiro financeiro{banco().db(), parametros, prompts, [this] { return idLogado.toLongLong(); }};
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("geral.pdf"));
    TDependenciasCaixaGeral dep{financeiro, nullptr, {}, {}, {}, {}, {}, {}, {}, {}};
    dep.arquivoPdf = [pdf] { return pdf; };
    Tfrm_CaixaGeral geral(ambiente, dep);
    geral.exportarPdf();  // no general register shown
    EXPECT_EQ(textos(), QStringList({"Não existem dados para serem exportados."}));
    EXPECT_FALSE(QFile::exists(pdf));
    geral.carregar(QStringLiteral("1"));
    geral.exportarPdf();
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5) == "%PDF-");
    EXPECT_TRUE(toText(geral.relatorioPagina().prepare()).contains(QStringLiteral("Fechamento de caixa geral(PRÉVIA) |")));
}

TEST_F(RelatoriosTelaTest, CredenciadoEscolhidoLiberaSoAsListasQueTemItens)
{
    banco().exec(QStringLiteral("insert into ENTIDADE (ID, HANDLE25, NM_ENTIDADE, FK_TIPOPESSOA) "
                                "values (7, '1000000000000000000000007', 'JOAO CREDENCIADO', 'I000000000000000000000001')"));
    banco().exec(QStringLiteral("insert into FAT_CONTRATO (ID, PES_PESSOA_ID, DT_INICIO, DH_EMISSAO, NU_DIA_VENC, VL_CONTRATO, "
                                "FAT_PRODUTO_ID, GEN_SITUACAO_ID) values (9, 7, '2026-01-01', '2026-01-01 08:00', 5, 150, 1, 1)"));
    banco().exec(QStringLiteral("insert into ACS_CREDENCIADO (ID, PES_PESSOA_ID, FAT_CONTRATO_ID, ACS_FCA_ID, NU_ACESSOSSIMULTANEOS, "
                                "GEN_SITUACAO_ID) values (3, 7, 9, 1, 1, 1)"));
    banco().exec(QStringLiteral("insert into VORAN_CONTRATO (ID, FAT_CONTRATO_ID, ACS_CREDENCIADO_ID) values (9, 9, 3)"));
    banco().exec(QStringLiteral("insert into VORAN_CONTRATO_VEICULO (HANDLE25, ID, DE_PLACA, DT_INICIO, FAT_CONTRATO_ID, FK_CATEGORIA, "
                                "GEN_SITUACAO_ID, NM_CONDUTOR, VL_CONTRATO_VEICULO) values ('V000000000000000000000001', 1, "
                                "'JOA1234', '2026-01-01', 9, 'x', 1, 'JOAO', 0)"));
    Tfrm_relVORANMovtoPeriodo tela(ambiente, cabecalho());
    auto* credenciado = tela.findChild<QComboBox*>(QStringLiteral("cbxCredenciado"));
    auto* veiculo = tela.findChild<QComboBox*>(QStringLiteral("cbxVeiculo"));
    auto* cartao = tela.findChild<QComboBox*>(QStringLiteral("cbxCartao"));
    ASSERT_EQ(credenciado->count(), 1);
    EXPECT_EQ(credenciado->itemText(0), "JOAO CREDENCIADO");

    credenciado->setCurrentIndex(0);
    EXPECT_TRUE(veiculo->isEnabled());
    EXPECT_EQ(veiculo->itemText(0), "JOA1234");
    EXPECT_FALSE(cartao->isEnabled());  // the person has no card
    veiculo->setCurrentIndex(0);
    EXPECT_EQ(tela.filtro().pessoa, std::optional<std::int64_t>(7));
    EXPECT_EQ(tela.filtro().placaCredenciado, std::optional<QString>(QStringLiteral("JOA1234")));

    tela.findChild<QToolButton*>(QStringLiteral("btnLimparCredenciado"))->click();
    EXPECT_FALSE(veiculo->isEnabled());
    EXPECT_EQ(veiculo->count(), 0);
    EXPECT_FALSE(tela.filtro().pessoa.has_value());
    EXPECT_FALSE(tela.filtro().placaCredenciado.has_value());
}

}  // namespace
