#include "backoffice/fm_cad_EMAILENTIDADE.h"

#include "backoffice/cadastro_lancadores.h"
#include "backoffice/fm_pesq_EMAILENTIDADE.h"
#include "backoffice/registros_cadastro.h"

Tfrm_cad_EMAILENTIDADE::Tfrm_cad_EMAILENTIDADE(TAmbienteCadastro& ambiente, TTipoForm prTipoForm, QWidget* parent)
    : Tfrm_CadastroSimples(ambiente, prTipoForm,
                           std::make_unique<TRegistroFilhoEntidade>(ambiente, TRegistroFilhoEntidade::Tipo::Email), parent)
{
    setObjectName(QStringLiteral("frm_cad_EMAILENTIDADE"));
}

bool Tfrm_cad_EMAILENTIDADE::_Novo(const QString& prCodEntidade)
{
    static_cast<TRegistroFilhoEntidade&>(registro()).setEntidade(prCodEntidade);
    return NovoExibir(true);
}

void Tfrm_cad_EMAILENTIDADE::Pesquisar()
{
    GetSQL(fm_pesq_EMAILENTIDADE::pesquisar(ambiente()));
}

namespace fm_cad_EMAILENTIDADE {
bool Novo(TAmbienteCadastro& a, const QString& e)
{
    Tfrm_cad_EMAILENTIDADE form(a, tfEdicaoSimples);
    return form._Novo(e);
}
bool Alterar(TAmbienteCadastro& a, const QString& c) { return lancarAlterar<Tfrm_cad_EMAILENTIDADE>(a, c, tfEdicaoSimples); }
bool Excluir(TAmbienteCadastro& a, const QString& c) { return lancarExcluir<Tfrm_cad_EMAILENTIDADE>(a, c, tfEdicaoSimples); }
}  // namespace fm_cad_EMAILENTIDADE
