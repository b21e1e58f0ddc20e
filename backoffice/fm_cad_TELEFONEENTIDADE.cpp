#include "backoffice/fm_cad_TELEFONEENTIDADE.h"

#include "backoffice/cadastro_lancadores.h"
#include "backoffice/fm_pesq_TELEFONEENTIDADE.h"
#include "backoffice/registros_cadastro.h"

Tfrm_cad_TELEFONEENTIDADE::Tfrm_cad_TELEFONEENTIDADE(TAmbienteCadastro& ambiente, TTipoForm prTipoForm, QWidget* parent)
    : Tfrm_CadastroSimples(ambiente, prTipoForm,
                           std::make_unique<TRegistroFilhoEntidade>(ambiente, TRegistroFilhoEntidade::Tipo::Telefone), parent)
{
    setObjectName(QStringLiteral("frm_cad_TELEFONEENTIDADE"));
}

bool Tfrm_cad_TELEFONEENTIDADE::_Novo(const QString& prCodEntidade)
{
    static_cast<TRegistroFilhoEntidade&>(registro()).setEntidade(prCodEntidade);
    return NovoExibir(true);
}

void Tfrm_cad_TELEFONEENTIDADE::Pesquisar()
{
    GetSQL(fm_pesq_TELEFONEENTIDADE::pesquisar(ambiente()));
}

namespace fm_cad_TELEFONEENTIDADE {
bool Novo(TAmbienteCadastro& a, const QString& e)
{
    Tfrm_cad_TELEFONEENTIDADE form(a, tfEdicaoSimples);
    return form._Novo(e);
}
bool Alterar(TAmbienteCadastro& a, const QString& c) { return lancarAlterar<Tfrm_cad_TELEFONEENTIDADE>(a, c, tfEdicaoSimples); }
bool Excluir(TAmbienteCadastro& a, const QString& c) { return lancarExcluir<Tfrm_cad_TELEFONEENTIDADE>(a, c, tfEdicaoSimples); }
}  // namespace fm_cad_TELEFONEENTIDADE
