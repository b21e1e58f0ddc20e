/*
 * Gives the contract, vehicle and card dialogs their own rules by overriding the hooks of
 * TRegistroCadastro, and builds the statement of the contract search. The records read and write
 * columns through valor and definirValor, whose optional last argument picks a dependent dataset
 * such as kCredenciado. State passes between hooks in fields: FNovo from antesGravar to
 * depoisGravarDependentes, FCodCartao from definirNumero to antesGravar. Writes made by the hooks
 * through the services use transacao(), so they share the fate of the save or delete under way.
 */
#include "backoffice/parking/cadastro_contrato.h"

#include "backoffice/framework/cadastro_mensagens.h"
#include "backoffice/parking/descricoes_estacionamento.h"
#include "core/un_QVFSegSistema.h"
#include "core/un_dbfuncoesFIB.h"
#include "core/un_funcoes.h"
#include "services/un_ContratoVoran.h"
#include "services/un_FaturamentoContrato.h"
#include "services/un_FuncoesAcesso.h"
#include "services/un_FuncoesFaturamento.h"

#include <stdexcept>

using namespace DepContrato;
using qv::fb::Value;

namespace {

// A null column reads as 0, so an emptied field and a typed 0 meet the same checks below.
std::int64_t inteiro(const Value& v) { return v.isNull() ? 0 : v.asInt64(); }

// Stops with an exception before a null service pointer could be bound to a reference.
template <typename T>
T& exigir(T* p)
{
    if (!p) throw std::runtime_error("Funções financeiras ou de acesso indisponíveis.");
    return *p;
}

}  // namespace

// faturamento is declared before operacoes, so it is ready when operacoes receives it; keep that
// order in the struct. The lambda holds a reference to ambiente.seguranca, so the environment must
// outlive the operations built here.
TOperacoesContratoTela::TOperacoesContratoTela(TAmbienteCadastro& ambiente)
    : faturamento(ambiente.db),
      operacoes(ambiente.db, exigir(ambiente.financeiro), faturamento, exigir(ambiente.acesso),
                [&seg = ambiente.seguranca](const QString& tela, const QString& funcao) {
                    try {
                        return seg.permiteFuncao(tela, funcao);
                    } catch (const std::exception&) {
                        return false;  // a right that cannot be read is no right
                    }
                },
                ambiente.seguranca.UsuarioID())
{
}

// Contract ------------------------------------------------------------------------------------

TRegistroContrato::TRegistroContrato(TAmbienteCadastro& ambiente) : TRegistroCadastro(ambiente, descricaoContrato()) {}

std::int64_t TRegistroContrato::codContrato() const { return inteiro(valor(QStringLiteral("ID"))); }

std::int64_t TRegistroContrato::codCredenciado() const { return inteiro(valor(QStringLiteral("ID"), kCredenciado)); }

int TRegistroContrato::formaControle() const
{
    return static_cast<int>(inteiro(valor(QStringLiteral("ACS_FCA_ID"), kCredenciado)));
}

void TRegistroContrato::novoRegistro()
{
    // The server's clock is read once, so the issue time and the person's creation time are the
    // same instant and don't depend on the workstation's clock.
    const QDateTime agora = ambiente().db.getDataHoraServidor();
    definirValor(QStringLiteral("DH_EMISSAO"), agora);
    definirValor(QStringLiteral("VL_CONTRATO"), qv::Currency());
    definirValor(QStringLiteral("NU_DIA_VENC"), 0);
    definirValor(QStringLiteral("FL_STATUS"), 0, kVoranContrato);
    definirValor(QStringLiteral("NU_ACESSOSSIMULTANEOS"), 1, kCredenciado);
    definirValor(QStringLiteral("VL_SALDOACESSOS"), 0, kCredenciado);
    definirValor(QStringLiteral("DH_ULT_ACESSO"), Value(), kCredenciado);
    definirValor(QStringLiteral("DT_VALIDADE"), Value(), kCredenciado);
    // The equipment's card-list push finds new persons by their creation time.
    definirValor(QStringLiteral("DH_CRIADO"), agora, kCredenciado);
}

