/*
 * Runs a modal search window laid out from a description: its filters, a read-only grid and the
 * Ok/Cancel footer. Each search goes through abreDataSet, which checks the date filters, has
 * getSQLPesquisa turn the filter fields into a statement, and runs it either whole in FExecutor or
 * page by page in FLeitura. FModelo presents whichever source is in use to the grid, and
 * getCodigoPesquisa must read the key from that same source. The chosen key stays in
 * FCodSelecionado until pesquisar hands it to the caller once the window has closed.
 */
#include "backoffice/framework/fm_FormBasicoPesquisa.h"

#include "backoffice/framework/cadastro_mensagens.h"
#include "backoffice/framework/rodape_botoes.h"
#include "core/un_falha_banco.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace {

// Both sources of the grid take their columns from here, so switching to paged reading keeps the
// same layout.
std::vector<TDataSetTableModel::Coluna> colunasDaGrade(const TDescricaoPesquisa& descricao)
{
    std::vector<TDataSetTableModel::Coluna> colunas;
    for (const TColunaPesquisa& c : descricao.colunas) colunas.push_back({c.campo, c.titulo, c.valorMarcado});
    return colunas;
}

}  // namespace

// The description is kept by reference and read again at every search, so it must outlive the
// window.
Tfrm_FormBasicoPesquisa::Tfrm_FormBasicoPesquisa(TAmbienteCadastro& ambiente, const TDescricaoPesquisa& descricao,
                                                 QWidget* parent)
    : Tfrm_FormBasico(ambiente.seguranca, ambiente.nomeSistema, parent),
      FDescricao(descricao),
      pnlFiltros(new QWidget(pnlCliente)),
      pnlTitulo(new QLabel(pnlCliente)),
      cxGrid1(new QTableView(pnlCliente)),
      FBanco(ambiente.db),
      FExecutor(ambiente.db),
      FModelo(this)
{
    FSegNomeTela = descricao.segNomeTela;
    FSegNomeFuncaoVisualizar = descricao.funcaoPesquisar;
    if (!descricao.funcaoPesquisar.isEmpty()) FSegListaFuncoes.append(descricao.funcaoPesquisar);

    pnlTitulo->setObjectName(QStringLiteral("pnlTitulo"));
    pnlTitulo->setStyleSheet(QStringLiteral("QLabel { background: #2f4f6f; color: white; font-weight: bold;"
                                            " padding: 6px; font-size: 12pt; }"));
    pnlFiltros->setObjectName(QStringLiteral("pnlFiltros"));
    layoutFiltros = new QHBoxLayout(pnlFiltros);
    layoutFiltros->setContentsMargins(8, 6, 8, 6);
    for (const TFiltroPesquisa& filtro : descricao.filtros) {
        QWidget* campo = nullptr;
        if (filtro.comparacao == TFiltroPesquisa::Comparacao::Marcado) {
            auto* caixa = new QCheckBox(filtro.rotulo, pnlFiltros);
            // clicked comes only from the user, so checking the box from code does not start a
            // search.
            if (filtro.buscaAoMarcar) connect(caixa, &QCheckBox::clicked, this, [this] { abreDataSet(); });
            campo = caixa;
        } else {
            layoutFiltros->addWidget(new QLabel(filtro.rotulo, pnlFiltros));
            auto* linha = new QLineEdit(pnlFiltros);
            if (filtro.maiusculo) {
                // textEdited is not emitted by setText, so this does not call itself. setText
                // moves the cursor to the end, hence the restore: typing x after AB in "ABC"
                // leaves the cursor at 3, not at 4.
                connect(linha, &QLineEdit::textEdited, linha, [linha](const QString& texto) {
                    const int cursor = linha->cursorPosition();
                    linha->setText(texto.toUpper());
                    linha->setCursorPosition(cursor);
                });
            }
            connect(linha, &QLineEdit::returnPressed, this, [this] { abreDataSet(); });
            campo = linha;
        }
        campo->setObjectName(filtro.objeto);
        layoutFiltros->addWidget(campo);
        // Kept in the order of descricao.filtros, since getSQLPesquisa matches values to filters
        // by position alone.
        FFiltros.push_back(campo);
    }
    btnFiltrar = new QPushButton(QStringLiteral("Filtrar"), pnlFiltros);
    btnFiltrar->setObjectName(QStringLiteral("btnFiltrar"));
    layoutFiltros->addWidget(btnFiltrar);
    layoutFiltros->addStretch(1);

    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setModel(&FModelo);
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid1->setAlternatingRowColors(true);
    cxGrid1->verticalHeader()->hide();
    cxGrid1->horizontalHeader()->setStretchLastSection(true);

    // The footer receives the addresses of btnCancelar and btnOk, so it has to be built before the
    // lines below use those pointers.
    QWidget* rodape = rodapeBotoes(pnlCliente, {{QStringLiteral("btnCancelar"), QStringLiteral("Cancelar"), &btnCancelar},
                                                 {QStringLiteral("btnOk"), QStringLiteral("Ok"), &btnOk}});

    layoutCliente->addWidget(pnlTitulo);
    layoutCliente->addWidget(pnlFiltros);
    layoutCliente->addWidget(cxGrid1, 1);
    layoutCliente->addWidget(rodape);

    // Enter chooses the current row; in a filter field it filters (see keyPressEvent).
    btnOk->setDefault(true);
    connect(btnFiltrar, &QPushButton::clicked, this, [this] { abreDataSet(); });
    connect(btnOk, &QPushButton::clicked, this, [this] { escolher(); });
    connect(cxGrid1, &QTableView::doubleClicked, this, [this] { escolher(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { cancelar(); });

    FModelo.setDataSet(&FExecutor.dataSet(), colunasDaGrade(descricao));
    setNomeFormulario(descricao.titulo);
    resize(760, 480);
}

void Tfrm_FormBasicoPesquisa::keyPressEvent(QKeyEvent* event)
{
    // Enter in a filter field filters (a line edit has done it already); elsewhere it is "Ok".
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    QWidget* foco = focusWidget();
    // Returning without calling the parent keeps Enter in the filter row from also pressing the
    // default "Ok", which would close the window before the user saw the result.
    if (enter && foco && pnlFiltros->isAncestorOf(foco)) {
        if (!qobject_cast<QLineEdit*>(foco)) abreDataSet();
        return;
    }
    Tfrm_FormBasico::keyPressEvent(event);
}

void Tfrm_FormBasicoPesquisa::atualizarTitulo()
{
    Tfrm_FormBasico::atualizarTitulo();
    pnlTitulo->setText(NomeFormulario());
}

TConsultaPesquisa Tfrm_FormBasicoPesquisa::getSQLPesquisa()
{
    // One value per filter, in order: "1" for a checked box, empty for an unchecked one, the text
    // of a line edit. A field of another kind still adds an empty value, so later ones keep their
    // position. Fields from adicionarFiltroData are not in FFiltros, so an override has to add
    // them to the statement.
    std::vector<QString> valores;
    for (QWidget* campo : FFiltros) {
        if (auto* caixa = qobject_cast<QCheckBox*>(campo))
            valores.push_back(caixa->isChecked() ? QStringLiteral("1") : QString());
        else if (auto* linha = qobject_cast<QLineEdit*>(campo))
            valores.push_back(linha->text());
        else
            valores.emplace_back();
    }
    return montarConsulta(FDescricao, valores);
}

QString Tfrm_FormBasicoPesquisa::getCodigoPesquisa()
{
    // The row is -1 when the grid has no current index; that, a row past the end or an unknown key
    // field gives an empty key.
    const int linha = cxGrid1->currentIndex().row();
    if (FLeitura) {
        const int campo = FLeitura->campo(FDescricao.campoChave);
        if (linha < 0 || linha >= FLeitura->linhas() || campo < 0) return {};
        return FLeitura->linha(linha)[size_t(campo)].asString().trimmed();
    }
    const qv::fb::DataSet& ds = FExecutor.dataSet();
    const int campo = ds.fieldIndex(FDescricao.campoChave);
    if (!ds.isOpen() || linha < 0 || linha >= ds.recordCount() || campo < 0) return {};
    return ds.row(linha)[size_t(campo)].asString().trimmed();
}

void Tfrm_FormBasicoPesquisa::lerPorPaginas()
{
    if (FLeitura) return;
    FLeitura = std::make_shared<TLeituraPaginada>(FBanco);
    // The grid may ask for a page from its own scrolling: the message waits for it to finish.
    FLeitura->setAoFalhar([this](const QString& texto) {
        // The text is copied into the inner function because the message is shown after this call
        // has returned. With the window as context, a message still pending when it is destroyed
        // is dropped.
        QTimer::singleShot(0, this, [texto] {
            TFuncoes::msgErroOK(msgVerificarFuncao(texto, QStringLiteral("abreDataSet")));
        });
    });
    // A zero interval fires whenever the event loop has no other events waiting. The timer is only
    // created here; abreDataSet starts it once a first page is open and more remain.
    FPaginas = new QTimer(this);
    FPaginas->setInterval(0);
    connect(FPaginas, &QTimer::timeout, this, &Tfrm_FormBasicoPesquisa::lerProximaPagina);
    FModelo.setFonte(FLeitura, colunasDaGrade(FDescricao));
}

void Tfrm_FormBasicoPesquisa::lerProximaPagina()
{
    FModelo.fetchMore({});
    if (!FLeitura->temMais()) FPaginas->stop();
}

qv::ui::EditorData* Tfrm_FormBasicoPesquisa::adicionarFiltroData(const QString& rotulo, const QString& objeto,
                                                                  qv::ui::EditorData::Tipo tipo, int posicao)
{
    auto* campo = new qv::ui::EditorData(pnlFiltros, tipo);
    campo->setObjectName(objeto);
    // A negative position becomes the index of "Filtrar". With one text filter, its label is 0,
    // its field 1 and the button 2, so the new label goes in at 2, the field at 3, and the button
    // moves to 4.
    if (posicao < 0) posicao = layoutFiltros->indexOf(btnFiltrar);
    layoutFiltros->insertWidget(posicao, new QLabel(rotulo, pnlFiltros));
    layoutFiltros->insertWidget(posicao + 1, campo);
    connect(campo, &QLineEdit::returnPressed, this, [this] { abreDataSet(); });
    FFiltrosData.emplace_back(campo, rotulo);
    return campo;
}

bool Tfrm_FormBasicoPesquisa::abreDataSet()
{
    // Refused dates return before anything is touched, so the rows of the previous search stay on
    // show.
    if (!qv::ui::datasValidas(FFiltrosData)) return false;
    // Stops the background reading of the previous search before its source is reopened.
    if (FPaginas) FPaginas->stop();
    try {
        if (FLeitura)
            FLeitura->abrir(getSQLPesquisa());
        else
            FExecutor.executar(getSQLPesquisa());
        FModelo.atualizar();
        cxGrid1->resizeColumnsToContents();
        if (FModelo.rowCount() > 0) cxGrid1->setCurrentIndex(FModelo.index(0, 0));
        if (FLeitura && FLeitura->temMais()) FPaginas->start();
        return true;
    } catch (const std::exception& erro) {
        // Closing the source before refreshing the model empties the grid, so rows of an earlier
        // search are not taken for the answer to the failed one.
        if (FLeitura)
            FLeitura->fechar();
        else
            FExecutor.dataSet().close();
        FModelo.atualizar();
        TFuncoes::msgErroOK(msgVerificarFuncao(qv::textoFalha(erro), QStringLiteral("abreDataSet")));
        return false;
    }
}

void Tfrm_FormBasicoPesquisa::escolher()
{
    FCodSelecionado = getCodigoPesquisa();
    accept();
}

void Tfrm_FormBasicoPesquisa::cancelar()
{
    FCodSelecionado.clear();
    reject();
}

void Tfrm_FormBasicoPesquisa::showEvent(QShowEvent* event)
{
    Tfrm_FormBasico::showEvent(event);
    // Searched once, when first shown after the rights test let it stay.
    if (FAbreDataSetOnFormShow && !FAberto && !fechandoSemPermissao()) {
        // Set before the search, so a failed one is not repeated at the next show. A window shown
        // again by pesquisar keeps its rows until the user filters.
        FAberto = true;
        abreDataSet();
    }
}

void Tfrm_FormBasicoPesquisa::pesquisar(QString& prCod)
{
    // Cleared first because only escolher fills it: closing the window any other way answers an
    // empty key, which replaces whatever prCod held.
    FCodSelecionado.clear();
    exec();
    prCod = FCodSelecionado;
}
