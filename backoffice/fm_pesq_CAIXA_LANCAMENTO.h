#pragma once
// Search of the cash entries between two dates, newest first.

#include "backoffice/fm_FormBasicoPesquisa.h"

class QDateTimeEdit;

class TfRm_pesq_CAIXA_LANCAMENTO : public Tfrm_FormBasicoPesquisa {
public:
    explicit TfRm_pesq_CAIXA_LANCAMENTO(TAmbienteCadastro& ambiente, QWidget* parent = nullptr);

protected:
    TConsultaPesquisa getSQLPesquisa() override;

private:
    QDateTimeEdit* edtDataInicio;
    QDateTimeEdit* edtDataFinal;
};

namespace fm_pesq_CAIXA_LANCAMENTO {
// The chosen entry's ID as text; empty when none.
QString pesquisar(TAmbienteCadastro& ambiente);
}
