/*
 * Runs the form in which a card is added to a monthly contract or removed from it. A typed number
 * goes to the record when editing of the field ends, one from the reader as soon as it is read,
 * both through definirNumero; transferirCampos hands over the field's text once more. The contract
 * and the person must be set on the record before the form is shown for a new card.
 */
#include "backoffice/parking/fm_cad_VORAN_CONTRATO_SMARTCARD.h"

#include "backoffice/framework/cadastro_lancadores.h"
#include "backoffice/parking/cadastro_contrato.h"
#include "backoffice/parking/leitura_cartao.h"
#include "core/un_funcoes.h"
#include "core/un_parametro.h"
#include "services/acs_smartcard/un_ACSSMARTCARD.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

Tfrm_cad_VORAN_CONTRATO_SMARTCARD::Tfrm_cad_VORAN_CONTRATO_SMARTCARD(TAmbienteCadastro& ambiente, TTipoForm prTipoForm,
                                                                     QWidget* parent)
    : Tfrm_CadastroSimples(ambiente, prTipoForm, std::make_unique<TRegistroContratoCartao>(ambiente), parent),
      edtNumeroCartao(new QLineEdit(pnlCampos)),
      btnLerCartao(new QPushButton(QStringLiteral("Ler cartão"), pnlCampos))
{
    setObjectName(QStringLiteral("frm_cad_VORAN_CONTRATO_SMARTCARD"));
    edtNumeroCartao->setObjectName(QStringLiteral("edtNumeroCartao"));
    edtNumeroCartao->setMaxLength(10);
    btnLerCartao->setObjectName(QStringLiteral("btnLerCartao"));
    // Keeps Enter in a dialog from pressing this button and starting a card read.
    btnLerCartao->setAutoDefault(false);
    auto* linha = new QHBoxLayout;
    linha->addWidget(edtNumeroCartao, 1);
    linha->addWidget(btnLerCartao);
    layoutCampos->addRow(QStringLiteral("Número do cartão"), linha);
    // With this reader model the number must come from the card itself.
    edtNumeroCartao->setReadOnly(modeloComLeitor());
    // Qt emits editingFinished on Enter and again on loss of focus, so a number the record already
    // holds is not submitted twice.
    connect(edtNumeroCartao, &QLineEdit::editingFinished, this, [this] {
        if (registro().inserindo() && !edtNumeroCartao->text().trimmed().isEmpty()
            && edtNumeroCartao->text().trimmed() != cartao().numero())
            cartao().definirNumero(edtNumeroCartao->text());
    });
    connect(btnLerCartao, &QPushButton::clicked, this, [this] { lerCartao(); });
    resize(420, 160);
}

TRegistroContratoCartao& Tfrm_cad_VORAN_CONTRATO_SMARTCARD::cartao()
{
    // The cast holds because the constructor always gives the base form a TRegistroContratoCartao.
    return static_cast<TRegistroContratoCartao&>(registro());
}

bool Tfrm_cad_VORAN_CONTRATO_SMARTCARD::modeloComLeitor() const
{
    // Without parameters the answer is false: the number can then be typed and the reader button
    // stays disabled. Spaces and case are ignored, so " pua310v0 " matches.
    TParametros* p = const_cast<Tfrm_cad_VORAN_CONTRATO_SMARTCARD*>(this)->ambiente().parametros;
    return p && p->getParamSmartCardModelo().trimmed().compare(kModeloLeitor, Qt::CaseInsensitive) == 0;
}

bool Tfrm_cad_VORAN_CONTRATO_SMARTCARD::_Novo(std::int64_t prCodContrato, std::int64_t prIDCredenciado)
{
    // Both links are set before NovoExibir, which shows the form on this record.
    cartao().setContrato(prCodContrato);
    cartao().setCredenciado(prIDCredenciado);
    return NovoExibir(true);
}

void Tfrm_cad_VORAN_CONTRATO_SMARTCARD::lerCartao()
{
    TACSSMARTCARD* leitor = ambiente().leitor;
    if (!leitor) {
        TFuncoes::msgAvisoOK(MsgCartao::kSemLeitor);
        return;
    }
    const QString numero = leitor->getNumSmartCard().trimmed();
    if (numero.isEmpty()) {
        TFuncoes::msgAvisoOK(kSemCartaoNoLeitor);
        return;
    }
    // The record takes the number first, so a refused one never reaches the field.
    if (!cartao().definirNumero(numero)) return;
    edtNumeroCartao->setText(numero);
    TFuncoes::msgAvisoOK(kCartaoLocalizado);
}

void Tfrm_cad_VORAN_CONTRATO_SMARTCARD::depoisMudarRegistro()
{
    Tfrm_CadastroSimples::depoisMudarRegistro();
    // During editing the field is left alone, otherwise a state change would overwrite what the
    // operator has typed.
    if (!registro().emEdicao()) edtNumeroCartao->setText(cartao().numero());
    edtNumeroCartao->setEnabled(registro().inserindo());
    btnLerCartao->setEnabled(registro().emEdicao() && modeloComLeitor());
}

bool Tfrm_cad_VORAN_CONTRATO_SMARTCARD::transferirCampos()
{
    // Passes the text as it stands, even if editingFinished has not fired, before the base class
    // does its own transfer.
    if (registro().inserindo()) cartao().lembrarNumero(edtNumeroCartao->text());
    return Tfrm_CadastroSimples::transferirCampos();
}

namespace fm_cad_VORAN_CONTRATO_SMARTCARD {
bool Novo(TAmbienteCadastro& a, std::int64_t contrato, std::int64_t credenciado)
{
    Tfrm_cad_VORAN_CONTRATO_SMARTCARD form(a, tfEdicaoSimples);
    return form._Novo(contrato, credenciado);
}
bool Excluir(TAmbienteCadastro& a, const QString& c)
{
    return lancarExcluir<Tfrm_cad_VORAN_CONTRATO_SMARTCARD>(a, c, tfEdicaoSimples);
}
}  // namespace fm_cad_VORAN_CONTRATO_SMARTCARD
