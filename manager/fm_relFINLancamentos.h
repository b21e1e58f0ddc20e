#pragma once
// Financial entries: one line per apportionment of the entries of a period, by operator,
// person and account.

#include "backoffice/framework/fm_RelatorioBase.h"

class Tfrm_relFINLancamento : public Tfrm_RelatorioBase {
public:
    Tfrm_relFINLancamento(const TAmbienteCadastro& ambiente, TIdentidadeRelatorio identidade, QWidget* parent = nullptr);

protected:
    void abrirFiltros() override;
    std::optional<qv::report::Report> montarRelatorio() override;

private:
    QComboBox* cbxPessoa;
    QComboBox* cbxPlanoConta;
};
