#pragma once
// The new validity of a monthly customer's credential ("Definir nova validade").

#include "backoffice/framework/cadastro_ambiente.h"

#include <QDialog>

#include <cstdint>

namespace qv::ui {
class EditorData;
}

class Tfrm_cad_validade : public QDialog {
public:
    Tfrm_cad_validade(TAmbienteCadastro& ambiente, std::int64_t prCodCredenciado, QWidget* parent = nullptr);

    // "Confirmar": stores the date and closes; a refusal is told and the dialog stays.
    bool confirmar();

private:
    TAmbienteCadastro& FAmbiente;
    std::int64_t FCodCredenciado;
    qv::ui::EditorData* edtNovaValidade;
};

namespace fm_cad_validade {
// Whether a new validity was stored.
bool execute(TAmbienteCadastro& ambiente, std::int64_t prCodCredenciado, QWidget* parent = nullptr);
}
