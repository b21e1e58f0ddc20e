#pragma once
// The terminal program's main window over the program's objects, with the parts it owns for
// its whole life: the receipt printer.

#include <QWidget>

#include <memory>

class TProgramContext;
class TServicosPrograma;

std::unique_ptr<QWidget> criarJanelaTerminal(TProgramContext& context, TServicosPrograma& servicos);
