#pragma once
// The billing of a period summed per month and product, for all operators and products or
// one of each; page report and worksheet.

#include "backoffice/framework/fm_relLinhas.h"
#include "services/un_RelFaturamento.h"

class TFuncoes;

class Tfrm_relVORANFaturamentoMes : public Tfrm_relLinhas<TLinhaFaturamentoMes> {
public:
    Tfrm_relVORANFaturamentoMes(const TAmbienteCadastro& ambiente, TCabecalhoRelatorio cabecalho, QWidget* parent = nullptr);

    TFiltroPeriodoCaixa filtro() const;

protected:
    std::optional<qv::report::Report> montarRelatorio() override;
    void gravarExcel(const QString& arquivo) override;

private:
    TRelFaturamento FRel;
    QComboBox* cbxProduto;
    QToolButton* btnLimparProduto;
};

namespace fm_relVORANFaturamentoMes {
void execute(const TAmbienteCadastro& ambiente, const TFuncoes& funcoes);
}
