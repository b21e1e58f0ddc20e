#pragma once
// Search of the general registers by opening and closing date.

#include "backoffice/framework/fm_FormBasicoPesquisa.h"

#include <optional>

namespace qv::ui {
class EditorData;
}

class Tfrm_pesq_CAIXAGERAL : public Tfrm_FormBasicoPesquisa {
public:
    explicit Tfrm_pesq_CAIXAGERAL(TAmbienteCadastro& ambiente, QWidget* parent = nullptr);

    // A blank date field is no filter.
    static std::optional<QDate> dataDoFiltro(const qv::ui::EditorData& campo);

protected:
    TConsultaPesquisa getSQLPesquisa() override;

private:
    qv::ui::EditorData* edtAbertura;
    qv::ui::EditorData* edtFechamento;
};

namespace fm_pesq_CAIXAGERAL {
// The chosen general register's ID as text; empty when none.
QString pesquisar(TAmbienteCadastro& ambiente);
}
