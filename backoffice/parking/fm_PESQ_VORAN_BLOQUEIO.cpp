/*
 * Shows the reason of the grid's current row in a read-only box under the grid. The base form
 * supplies the grid and its dataset, a selection change copies the text across, and pesquisar runs
 * the form and returns the chosen key.
 */
#include "backoffice/parking/fm_PESQ_VORAN_BLOQUEIO.h"

#include "backoffice/framework/cadastro_lancadores.h"
#include "backoffice/parking/descricoes_estacionamento.h"

#include <QItemSelectionModel>
#include <QPlainTextEdit>
#include <QTableView>
#include <QVBoxLayout>

Tfrm_pesq_VORAN_BLOQUEIO::Tfrm_pesq_VORAN_BLOQUEIO(TAmbienteCadastro& ambiente, QWidget* parent)
    : Tfrm_FormBasicoPesquisa(ambiente, pesquisaBloqueio(), parent), edtMotivo(new QPlainTextEdit(pnlCliente))
{
    setObjectName(QStringLiteral("frm_pesq_VORAN_BLOQUEIO"));
    edtMotivo->setObjectName(QStringLiteral("edtMotivo"));
    edtMotivo->setReadOnly(true);
    edtMotivo->setMaximumHeight(70);
    layoutCliente->insertWidget(layoutCliente->indexOf(cxGrid1) + 1, edtMotivo);
    connect(cxGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& atual) {
        const qv::fb::DataSet& ds = qry_Pesquisa();
        const int campo = ds.fieldIndex(QStringLiteral("TX_MOTIVO"));
        // The grid's row number serves as the dataset row; with no current row, or no TX_MOTIVO
        // column, the box is emptied.
        edtMotivo->setPlainText(atual.isValid() && campo >= 0 ? ds.displayText(atual.row(), campo) : QString());
    });
}

namespace fm_PESQ_VORAN_BLOQUEIO {
QString pesquisar(TAmbienteCadastro& a) { return lancarPesquisa<Tfrm_pesq_VORAN_BLOQUEIO>(a); }
}
