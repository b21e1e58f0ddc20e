#pragma once
// Search of the operating company.

#include "backoffice/framework/fm_FormBasicoPesquisa.h"

class Tfrm_pesq_empresa : public Tfrm_FormBasicoPesquisa {
public:
    explicit Tfrm_pesq_empresa(TAmbienteCadastro& ambiente, QWidget* parent = nullptr);
};

namespace fm_pesq_empresa {
// The chosen company's HANDLE25; empty when none.
QString pesquisar(TAmbienteCadastro& ambiente);
}
