/*
 * Turns figures already read by the services into page reports. Each builder creates a report,
 * stores its texts as variables, lets cabecalho lay out the title and page footer, and then adds
 * sections in the order they are to be printed. Rows go into in-memory tables, and the bands refer
 * to their fields by name, so a name must match in both places. Only lerCabecalhoRelatorio takes a
 * database connection; its result is the head the builders need. Positions and sizes are in
 * millimetres, mostly measured back from the right edge of the page's content.
 */
#include "backoffice/framework/relatorios_pagina.h"

#include "core/App.h"
#include "core/un_dbfuncoesFIB.h"
#include "core/un_funcoes.h"
#include "platform/ini/path_case.h"
#include "services/un_EmpresaRecibo.h"
#include "services/un_RelatoriosAdm.h"
#include "services/un_TextoFechamentoCaixa.h"

#include <QFileInfo>

#include <utility>

namespace {

using namespace qv::report;
using qv::fb::Value;

// These masks are read by the report engine, where minutes are "nn" because "mm" is the month. The
// Qt toString calls further down use Qt's own letters, "MM" for month and "mm" for minutes, so the
// two kinds of mask cannot be exchanged.
const QString kMoeda = QStringLiteral("%2.2m");
const QString kNumero = QStringLiteral("#,##0.00");
const QString kDataHora = QStringLiteral("dd/mm/yyyy hh:nn:ss");
const QString kDataHoraCurta = QStringLiteral("dd/mm/yyyy hh:nn");

const TextStyle kNegrito{.bold = true};
const TextStyle kDireita{.align = Qt::AlignRight};
const TextStyle kDireitaNegrito{.bold = true, .align = Qt::AlignRight};
const TextStyle kSecao{.pointSize = 10, .bold = true};

// One labelled line under the title. The value is an expression, so it can be a report variable or
// a ready-made text such as the period line.
struct LinhaTitulo {
    QString rotulo;
    Expr valor;
};

// Logo, title, emission time, company and the report's own lines on the first page; the
// system line and the page count at the foot of every page.
void cabecalho(Report& r, const TCabecalhoRelatorio& cab, const QString& titulo, const std::vector<LinhaTitulo>& linhas)
{
    // The width is taken from the page as it is now, so a builder that changes the orientation
    // must do so before calling this.
    const double largura = r.page.contentSizeMm().width();
    r.setVariable(QStringLiteral("nm_sistema"), cab.nmSistema);
    r.setVariable(QStringLiteral("de_empresa"), cab.deEmpresa);
    const double base = 16;
    r.title.height = base + 5.0 * static_cast<double>(linhas.size()) + 3;
    r.title.image({0, 0, 30, 14}, cab.logo);
    // The title starts right of the 30 mm logo and stops 60 mm before the edge, where the emission
    // time begins.
    r.title.text({34, 0, largura - 34 - 60, 8}, titulo, {.pointSize = 14, .bold = true});
    r.title.text({largura - 60, 0, 60, 5}, "Emissão: " + printTime(kDataHora), kDireita);
    r.title.text({34, 8, largura - 34, 6}, var(QStringLiteral("de_empresa")), {.pointSize = 10});
    double y = base;
    for (const LinhaTitulo& l : linhas) {
        r.title.text({0, y, 32, 5}, l.rotulo, kNegrito);
        r.title.text({34, y, largura - 34, 5}, l.valor);
        y += 5;
    }
    r.title.line({0, r.title.height - 1, largura, 0});
    r.pageFooter.height = 6;
    r.pageFooter.line({0, 0.5, largura, 0});
    r.pageFooter.text({0, 1.5, largura / 2, 4}, var(QStringLiteral("nm_sistema")));
    r.pageFooter.text({largura / 2, 1.5, largura / 2, 4}, pageNumber() + " de " + totalPages(), kDireita);
}

// Values are appended by position, so each row must list them in the order of these field names. A
// value put in the wrong place would be printed under another column's title.
std::shared_ptr<MemoryRows> tabela(const QStringList& campos) { return std::make_shared<MemoryRows>(campos); }

// Quantities pass through here as well as money; what tells them apart on paper is the mask of the
// field that prints them.
Value dinheiro(qv::Currency v) { return Value(v); }
// A missing time becomes a null value, not a made-up date; this is how a vehicle without an exit
// or a cash register still open enters its table.
Value dataHora(const std::optional<QDateTime>& v) { return v ? Value(*v) : Value(); }

void tituloSecao(Section& s, const QString& titulo, double largura)
{
    s.header.height = 9;
    s.header.text({0, 2, largura, 6}, titulo, kSecao);
}

// Column titles at x positions; the last `direita` columns are right-aligned.
void colunas(Band& b, const std::vector<std::pair<QString, QRectF>>& titulos, int direita)
{
    // The list must not be empty, since the rule takes its length from the last title. With nine
    // titles and `direita` 3, indexes 6, 7 and 8 are right-aligned; with 0, none are.
    b.height = 5.5;
    const int n = static_cast<int>(titulos.size());
    for (int i = 0; i < n; ++i) {
        const auto& [texto, rect] = titulos[static_cast<std::size_t>(i)];
        b.text(rect, texto, i >= n - direita ? kDireitaNegrito : kNegrito);
    }
    b.line({0, 5.2, titulos.back().second.right(), 0});
}

// A right-aligned "label value" line of a footer.
void totalRotulado(Band& b, double y, double largura, const QString& rotulo, const Expr& valor)
{
    // Label and amount share one line and meet at 40 mm from the right edge. On a width of 190 the
    // label's box runs from 80 to 150 and the amount's from 150 to 190.
    b.text({largura - 110, y, 70, 5}, rotulo, kDireitaNegrito);
    b.text({largura - 40, y, 40, 5}, valor, kDireita);
}

// The footer prints variables that this function does not set: the caller provides them through
// variaveisCaixa. They come from the totals in the rollup, not from summing the rows listed above
// them.
void secaoContas(Report& r, const TRollupContas& contas, bool comFundo)
{
    const double w = r.page.contentSizeMm().width();
    auto rows = tabela({QStringLiteral("DescPlConta"), QStringLiteral("ValorPlConta")});
    for (const auto& c : contas.contas) rows->append({c.descPlConta, dinheiro(c.valorPlConta)});
    Section& s = r.addSection(rows);
    tituloSecao(s, QStringLiteral("Fechamento financeiro"), w);
    colunas(s.columnHeader, {{QStringLiteral("Descrição"), {0, 0, w - 45, 5}}, {QStringLiteral("Valor"), {w - 40, 0, 40, 5}}}, 1);
    s.detail.height = 4.5;
    s.detail.text({0, 0, w - 45, 4.5}, field(QStringLiteral("DescPlConta")));
    s.detail.text({w - 40, 0, 40, 4.5}, field(QStringLiteral("ValorPlConta"), kMoeda), kDireita);
    s.footer.height = 22;
    s.footer.line({0, 0.5, w, 0});
    // The opening fund goes on the left of the same line as the revenue, so leaving it out moves
    // nothing else.
    if (comFundo) {
        s.footer.text({0, 1.5, 40, 5}, QStringLiteral("Fundo de caixa: R$ "), kNegrito);
        s.footer.text({40, 1.5, 30, 5}, var(QStringLiteral("vl_saldoinicial")));
    }
    totalRotulado(s.footer, 1.5, w, QStringLiteral("Receita: R$ "), var(QStringLiteral("vl_totalreceita")));
    totalRotulado(s.footer, 6.5, w, QStringLiteral("Despesa: R$ "), var(QStringLiteral("vl_totaldespesa")));
    totalRotulado(s.footer, 11.5, w, QStringLiteral("Total: R$ "), var(QStringLiteral("vl_totalcaixa")));
}

// Amounts are stored as formatted text, so the footer prints them without a mask.
void variaveisCaixa(Report& r, const TRollupContas& contas, qv::Currency fundo)
{
    r.setVariable(QStringLiteral("vl_saldoinicial"), formatarValor(fundo));
    r.setVariable(QStringLiteral("vl_totalreceita"), formatarValor(contas.receitas));
    r.setVariable(QStringLiteral("vl_totaldespesa"), formatarValor(contas.despesas));
    // The opening fund is not part of the total. With a fund of 100, revenue of 500 and expenses
    // of 120, the total shown is 380, not 480.
    r.setVariable(QStringLiteral("vl_totalcaixa"), formatarValor(contas.receitas - contas.despesas));
}

// The rows are grouped by TIPO in the order received; nothing is sorted here, so the caller should
// deliver each type's rows together. Subtotals are summed from the rows, while the three closing
// totals come from `pos` and `avulso`, and the two sources must describe the same period and
// operator.
void secaoFaturamento(Report& r, const std::vector<TFaturamentoFechamento>& linhas, qv::Currency pos, qv::Currency avulso)
{
    const double w = r.page.contentSizeMm().width();
    r.setVariable(QStringLiteral("vl_totalfatpos"), formatarValor(pos));
    r.setVariable(QStringLiteral("vl_totalfatavulso"), formatarValor(avulso));
    // The grand total is derived here so that it agrees with the two lines above it: 300.00 and
    // 45.50 give 345.50.
    r.setVariable(QStringLiteral("vl_totalfat"), formatarValor(pos + avulso));
    auto rows = tabela({QStringLiteral("TIPO"), QStringLiteral("NM_PRODUTO"), QStringLiteral("VL_QTDE"), QStringLiteral("VL_TOTAL")});
    for (const auto& l : linhas) rows->append({l.tipo, l.deTabelaPreco, dinheiro(l.vlQtde), dinheiro(l.vlTotal)});
    Section& s = r.addSection(rows);
    tituloSecao(s, QStringLiteral("Fechamento do faturamento"), w);
    Group& g = s.addGroup(QStringLiteral("TIPO"));
    // The group header carries both the type and the column titles, so the titles are repeated for
    // each type. That is why this section has no column header of its own. Their positions must
    // follow those of the detail cells below.
    g.header.height = 11;
    g.header.text({0, 0.5, w, 5}, "Tipo: " + field(QStringLiteral("TIPO")), kNegrito);
    g.header.text({4, 5.5, w - 75, 5}, QStringLiteral("Descrição"), kNegrito);
    g.header.text({w - 70, 5.5, 25, 5}, QStringLiteral("Qtde"), kDireitaNegrito);
    g.header.text({w - 40, 5.5, 40, 5}, QStringLiteral("Valor"), kDireitaNegrito);
    s.detail.height = 4.5;
    s.detail.text({4, 0, w - 75, 4.5}, field(QStringLiteral("NM_PRODUTO")));
    s.detail.text({w - 70, 0, 25, 4.5}, field(QStringLiteral("VL_QTDE"), QStringLiteral("%g")), kDireita);
    s.detail.text({w - 40, 0, 40, 4.5}, field(QStringLiteral("VL_TOTAL"), kMoeda), kDireita);
    g.footer.height = 6;
    // Placed in the group's footer, the sum covers one type's rows.
    totalRotulado(g.footer, 0.5, w, QStringLiteral("Sub-Total : R$ "), sum(QStringLiteral("VL_TOTAL"), kNumero));
    s.footer.height = 17;
    s.footer.line({0, 0.5, w, 0});
    totalRotulado(s.footer, 1.5, w, QStringLiteral("Total PÓS: R$ "), var(QStringLiteral("vl_totalfatpos")));
    totalRotulado(s.footer, 6.5, w, QStringLiteral("Total avulso: R$ "), var(QStringLiteral("vl_totalfatavulso")));
    totalRotulado(s.footer, 11.5, w, QStringLiteral("Total: R$ "), var(QStringLiteral("vl_totalfat")));
}

// No total is passed in for this section; the footer adds up the rows, so it agrees with what is
// listed.
void secaoFormasPgto(Report& r, const std::vector<TFormaPgtoFechamento>& formas)
{
    const double w = r.page.contentSizeMm().width();
    auto rows = tabela({QStringLiteral("DE_FORMA_PGTO"), QStringLiteral("VL_TOTAL")});
    for (const auto& f : formas) rows->append({f.deFormaPgto, dinheiro(f.vlTotal)});
    Section& s = r.addSection(rows);
    tituloSecao(s, QStringLiteral("Forma Pagamento"), w);
    colunas(s.columnHeader, {{QStringLiteral("Descrição"), {0, 0, w - 45, 5}}, {QStringLiteral("Valor"), {w - 40, 0, 40, 5}}}, 1);
    s.detail.height = 4.5;
    s.detail.text({0, 0, w - 45, 4.5}, field(QStringLiteral("DE_FORMA_PGTO")));
    s.detail.text({w - 40, 0, 40, 4.5}, field(QStringLiteral("VL_TOTAL"), kMoeda), kDireita);
    s.footer.height = 7;
    s.footer.line({0, 0.5, w, 0});
    totalRotulado(s.footer, 1.5, w, QStringLiteral("Total: R$ "), sum(QStringLiteral("VL_TOTAL"), kNumero));
}

// The operator column is optional. The login goes into the table either way, and the flag decides
// whether it has a title and a cell.
void secaoAnotacoes(Report& r, const std::vector<TAnotacaoFechamento>& notas, bool comOperador)
{
    const double w = r.page.contentSizeMm().width();
    auto rows = tabela({QStringLiteral("DH_OBSERVACAO"), QStringLiteral("TX_OBSERVACAO"), QStringLiteral("NM_LOGIN")});
    for (const auto& n : notas) rows->append({n.dhObservacao, n.txObservacao, n.nmLogin});
    Section& s = r.addSection(rows);
    tituloSecao(s, QStringLiteral("Anotações"), w);
    // Without the operator the note takes over its space. On a width of 190 the note is 155 wide
    // and ends at the edge, or 120 wide and ends at 155, leaving 2 mm before the operator at 157.
    const double texto = comOperador ? w - 70 : w - 35;
    std::vector<std::pair<QString, QRectF>> titulos{{QStringLiteral("Data/Hora"), {0, 0, 33, 5}},
                                                    {QStringLiteral("Anotação"), {35, 0, texto, 5}}};
    if (comOperador) titulos.push_back({QStringLiteral("Operador"), {w - 33, 0, 33, 5}});
    colunas(s.columnHeader, titulos, 0);
    s.detail.height = 4.5;
    s.detail.text({0, 0, 33, 4.5}, field(QStringLiteral("DH_OBSERVACAO"), kDataHoraCurta));
    // The note is free text of unknown length, so its cell may stretch; the other cells hold short
    // values.
    s.detail.text({35, 0, texto, 4.5}, field(QStringLiteral("TX_OBSERVACAO")), {.stretch = true});
    if (comOperador) s.detail.text({w - 33, 0, 33, 4.5}, field(QStringLiteral("NM_LOGIN")));
}

// Quantity and value are totalled from the rows, and the footer cells repeat the x and width of
// the detail cells so that each total stands under its column. On a width of 190 the columns run 0
// to 115, 120 to 145 and 150 to 190.
void secaoPagantes(Report& r, const std::vector<TPaganteFechamento>& pagantes)
{
    const double w = r.page.contentSizeMm().width();
    auto rows = tabela({QStringLiteral("NM_PESSOA"), QStringLiteral("QT_TOTAL"), QStringLiteral("VL_TOTAL")});
    for (const auto& p : pagantes) rows->append({p.nmPessoa, dinheiro(p.qtTotal), dinheiro(p.vlTotal)});
    Section& s = r.addSection(rows);
    tituloSecao(s, QStringLiteral("Pagantes"), w);
    colunas(s.columnHeader,
            {{QStringLiteral("Descrição"), {0, 0, w - 75, 5}}, {QStringLiteral("Qtde"), {w - 70, 0, 25, 5}},
             {QStringLiteral("Valor"), {w - 40, 0, 40, 5}}},
            2);
    s.detail.height = 4.5;
    s.detail.text({0, 0, w - 75, 4.5}, field(QStringLiteral("NM_PESSOA")));
    s.detail.text({w - 70, 0, 25, 4.5}, field(QStringLiteral("QT_TOTAL"), QStringLiteral("%g")), kDireita);
    s.detail.text({w - 40, 0, 40, 4.5}, field(QStringLiteral("VL_TOTAL"), kMoeda), kDireita);
    s.footer.height = 7;
    s.footer.line({0, 0.5, w, 0});
    s.footer.text({w - 70, 1.5, 25, 5}, sum(QStringLiteral("QT_TOTAL"), QStringLiteral("%g")), kDireitaNegrito);
    s.footer.text({w - 40, 1.5, 40, 5}, sum(QStringLiteral("VL_TOTAL"), kMoeda), kDireitaNegrito);
}

// The columns have fixed positions ending at 180, so unlike the other sections this one does not
// follow the page width; a narrower page would need new positions.
void secaoCaixas(Report& r, const std::vector<TCaixaOperadorResumo>& caixas)
{
    const double w = r.page.contentSizeMm().width();
    auto rows = tabela({QStringLiteral("NM_LOGIN"), QStringLiteral("DH_ABERTURA"), QStringLiteral("DH_FECHAMENTO")});
    for (const auto& c : caixas) rows->append({c.operador, c.abertura, dataHora(c.fechamento)});
    Section& s = r.addSection(rows);
    tituloSecao(s, QStringLiteral("Caixas dos operadores"), w);
    colunas(s.columnHeader,
            {{QStringLiteral("Operador"), {0, 0, 70, 5}}, {QStringLiteral("Abertura:"), {75, 0, 50, 5}},
             {QStringLiteral("Fechamento:"), {130, 0, 50, 5}}},
            0);
    s.detail.height = 4.5;
    s.detail.text({0, 0, 70, 4.5}, field(QStringLiteral("NM_LOGIN")));
    s.detail.text({75, 0, 50, 4.5}, field(QStringLiteral("DH_ABERTURA"), kDataHoraCurta));
    s.detail.text({130, 0, 50, 4.5}, field(QStringLiteral("DH_FECHAMENTO"), kDataHoraCurta));
}

// Both dates are replaced in a single call. An invalid date becomes an empty text in Qt, leaving a
// gap in the sentence, so callers should pass valid ones.
QString periodoDatas(const QDate& inicio, const QDate& fim)
{
    return QStringLiteral("De %1 até %2").arg(inicio.toString(QStringLiteral("dd/MM/yyyy")), fim.toString(QStringLiteral("dd/MM/yyyy")));
}

// No value gives an empty text, which leaves the label in the report's head with nothing beside
// it.
QString textoDataHora(const std::optional<QDateTime>& v)
{
    return v ? v->toString(QStringLiteral("dd/MM/yyyy hh:mm")) : QString();
}

}  // namespace

