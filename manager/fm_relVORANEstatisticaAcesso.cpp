#include "manager/fm_relVORANEstatisticaAcesso.h"

#include "core/un_dbfuncoesFIB.h"
#include "manager/rel_colunas.h"
#include "platform/report/row_source.h"

#include "platform/ui/qt/editor_data.h"


namespace rp = qv::report;
namespace rel = qv::relatorios;

Tfrm_relVORANEstatisticaAcesso::Tfrm_relVORANEstatisticaAcesso(const TAmbienteCadastro& ambiente,
                                                               TIdentidadeRelatorio identidade, QWidget* parent)
    : Tfrm_RelatorioBase(ambiente, TAparenciaRelatorio::administracao(std::move(identidade)), parent)
{
    setObjectName(QStringLiteral("frm_relVORANEstatisticaAcesso"));
    setNomeFormulario(QStringLiteral("Estatística de acesso"));
    FSegNomeTela = QStringLiteral("FRM_REL_ESTATISTICAACESSO");
    FSegNomeFuncaoVisualizar = QStringLiteral("FN_REL_ESTATISTICAACESSO_VISUALIZAR");
    FSegListaFuncoes = {FSegNomeFuncaoVisualizar};
    adicionarPeriodo();
}

void Tfrm_relVORANEstatisticaAcesso::abrirFiltros()
{
    dtInicio->setData(FAmbiente.db.getDataServidor());
    dtFinal->setData(FAmbiente.db.getDataServidor());
}

std::optional<rp::Report> Tfrm_relVORANEstatisticaAcesso::montarRelatorio()
{
    const auto periodo = periodoFiltro();
    if (!periodo) return std::nullopt;
    auto linhas = std::make_shared<rp::MemoryRows>(
        QStringList{QStringLiteral("de_faixa"), QStringLiteral("nu_vezes"), QStringLiteral("vl_total")});
    for (const auto& f : rel::estatisticaAcesso(FAmbiente.db, *periodo)) linhas->append({f.deFaixa, f.nuVezes, f.vlTotal});

    const qv::adm::TColunaRelatorio colunas[] = {
        {4, 80, QStringLiteral("Descrição"), QStringLiteral("de_faixa")},
        {90, 30, QStringLiteral("Quantidade"), QStringLiteral("nu_vezes"), QStringLiteral("#,##0"), true},
        {125, 35, QStringLiteral("Valor"), QStringLiteral("vl_total"), QStringLiteral("#,##0.00"), true},
    };
    rp::Report r = novoRelatorio(QStringLiteral("Estatística de acesso"));
    qv::adm::cabecalhoPagina(r, qv::adm::textoPeriodo());
    rp::Section& s = r.addSection(linhas);
    qv::adm::colunasRelatorio(s, colunas);
    qv::adm::rodapeTotais(s, colunas);
    return r;
}
