#pragma once
// The equipment registration window with its pages "Geral" and "Configuração", the latter
// holding the model's parameter frame, and the equipment search.

#include "backoffice/framework/fm_FormBasicoEdicao3.h"
#include "backoffice/framework/fm_FormBasicoPesquisa.h"
#include "manager/cadastro_equipamento.h"
#include "manager/contexto_menu_adm.h"
#include "manager/fram_qvp_equip_params.h"

#include <QPointer>

class QTabWidget;
class QVBoxLayout;

namespace qv::adm {

class Tfrm_QVP_cad_equipamento : public Tfrm_FormBasicoEdicao3 {
public:
    Tfrm_QVP_cad_equipamento(TAmbienteCadastro& ambiente, TTipoForm prTipoForm, QWidget* parent = nullptr);

    void Pesquisar() override;
    bool GetSQL(const QString& prCod) override;
    bool Novo() override;
    bool Cancelar() override;

    // The frame shown on "Configuração"; null when none.
    Tframe_QVPEquip_Params* FrameEquipParams() const { return FFrameEquipParams; }
    // Shows the frame of the chosen model, kept when its class is the one shown; on a class
    // change the new frame gets the current frame's text.
    void mostrarFrame();
    // Entering the frame of a row only looked at starts editing it.
    void alteracaoNoFrame();

protected:
    // The fields, then the frame's parameters into TX_PARAMS, each checked before any is stored.
    bool transferirCampos() override;

private:
    void liberarFrame();
    QString classeDoModeloEscolhido(QString* nmClass) const;

    QTabWidget* pgcEquipamento;
    QWidget* tabConfiguracao;
    QVBoxLayout* layoutConfiguracao;
    QPointer<Tframe_QVPEquip_Params> FFrameEquipParams;
    QString FClasseFrame;
};

class Tfrm_qvp_pesq_equipamento : public Tfrm_FormBasicoPesquisa {
public:
    explicit Tfrm_qvp_pesq_equipamento(TAmbienteCadastro& ambiente, QWidget* parent = nullptr);
};

namespace fm_qvp_cad_equipamento {
void execute(TContextoMenuAdm& contexto);
bool Novo(TAmbienteCadastro& ambiente);
bool Alterar(TAmbienteCadastro& ambiente, const QString& prCod);
bool Excluir(TAmbienteCadastro& ambiente, const QString& prCod);
}  // namespace fm_qvp_cad_equipamento

namespace fm_qvp_pesq_equipamento {
QString pesquisar(TAmbienteCadastro& ambiente, QWidget* parent = nullptr);
}  // namespace fm_qvp_pesq_equipamento

}  // namespace qv::adm
