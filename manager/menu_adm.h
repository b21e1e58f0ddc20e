#pragma once
// The administration program's menu, told once as a table: each row's captions from the top
// menu down and the launcher of its screen. A row without a launcher is shown disabled; a
// screen enables its entry by naming its launcher in its row of menu_adm.cpp.

#include "manager/contexto_menu_adm.h"

#include <QString>

#include <span>

namespace qv::adm {

struct TItemMenuAdm {
    const char* caminho;                 // UTF-8 captions separated by " > "
    TLancadorMenuAdm lancador = nullptr;  // null: shown disabled
    bool oculto = false;                  // its submenu is never shown
    const char* dica = nullptr;
};

// The rows in menu order.
std::span<const TItemMenuAdm> itensMenuAdm();

// The support web page: CONFIG.INI SUPORTE URL (the default is written back).
QString getURLSuporte(const TFuncoes& funcoes);

}  // namespace qv::adm
