/*
 * Edits a system user with a second password box that belongs to no field of the record. Both
 * texts travel through transferirCampos to TRegistroUsuario, whose validarDados compares them and
 * stores the hash.
 */
#include "backoffice/people/fm_cad_usuario.h"

#include "backoffice/framework/cadastro_lancadores.h"
#include "backoffice/people/fm_pesq_usuario.h"
#include "backoffice/people/registros_cadastro.h"

#include <QFormLayout>
#include <QLineEdit>

Tfrm_cad_usuario::Tfrm_cad_usuario(TAmbienteCadastro& ambiente, TTipoForm prTipoForm, QWidget* parent)
    : Tfrm_CadastroSimples(ambiente, prTipoForm, std::make_unique<TRegistroUsuario>(ambiente), parent),
      edtConfirmacaoSenha(new QLineEdit(pnlCampos))
{
    setObjectName(QStringLiteral("frm_cad_usuario"));
    edtConfirmacaoSenha->setObjectName(QStringLiteral("edtConfirmacaoSenha"));
    edtConfirmacaoSenha->setEchoMode(QLineEdit::Password);
    layoutCampos->insertRow(2, QStringLiteral("Confirmação senha"), edtConfirmacaoSenha);
    // Virtual calls made while the base was being constructed could not reach this override, so
    // the new box gets its first state here.
    depoisMudarRegistro();
}

void Tfrm_cad_usuario::depoisMudarRegistro()
{
    Tfrm_CadastroSimples::depoisMudarRegistro();
    if (!edtConfirmacaoSenha) return;
    // A confirmation typed for one record must not linger on the next.
    edtConfirmacaoSenha->clear();
    edtConfirmacaoSenha->setReadOnly(!registro().emEdicao());
}

bool Tfrm_cad_usuario::transferirCampos()
{
    const auto* senha = qobject_cast<QLineEdit*>(FCampos.editor(QStringLiteral("edtDE_SENHA")));
    // Passed as typed, untrimmed, before the base transfers the ordinary fields.
    static_cast<TRegistroUsuario&>(registro()).setSenhas(senha->text(), edtConfirmacaoSenha->text());
    return Tfrm_CadastroSimples::transferirCampos();
}

void Tfrm_cad_usuario::Pesquisar()
{
    GetSQL(fm_pesq_usuario::pesquisar(ambiente()));
}

namespace fm_cad_usuario {
bool execute(TAmbienteCadastro& a) { return lancarExecute<Tfrm_cad_usuario>(a); }
}
