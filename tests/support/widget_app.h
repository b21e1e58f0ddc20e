#pragma once
// One widget application per test process (the offscreen platform under CTest), created on
// first use and destroyed when the tests end, before the process's static objects go.

#include <QApplication>

namespace qv::test {

QApplication& widgetApp();

}  // namespace qv::test
