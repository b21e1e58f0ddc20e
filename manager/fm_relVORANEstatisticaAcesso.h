#pragma once
// Access statistics: how many stays of the period fell in each length class, and their value.

#include "manager/fm_relatorio_adm.h"

class Tfrm_relVORANEstatisticaAcesso : public Tfrm_RelatorioAdm {
public:
    Tfrm_relVORANEstatisticaAcesso(const TAmbienteCadastro& ambiente, TIdentidadeRelatorio identidade,
                                   QWidget* parent = nullptr);

protected:
    void abrirFiltros() override;
    std::optional<qv::report::Report> montarRelatorio() override;
};
