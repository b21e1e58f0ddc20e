/*
 * Search form over the general registers. The two date editors built in the constructor feed
 * montarPesquisaCaixaGeral whenever the query is asked for, and pesquisar runs the form through
 * lancarPesquisa.
 */
#include "backoffice/cash/fm_pesq_CAIXAGERAL.h"

#include "backoffice/cash/caixa_geral_cadastro.h"
#include "backoffice/framework/cadastro_lancadores.h"

Tfrm_pesq_CAIXAGERAL::Tfrm_pesq_CAIXAGERAL(TAmbienteCadastro& ambiente, QWidget* parent)
    : Tfrm_FormBasicoPesquisa(ambiente, pesquisaCaixaGeral(), parent),
      edtAbertura(adicionarFiltroData(QStringLiteral("Abertura"), QStringLiteral("edtAbertura"),
                                      qv::ui::EditorData::Tipo::Data, 0)),
      edtFechamento(adicionarFiltroData(QStringLiteral("Fechamento"), QStringLiteral("edtFechamento"),
                                        qv::ui::EditorData::Tipo::Data, 2))
{
    setObjectName(QStringLiteral("frm_pesq_CAIXAGERAL"));
}

std::optional<QDate> Tfrm_pesq_CAIXAGERAL::dataDoFiltro(const qv::ui::EditorData& campo) { return campo.data(); }

TConsultaPesquisa Tfrm_pesq_CAIXAGERAL::getSQLPesquisa()
{
    // The editors are read at the time of the call, so the query follows what they hold then; a
    // blank one arrives as an empty optional.
    return montarPesquisaCaixaGeral(dataDoFiltro(*edtAbertura), dataDoFiltro(*edtFechamento));
}

namespace fm_pesq_CAIXAGERAL {
QString pesquisar(TAmbienteCadastro& a) { return lancarPesquisa<Tfrm_pesq_CAIXAGERAL>(a); }
}  // namespace fm_pesq_CAIXAGERAL
