#include "manager/fm_relFINLancamentos.h"

#include "core/un_dbfuncoesFIB.h"
#include "manager/rel_colunas.h"
#include "platform/report/row_source.h"

#include <QComboBox>
#include "platform/ui/qt/editor_data.h"


namespace rp = qv::report;
namespace rel = qv::relatorios;

Tfrm_relFINLancamento::Tfrm_relFINLancamento(const TAmbienteCadastro& ambiente, TIdentidadeRelatorio identidade,
                                             QWidget* parent)
    : Tfrm_RelatorioBase(ambiente, TAparenciaRelatorio::administracao(std::move(identidade)), parent)
{
    setObjectName(QStringLiteral("frm_relFINLancamento"));
    setNomeFormulario(QStringLiteral("Lançamentos financeiros"));
    FSegNomeTela = QStringLiteral("FRM_REL_FINLANCAMENTO");
    FSegNomeFuncaoVisualizar = QStringLiteral("FN_REL_FRM_REL_FINLANCAMENTO_VISUALIZAR");
    FSegListaFuncoes = {FSegNomeFuncaoVisualizar};
    adicionarPeriodo();
    cbxOperador = adicionarLista(QStringLiteral("cbxOperador"), QStringLiteral("Operador"), QStringLiteral("btnLimparOperador"));
    cbxPessoa = adicionarLista(QStringLiteral("cbxPessoa"), QStringLiteral("Pessoa"), QStringLiteral("btnLimparPessoa"));
    cbxPlanoConta = adicionarLista(QStringLiteral("cbxPlanoConta"), QStringLiteral("Plano Conta"), QStringLiteral("btnLimparPlanoConta"));
}

void Tfrm_relFINLancamento::abrirFiltros()
{
    dtInicio->setData(FAmbiente.db.getDataServidor());
    dtFinal->setData(FAmbiente.db.getDataServidor());
    preencherLista(*cbxOperador, rel::listaOperadores(FAmbiente.db));
    preencherLista(*cbxPessoa, rel::listaPessoas(FAmbiente.db));
    preencherLista(*cbxPlanoConta, rel::listaPlanoContas(FAmbiente.db));
}

std::optional<rp::Report> Tfrm_relFINLancamento::montarRelatorio()
{
    const auto periodo = periodoFiltro();
    if (!periodo) return std::nullopt;
    const auto lancamentos = rel::lancamentosFinanceiros(
        FAmbiente.db, {*periodo, escolhaId(*cbxOperador), escolhaChave(*cbxPessoa), escolhaId(*cbxPlanoConta)});
    auto linhas = std::make_shared<rp::MemoryRows>(QStringList{QStringLiteral("DH_MOVTO"), QStringLiteral("DE_HISTORICO"),
                                                               QStringLiteral("VL_RATEIO"), QStringLiteral("DE_PLCONTA"),
                                                               QStringLiteral("NM_LOGIN"), QStringLiteral("NM_ENTIDADE")});
    for (const auto& l : lancamentos) linhas->append({l.dhMovto, l.deHistorico, l.vlRateio, l.dePlConta, l.nmLogin, l.nmEntidade});

    rp::Report r = novoRelatorio(QStringLiteral("Lançamentos Financeiros"));
    r.setVariable(QStringLiteral("de_operador"), textoEscolha(*cbxOperador));
    r.setVariable(QStringLiteral("de_pessoa"), textoEscolha(*cbxPessoa));
    qv::adm::cabecalhoPagina(r, qv::adm::textoPeriodo() + "    Operador: " + rp::var(QStringLiteral("de_operador"))
                                    + "    Pessoa: " + rp::var(QStringLiteral("de_pessoa")));
    rp::Section& s = r.addSection(linhas);
    const qv::adm::TColunaRelatorio colunas[] = {
        {0, 30, QStringLiteral("Data"), QStringLiteral("DH_MOVTO"), QStringLiteral("dd/mm/yyyy hh:nn")},
        {31, 60, QStringLiteral("Histórico"), QStringLiteral("DE_HISTORICO")},
        {92, 24, QStringLiteral("Valor"), QStringLiteral("VL_RATEIO"), QStringLiteral("#,##0.00"), true},
        {118, 36, QStringLiteral("Conta"), QStringLiteral("DE_PLCONTA")},
        {155, 35, QStringLiteral("Pessoa"), QStringLiteral("NM_ENTIDADE")},
    };
    qv::adm::colunasRelatorio(s, colunas);
    const rp::TextStyle negrito{.bold = true};
    s.footer.height = 13;
    s.footer.line({0, 1, 190, 0});
    s.footer.text({0, 2, 60, 5}, "Quant. Lançamentos: " + rp::count(), negrito);
    s.footer.text({0, 7, 60, 5}, "Valor Total: " + rp::sum(QStringLiteral("VL_RATEIO")), negrito);
    return r;
}
