#include "backoffice/fm_cad_endereco_entidade.h"

#include "backoffice/cadastro_lancadores.h"
#include "backoffice/registros_cadastro.h"

Tfrm_cad_endereco_entidade::Tfrm_cad_endereco_entidade(TAmbienteCadastro& ambiente, TTipoForm prTipoForm, QWidget* parent)
    : Tfrm_CadastroSimples(ambiente, prTipoForm,
                           std::make_unique<TRegistroFilhoEntidade>(ambiente, TRegistroFilhoEntidade::Tipo::Endereco), parent)
{
    setObjectName(QStringLiteral("frm_cad_endereco_entidade"));
    // A dialog although created as a full window.
    setExibirBarraBotoesRodape(true);
    pnlBotoesTop->hide();
    setFecharAposGravar(true);
    setFecharAposCancelar(true);
}

bool Tfrm_cad_endereco_entidade::_Novo(const QString& prCodEntidade)
{
    static_cast<TRegistroFilhoEntidade&>(registro()).setEntidade(prCodEntidade);
    return NovoExibir(true);
}

void Tfrm_cad_endereco_entidade::Pesquisar()
{
    // No search of its own.
}

namespace fm_cad_endereco_entidade {
bool Novo(TAmbienteCadastro& a, const QString& e)
{
    Tfrm_cad_endereco_entidade form(a, tfEdicaoNormal);
    return form._Novo(e);
}
bool Alterar(TAmbienteCadastro& a, const QString& c) { return lancarAlterar<Tfrm_cad_endereco_entidade>(a, c, tfEdicaoNormal); }
bool Excluir(TAmbienteCadastro& a, const QString& c) { return lancarExcluir<Tfrm_cad_endereco_entidade>(a, c, tfEdicaoNormal); }
}  // namespace fm_cad_endereco_entidade
