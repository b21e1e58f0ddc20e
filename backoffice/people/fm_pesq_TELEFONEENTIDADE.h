#pragma once
// Search of the people's phones.

#include "backoffice/framework/fm_FormBasicoPesquisa.h"

class Tfrm_pesq_TELEFONEENTIDADE : public Tfrm_FormBasicoPesquisa {
public:
    explicit Tfrm_pesq_TELEFONEENTIDADE(TAmbienteCadastro& ambiente, QWidget* parent = nullptr);
};

namespace fm_pesq_TELEFONEENTIDADE {
// The chosen phone's HANDLE25; empty when none.
QString pesquisar(TAmbienteCadastro& ambiente);
}
