#pragma once
// Parent of every search window: its filters, "Filtrar", a read-only grid over the search's
// rows and "Ok"/"Cancelar"; pesquisar shows it modally and answers the chosen row's key.

#include "backoffice/framework/cadastro_ambiente.h"
#include "backoffice/framework/cadastro_pesquisa.h"
#include "backoffice/framework/dataset_table_model.h"
#include "backoffice/framework/fm_FormBasico.h"
#include "platform/ui/qt/editor_data.h"

#include <memory>
#include <utility>
#include <vector>

class QLabel;
class QPushButton;
class QTableView;
class QTimer;
class QHBoxLayout;

class Tfrm_FormBasicoPesquisa : public Tfrm_FormBasico {
public:
    Tfrm_FormBasicoPesquisa(TAmbienteCadastro& ambiente, const TDescricaoPesquisa& descricao, QWidget* parent = nullptr);

    const QString& CodSelecionado() const { return FCodSelecionado; }
    bool AbreDataSetOnFormShow() const { return FAbreDataSetOnFormShow; }
    void setAbreDataSetOnFormShow(bool v) { FAbreDataSetOnFormShow = v; }

    void atualizarTitulo() override;
    // Runs the search into the grid; a date filter that holds no date, or an error, is told
    // and answers false.
    bool abreDataSet();
    // Shows the window modally; answers the chosen key (empty when none).
    void pesquisar(QString& prCod);

    // The search's rows; empty in a window that reads them page by page.
    qv::fb::DataSet& qry_Pesquisa() { return FExecutor.dataSet(); }
    QTableView& grade() { return *cxGrid1; }

protected:
    // The statement with its parameters, from the filter fields.
    virtual TConsultaPesquisa getSQLPesquisa();
    // The key of the grid's current row.
    virtual QString getCodigoPesquisa();

    // For a search that may list thousands of rows: its first page is shown at once, the rest
    // read in the background a page at a time between the window's events (and at once where
    // the grid scrolls to them), so that the window answers meanwhile. Called in the screen's
    // constructor; qry_Pesquisa() then stays empty.
    void lerPorPaginas();

    // A date filter with its label, placed at `posicao` of the filter row (before "Filtrar"
    // when negative); Enter in it filters, and abreDataSet refuses its text by that label.
    qv::ui::EditorData* adicionarFiltroData(const QString& rotulo, const QString& objeto,
                                            qv::ui::EditorData::Tipo tipo = qv::ui::EditorData::Tipo::Data,
                                            int posicao = -1);

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void escolher();
    void cancelar();

    const TDescricaoPesquisa& FDescricao;
    QWidget* pnlFiltros;
    QHBoxLayout* layoutFiltros;
    std::vector<QWidget*> FFiltros;  // one per filter of the description
    QLabel* pnlTitulo;
    QTableView* cxGrid1;
    QPushButton* btnFiltrar;
    QPushButton* btnOk;
    QPushButton* btnCancelar;

private:
    void lerProximaPagina();

    std::vector<std::pair<qv::ui::EditorData*, QString>> FFiltrosData;
    TDBFuncoesFIB& FBanco;
    TExecutorPesquisa FExecutor;
    std::shared_ptr<TLeituraPaginada> FLeitura;  // a search read page by page
    QTimer* FPaginas = nullptr;                  // reads its next page when the window is idle
    TDataSetTableModel FModelo;
    QString FCodSelecionado;
    bool FAbreDataSetOnFormShow = true;
    bool FAberto = false;
};
