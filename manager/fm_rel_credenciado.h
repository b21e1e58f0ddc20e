#pragma once
// Credentialed persons (monthly customers): their contracts with value, validity and last
// access, by person and by the day of the last access.

#include "backoffice/framework/fm_RelatorioBase.h"

class Tfrm_rel_credenciado : public Tfrm_RelatorioBase {
public:
    Tfrm_rel_credenciado(const TAmbienteCadastro& ambiente, TIdentidadeRelatorio identidade, QWidget* parent = nullptr);

protected:
    void abrirFiltros() override;
    std::optional<qv::report::Report> montarRelatorio() override;

private:
    QComboBox* cbxCredenciado;
    qv::ui::EditorData* edtUltimoAcessoDe;
    qv::ui::EditorData* edtUltimoAcessoAte;
};
