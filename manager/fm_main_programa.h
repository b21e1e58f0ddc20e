#pragma once
// The administration program's main window over the program's context and services.

#include <QWidget>

#include <memory>

class TProgramContext;
class TServicosPrograma;

namespace qv::adm {

std::unique_ptr<QWidget> criarJanelaAdministracao(TProgramContext& context, TServicosPrograma& servicos);

}  // namespace qv::adm
