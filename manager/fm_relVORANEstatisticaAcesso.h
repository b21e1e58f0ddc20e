#pragma once
// Access statistics: how many stays of the period fell in each length class, and their value.

#include "backoffice/framework/fm_RelatorioBase.h"

class Tfrm_relVORANEstatisticaAcesso : public Tfrm_RelatorioBase {
public:
    Tfrm_relVORANEstatisticaAcesso(const TAmbienteCadastro& ambiente, TIdentidadeRelatorio identidade,
                                   QWidget* parent = nullptr);

protected:
    void abrirFiltros() override;
    std::optional<qv::report::Report> montarRelatorio() override;
};
