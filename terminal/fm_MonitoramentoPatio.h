#pragma once
// The patio monitor: the movements of one day, on a grid, in a printable preview, or on the
// receipt printer.

#include "services/un_DocumentosImpressora.h"
#include "services/un_PatioTerminal.h"

#include <QDialog>

namespace qv::ui {
class EditorData;
}
class QRadioButton;
class QTableView;
class TDataSetTableModel;
class TDBFuncoesFIB;
class TImpressaoRecibos;

namespace qv::report {
struct PreparedReport;
}

class Tfrm_MonitoramentoPatio : public QDialog {
public:
    // The company row printed at the head of the text.
    static inline const QString kEmpresa = QStringLiteral("i000000000000000000000001");

    Tfrm_MonitoramentoPatio(TDBFuncoesFIB& db, TImpressaoRecibos& impressao, QWidget* parent = nullptr);

    void imprimir();
    void visualizar();
    // The preview of the rows last read.
    qv::report::PreparedReport relatorio() const;

private:
    void consultar();
    qv::terminal::TFiltroMonitor filtro() const;

    TDBFuncoesFIB& m_db;
    TImpressaoRecibos& m_impressao;
    qv::terminal::TConsultaMonitor qry_dados;
    TEmpresaRecibo m_empresa;

    qv::ui::EditorData* cxDtFiltro = nullptr;
    QRadioButton* rbTodos = nullptr;
    QRadioButton* rbSomenteEntrada = nullptr;
    QRadioButton* rbSomenteSaida = nullptr;
    QTableView* cxGrdDados = nullptr;
    TDataSetTableModel* m_modelo = nullptr;
};

// The launcher: creates the window, shows it modally and frees it.
namespace fm_MonitoramentoPatio {
void execute(TDBFuncoesFIB& db, TImpressaoRecibos& impressao, QWidget* parent = nullptr);
}