// Reads what the reports' heads share: system name, current company and logo. The result is plain
// data, so one head can be kept and used for several reports.
TCabecalhoRelatorio lerCabecalhoRelatorio(TDBFuncoesFIB& db, const TFuncoes& funcoes)
{
    TCabecalhoRelatorio cab;
    cab.nmSistema = qv::relatorios::nomeSistemaRelatorio(funcoes.identidade().siglaProjeto);
    cab.deEmpresa = lerEmpresaRecibo(db, TApp::EmpresaID()).nmEmpresa;
    // Folder and file name are joined without a separator, so the configured path has to end with
    // one. The logo is optional: when the file is absent, the image stays as constructed and the
    // report is still built.
    const QString logo = qv::ini::resolvePathCase(funcoes.getPathConfApplication() + QStringLiteral("logo.jpg"));
    if (QFileInfo::exists(logo)) cab.logo.load(logo);
    return cab;
}

QString textoPeriodoFiltro(const QString& de, const QString& ate)
{
    // A half-filled period counts as none: with only one end given, the text is empty rather than
    // an open-ended range.
    if (de.isEmpty() || ate.isEmpty()) return {};
    return QStringLiteral("De ") + de + QStringLiteral(" Até ") + ate;
}

Report relatorioAcessoPeriodo(const TCabecalhoRelatorio& cab, const TFiltrosTextoAcesso& filtros, const std::vector<TLinhaAcesso>& linhas)
{
    Report r;
    // Set before cabecalho and the section, because the wide column layout below needs the
    // landscape width and the head measures the page.
    r.page.orientation = QPageLayout::Landscape;
    r.setVariable(QStringLiteral("periodo_saida"), filtros.periodoSaida);
    r.setVariable(QStringLiteral("periodo_entrada"), filtros.periodoEntrada);
    r.setVariable(QStringLiteral("nm_credenciado"), filtros.nmCredenciado);
    r.setVariable(QStringLiteral("nm_produto"), filtros.nmProduto);
    // The total stay is worked out from the rows beforehand and handed over as text, while the
    // money columns are summed by the report itself.
    r.setVariable(QStringLiteral("tp_permanenciaTotal"), textoPermanenciaTotal(linhas));
    cabecalho(r, cab, QStringLiteral("Relatório de Acesso por Período"),
              {{QStringLiteral("Periodo Saída:"), var(QStringLiteral("periodo_saida"))},
               {QStringLiteral("Periodo Entrada:"), var(QStringLiteral("periodo_entrada"))},
               {QStringLiteral("Credenciado:"), var(QStringLiteral("nm_credenciado"))},
               {QStringLiteral("Produto:"), var(QStringLiteral("nm_produto"))}});

    // The names here, the values appended below, `cols` and `campos` all run in the same order. A
    // new column has to go into all four at the same place, and the index tests in the loop must
    // then be adjusted.
    auto rows = tabela({QStringLiteral("DE_PLACA"), QStringLiteral("DH_ENTRADA"), QStringLiteral("DH_SAIDA"),
                        QStringLiteral("TM_PERMANENCIA"), QStringLiteral("NM_PRODUTO"), QStringLiteral("NM_ENTIDADE"),
                        QStringLiteral("VL_CP"), QStringLiteral("VL_AVULSO"), QStringLiteral("VL_TOTAL")});
    for (const auto& l : linhas) {
        rows->append({l.dePlaca, l.dhEntrada, dataHora(l.dhSaida), l.tmPermanencia, l.nmProduto, l.nmEntidade,
                      dinheiro(l.vlCp), dinheiro(l.vlAvulso), dinheiro(l.vlTotal)});
    }
    Section& s = r.addSection(rows);
    // x, width of each column; the three values right-aligned.
    const std::vector<std::pair<QString, QRectF>> cols{
        {QStringLiteral("Placa"), {0, 0, 17, 5}},          {QStringLiteral("Entrada"), {18, 0, 32, 5}},
        {QStringLiteral("Saída"), {52, 0, 32, 5}},         {QStringLiteral("Permanencia"), {86, 0, 35, 5}},
        {QStringLiteral("Tabela"), {122, 0, 43, 5}},       {QStringLiteral("Credenciado"), {166, 0, 50, 5}},
        {QStringLiteral("PÓS"), {217, 0, 19, 5}},          {QStringLiteral("Avulso"), {237, 0, 19, 5}},
        {QStringLiteral("Total"), {257, 0, 20, 5}}};
    // The last three titles are right-aligned to match the value cells, which the loop picks with
    // `i >= 6`.
    colunas(s.columnHeader, cols, 3);
    const QStringList campos{QStringLiteral("DE_PLACA"), QStringLiteral("DH_ENTRADA"), QStringLiteral("DH_SAIDA"),
                             QStringLiteral("TM_PERMANENCIA"), QStringLiteral("NM_PRODUTO"), QStringLiteral("NM_ENTIDADE"),
                             QStringLiteral("VL_CP"), QStringLiteral("VL_AVULSO"), QStringLiteral("VL_TOTAL")};
    s.detail.height = 4.5;
    for (int i = 0; i < campos.size(); ++i) {
        QRectF rect = cols[static_cast<std::size_t>(i)].second;
        // The rectangles are shared with the 5 mm titles, so the copy is cut to the height of the
        // detail band.
        rect.setHeight(4.5);
        const bool valor = i >= 6;
        // Indexes 1 and 2 are entry and exit and get the date mask; 6 to 8 get the number mask;
        // the rest are printed without one. The entry column, for example, is i = 1, at x 18 and
        // 32 wide.
        const QString formato = valor ? kNumero : (i == 1 || i == 2) ? kDataHora : QString();
        s.detail.text(rect, field(campos[i], formato), valor ? kDireita : TextStyle{});
    }
    r.summary.height = 7;
    // The summary repeats the column positions as literals: 277 is where the last column ends (257
    // + 20), and the sums start at 217, 237 and 257. The total stay starts under its own column at
    // 86 and runs on to 165, across the next one, to have room for a longer text.
    r.summary.line({0, 0.5, 277, 0});
    r.summary.text({0, 1.5, 40, 5}, "Qtde: " + count(), kNegrito);
    r.summary.text({86, 1.5, 79, 5}, var(QStringLiteral("tp_permanenciaTotal")), kNegrito);
    r.summary.text({217, 1.5, 19, 5}, sum(QStringLiteral("VL_CP"), QStringLiteral("%2.2f")), kDireitaNegrito);
    r.summary.text({237, 1.5, 19, 5}, sum(QStringLiteral("VL_AVULSO"), QStringLiteral("%2.2f")), kDireitaNegrito);
    r.summary.text({257, 1.5, 20, 5}, sum(QStringLiteral("VL_TOTAL"), QStringLiteral("%2.2f")), kDireitaNegrito);
    return r;
}

