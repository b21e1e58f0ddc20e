/*
 * Joins the simple registration form to the block record and the block search. The constructor
 * hands the base a TRegistroBloqueio, Pesquisar replaces the search, and the free functions each
 * open the form through the launcher for one mode.
 */
#include "backoffice/parking/fm_cad_VORAN_BLOQUEIO.h"

#include "backoffice/framework/cadastro_lancadores.h"
#include "backoffice/parking/fm_PESQ_VORAN_BLOQUEIO.h"
#include "backoffice/parking/registros_estacionamento.h"

Tfrm_cad_VORAN_BLOQUEIO::Tfrm_cad_VORAN_BLOQUEIO(TAmbienteCadastro& ambiente, TTipoForm prTipoForm, QWidget* parent)
    : Tfrm_CadastroSimples(ambiente, prTipoForm, std::make_unique<TRegistroBloqueio>(ambiente), parent)
{
    setObjectName(QStringLiteral("frm_cad_VORAN_BLOQUEIO"));
}

void Tfrm_cad_VORAN_BLOQUEIO::Pesquisar()
{
    // The search runs to its end first; the key it returns is what GetSQL then loads into this
    // form.
    GetSQL(fm_PESQ_VORAN_BLOQUEIO::pesquisar(ambiente()));
}

namespace fm_cad_VORAN_BLOQUEIO {
bool execute(TAmbienteCadastro& a) { return lancarExecute<Tfrm_cad_VORAN_BLOQUEIO>(a); }
bool Novo(TAmbienteCadastro& a) { return lancarNovo<Tfrm_cad_VORAN_BLOQUEIO>(a); }
bool Alterar(TAmbienteCadastro& a, const QString& c) { return lancarAlterar<Tfrm_cad_VORAN_BLOQUEIO>(a, c); }
bool Excluir(TAmbienteCadastro& a, const QString& c) { return lancarExcluir<Tfrm_cad_VORAN_BLOQUEIO>(a, c); }
bool Visualizar(TAmbienteCadastro& a, const QString& c) { return lancarVisualizar<Tfrm_cad_VORAN_BLOQUEIO>(a, c); }
}  // namespace fm_cad_VORAN_BLOQUEIO
