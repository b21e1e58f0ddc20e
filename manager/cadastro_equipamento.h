#pragma once
// The equipment registration: its description, its search and the record engine over
// ACS_EQUIPAMENTO. The parameters are edited in a frame chosen by the model's class name.

#include "backoffice/framework/cadastro_registro.h"
#include "backoffice/framework/cadastro_tipos.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace qv::adm {

inline const QString kTelaEquipamento = QStringLiteral("FRM_CAD_EQUIPAMENTO");

const TDescricaoCadastro& descricaoCadastroEquipamento();
const TDescricaoPesquisa& descricaoPesquisaEquipamento();

// The frame class of a model: the prefix and its NM_CLASS; an empty class on a model the
// daemon drives as a Henry 8X names the Henry 8X frame.
QString classeFrameDoModelo(const QString& nmClass, std::int64_t modelo);

class TRegistroEquipamento : public TRegistroCadastro {
public:
    explicit TRegistroEquipamento(TAmbienteCadastro& ambiente);

    // The service ports the daemon opens for the other active equipment (0 left out).
    std::vector<int> portasServicoOutros();

protected:
    // FL_DEBUG off, model 1, TX_PARAMS one blank.
    void novoRegistro() override;
};

}  // namespace qv::adm
