#pragma once
// What the window tests do with a window: find a named child (its absence a failure), act on
// the next modal dialog, and render a window to build/screens/<name>.png for review.

#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace qv::test {

template <class T>
T* filho(QWidget& janela, const QString& nome)
{
    T* w = janela.findChild<T*>(nome);
    EXPECT_NE(w, nullptr) << nome.toStdString();
    return w;
}

// Runs `passo` on the next modal dialog once its loop has started (a failure when none is open).
void noProximoDialogo(std::function<void(QWidget&)> passo);

// The folder of the rendered windows, created on first use.
QString pastaTelas();

// Renders the window to <pastaTelas>/<nome>.png; false when the file could not be written.
bool gravarTela(QWidget& janela, const QString& nome);

}  // namespace qv::test
