#include "manager/fram_QVPEquip_params_GertecBuscaPrecoG2.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace qv::adm {

namespace {

QLineEdit* texto(const char* nome, const QString& inicial, QWidget* pai)
{
    auto* e = new QLineEdit(inicial, pai);
    e->setObjectName(QLatin1String(nome));
    return e;
}

}  // namespace

Tframe_QVPEquip_params_GertecBuscaPrecoG2::Tframe_QVPEquip_params_GertecBuscaPrecoG2(QWidget* parent)
    : Tframe_QVPEquip_Params(parent)
{
    setObjectName(QStringLiteral("frame_QVPEquip_params_GertecBuscaPrecoG2"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    cmbDirecao = new QComboBox(this);
    cmbDirecao->setObjectName(QStringLiteral("cmbDirecao"));
    cmbDirecao->addItems({QStringLiteral("Ambos"), QStringLiteral("Saída"), QStringLiteral("Entrada"), QString()});
    edtIP = texto("edtIP", {}, this);
    form->addRow(QStringLiteral("Direção:"), cmbDirecao);
    form->addRow(QStringLiteral("IP:"), edtIP);
    layout->addLayout(form);

    auto* cartao = new QGroupBox(QStringLiteral("Layout Cartão"), this);
    cartao->setObjectName(QStringLiteral("grpLayoutCartao"));
    auto* formCartao = new QFormLayout(cartao);
    edtCartaoCarro = texto("edtCartaoCarro", QStringLiteral("N"), cartao);
    edtCartaoMoto = texto("edtCartaoMoto", QStringLiteral("N"), cartao);
    edtCartaoCaminhonete = texto("edtCartaoCaminhonete", QStringLiteral("N"), cartao);
    formCartao->addRow(QStringLiteral("Cartão Carro:"), edtCartaoCarro);
    formCartao->addRow(QStringLiteral("Cartão Moto:"), edtCartaoMoto);
    formCartao->addRow(QStringLiteral("Cartão Caminhonete"), edtCartaoCaminhonete);
    layout->addWidget(cartao);
    layout->addStretch(1);
}

std::unique_ptr<qv::TQVPEquipParams> Tframe_QVPEquip_params_GertecBuscaPrecoG2::criarParams() const
{
    return std::make_unique<qv::TQVPEquipParams_GertecBuscaPrecoG2>();
}

qv::TQVPEquipParams_GertecBuscaPrecoG2& Tframe_QVPEquip_params_GertecBuscaPrecoG2::gertec()
{
    return static_cast<qv::TQVPEquipParams_GertecBuscaPrecoG2&>(params());
}

qv::TCamposGertecG2 Tframe_QVPEquip_params_GertecBuscaPrecoG2::campos() const
{
    qv::TCamposGertecG2 c;
    c.acao = cmbDirecao->currentIndex();
    c.ip = edtIP->text().trimmed();
    c.layoutCarro = edtCartaoCarro->text();
    c.layoutMoto = edtCartaoMoto->text();
    c.layoutCaminhonete = edtCartaoCaminhonete->text();
    return c;
}

void Tframe_QVPEquip_params_GertecBuscaPrecoG2::SetParams(const QString& texto)
{
    Tframe_QVPEquip_Params::SetParams(texto);
    const qv::TCamposGertecG2 c = qv::lerCamposGertecG2(gertec());
    cmbDirecao->setCurrentIndex(c.acao);
    edtIP->setText(c.ip);
    edtCartaoCarro->setText(c.layoutCarro);
    edtCartaoMoto->setText(c.layoutMoto);
    edtCartaoCaminhonete->setText(c.layoutCaminhonete);
}

QString Tframe_QVPEquip_params_GertecBuscaPrecoG2::GetParams()
{
    return qv::gravarCamposGertecG2(campos(), gertec());
}

std::optional<qv::TRecusaParametro> Tframe_QVPEquip_params_GertecBuscaPrecoG2::validar(std::span<const int>) const
{
    return qv::validarCamposGertecG2(campos());
}

}  // namespace qv::adm
