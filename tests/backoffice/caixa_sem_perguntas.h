#pragma once
// Cash prompts for screens that ask the register nothing: every question is No, every
// screen cancelled, every warning dropped.

#include "services/cash_prompts.h"

namespace qv::test {

class CaixaSemPerguntas : public TCaixaPrompts {
public:
    bool confirmar(const QString&) override { return false; }
    void avisar(const QString&) override {}
    QString abrirCaixaOperador(std::int64_t) override { return {}; }
    bool novaAnotacao(const QString&) override { return false; }
    bool gravarAnotacao(const QString&, const QString&, bool) override { return false; }
};

}  // namespace qv::test
