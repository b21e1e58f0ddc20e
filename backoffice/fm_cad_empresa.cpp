#include "backoffice/fm_cad_empresa.h"

#include "backoffice/cadastro_lancadores.h"
#include "backoffice/descricoes_cadastro.h"
#include "backoffice/fm_pesq_empresa.h"

Tfrm_cad_empresa::Tfrm_cad_empresa(TAmbienteCadastro& ambiente, TTipoForm prTipoForm, QWidget* parent)
    : Tfrm_CadastroSimples(ambiente, prTipoForm, std::make_unique<TRegistroCadastro>(ambiente, descricaoEmpresa()), parent)
{
    setObjectName(QStringLiteral("frm_cad_empresa"));
}

void Tfrm_cad_empresa::Pesquisar()
{
    GetSQL(fm_pesq_empresa::pesquisar(ambiente()));
}

namespace fm_cad_empresa {
bool Alterar(TAmbienteCadastro& a, const QString& c) { return lancarAlterar<Tfrm_cad_empresa>(a, c); }
}
