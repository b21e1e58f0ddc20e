/*
 * Asks for a new expiry date and applies it to one credentialed person. Confirming checks the
 * date, passes it to the contract operations and closes the dialog only if they report no error,
 * so an accepted dialog means the change went through.
 */
#include "backoffice/parking/fm_cad_validade.h"

#include "backoffice/framework/dialogo_confirmacao.h"
#include "backoffice/framework/fm_FormBase.h"
#include "backoffice/parking/cadastro_contrato.h"
#include "core/un_dbfuncoesFIB.h"
#include "core/un_funcoes.h"

#include "platform/ui/qt/editor_data.h"

#include <QFormLayout>
#include <QPushButton>

Tfrm_cad_validade::Tfrm_cad_validade(TAmbienteCadastro& ambiente, std::int64_t prCodCredenciado, QWidget* parent)
    : QDialog(parent), FAmbiente(ambiente), FCodCredenciado(prCodCredenciado), edtNovaValidade(new qv::ui::EditorData(this))
{
    setObjectName(QStringLiteral("frm_cad_validade"));
    setWindowTitle(tituloJanela(ambiente.nomeSistema, QStringLiteral("Definir nova validade")));
    edtNovaValidade->setObjectName(QStringLiteral("edtNovaValidade"));
    // Starts from the database server's date, so a wrong clock on the station does not affect the
    // suggestion.
    edtNovaValidade->setData(ambiente.db.getDataServidor());
    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Nova validade"), edtNovaValidade);
    const auto [btnConfirmar, btnCancelar] = camposComConfirmacao(*this, campos);
    connect(btnConfirmar, &QPushButton::clicked, this, [this] { confirmar(); });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    resize(280, 110);
}

bool Tfrm_cad_validade::confirmar()
{
    const auto validade = edtNovaValidade->data();
    // No date in the editor: the dialog stays open with the focus back on the field.
    if (!validade) {
        TFuncoes::msgAvisoOK(QStringLiteral("Informe a nova validade (dd/mm/aaaa)."));
        edtNovaValidade->setFocus();
        return false;
    }
    TOperacoesContratoTela tela(FAmbiente);
    const QString erro = tela.operacoes.definirValidade(FCodCredenciado, *validade);
    // An empty string means success; otherwise the text is shown and the dialog stays open for
    // another try.
    if (!erro.isEmpty()) {
        TFuncoes::msgAvisoOK(erro);
        return false;
    }
    accept();
    return true;
}

namespace fm_cad_validade {
bool execute(TAmbienteCadastro& ambiente, std::int64_t prCodCredenciado, QWidget* parent)
{
    Tfrm_cad_validade dialogo(ambiente, prCodCredenciado, parent);
    return dialogo.exec() == QDialog::Accepted;
}
}  // namespace fm_cad_validade
