#pragma once
// Billing by day: per day and product the quantity, the agreement part, the loose part and
// their total, with the export of the rows to a worksheet.

#include "backoffice/framework/fm_RelatorioBase.h"

class Tfrm_relVORANFaturamentoDia : public Tfrm_RelatorioBase {
public:
    Tfrm_relVORANFaturamentoDia(const TAmbienteCadastro& ambiente, TIdentidadeRelatorio identidade,
                                QWidget* parent = nullptr);

    // The rows of the last report into a worksheet the user names; no rows: nothing.
    void exportarXLS();
    // The same into a given file; a refusal or a failure is told to the user.
    bool exportarXLS(const QString& arquivo);

protected:
    void abrirFiltros() override;
    std::optional<qv::report::Report> montarRelatorio() override;

private:
    QComboBox* cbxProduto;
    QPushButton* btnExcel;
    std::vector<qv::relatorios::TLinhaFaturamentoDia> FLinhas;
};
