/*
 * Edits one card record whose number is typed by hand or taken from the station's reader. The
 * configured reader model decides which: leitorDoModelo steers the button, the read-only state of
 * the number field and the source of the search number. Typed numbers pass through definirNumero
 * on leaving the field and again on transfer, while lerCartao writes a verified number straight to
 * the record and then reloads the fields.
 */
#include "backoffice/parking/fm_cad_ACSSMARTCARD.h"

#include "backoffice/framework/cadastro_lancadores.h"
#include "backoffice/parking/leitura_cartao.h"
#include "backoffice/parking/registros_estacionamento.h"
#include "core/un_parametro.h"
#include "services/acs_smartcard/un_ACSSMARTCARD.h"

#include <QFormLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>

Tfrm_cad_ACSSMARTCARD::Tfrm_cad_ACSSMARTCARD(TAmbienteCadastro& ambiente, TTipoForm prTipoForm, QWidget* parent)
    : Tfrm_CadastroSimples(ambiente, prTipoForm, std::make_unique<TRegistroCartao>(ambiente), parent),
      btnLerCartao(new QPushButton(QStringLiteral("Ler cartão"), pnlCampos))
{
    setObjectName(QStringLiteral("frm_cad_ACSSMARTCARD"));
    btnLerCartao->setObjectName(QStringLiteral("btnLerCartao"));
    btnLerCartao->setAutoDefault(false);
    layoutCampos->insertRow(1, QString(), btnLerCartao);
    connect(btnLerCartao, &QPushButton::clicked, this, [this] { lerCartao(); });
    auto* numero = qobject_cast<QLineEdit*>(FCampos.editor(QStringLiteral("edtNumCartao")));
    // A typed number is taken (and checked) on leaving the field and on Enter.
    connect(numero, &QLineEdit::editingFinished, this, [this, numero] {
        // Enter and the later loss of focus both emit editingFinished. Clearing the modified flag
        // before the check keeps the same text from being checked twice, and text set by the
        // program does not count as modified.
        if (registro().emEdicao() && numero->isModified()) {
            numero->setModified(false);
            cartao().definirNumero(numero->text());
        }
    });
    FPerguntarNumero = [this]() -> std::optional<QString> {
        bool ok = false;
        const QString texto = QInputDialog::getText(this, QStringLiteral("Pesquisa de cartão"),
                                                    QStringLiteral("Número do Cartão"), QLineEdit::Normal, QString(), &ok);
        if (!ok) return std::nullopt;
        return texto;
    };
    // A virtual call made while the base constructor runs cannot reach this class's override, so
    // the button's state is set here, once the members exist.
    atualizarBotoes();
}

// The child widgets are destroyed by the base destructor, after this class's part is gone. A late
// editingFinished would then run the lambda on a half-destroyed form.
Tfrm_cad_ACSSMARTCARD::~Tfrm_cad_ACSSMARTCARD()
{
    // The number field loses its focus when the window goes: nothing is checked then.
    if (QWidget* numero = FCampos.editor(QStringLiteral("edtNumCartao"))) numero->disconnect(this);
}

TRegistroCartao& Tfrm_cad_ACSSMARTCARD::cartao()
{
    return static_cast<TRegistroCartao&>(registro());
}

bool Tfrm_cad_ACSSMARTCARD::leitorDoModelo() const
{
    auto& a = const_cast<Tfrm_cad_ACSSMARTCARD*>(this)->ambiente();
    return a.parametros && a.parametros->getParamSmartCardModelo().trimmed() == kModeloLeitor;
}

void Tfrm_cad_ACSSMARTCARD::atualizarBotoes()
{
    Tfrm_CadastroSimples::atualizarBotoes();
    if (!btnLerCartao) return;
    const bool modelo = leitorDoModelo();
    btnLerCartao->setEnabled(registro().emEdicao() && modelo);
    // With the reader's model the number is only read, never typed.
    if (modelo)
        if (auto* numero = qobject_cast<QLineEdit*>(FCampos.editor(QStringLiteral("edtNumCartao")))) numero->setReadOnly(true);
}

// Checks the number again even if editingFinished has not run. The text is taken before the base
// transfer, and a number refused by definirNumero makes the whole transfer fail with the focus on
// the field in error.
bool Tfrm_cad_ACSSMARTCARD::transferirCampos()
{
    const QString typed = qobject_cast<QLineEdit*>(FCampos.editor(QStringLiteral("edtNumCartao")))->text();
    if (!Tfrm_CadastroSimples::transferirCampos()) return false;
    if (!cartao().definirNumero(typed)) {
        focarCampoComErro();
        return false;
    }
    return true;
}

void Tfrm_cad_ACSSMARTCARD::lerCartao()
{
    TACSSMARTCARD* leitor = ambiente().leitor;
    if (!leitor) {
        TFuncoes::msgAvisoOK(MsgCartao::kSemLeitor);
        return;
    }
    // The reader's own events stay away while the card is read here.
    const bool automatico = leitor->Auto();
    leitor->setAuto(false);
    const auto numero =
        lerCartaoVerificado(*leitor, [this](const QString& n) { return cartao().cartaoDoNumero(n).has_value(); });
    leitor->setAuto(automatico);
    // Without a verified number, or if the record is no longer being edited, the record stays as
    // it was.
    if (!numero || !registro().emEdicao()) return;
    registro().definirValor(QStringLiteral("NU_SMARTCARD"), *numero);
    FCampos.carregar();
    TFuncoes::msgAvisoOK(MsgCartao::kVerificado);
}

void Tfrm_cad_ACSSMARTCARD::Pesquisar()
{
    QString numero;
    if (leitorDoModelo()) {
        if (ambiente().leitor) numero = ambiente().leitor->getNumSmartCard();
    } else {
        // A cancelled prompt becomes an empty number and ends in the same warning as an empty
        // entry, or as a reader that is absent or gives no number.
        numero = FPerguntarNumero().value_or(QString());
    }
    numero = numero.trimmed();
    if (numero.isEmpty()) {
        TFuncoes::msgAvisoOK(MsgCartao::kColoque);
        return;
    }
    const auto id = cartao().cartaoDoNumero(numero);
    if (!id) {
        TFuncoes::msgAvisoOK(TRegistroCartao::kNaoCadastrado);
        return;
    }
    GetSQL(QString::number(*id));
}

namespace fm_cad_ACSSMARTCARD {
bool execute(TAmbienteCadastro& a) { return lancarExecute<Tfrm_cad_ACSSMARTCARD>(a); }
bool Novo(TAmbienteCadastro& a) { return lancarNovo<Tfrm_cad_ACSSMARTCARD>(a); }
bool Alterar(TAmbienteCadastro& a, const QString& c) { return lancarAlterar<Tfrm_cad_ACSSMARTCARD>(a, c); }
bool Excluir(TAmbienteCadastro& a, const QString& c) { return lancarExcluir<Tfrm_cad_ACSSMARTCARD>(a, c); }
}  // namespace fm_cad_ACSSMARTCARD
