/*
 * Runs the patio page: a grid over the vehicles inside, and the actions on its current row.
 * TConsultaPatio holds the rows, m_modelo shows them, and grid row numbers index the data set
 * directly. Actions identify a movement by the HANDLE25 of the current row, and those that change
 * it reload the grid afterwards. The reload has two entrances, one that shows a failure to the
 * operator and one for the timer that does not.
 */
#include "terminal/fm_main_patio.h"

#include "backoffice/framework/dataset_table_model.h"
#include "backoffice/framework/grade_leitura.h"
#include "core/un_falha_banco.h"
#include "core/un_funcoes.h"
#include "core/un_parametro.h"
#include "platform/error/error_text.h"
#include "services/un_ImpressaoRecibos.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

using namespace qv::terminal;

namespace {

// Grid columns, in order; the category column is hidden.
enum ColunaPatio { Placa, Cartao, Entrada, Marca, Modelo, Cor, Credenciado, Categoria };

}  // namespace

// m_patio is built from m_dep.db, so m_dep must stay declared before it in the class. The window
// is the QObject parent and therefore deletes this page.
TPatioPagina::TPatioPagina(Tfrm_main& janela, TDependenciasPatio dependencias)
    : QObject(&janela), m_janela(janela), m_dep(dependencias), m_patio(m_dep.db)
{
    montarTela(*janela.paginaPatio());
}

void TPatioPagina::montarTela(QWidget& pagina)
{
    cxGrdPatio = novaGradeLeitura(QStringLiteral("cxGrdPatio"), &pagina);
    cxGrdPatio->setAlternatingRowColors(true);
    m_modelo = new TDataSetTableModel(cxGrdPatio);
    // The order here must match ColunaPatio, which is used below and in recarregar to hide, size
    // and select columns; a new field needs its place in both.
    m_modelo->setDataSet(&m_patio.dataSet(), {{QStringLiteral("DE_PLACA"), QStringLiteral("Placa"), {}},
                                              {QStringLiteral("NU_SMARTCARD"), QStringLiteral("Cartão"), {}},
                                              {QStringLiteral("DH_ENTRADA"), QStringLiteral("Entrada"), {}},
                                              {QStringLiteral("NM_MARCA"), QStringLiteral("Marca"), {}},
                                              {QStringLiteral("NM_MODELO"), QStringLiteral("Modelo"), {}},
                                              {QStringLiteral("NM_COR"), QStringLiteral("Cor"), {}},
                                              {QStringLiteral("NM_ENTIDADE"), QStringLiteral("Credenciado"), {}},
                                              {QStringLiteral("NM_CATEROGIA"), QStringLiteral("Categoria"), {}}});
    cxGrdPatio->setModel(m_modelo);
    cxGrdPatio->setColumnHidden(Categoria, true);
    cxGrdPatio->setWordWrap(false);
    cxGrdPatio->setColumnWidth(Placa, 110);
    cxGrdPatio->setColumnWidth(Cartao, 130);
    cxGrdPatio->setColumnWidth(Entrada, 140);
    // setModel gives the view a new selection model, so this connection has to come after it.
    connect(cxGrdPatio->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TPatioPagina::aoMudarLinha);
    connect(cxGrdPatio, &QTableView::doubleClicked, this, &TPatioPagina::alterarMovimento);

    const auto botao = [&pagina](const char* nome, const QString& texto) {
        auto* b = new QPushButton(texto, &pagina);
        b->setObjectName(QLatin1String(nome));
        b->setAutoDefault(false);
        // A click leaves the keyboard focus where it was, so the operator can go on typing.
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumHeight(36);
        return b;
    };
    btnRegistraSaidaLiberada = botao("btnRegistraSaidaLiberada", QStringLiteral("Registra saída de acesso liberado."));
    btnRegistraSaidaLiberada->setEnabled(false);
    btnReimpressaoTicket = botao("btnReimpressaoTicket", QString());
    btnReimpressaoTicket->setIcon(pagina.style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    btnReimpressaoTicket->setToolTip(QStringLiteral("Reimpressäo de ticket"));
    btnRelPatio = botao("btnRelPatio", QStringLiteral("Rel.  Pátio"));
    connect(btnRegistraSaidaLiberada, &QPushButton::clicked, this, &TPatioPagina::registrarSaidaLiberada);
    connect(btnReimpressaoTicket, &QPushButton::clicked, this, &TPatioPagina::reimprimirTicket);
    connect(btnRelPatio, &QPushButton::clicked, this, &TPatioPagina::imprimirRelatorioPatio);

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnRegistraSaidaLiberada);
    botoes->addStretch(1);
    botoes->addWidget(btnReimpressaoTicket);
    botoes->addWidget(btnRelPatio);
    auto* layout = new QVBoxLayout(&pagina);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(cxGrdPatio, 1);
    layout->addLayout(botoes);
}

int TPatioPagina::linhaAtual() const
{
    const QModelIndex atual = cxGrdPatio->currentIndex();
    return atual.isValid() ? atual.row() : -1;
}

// Reads a field of the current row from the data set, not from the grid, so HANDLE25 works
// although it has no column. Without a current row, or with one beyond the loaded records, the
// text is empty.
QString TPatioPagina::campoAtual(const char* campo) const
{
    const int linha = linhaAtual();
    const qv::fb::DataSet& d = m_patio.dataSet();
    if (linha < 0 || linha >= d.recordCount()) return {};
    return d.displayText(linha, d.fieldIndex(QLatin1String(campo))).trimmed();
}