Report relatorioDemonstrativo(const TCabecalhoRelatorio& cab, const QString& deOperador, const QDate& inicio, const QDate& fim,
                              const TDemonstrativoCaixa& dados)
{
    Report r;
    r.setVariable(QStringLiteral("de_operador"), deOperador);
    r.setVariable(QStringLiteral("dh_periodoinicial"), inicio.toString(QStringLiteral("dd/MM/yyyy")));
    r.setVariable(QStringLiteral("dh_periodofinal"), fim.toString(QStringLiteral("dd/MM/yyyy")));
    cabecalho(r, cab, QStringLiteral("Demostrativo de movimentação"),
              {{QStringLiteral("Periodo:"), periodoDatas(inicio, fim)}, {QStringLiteral("Operador:"), var(QStringLiteral("de_operador"))}});
    // Supplies the variables that the footer of the next section prints; without this call its
    // amounts would have no source.
    variaveisCaixa(r, dados.contas, dados.fundoCaixa);
    secaoContas(r, dados.contas, true);
    secaoFaturamento(r, dados.faturamento, dados.totalFatPos, dados.totalFatAvulso);
    return r;
}

Report relatorioFaturamentoMes(const TCabecalhoRelatorio& cab, const QString& deOperador, const QDate& inicio, const QDate& fim,
                               const std::vector<TLinhaFaturamentoMes>& linhas)
{
    Report r;
    r.setVariable(QStringLiteral("de_operador"), deOperador);
    r.setVariable(QStringLiteral("dh_periodoinicial"), inicio.toString(QStringLiteral("dd/MM/yyyy")));
    r.setVariable(QStringLiteral("dh_periodofinal"), fim.toString(QStringLiteral("dd/MM/yyyy")));
    cabecalho(r, cab, QStringLiteral("Faturamento por mês"),
              {{QStringLiteral("Periodo:"), periodoDatas(inicio, fim)}, {QStringLiteral("Operador:"), var(QStringLiteral("de_operador"))}});
    const double w = r.page.contentSizeMm().width();
    auto rows = tabela({QStringLiteral("DT_FATURAMENTO"), QStringLiteral("NM_PRODUTO"), QStringLiteral("VL_QTDE"),
                        QStringLiteral("VL_CP"), QStringLiteral("VL_AVULSO"), QStringLiteral("VL_TOTAL")});
    for (const auto& l : linhas)
        rows->append({l.dtFaturamento, l.nmProduto, dinheiro(l.vlQtde), dinheiro(l.vlCp), dinheiro(l.vlAvulso), dinheiro(l.vlTotal())});
    Section& s = r.addSection(rows);
    // Field and x of each value column, all 30 wide and 35 apart, which leaves 5 mm between them.
    // On a width of 190 they start at 55, 90, 125 and 160, and the last one ends at the edge. The
    // product name has the space from 4 to 54.
    const std::vector<std::pair<QString, double>> valores{
        {QStringLiteral("VL_QTDE"), w - 135}, {QStringLiteral("VL_CP"), w - 100}, {QStringLiteral("VL_AVULSO"), w - 65},
        {QStringLiteral("VL_TOTAL"), w - 30}};
    // Groups follow the field's value, while the mask in the header shows just month and year.
    // Rows of one month must therefore carry the same date and arrive together to share a single
    // heading.
    Group& mes = s.addGroup(QStringLiteral("DT_FATURAMENTO"));
    mes.header.height = 12;
    mes.header.text({0, 1, w, 5}, "Mês: " + field(QStringLiteral("DT_FATURAMENTO"), QStringLiteral("mmmm/yyyy")), kSecao);
    mes.header.text({4, 6.5, w - 140, 5}, QStringLiteral("Descrição"), kNegrito);
    // Same order as `valores`: the loop pairs title and position by index.
    const QStringList titulos{QStringLiteral("Qtde"), QStringLiteral("PÓS"), QStringLiteral("Avulso"), QStringLiteral("Total")};
    for (std::size_t i = 0; i < valores.size(); ++i)
        mes.header.text({valores[i].second, 6.5, 30, 5}, titulos[static_cast<int>(i)], kDireitaNegrito);
    mes.header.line({0, 11.7, w, 0});
    s.detail.height = 4.5;
    s.detail.text({4, 0, w - 140, 4.5}, field(QStringLiteral("NM_PRODUTO")));
    mes.footer.height = 7;
    r.summary.height = 8;
    r.summary.line({0, 0.5, w, 0});
    r.summary.text({0, 2, 40, 5}, QStringLiteral("Total geral:"), kNegrito);
    // One pass places a column's detail, month total and grand total at the same x. The two sums
    // are the same expression; the band they sit in decides whether they cover a month or the
    // whole report. Index 0 is the quantity and so avoids the money mask.
    for (std::size_t i = 0; i < valores.size(); ++i) {
        const auto& [campo, x] = valores[i];
        const QString formato = i == 0 ? QStringLiteral("%g") : kMoeda;
        s.detail.text({x, 0, 30, 4.5}, field(campo, formato), kDireita);
        mes.footer.text({x, 1, 30, 5}, sum(campo, formato), kDireitaNegrito);
        r.summary.text({x, 2, 30, 5}, sum(campo, formato), kDireitaNegrito);
    }
    mes.footer.line({w - 140, 0.5, 140, 0});
    return r;
}

