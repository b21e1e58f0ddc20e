#pragma once
// A report window over the rows a report service reads: the head its page report prints and
// the rows of the last run, which the page report and the worksheet show.

#include "backoffice/framework/fm_RelatorioBase.h"

#include <utility>
#include <vector>

template <class Linha>
class Tfrm_relLinhas : public Tfrm_RelatorioBase {
public:
    const std::vector<Linha>& resultado() const { return FLinhas; }

protected:
    Tfrm_relLinhas(const TAmbienteCadastro& ambiente, TCabecalhoRelatorio cabecalho, QWidget* parent)
        : Tfrm_RelatorioBase(ambiente, TAparenciaRelatorio::cadastro(true), parent), FCabecalho(std::move(cabecalho))
    {
    }

    bool temLinhas() const override { return !FLinhas.empty(); }

    TCabecalhoRelatorio FCabecalho;
    std::vector<Linha> FLinhas;
};
