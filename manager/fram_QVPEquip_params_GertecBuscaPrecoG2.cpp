/*
 * Edits the settings of one device: a direction, an address and three card layouts. The base class
 * drives it: SetParams reads the parameter set into a TCamposGertecG2 and passes it to
 * exibirCampos, and GetParams collects the controls through campos and writes them back. Both
 * methods must cover the same fields, or a value would be lost between loading and storing.
 */
#include "manager/fram_QVPEquip_params_GertecBuscaPrecoG2.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace qv::adm {

Tframe_QVPEquip_params_GertecBuscaPrecoG2::Tframe_QVPEquip_params_GertecBuscaPrecoG2(QWidget* parent)
    : Tframe_QVPEquip_ParamsCampos(parent)
{
    setObjectName(QStringLiteral("frame_QVPEquip_params_GertecBuscaPrecoG2"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    cmbDirecao = new QComboBox(this);
    cmbDirecao->setObjectName(QStringLiteral("cmbDirecao"));
    // The position in this list is the stored value: 0 for "Ambos", 1 for "Saída", 2 for
    // "Entrada", 3 for the blank entry. Reordering the items would change the meaning of saved
    // settings.
    cmbDirecao->addItems({QStringLiteral("Ambos"), QStringLiteral("Saída"), QStringLiteral("Entrada"), QString()});
    edtIP = campoTexto("edtIP", {}, this);
    form->addRow(QStringLiteral("Direção:"), cmbDirecao);
    form->addRow(QStringLiteral("IP:"), edtIP);
    layout->addLayout(form);

    auto* cartao = new QGroupBox(QStringLiteral("Layout Cartão"), this);
    cartao->setObjectName(QStringLiteral("grpLayoutCartao"));
    auto* formCartao = new QFormLayout(cartao);
    edtCartaoCarro = campoTexto("edtCartaoCarro", QStringLiteral("N"), cartao);
    edtCartaoMoto = campoTexto("edtCartaoMoto", QStringLiteral("N"), cartao);
    edtCartaoCaminhonete = campoTexto("edtCartaoCaminhonete", QStringLiteral("N"), cartao);
    formCartao->addRow(QStringLiteral("Cartão Carro:"), edtCartaoCarro);
    formCartao->addRow(QStringLiteral("Cartão Moto:"), edtCartaoMoto);
    formCartao->addRow(QStringLiteral("Cartão Caminhonete"), edtCartaoCaminhonete);
    layout->addWidget(cartao);
    layout->addStretch(1);
}

qv::TCamposGertecG2 Tframe_QVPEquip_params_GertecBuscaPrecoG2::campos() const
{
    qv::TCamposGertecG2 c;
    c.acao = cmbDirecao->currentIndex();
    // Spaces around the address are dropped, while the card layouts below are taken exactly as
    // typed.
    c.ip = edtIP->text().trimmed();
    c.layoutCarro = edtCartaoCarro->text();
    c.layoutMoto = edtCartaoMoto->text();
    c.layoutCaminhonete = edtCartaoCaminhonete->text();
    return c;
}

void Tframe_QVPEquip_params_GertecBuscaPrecoG2::exibirCampos(const qv::TCamposGertecG2& c)
{
    // A stored value outside 0 to 3 leaves nothing selected, and campos then returns -1.
    cmbDirecao->setCurrentIndex(c.acao);
    edtIP->setText(c.ip);
    edtCartaoCarro->setText(c.layoutCarro);
    edtCartaoMoto->setText(c.layoutMoto);
    edtCartaoCaminhonete->setText(c.layoutCaminhonete);
}

// The ports of the other devices are ignored, as this one has no port field.
std::optional<qv::TRecusaParametro> Tframe_QVPEquip_params_GertecBuscaPrecoG2::validar(std::span<const int>) const
{
    return qv::validarCamposGertecG2(campos());
}

}  // namespace qv::adm
