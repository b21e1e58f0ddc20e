#pragma once
// Search of the people's history notes.

#include "backoffice/framework/fm_FormBasicoPesquisa.h"

class Tfrm_pesq_HISTORICOENTIDADE : public Tfrm_FormBasicoPesquisa {
public:
    explicit Tfrm_pesq_HISTORICOENTIDADE(TAmbienteCadastro& ambiente, QWidget* parent = nullptr);
};

namespace fm_pesq_HISTORICOENTIDADE {
// The chosen note's HANDLE25; empty when none.
QString pesquisar(TAmbienteCadastro& ambiente);
}
