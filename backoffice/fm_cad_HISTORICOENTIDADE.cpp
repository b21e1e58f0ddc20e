#include "backoffice/fm_cad_HISTORICOENTIDADE.h"

#include "backoffice/cadastro_lancadores.h"
#include "backoffice/fm_pesq_HISTORICOENTIDADE.h"
#include "backoffice/registros_cadastro.h"

Tfrm_cad_HISTORICOENTIDADE::Tfrm_cad_HISTORICOENTIDADE(TAmbienteCadastro& ambiente, TTipoForm prTipoForm, QWidget* parent)
    : Tfrm_CadastroSimples(ambiente, prTipoForm,
                           std::make_unique<TRegistroFilhoEntidade>(ambiente, TRegistroFilhoEntidade::Tipo::Historico), parent)
{
    setObjectName(QStringLiteral("frm_cad_HISTORICOENTIDADE"));
}

bool Tfrm_cad_HISTORICOENTIDADE::_Novo(const QString& prCodEntidade)
{
    static_cast<TRegistroFilhoEntidade&>(registro()).setEntidade(prCodEntidade);
    return NovoExibir(true);
}

void Tfrm_cad_HISTORICOENTIDADE::Pesquisar()
{
    GetSQL(fm_pesq_HISTORICOENTIDADE::pesquisar(ambiente()));
}

namespace fm_cad_HISTORICOENTIDADE {
bool Novo(TAmbienteCadastro& a, const QString& e)
{
    Tfrm_cad_HISTORICOENTIDADE form(a, tfEdicaoSimples);
    return form._Novo(e);
}
}  // namespace fm_cad_HISTORICOENTIDADE
