#pragma once
// The accesses by period: the stays of a period, billed or not, filtered by person, vehicle,
// card, plate, dates, access group, billing and product; page report and worksheet.

#include "backoffice/framework/fm_relLinhas.h"
#include "services/un_RelAcessoPeriodo.h"

class QCheckBox;
class QLineEdit;
class TFuncoes;

class Tfrm_relVORANMovtoPeriodo : public Tfrm_relLinhas<TLinhaAcesso> {
public:
    Tfrm_relVORANMovtoPeriodo(const TAmbienteCadastro& ambiente, TCabecalhoRelatorio cabecalho, QWidget* parent = nullptr);

    // The filter as the fields hold it.
    TFiltroAcessoPeriodo filtro() const;

protected:
    std::optional<qv::report::Report> montarRelatorio() override;
    void gravarExcel(const QString& arquivo) override;

private:
    void escolherCredenciado();
    void limparCredenciado();

    TRelAcessoPeriodo FRel;
    std::vector<TOpcaoLista> FCredenciados;

    QComboBox* cbxCredenciado;
    QToolButton* btnLimparCredenciado;
    QComboBox* cbxVeiculo;
    QToolButton* btnLimparVeiculo;
    QComboBox* cbxCartao;
    QToolButton* btnLimparCartao;
    QLineEdit* edtPlaca;
    QLineEdit* edtNumCartao;
    qv::ui::EditorData* edtSaidaDe;
    qv::ui::EditorData* edtSaidaAte;
    qv::ui::EditorData* edtEntradaDe;
    qv::ui::EditorData* edtEntradaAte;
    QComboBox* cbxGrupoAcesso;
    QCheckBox* chkSomenteFaturamento;
    qv::ui::EditorData* edtFaturamentoDe;
    qv::ui::EditorData* edtFaturamentoAte;
    QComboBox* cbxProduto;
    QToolButton* btnLimparProduto;
    QCheckBox* chkSomenteValidados;
};

namespace fm_relVORANMovtoPeriodo {
void execute(const TAmbienteCadastro& ambiente, const TFuncoes& funcoes);
}
