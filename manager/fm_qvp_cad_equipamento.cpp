#include "manager/fm_qvp_cad_equipamento.h"

#include "core/un_falha_banco.h"
#include "core/un_funcoes.h"
#include "manager/frames_equipamento.h"
#include "manager/linha_campo.h"
#include "platform/error/error_text.h"
#include "services/un_LeituraCampo.h"

#include <QFormLayout>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qv::adm {

namespace {

TRegistroEquipamento& equipamento(TRegistroCadastro& r) { return static_cast<TRegistroEquipamento&>(r); }

}  // namespace

Tfrm_QVP_cad_equipamento::Tfrm_QVP_cad_equipamento(TAmbienteCadastro& ambiente, TTipoForm prTipoForm, QWidget* parent)
    : Tfrm_FormBasicoEdicao3(ambiente, prTipoForm, std::make_unique<TRegistroEquipamento>(ambiente), parent)
{
    setObjectName(QStringLiteral("frm_QVP_cad_equipamento"));
    const auto& campos = registro().descricao().campos;
    auto* layout = new QVBoxLayout(pnlCampos);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* topo = new QFormLayout;
    for (const TCampoTela& c : campos) {
        if (c.coluna == QLatin1String("ACS_EQUIPMODELO_ID")) continue;
        linhaCampo(FCampos, c, topo, pnlCampos);
    }
    layout->addLayout(topo);

    pgcEquipamento = new QTabWidget(pnlCampos);
    pgcEquipamento->setObjectName(QStringLiteral("pgcEquipamento"));
    layout->addWidget(pgcEquipamento, 1);
    auto* geral = new QWidget(pgcEquipamento);
    geral->setObjectName(QStringLiteral("tabGeral"));
    auto* formGeral = new QFormLayout(geral);
    for (const TCampoTela& c : campos) {
        if (c.coluna != QLatin1String("ACS_EQUIPMODELO_ID")) continue;
        linhaCampo(FCampos, c, formGeral, geral);
    }
    pgcEquipamento->addTab(geral, QStringLiteral("Geral"));
    tabConfiguracao = new QWidget(pgcEquipamento);
    tabConfiguracao->setObjectName(QStringLiteral("tabConfiguracao"));
    layoutConfiguracao = new QVBoxLayout(tabConfiguracao);
    pgcEquipamento->addTab(tabConfiguracao, QStringLiteral("Configuração"));
    connect(pgcEquipamento, &QTabWidget::currentChanged, this, [this](int) {
        if (pgcEquipamento->currentWidget() == tabConfiguracao && registro().temRegistro()) mostrarFrame();
    });
    pgcEquipamento->setCurrentIndex(0);
}

QString Tfrm_QVP_cad_equipamento::classeDoModeloEscolhido(QString* nmClass) const
{
    const qv::fb::DataSet* modelos = FCampos.lista(QStringLiteral("lkpModelo"));
    const qv::fb::Value id = FCampos.chaveEscolhida(QStringLiteral("lkpModelo"));
    QString classe;
    if (modelos && modelos->hasField(QStringLiteral("NM_CLASS"))) {
        const qv::fb::Value v = modelos->fieldByName(QStringLiteral("NM_CLASS"));
        classe = qv::textoCampo(v);
    }
    if (nmClass) *nmClass = classe;
    return classeFrameDoModelo(classe, id.isNull() ? 0 : id.asInt64());
}

void Tfrm_QVP_cad_equipamento::liberarFrame()
{
    delete FFrameEquipParams.data();
    FClasseFrame.clear();
}

void Tfrm_QVP_cad_equipamento::mostrarFrame()
{
    QString nmClass;
    const QString classe = classeDoModeloEscolhido(&nmClass);
    if (FFrameEquipParams && classe.compare(FClasseFrame, Qt::CaseInsensitive) == 0) return;
    const TFabricaFrame fabrica = registroFramesEquipamento().procurar(classe);
    if (!fabrica) {
        TFuncoes::msgAvisoOK(QStringLiteral("Classe não registrada: ") + kPrefixoClasseFrame + nmClass);
        liberarFrame();
        return;
    }
    const qv::fb::Value guardado = registro().valor(QStringLiteral("TX_PARAMS"));
    const QString texto = FFrameEquipParams ? FFrameEquipParams->textoAtual()
                                            : (guardado.isNull() ? QString() : guardado.asString());
    liberarFrame();
    Tframe_QVPEquip_Params* frame = fabrica(tabConfiguracao);
    try {
        frame->SetParams(texto);
    } catch (const std::exception& erro) {
        // A stored text that does not load shows no frame and is saved as it is.
        delete frame;
        TFuncoes::msgAvisoOK(QStringLiteral("Os parâmetros gravados do equipamento não puderam ser lidos:\r") +
                             qv::errorText(erro));
        return;
    }
    frame->onModificado = [this] { alteracaoNoFrame(); };
    layoutConfiguracao->addWidget(frame);
    frame->show();
    FFrameEquipParams = frame;
    FClasseFrame = classe;
}

