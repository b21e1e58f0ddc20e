#pragma once
// Search of the cash entries between two dates, newest first.

#include "backoffice/framework/fm_FormBasicoPesquisa.h"

namespace qv::ui {
class EditorData;
}

class TfRm_pesq_CAIXA_LANCAMENTO : public Tfrm_FormBasicoPesquisa {
public:
    explicit TfRm_pesq_CAIXA_LANCAMENTO(TAmbienteCadastro& ambiente, QWidget* parent = nullptr);

protected:
    TConsultaPesquisa getSQLPesquisa() override;

private:
    qv::ui::EditorData* edtDataInicio;
    qv::ui::EditorData* edtDataFinal;
};

namespace fm_pesq_CAIXA_LANCAMENTO {
// The chosen entry's ID as text; empty when none.
QString pesquisar(TAmbienteCadastro& ambiente);
}
