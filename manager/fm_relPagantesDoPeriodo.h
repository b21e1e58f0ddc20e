#pragma once
// Paying customers of a period: per person of a billing contract, the quantity billed and
// the amount paid.

#include "backoffice/framework/fm_RelatorioBase.h"

class Tfrm_relPagantesDoPeriodo : public Tfrm_RelatorioBase {
public:
    Tfrm_relPagantesDoPeriodo(const TAmbienteCadastro& ambiente, TIdentidadeRelatorio identidade,
                              QWidget* parent = nullptr);

protected:
    void abrirFiltros() override;
    std::optional<qv::report::Report> montarRelatorio() override;
};
