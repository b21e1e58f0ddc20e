#pragma once
// The billing of a period summed per month and product, for all operators and products or
// one of each; page report and worksheet.

#include "backoffice/fm_RelatorioBase.h"
#include "services/un_RelFaturamento.h"

class TFuncoes;

class Tfrm_relVORANFaturamentoMes : public Tfrm_RelatorioBase {
public:
    Tfrm_relVORANFaturamentoMes(const TAmbienteCadastro& ambiente, TCabecalhoRelatorio cabecalho, QWidget* parent = nullptr);

    TFiltroPeriodoCaixa filtro() const;
    const std::vector<TLinhaFaturamentoMes>& resultado() const { return FLinhas; }

protected:
    std::optional<qv::report::Report> montarRelatorio() override;
    bool temLinhas() const override { return !FLinhas.empty(); }
    void gravarExcel(const QString& arquivo) override;

private:
    TCabecalhoRelatorio FCabecalho;
    TRelFaturamento FRel;
    std::vector<TLinhaFaturamentoMes> FLinhas;
    QComboBox* cbxProduto;
    QToolButton* btnLimparProduto;
};

namespace fm_relVORANFaturamentoMes {
void execute(const TAmbienteCadastro& ambiente, const TFuncoes& funcoes);
}
