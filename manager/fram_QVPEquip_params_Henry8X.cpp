/*
 * Edits the settings of one device on three tabbed pages. Loading goes from the parameter set
 * through a TCamposHenry8X to exibirCampos, and storing goes back through campos; the base class
 * makes both calls. A new setting therefore needs a control in the constructor and a line in each
 * of these two methods. validar checks what is on screen at that moment, not what was last loaded.
 */
#include "manager/fram_QVPEquip_params_Henry8X.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qv::adm {

namespace {

// Filling the list from empty selects its first item, so each list starts at index 0. Callers that
// store the index depend on the order of `itens`.
QComboBox* lista(const char* nome, const QStringList& itens, QWidget* pai)
{
    auto* c = new QComboBox(pai);
    c->setObjectName(QLatin1String(nome));
    c->addItems(itens);
    return c;
}

}  // namespace

Tframe_QVPEquip_params_Henry8X::Tframe_QVPEquip_params_Henry8X(QWidget* parent) : Tframe_QVPEquip_ParamsCampos(parent)
{
    setObjectName(QStringLiteral("frame_QVPEquip_params_Henry8X"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pgcHenry = new QTabWidget(this);
    pgcHenry->setObjectName(QStringLiteral("pgcHenry"));
    layout->addWidget(pgcHenry);

    auto* comunicacao = new QWidget(pgcHenry);
    comunicacao->setObjectName(QStringLiteral("tabComunicacao"));
    auto* layoutComunicacao = new QVBoxLayout(comunicacao);
    auto* equipamento = new QGroupBox(QStringLiteral("Equipamento"), comunicacao);
    equipamento->setObjectName(QStringLiteral("grpEquipamento"));
    auto* formEquipamento = new QFormLayout(equipamento);
    cmbTipoComunicacao = lista("cmbTipoComunicacao", {QStringLiteral("TCP/IP")}, equipamento);
    // There is a single kind of communication, so the list only informs; neither campos nor
    // exibirCampos touches it.
    cmbTipoComunicacao->setEnabled(false);
    // The values given here are what a frame shows until SetParams replaces them with those of a
    // parameter set.
    edtIP = campoTexto("edtIP", QStringLiteral("127.0.0.1"), equipamento);
    edtPorta = campoTexto("edtPorta", QStringLiteral("3000"), equipamento);
    // The index is what gets stored as modoTrabalho: 0 for "Online", 1 for "OffLine", 2 for
    // "On/Off". New modes belong at the end, so that saved values keep their meaning.
    cmbModoTrabalho = lista("cmbModoTrabalho", {QStringLiteral("Online"), QStringLiteral("OffLine"), QStringLiteral("On/Off")},
                            equipamento);
    formEquipamento->addRow(QStringLiteral("Tipo Comunicação:"), cmbTipoComunicacao);
    formEquipamento->addRow(QStringLiteral("IP:"), edtIP);
    formEquipamento->addRow(QStringLiteral("Porta:"), edtPorta);
    formEquipamento->addRow(QStringLiteral("Modo Trabalho:"), cmbModoTrabalho);
    auto* servico = new QGroupBox(QStringLiteral("Serviço"), comunicacao);
    servico->setObjectName(QStringLiteral("grpServico"));
    auto* formServico = new QFormLayout(servico);
    // A separate setting from the device's port above, although both start with the same text and
    // carry the same label; it goes to portaServico.
    edtPortaServico = campoTexto("edtPortaServico", QStringLiteral("3000"), servico);
    formServico->addRow(QStringLiteral("Porta:"), edtPortaServico);
    layoutComunicacao->addWidget(equipamento);
    layoutComunicacao->addWidget(servico);
    layoutComunicacao->addStretch(1);
    pgcHenry->addTab(comunicacao, QStringLiteral("Comunicação"));

    auto* geral = new QWidget(pgcHenry);
    geral->setObjectName(QStringLiteral("tabGeral"));
    auto* formGeral = new QFormLayout(geral);
    edtLeitoraRotativo = campoTexto("edtLeitoraRotativo", {}, geral);
    edtLeitoraCredenciado = campoTexto("edtLeitoraCredenciado", {}, geral);
    // Stored by index as tipoExpedidor: "Mifare" is 0, "Prox" is 1 and "Ticket" is 2.
    cmbTipoLeitoraRotativo = lista("cmbTipoLeitoraRotativo",
                                   {QStringLiteral("Mifare"), QStringLiteral("Prox"), QStringLiteral("Ticket")}, geral);
    formGeral->addRow(QStringLiteral("Leitora Rotativo:"), edtLeitoraRotativo);
    formGeral->addRow(QStringLiteral("Leitora Credenciado:"), edtLeitoraCredenciado);
    formGeral->addRow(QStringLiteral("Tipo Leitora Rotativo:"), cmbTipoLeitoraRotativo);
    pgcHenry->addTab(geral, QStringLiteral("Geral"));

    auto* imagem = new QWidget(pgcHenry);
    imagem->setObjectName(QStringLiteral("tabCapturaImagem"));
    auto* formImagem = new QFormLayout(imagem);
    edtURLSnapShot = campoTexto("edtURLSnapShot", {}, imagem);
    edtURLSnapShot->setMinimumWidth(320);
    formImagem->addRow(QStringLiteral("URL SnapShot"), edtURLSnapShot);
    pgcHenry->addTab(imagem, QStringLiteral("Captura Imagem"));

    pgcHenry->setCurrentIndex(0);
}

// Texts are passed on as typed, ports included, so judging whether they are numbers is left to
// later steps. Two names differ between screen and fields: the "Rotativo" reader goes to
// leitoraAcesso and its type to tipoExpedidor.
qv::TCamposHenry8X Tframe_QVPEquip_params_Henry8X::campos() const
{
    qv::TCamposHenry8X c;
    c.ip = edtIP->text();
    c.porta = edtPorta->text();
    c.modoTrabalho = cmbModoTrabalho->currentIndex();
    c.portaServico = edtPortaServico->text();
    c.leitoraAcesso = edtLeitoraRotativo->text();
    c.leitoraCredenciado = edtLeitoraCredenciado->text();
    c.tipoExpedidor = cmbTipoLeitoraRotativo->currentIndex();
    c.urlSnapShot = edtURLSnapShot->text();
    return c;
}

// The counterpart of campos, with the same pairs of control and field. An index outside a list
// leaves it without a selection, which campos would read back as -1.
void Tframe_QVPEquip_params_Henry8X::exibirCampos(const qv::TCamposHenry8X& c)
{
    edtPortaServico->setText(c.portaServico);
    edtIP->setText(c.ip);
    edtPorta->setText(c.porta);
    edtLeitoraRotativo->setText(c.leitoraAcesso);
    edtLeitoraCredenciado->setText(c.leitoraCredenciado);
    edtURLSnapShot->setText(c.urlSnapShot);
    cmbModoTrabalho->setCurrentIndex(c.modoTrabalho);
    cmbTipoLeitoraRotativo->setCurrentIndex(c.tipoExpedidor);
}

// portasOutros is handed on with the fields so that the check can take the ports of other devices
// into account. GetParams does not call this method, so the caller has to validate before storing.
std::optional<qv::TRecusaParametro> Tframe_QVPEquip_params_Henry8X::validar(std::span<const int> portasOutros) const
{
    return qv::validarCamposHenry8X(campos(), portasOutros);
}

}  // namespace qv::adm