void Tfrm_QVP_cad_equipamento::alteracaoNoFrame()
{
    if (registro().temRegistro() && !registro().emEdicao()) alterar();
}

bool Tfrm_QVP_cad_equipamento::transferirCampos()
{
    if (!Tfrm_FormBasicoEdicao3::transferirCampos()) return false;
    if (!FFrameEquipParams) return true;
    std::vector<int> portasOutros;
    try {
        portasOutros = equipamento(registro()).portasServicoOutros();
    } catch (const std::exception& erro) {
        // Nothing is saved; the typed parameters stay in the frame.
        TFuncoes::msgErroOK(qv::textoFalha(erro));
        return false;
    }
    if (const auto recusa = FFrameEquipParams->validar(portasOutros)) {
        pgcEquipamento->setCurrentWidget(tabConfiguracao);
        TFuncoes::msgAvisoOK(recusa->mensagem);
        if (auto* campo = FFrameEquipParams->findChild<QWidget*>(recusa->objeto)) campo->setFocus();
        return false;
    }
    try {
        registro().definirValor(QStringLiteral("TX_PARAMS"), FFrameEquipParams->GetParams());
    } catch (const std::exception& erro) {
        TFuncoes::msgErroOK(qv::textoFalha(erro));
        return false;
    }
    return true;
}

bool Tfrm_QVP_cad_equipamento::GetSQL(const QString& prCod)
{
    liberarFrame();
    // Models added since the window opened are listed too.
    FCampos.reabrirLista(QStringLiteral("lkpModelo"), {});
    const bool achou = Tfrm_FormBasicoEdicao3::GetSQL(prCod);
    if (achou && registro().temRegistro()) mostrarFrame();
    return achou;
}

bool Tfrm_QVP_cad_equipamento::Novo()
{
    liberarFrame();
    const bool ok = Tfrm_FormBasicoEdicao3::Novo();
    if (ok && pgcEquipamento->currentWidget() == tabConfiguracao) mostrarFrame();
    return ok;
}

bool Tfrm_QVP_cad_equipamento::Cancelar()
{
    const bool ok = Tfrm_FormBasicoEdicao3::Cancelar();
    // What was typed in the frame goes with the row's other changes.
    liberarFrame();
    if (registro().temRegistro() && pgcEquipamento->currentWidget() == tabConfiguracao) mostrarFrame();
    return ok;
}

void Tfrm_QVP_cad_equipamento::Pesquisar()
{
    const QString cod = fm_qvp_pesq_equipamento::pesquisar(ambiente(), this);
    pgcEquipamento->setCurrentIndex(0);
    if (!cod.isEmpty()) GetSQL(cod);
}

Tfrm_qvp_pesq_equipamento::Tfrm_qvp_pesq_equipamento(TAmbienteCadastro& ambiente, QWidget* parent)
    : Tfrm_FormBasicoPesquisa(ambiente, descricaoPesquisaEquipamento(), parent)
{
    setObjectName(QStringLiteral("frm_qvp_pesq_equipamento"));
    setNomeFormulario(QStringLiteral("Pesquisa de Equipamento"));
}

namespace fm_qvp_cad_equipamento {

void execute(TContextoMenuAdm& contexto)
{
    Tfrm_QVP_cad_equipamento janela(contexto.ambiente, tfEdicaoNormal, &contexto.janela);
    janela.execute();
}

bool Novo(TAmbienteCadastro& ambiente)
{
    Tfrm_QVP_cad_equipamento janela(ambiente, tfEdicaoNormal);
    return janela.NovoExibir(true);
}

bool Alterar(TAmbienteCadastro& ambiente, const QString& prCod)
{
    Tfrm_QVP_cad_equipamento janela(ambiente, tfEdicaoNormal);
    return janela.AlterarCod(prCod);
}

bool Excluir(TAmbienteCadastro& ambiente, const QString& prCod)
{
    Tfrm_QVP_cad_equipamento janela(ambiente, tfEdicaoNormal);
    return janela.ExcluirCod(prCod);
}

}  // namespace fm_qvp_cad_equipamento

namespace fm_qvp_pesq_equipamento {

QString pesquisar(TAmbienteCadastro& ambiente, QWidget* parent)
{
    Tfrm_qvp_pesq_equipamento janela(ambiente, parent);
    QString cod;
    janela.pesquisar(cod);
    return cod;
}

}  // namespace fm_qvp_pesq_equipamento

}  // namespace qv::adm
