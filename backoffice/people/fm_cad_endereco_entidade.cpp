/*
 * Turns the shared child form into an address dialog with its buttons at the foot, which closes
 * itself after saving or cancelling.
 */
#include "backoffice/people/fm_cad_endereco_entidade.h"

#include "backoffice/framework/cadastro_lancadores.h"

Tfrm_cad_endereco_entidade::Tfrm_cad_endereco_entidade(TAmbienteCadastro& ambiente, TTipoForm prTipoForm, QWidget* parent)
    : Tfrm_cad_FilhoEntidade(ambiente, prTipoForm, TRegistroFilhoEntidade::Tipo::Endereco, parent)
{
    setObjectName(QStringLiteral("frm_cad_endereco_entidade"));
    // A dialog although created as a full window.
    setExibirBarraBotoesRodape(true);
    // The buttons at the foot replace this upper bar.
    pnlBotoesTop->hide();
    setFecharAposGravar(true);
    setFecharAposCancelar(true);
}

void Tfrm_cad_endereco_entidade::Pesquisar()
{
    // No search of its own.
}

namespace fm_cad_endereco_entidade {
// The launchers ask for tfEdicaoNormal, and the constructor then gives that form its dialog
// behaviour. Novo takes the person's key, the others the address's.
bool Novo(TAmbienteCadastro& a, const QString& e) { return lancarNovoDe<Tfrm_cad_endereco_entidade>(a, e, tfEdicaoNormal); }
bool Alterar(TAmbienteCadastro& a, const QString& c) { return lancarAlterar<Tfrm_cad_endereco_entidade>(a, c, tfEdicaoNormal); }
bool Excluir(TAmbienteCadastro& a, const QString& c) { return lancarExcluir<Tfrm_cad_endereco_entidade>(a, c, tfEdicaoNormal); }
}  // namespace fm_cad_endereco_entidade