Report relatorioFechamentoCaixa(const TCabecalhoRelatorio& cab, const std::optional<TCaixaOperadorResumo>& caixa,
                                const TFigurasFechamento& figuras)
{
    Report r;
    // A closing is final only when there is a register and it has a closing time. Without a
    // register the head's texts stay empty, but the figures are still printed, marked as a
    // preview.
    const bool previa = !caixa || !caixa->fechamento;
    r.setVariable(QStringLiteral("de_operador"), caixa ? caixa->operador : QString());
    r.setVariable(QStringLiteral("dh_abertura"), caixa ? textoDataHora(caixa->abertura) : QString());
    r.setVariable(QStringLiteral("dh_fechamento"), caixa ? textoDataHora(caixa->fechamento) : QString());
    r.setVariable(QStringLiteral("tx_anotacao"), caixa ? caixa->txAnotacao : QString());
    cabecalho(r, cab, previa ? QStringLiteral("Fechamento de caixa(PRÉVIA)") : QStringLiteral("Fechamento de caixa"),
              {{QStringLiteral("Abertura:"), var(QStringLiteral("dh_abertura"))},
               {QStringLiteral("Operador:"), var(QStringLiteral("de_operador"))},
               {QStringLiteral("Fechamento:"), var(QStringLiteral("dh_fechamento"))}});
    // The amount at opening serves as the cash fund, shown beside the totals but not added to
    // them.
    variaveisCaixa(r, figuras.contas, figuras.vlAbertura);
    secaoContas(r, figuras.contas, true);
    secaoFaturamento(r, figuras.faturamento, figuras.totalPos, figuras.totalAvulso);
    secaoFormasPgto(r, figuras.formasPgto);
    // No operator column: this report is about one register, and its head already names the
    // operator.
    secaoAnotacoes(r, figuras.anotacoes, false);
    secaoPagantes(r, figuras.pagantes);
    return r;
}

