#pragma once
// Windows under test: one widget application per test process (the offscreen platform
// under CTest), made on first use unless the process already has one.

#include <QApplication>

#include <memory>

namespace qv::test {

inline void garantirAplicacao()
{
    static int argc = 1;
    static char nome[] = "test_janelas";
    static char* argv[] = {nome, nullptr};
    static const std::unique_ptr<QApplication> app =
        QApplication::instance() ? nullptr : std::make_unique<QApplication>(argc, argv);
}

}  // namespace qv::test
