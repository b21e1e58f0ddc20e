#pragma once
// Search of the general registers by opening and closing date.

#include "backoffice/fm_FormBasicoPesquisa.h"

#include <optional>

class QDateEdit;

class Tfrm_pesq_CAIXAGERAL : public Tfrm_FormBasicoPesquisa {
public:
    explicit Tfrm_pesq_CAIXAGERAL(TAmbienteCadastro& ambiente, QWidget* parent = nullptr);

    // A blank date field is no filter.
    static std::optional<QDate> dataDoFiltro(const QDateEdit& campo);

protected:
    TConsultaPesquisa getSQLPesquisa() override;

private:
    QDateEdit* edtAbertura;
    QDateEdit* edtFechamento;
};

namespace fm_pesq_CAIXAGERAL {
// The chosen general register's ID as text; empty when none.
QString pesquisar(TAmbienteCadastro& ambiente);
}
