#pragma once
// Search of people by name, document, phone, district or employee number, and by kind.

#include "backoffice/framework/fm_FormBasicoPesquisa.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

class Tfrm_pesq_entidade : public Tfrm_FormBasicoPesquisa {
public:
    explicit Tfrm_pesq_entidade(TAmbienteCadastro& ambiente, QWidget* parent = nullptr);

protected:
    TConsultaPesquisa getSQLPesquisa() override;

private:
    TAmbienteCadastro& FAmbiente;
    QComboBox* cbxChave;
    QLineEdit* edtValor;
    QCheckBox* cxCbxCliente;
    QCheckBox* cxCbxFornecedor;
    QCheckBox* cxCbxFuncionario;
};

namespace fm_pesq_entidade {
// The chosen person's HANDLE25; empty when none.
QString pesquisar(TAmbienteCadastro& ambiente);
}
