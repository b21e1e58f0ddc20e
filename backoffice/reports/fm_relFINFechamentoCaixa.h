#pragma once
// The cash movement statement of a period: the registers' accounts rolled up over the plan
// of accounts and the billing per kind, for all operators or one.

#include "backoffice/framework/fm_RelatorioBase.h"
#include "services/un_RelFaturamento.h"

class TFuncoes;

class Tfrm_relFINFechamentoCaixa : public Tfrm_RelatorioBase {
public:
    Tfrm_relFINFechamentoCaixa(const TAmbienteCadastro& ambiente, TCabecalhoRelatorio cabecalho, QWidget* parent = nullptr);

    TFiltroPeriodoCaixa filtro() const;
    const TDemonstrativoCaixa& dados() const { return FDados; }

protected:
    std::optional<qv::report::Report> montarRelatorio() override;

private:
    TCabecalhoRelatorio FCabecalho;
    TRelFaturamento FRel;
    TDemonstrativoCaixa FDados;
};

namespace fm_relFINFechamentoCaixa {
void execute(const TAmbienteCadastro& ambiente, const TFuncoes& funcoes);
}
