#include "manager/fm_relFINLancamentos.h"

#include "core/un_dbfuncoesFIB.h"
#include "platform/report/row_source.h"

#include <QComboBox>
#include <QDateEdit>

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
    dtInicio->setDate(FAmbiente.db.getDataServidor());
    dtFinal->setDate(FAmbiente.db.getDataServidor());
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
    r.pageHeader.height = 6;
    r.pageHeader.text({0, 0, 190, 5}, "Período: " + rp::var(QStringLiteral("dh_periodoinicial"), QStringLiteral("dd/mm/yyyy"))
                                          + " a " + rp::var(QStringLiteral("dh_periodofinal"), QStringLiteral("dd/mm/yyyy"))
                                          + "    Operador: " + rp::var(QStringLiteral("de_operador"))
                                          + "    Pessoa: " + rp::var(QStringLiteral("de_pessoa")));
    rp::Section& s = r.addSection(linhas);
    const rp::TextStyle negrito{.bold = true};
    const rp::TextStyle negritoDir{.bold = true, .align = Qt::AlignRight};
    s.columnHeader.height = 6;
    s.columnHeader.text({0, 0, 30, 5}, "Data", negrito);
    s.columnHeader.text({31, 0, 60, 5}, "Histórico", negrito);
    s.columnHeader.text({92, 0, 24, 5}, "Valor", negritoDir);
    s.columnHeader.text({118, 0, 36, 5}, "Conta", negrito);
    s.columnHeader.text({155, 0, 35, 5}, "Pessoa", negrito);
    s.detail.height = 5;
    s.detail.text({0, 0, 30, 5}, rp::field(QStringLiteral("DH_MOVTO"), QStringLiteral("dd/mm/yyyy hh:nn")));
    s.detail.text({31, 0, 60, 5}, rp::field(QStringLiteral("DE_HISTORICO")));
    s.detail.text({92, 0, 24, 5}, rp::field(QStringLiteral("VL_RATEIO"), QStringLiteral("#,##0.00")), {.align = Qt::AlignRight});
    s.detail.text({118, 0, 36, 5}, rp::field(QStringLiteral("DE_PLCONTA")));
    s.detail.text({155, 0, 35, 5}, rp::field(QStringLiteral("NM_ENTIDADE")));
    s.footer.height = 13;
    s.footer.line({0, 1, 190, 0});
    s.footer.text({0, 2, 60, 5}, "Quant. Lançamentos: " + rp::count(), negrito);
    s.footer.text({0, 7, 60, 5}, "Valor Total: " + rp::sum(QStringLiteral("VL_RATEIO")), negrito);
    return r;
}
