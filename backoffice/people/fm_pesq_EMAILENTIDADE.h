#pragma once
// Search of the people's e-mails.

#include "backoffice/framework/fm_FormBasicoPesquisa.h"

class Tfrm_pesq_EMAILENTIDADE : public Tfrm_FormBasicoPesquisa {
public:
    explicit Tfrm_pesq_EMAILENTIDADE(TAmbienteCadastro& ambiente, QWidget* parent = nullptr);
};

namespace fm_pesq_EMAILENTIDADE {
// The chosen e-mail's HANDLE25; empty when none.
QString pesquisar(TAmbienteCadastro& ambiente);
}
