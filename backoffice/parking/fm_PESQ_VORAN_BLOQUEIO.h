#pragma once
// Search of vehicle blocks by plate, with the chosen block's reason below the grid.

#include "backoffice/framework/fm_FormBasicoPesquisa.h"

class QPlainTextEdit;

class Tfrm_pesq_VORAN_BLOQUEIO : public Tfrm_FormBasicoPesquisa {
public:
    explicit Tfrm_pesq_VORAN_BLOQUEIO(TAmbienteCadastro& ambiente, QWidget* parent = nullptr);

private:
    QPlainTextEdit* edtMotivo;
};

namespace fm_PESQ_VORAN_BLOQUEIO {
// The chosen block's HANDLE25; empty when none.
QString pesquisar(TAmbienteCadastro& ambiente);
}
