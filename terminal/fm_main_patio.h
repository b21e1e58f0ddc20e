#pragma once
// The patio page of the terminal's main window: the grid of every vehicle still inside,
// the release of a settled vehicle (exit time, then the gate), the ticket reprint of the
// current row and the patio list.

#include "core/un_aviso_repetido.h"
#include "services/un_PatioTerminal.h"
#include "terminal/fm_main.h"

#include <QObject>

class QPushButton;
class QTableView;
class TDataSetTableModel;

struct TDependenciasPatio {
    TDBFuncoesFIB& db;
    TParametros& parametros;
};

class TPatioPagina final : public QObject {
public:
    static inline const QString kMsgErroLiberacao = QStringLiteral("Ocorreu algum erro durante a liberação. Tente novamente\r");

    // Builds the page's controls into the window's patio page.
    TPatioPagina(Tfrm_main& janela, TDependenciasPatio dependencias);

    // Reloads the grid, keeping the current row where it still exists; a failure is shown.
    void atualizarPatio();
    // The same for the window's timer: a failure is logged once, never shown, and the next
    // tick tries again.
    void atualizarPatioSemOperador();
    void registrarSaidaLiberada();
    void reimprimirTicket();
    void imprimirRelatorioPatio();
    // Double click: the movement window on the row's movement, then the patio again.
    void alterarMovimento();

private:
    void montarTela(QWidget& pagina);
    void recarregar();
    void aoMudarLinha();
    int linhaAtual() const;
    QString campoAtual(const char* campo) const;

    Tfrm_main& m_janela;
    TDependenciasPatio m_dep;
    qv::terminal::TConsultaPatio m_patio;
    TAvisoRepetido m_falhaTimer;

    QTableView* cxGrdPatio = nullptr;
    TDataSetTableModel* m_modelo = nullptr;
    QPushButton* btnRegistraSaidaLiberada = nullptr;
    QPushButton* btnReimpressaoTicket = nullptr;
    QPushButton* btnRelPatio = nullptr;
};