Report relatorioCaixaGeral(const TCabecalhoRelatorio& cab, const TCaixaGeralRelatorio& geral)
{
    Report r;
    r.setVariable(QStringLiteral("dh_abertura"), textoDataHora(geral.abertura));
    r.setVariable(QStringLiteral("dh_fechamento"), textoDataHora(geral.fechamento));
    cabecalho(r, cab,
              geral.fechamento ? QStringLiteral("Fechamento de caixa geral") : QStringLiteral("Fechamento de caixa geral(PRÉVIA)"),
              {{QStringLiteral("Abertura:"), var(QStringLiteral("dh_abertura"))},
               {QStringLiteral("Fechamento:"), var(QStringLiteral("dh_fechamento"))}});
    // There is no single opening fund here, so a default amount is passed and the next call, with
    // `false`, leaves the fund's line out.
    variaveisCaixa(r, geral.figuras.contas, {});
    secaoContas(r, geral.figuras.contas, false);
    secaoFaturamento(r, geral.figuras.faturamento, geral.figuras.totalPos, geral.figuras.totalAvulso);
    // Here the notes name their operator, since the report spans the several registers listed in
    // the section that follows.
    secaoAnotacoes(r, geral.figuras.anotacoes, true);
    secaoCaixas(r, geral.caixas);
    secaoFormasPgto(r, geral.figuras.formasPgto);
    secaoPagantes(r, geral.figuras.pagantes);
    return r;
}
