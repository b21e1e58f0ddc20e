/*
 * Edits one apportionment in a simple dialog backed by a TRegistroRateio. A new one needs its
 * entry's key set on the record before the form starts, while editing and deleting go through the
 * shared launchers with the apportionment's own key.
 */
#include "backoffice/cash/fm_cad_CAIXA_LANC_RATEIO.h"

#include "backoffice/cash/registros_financeiro.h"
#include "backoffice/framework/cadastro_lancadores.h"
#include "core/un_conversao.h"

Tfrm_cad_CAIXA_LANC_RATEIO::Tfrm_cad_CAIXA_LANC_RATEIO(TAmbienteCadastro& ambiente, TTipoForm prTipoForm, QWidget* parent)
    : Tfrm_CadastroSimples(ambiente, prTipoForm, std::make_unique<TRegistroRateio>(ambiente), parent)
{
    setObjectName(QStringLiteral("frm_cad_CAIXA_LANC_RATEIO"));
    resize(520, 200);
}

TRegistroRateio& Tfrm_cad_CAIXA_LANC_RATEIO::rateio()
{
    return static_cast<TRegistroRateio&>(registro());
}

bool Tfrm_cad_CAIXA_LANC_RATEIO::_NovoDoMovto(const QString& prCodMovto)
{
    const auto movto = qv::textToKey(prCodMovto);
    // A key that cannot be read stops here, before the record is touched.
    if (!movto) return false;
    // Set before _Novo, so the new record already knows its entry when the form opens.
    rateio().setMovto(*movto);
    return _Novo();
}

namespace fm_cad_CAIXA_LANC_RATEIO {

bool Novo(TAmbienteCadastro& a, const QString& prCodMovto)
{
    // Avoids building the form at all for a blank key.
    if (prCodMovto.trimmed().isEmpty()) return false;
    Tfrm_cad_CAIXA_LANC_RATEIO form(a, tfEdicaoSimples);
    return form._NovoDoMovto(prCodMovto);
}

bool Alterar(TAmbienteCadastro& a, const QString& c) { return lancarAlterar<Tfrm_cad_CAIXA_LANC_RATEIO>(a, c); }
bool Excluir(TAmbienteCadastro& a, const QString& c) { return lancarExcluir<Tfrm_cad_CAIXA_LANC_RATEIO>(a, c); }

}  // namespace fm_cad_CAIXA_LANC_RATEIO
