#pragma once
// What the administration program's menu gives the launcher of a screen.

class QWidget;
class TFuncoes;
struct TAmbienteCadastro;

namespace qv::adm {

// What a launcher is given: the screens' environment (with the station's card reader), the
// utility object and the main window, parent of the screen.
struct TContextoMenuAdm {
    TAmbienteCadastro& ambiente;
    TFuncoes& funcoes;
    QWidget& janela;
};

// Creates the screen, runs it and frees it; returns when it has closed.
using TLancadorMenuAdm = void (*)(TContextoMenuAdm&);

}  // namespace qv::adm
