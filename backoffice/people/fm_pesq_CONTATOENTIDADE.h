#pragma once
// Search of the legal persons' contacts.

#include "backoffice/framework/fm_FormBasicoPesquisa.h"

class Tfrm_pesq_CONTATOENTIDADE : public Tfrm_FormBasicoPesquisa {
public:
    explicit Tfrm_pesq_CONTATOENTIDADE(TAmbienteCadastro& ambiente, QWidget* parent = nullptr);
};

namespace fm_pesq_CONTATOENTIDADE {
// The chosen contact's HANDLE25; empty when none.
QString pesquisar(TAmbienteCadastro& ambiente);
}