// The checks stop at the first failure. A refusal shows its message and points at the field before
// returning false, so the user corrects one thing at a time.
bool TRegistroContrato::validarDados()
{
    // The columns the tables require, told by their labels.
    if (!exigidosPreenchidos({
            {QStringLiteral("PES_PESSOA_ID"), QStringLiteral("Cliente"), QStringLiteral("cbxPES_PESSOA_ID")},
            {QStringLiteral("FAT_PRODUTO_ID"), QStringLiteral("Produto/Serviço"), QStringLiteral("cbxFAT_PRODUTO_ID")},
            {QStringLiteral("DT_INICIO"), QStringLiteral("Início"), QStringLiteral("edtDT_INICIO")},
            {QStringLiteral("ACS_FCA_ID"), QStringLiteral("Forma de Cobrança"), QStringLiteral("cbxACS_FCA_ID"), false, kCredenciado},
        }))
        return false;
    if (inteiro(valor(QStringLiteral("NU_ACESSOSSIMULTANEOS"), kCredenciado)) < 1) {
        TFuncoes::msgAvisoOK(kAcessosInvalido);
        apontarCampo(QStringLiteral("edtNU_ACESSOSSIMULTANEOS"));
        return false;
    }
    const std::int64_t dia = inteiro(valor(QStringLiteral("NU_DIA_VENC")));
    // The due day matters just for the period form: there the initial 0 is refused, while under
    // another form the same 0 passes.
    if (formaControle() == qv::acs::kFormaPeriodo && (dia < 1 || dia > 31)) {
        TFuncoes::msgAvisoOK(kDiaVencInvalido);
        apontarCampo(QStringLiteral("edtNU_DIA_VENC"));
        return false;
    }
    return true;
}

void TRegistroContrato::antesGravar()
{
    // The start date is edited on the contract and copied to the credentialed person on each save,
    // so the two don't drift apart.
    definirValor(QStringLiteral("DT_INICIO"), valor(QStringLiteral("DT_INICIO")), kCredenciado);
    FNovo = inserindo();
}

// Writes the contract's ID into both dependent rows, which belong to it through FAT_CONTRATO_ID.
// The customer is copied as well, on edits too, so changing the contract's customer also changes
// the credentialed person's.
bool TRegistroContrato::depoisGravar()
{
    const Value id = valor(QStringLiteral("ID"));
    definirValor(QStringLiteral("FAT_CONTRATO_ID"), id, kVoranContrato);
    definirValor(QStringLiteral("FAT_CONTRATO_ID"), id, kCredenciado);
    definirValor(QStringLiteral("PES_PESSOA_ID"), valor(QStringLiteral("PES_PESSOA_ID")), kCredenciado);
    return true;
}

// Bills a contract just in the save that inserts it; an edit returns at once, so saving again
// generates no further period from here. gerarPeriodo gets the save's own transaction because the
// new contract is not yet committed and another transaction would not see it.
void TRegistroContrato::depoisGravarDependentes()
{
    if (!FNovo) return;
    // The first billing goes with the contract's save; the save's right has been tested.
    TFuncoesFaturamento faturamento(ambiente().db);
    qv::contrato::TFaturamentoContrato periodo(ambiente().db, faturamento,
                                               [](const QString&, const QString&) { return true; });
    periodo.gerarPeriodo(&transacao(), codContrato());
}

// The dependents are inactivated in the delete's transaction, so a failure there cannot leave a
// deleted contract with its credentials already changed, or the reverse.
void TRegistroContrato::depoisExcluir()
{
    qv::contrato::inativarDependentesContrato(transacao(), codContrato());
}

// Vehicle -------------------------------------------------------------------------------------

TRegistroContratoVeiculo::TRegistroContratoVeiculo(TAmbienteCadastro& ambiente)
    : TRegistroCadastro(ambiente, descricaoContratoVeiculo())
{
}

// setContrato must have been called before a new record starts: the contract's ID is copied into
// the row here, and without it the row would carry 0.
void TRegistroContratoVeiculo::novoRegistro()
{
    definirValor(QStringLiteral("FAT_CONTRATO_ID"), FCodContrato);
    definirValor(QStringLiteral("VL_CONTRATO_VEICULO"), qv::Currency());
    // The column is required: the vehicle is in the contract from today unless told otherwise.
    definirValor(QStringLiteral("DT_INICIO"), QDateTime(ambiente().db.getDataServidor(), QTime(0, 0)));
}