void TPatioPagina::atualizarPatio()
{
    try {
        recarregar();
    } catch (const std::exception& e) {
        TFuncoes::msgErroOK(qv::textoFalha(e));
    }
}

void TPatioPagina::atualizarPatioSemOperador()
{
    try {
        recarregar();
        // Reached just when the reload succeeded; it closes the failure kept in m_falhaTimer.
        m_falhaTimer.recuperou();
    } catch (const std::exception& e) {
        qv::falhaSemOperador(e, m_falhaTimer);
    }
}

void TPatioPagina::recarregar()
{
    // The key is read before the query runs, because row numbers mean nothing once the records are
    // replaced.
    const QString chave = campoAtual("HANDLE25");
    try {
        m_patio.atualizar();
    } catch (...) {
        // The model is brought in line with the data set even when the query fails, so the grid
        // does not go on showing rows the set may no longer hold. The error then goes to the
        // caller, which shows or logs it.
        m_modelo->atualizar();
        throw;
    }
    m_modelo->atualizar();
    const bool marcaModelo = m_dep.parametros.getParamUsaMarcaModelo();
    cxGrdPatio->setColumnHidden(Marca, !marcaModelo);
    cxGrdPatio->setColumnHidden(Modelo, !marcaModelo);
    cxGrdPatio->setColumnHidden(Cor, !m_dep.parametros.getParamUsaCorVeiculo());

    const qv::fb::DataSet& d = m_patio.dataSet();
    const int campoChave = d.fieldIndex(QStringLiteral("HANDLE25"));
    // Starts from the first row, or -1 for an empty patio, and moves to the row with the
    // remembered key. A vehicle that was in row 5 and is now in row 3 selects 3; one that has left
    // falls back to 0.
    int linha = d.isEmpty() ? -1 : 0;
    for (int i = 0; !chave.isEmpty() && i < d.recordCount(); ++i)
        if (d.displayText(i, campoChave).trimmed() == chave) linha = i;
    if (linha >= 0) cxGrdPatio->setCurrentIndex(m_modelo->index(linha, Placa));
    // Called directly because the view sends no row change when the number stays the same,
    // although another vehicle may now be there.
    aoMudarLinha();
}

void TPatioPagina::aoMudarLinha()
{
    btnRegistraSaidaLiberada->setEnabled(
        m_patio.podeLiberar(linhaAtual(), m_dep.parametros.getParamRegistraSaidaBaixa()));
}

void TPatioPagina::registrarSaidaLiberada()
{
    const int linha = linhaAtual();
    const qv::fb::DataSet& d = m_patio.dataSet();
    // Stops without a valid row, or when the loaded record already has an exit time.
    if (linha < 0 || linha >= d.recordCount() || !d.row(linha)[d.fieldIndex(QStringLiteral("DH_SAIDA"))].isNull()) return;
    if (m_janela.operacaoEmCurso()) return;
    // Lives to the end of the method, so the window counts as busy through the release, the error
    // message and the reload.
    const Tfrm_main::TOperacaoEmCurso operacao(m_janela);
    try {
        // The gate opening is handed over as a callback, which leaves its moment to the release
        // itself.
        qv::terminal::registrarSaidaLiberada(m_dep.db, campoAtual("HANDLE25"), [this] { m_janela.liberarAcesso(); });
    } catch (const std::exception&) {
        TFuncoes::msgErroOK(kMsgErroLiberacao + TFuncoes::getMsgContateSuporte());
    }
    // Runs after a failure too, so the grid shows what the database really holds.
    atualizarPatio();
}

void TPatioPagina::alterarMovimento()
{
    // The grid is reloaded only if the window reports a change.
    if (m_janela.alterarMovimento(campoAtual("HANDLE25"))) atualizarPatio();
}

void TPatioPagina::reimprimirTicket()
{
    const QString chave = campoAtual("HANDLE25");
    if (chave.isEmpty()) return;
    try {
        // The ticket is read again from the database by its key, not from the grid's row. If the
        // movement is not found, nothing is printed.
        std::optional<TTicketPatio> ticket = lerTicketPatio(m_dep.db, chave);
        if (!ticket) return;
        ticket->usaMarcaModelo = m_dep.parametros.getParamUsaMarcaModelo();
        ticket->usaCorVeiculo = m_dep.parametros.getParamUsaCorVeiculo();
        TOpcoesCodBarras codBarras;
        codBarras.imprimir = m_dep.parametros.getParamPrintCodBarras();
        codBarras.tipo = m_dep.parametros.getParamTipoCodBar();
        m_janela.impressao().reimprimirTicket(m_janela.empresa(), *ticket, codBarras);
    } catch (const std::exception& e) {
        TFuncoes::msgErroOK(qv::textoFalha(e));
    }
}

void TPatioPagina::imprimirRelatorioPatio()
{
    try {
        // The list is a fresh reading of the patio, so it can differ from a grid loaded earlier.
        m_janela.impressao().imprimirRelatorioPatio(m_janela.empresa(), lerVeiculosPatio(m_dep.db));
    } catch (const std::exception& e) {
        TFuncoes::msgErroOK(qv::textoFalha(e));
    }
}
