#pragma once
// Search of the system's users, the deleted ones on request.

#include "backoffice/framework/fm_FormBasicoPesquisa.h"

class QCheckBox;

class Tfrm_pesq_usuario : public Tfrm_FormBasicoPesquisa {
public:
    explicit Tfrm_pesq_usuario(TAmbienteCadastro& ambiente, QWidget* parent = nullptr);

protected:
    TConsultaPesquisa getSQLPesquisa() override;

private:
    QCheckBox* chkListarExcluidos;
};

namespace fm_pesq_usuario {
// The chosen user's ID as text; empty when none.
QString pesquisar(TAmbienteCadastro& ambiente);
}