bool TRegistroContratoVeiculo::validarDados()
{
    // The columns the table requires, told by their labels.
    return exigidosPreenchidos({{QStringLiteral("DE_PLACA"), QStringLiteral("Placa"), QStringLiteral("edtDE_PLACA"), true},
                                {QStringLiteral("FK_CATEGORIA"), QStringLiteral("Tabela de preço"), QStringLiteral("cbxFK_CATEGORIA"), true},
                                {QStringLiteral("NM_CONDUTOR"), QStringLiteral("Condutor"), QStringLiteral("edtNM_CONDUTOR"), true},
                                {QStringLiteral("DT_INICIO"), QStringLiteral("Data início"), QStringLiteral("edtDT_INICIO"), true}});
}

// Card ----------------------------------------------------------------------------------------

TRegistroContratoCartao::TRegistroContratoCartao(TAmbienteCadastro& ambiente)
    : TRegistroCadastro(ambiente, descricaoContratoCartao())
{
}

TFuncoesAcesso& TRegistroContratoCartao::acesso() const { return exigir(ambiente().acesso); }

// FCodCartao is cleared before the check, so a refused number cannot leave the previous card's ID
// behind for the save. The number itself stays in FNumero even when refused.
bool TRegistroContratoCartao::definirNumero(const QString& numero)
{
    FNumero = numero.trimmed();
    FCodCartao = 0;
    const qv::contrato::TCartaoParaVinculo r = qv::contrato::verificarCartaoParaVinculo(ambiente().db, acesso(), FNumero);
    if (!r.mensagem.isEmpty()) {
        TFuncoes::msgAvisoOK(r.mensagem);
        apontarCampo(QStringLiteral("edtNumeroCartao"));
        return false;
    }
    FCodCartao = r.codCartao;
    return true;
}

// Clears what the previous card left, so a dialog used for several cards starts each one empty.
// The contract's ID must already have been set through setContrato.
void TRegistroContratoCartao::novoRegistro()
{
    FNumero.clear();
    FCodCartao = 0;
    definirValor(QStringLiteral("FAT_CONTRATO_ID"), FCodContrato);
    definirValor(QStringLiteral("FK_SITUACAO"), qv::acs::kSituacaoCartaoAtivo);
}

// An existing row passes at once, since the link is made on insert alone. For a new one the
// credentialed person is checked first, because without one there is nothing to link the card to;
// definirNumero then shows its own refusal.
bool TRegistroContratoCartao::validarDados()
{
    if (!inserindo()) return true;
    if (FIDCredenciado <= 0) {
        TFuncoes::msgAvisoOK(qv::contrato::kMsgCredenciadoNaoLocalizado);
        return false;
    }
    // Checked again: another window may have linked the card meanwhile.
    return definirNumero(FNumero);
}

// Creates the link between card and person first and stores its ID in the row about to be written.
// The hook returns nothing, so a failed link is raised as an exception; otherwise the row would
// point at no link. On an edit the existing link is kept.
void TRegistroContratoCartao::antesGravar()
{
    if (!inserindo()) return;
    const std::int64_t link = acesso().addCredenciadoSmartCard(&transacao(), FIDCredenciado, FCodCartao);
    if (link <= 0) throw std::runtime_error("Não foi possível vincular o cartão ao mensalista.");
    definirValor(QStringLiteral("ACS_CRED_SMARTCARD_ID"), link);
}

// A row with a null link has nothing to inactivate and is left at that. With a link, a failure is
// raised as an exception, so the card's row is not removed while its link stays active.
void TRegistroContratoCartao::depoisExcluir()
{
    const QString link = valor(QStringLiteral("ACS_CRED_SMARTCARD_ID")).isNull()
                             ? QString()
                             : QString::number(valor(QStringLiteral("ACS_CRED_SMARTCARD_ID")).asInt64());
    if (!link.isEmpty() && !acesso().inativarCredSmartCard(&transacao(), link))
        throw std::runtime_error("Não foi possível inativar o vínculo do cartão.");
}

// Search --------------------------------------------------------------------------------------

TConsultaPesquisa montarPesquisaContrato(const TFiltroContrato& filtro)
{
    TConsultaPesquisa c;
    const QString valor = filtro.valor.trimmed();
    c.sql = QStringLiteral("select c.ID, c.DT_INICIO, c.VL_CONTRATO, e.NM_ENTIDADE, a.DH_ULT_ACESSO, a.DT_VALIDADE, "
                           "s.NM_SITUACAO from FAT_CONTRATO c "
                           "left join ACS_CREDENCIADO a on a.FAT_CONTRATO_ID = c.ID "
                           "left join GEN_SITUACAO s on s.ID = a.GEN_SITUACAO_ID "
                           "left join ENTIDADE e on e.ID = c.PES_PESSOA_ID "
                           "where c.GEN_SITUACAO_ID = 1");
    // A value of 100 characters between two percent signs is 102 long, hence the + 2 in the cast.
    // An empty value gives "%%", which matches any text but not null.
    const QString contem = QLatin1Char('%') + valor + QLatin1Char('%');
    // Typed wider than any searched column, so a long value finds nothing instead of failing.
    const QString valorTipado = QStringLiteral("cast(:VALOR as varchar(%1))").arg(TFiltroContrato::kTamanhoValor + 2);
    // Keys that search within a text replace the parameter with contem; the others compare the
    // whole trimmed value.
    QString condicao;
    QString parametro = valor;
    switch (filtro.chave) {
    case TFiltroContrato::Todos: break;
    case TFiltroContrato::NomeCliente:
        condicao = " and e.NM_ENTIDADE like " + valorTipado;
        parametro = contem;
        break;
    case TFiltroContrato::NomeCondutor:
        // exists keeps one row per contract even when two of its vehicles match; a join would
        // repeat it.
        condicao = " and exists (select 1 from VORAN_CONTRATO_VEICULO v where v.FAT_CONTRATO_ID = c.ID "
                   "and v.NM_CONDUTOR like " + valorTipado + ")";
        parametro = contem;
        break;
    case TFiltroContrato::CpfCnpj:
        // The length picks the table: 11 characters look in NU_CPF, 14 in DE_CNPJ, and another
        // length adds no condition.
        if (valor.size() == 11)
            condicao = " and exists (select 1 from ENTIDADEFISICA f where f.FK_ENTIDADE = e.HANDLE25 "
                       "and f.NU_CPF = " + valorTipado + ")";
        else if (valor.size() == 14)
            condicao = " and exists (select 1 from ENTIDADEJURIDICA j where j.FK_ENTIDADE = e.HANDLE25 "
                       "and j.DE_CNPJ = " + valorTipado + ")";
        break;
    case TFiltroContrato::Telefone:
        condicao = " and exists (select 1 from TELEFONEENTIDADE t where t.FK_ENTIDADE = e.HANDLE25 "
                   "and t.NU_TELEFONEENTIDADE = " + valorTipado + ")";
        break;
    case TFiltroContrato::Bairro:
        condicao = " and exists (select 1 from ENTIDADEENDERECO d where d.FK_ENTIDADE = e.HANDLE25 "
                   "and d.DE_BAIRRO like " + valorTipado + ")";
        parametro = contem;
        break;
    case TFiltroContrato::Placa:
        condicao = " and exists (select 1 from VORAN_CONTRATO_VEICULO v where v.FAT_CONTRATO_ID = c.ID "
                   "and v.DE_PLACA = " + valorTipado + ")";
        break;
    case TFiltroContrato::Cartao:
        // The links hang on the credentialed person, alias a of the main statement, so a contract
        // without one is not found by card.
        condicao = " and exists (select 1 from ACS_CRED_SMARTCARD l join ACS_SMARTCARD sc "
                   "on sc.ID = l.ACS_SMARTCARD_ID where l.ACS_CREDENCIADO_ID = a.ID "
                   "and sc.NU_SMARTCARD = " + valorTipado + ")";
        break;
    }
    // The parameter is added together with the condition, since :VALOR occurs in the statement
    // only then.
    if (!condicao.isEmpty()) {
        c.sql += condicao;
        c.parametros.emplace_back(QStringLiteral("VALOR"), parametro);
    }
    // The ID settles ties, so contracts of the same customer keep a steady order.
    c.sql += QStringLiteral(" order by e.NM_ENTIDADE, c.ID");
    return c;
}
