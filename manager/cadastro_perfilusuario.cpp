#include "manager/cadastro_perfilusuario.h"

#include "backoffice/framework/cadastro_mensagens.h"
#include "core/un_QVFSegSistema.h"
#include "core/un_dbfuncoesFIB.h"
#include "core/un_falha_banco.h"
#include "core/un_funcoes.h"
#include "platform/error/error_text.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"

#include <exception>

namespace qv::adm {

namespace {

const QString kTela = QStringLiteral("FRM_CAD_SEGPERFIL");

TDescricaoCadastro montarCadastro()
{
    TDescricaoCadastro d;
    d.nomeFormulario = QStringLiteral("Cadastro de Perfil de Usuário");
    d.nomeTabela = QStringLiteral("SEG_PERFIL");
    d.nomeGeneratorID = QStringLiteral("GEN_SEG_PERFIL_ID");
    d.segNomeTela = kTela;
    d.funcoes = TFuncoesTela::doRadical(QStringLiteral("FN_CAD_SEGPERFIL_"));
    d.novoHandle25 = false;
    TCampoTela nome;
    nome.coluna = QStringLiteral("NM_PERFIL");
    nome.rotulo = QStringLiteral("Descrição");
    nome.objeto = QStringLiteral("edtNomePerfil");
    nome.mascara = QStringLiteral("100");
    d.campos.push_back(nome);
    return d;
}

TDescricaoPesquisa montarPesquisa()
{
    TDescricaoPesquisa d;
    d.titulo = QStringLiteral("Pesquisa de Perfil");
    d.segNomeTela = kTela;
    d.funcaoPesquisar = QStringLiteral("FN_CAD_SEGPERFIL_PESQUISAR");
    // The active profiles; the box widens the condition to the excluded ones.
    d.sqlBase = QStringLiteral(
        "select p.ID, p.NM_PERFIL, p.GEN_SITUACAO_ID, s.NM_SITUACAO from SEG_PERFIL p"
        " left join GEN_SITUACAO s on s.ID = p.GEN_SITUACAO_ID where (p.GEN_SITUACAO_ID = 1");
    d.ordem = QStringLiteral(") order by p.NM_PERFIL");
    d.campoChave = QStringLiteral("ID");
    TFiltroPesquisa excluidos;
    excluidos.rotulo = QStringLiteral("Listar excluidos");
    excluidos.objeto = QStringLiteral("chkListarExcluidos");
    excluidos.fragmento = QStringLiteral(" or p.GEN_SITUACAO_ID = 2");
    excluidos.comparacao = TFiltroPesquisa::Comparacao::Marcado;
    excluidos.buscaAoMarcar = true;
    d.filtros.push_back(excluidos);
    d.colunas = {{QStringLiteral("ID"), QStringLiteral("Código"), {}},
                 {QStringLiteral("NM_PERFIL"), QStringLiteral("Descrição"), {}},
                 {QStringLiteral("NM_SITUACAO"), QStringLiteral("Situação"), {}}};
    return d;
}

// The linked rows ticked, then the others; one query, the linked part first.
const QString kSelSistemas = QStringLiteral(
    "select 1, s.ID, s.NM_SISTEMA, s.NM_SIGLA_SISTEMA from SEG_SISTEMA s where exists"
    " (select 1 from SEG_PERFIL_SISTEMA ps where ps.SEG_SISTEMA_ID = s.ID and ps.SEG_PERFIL_ID = :seg_perfil_id)"
    " union all "
    "select 0, s.ID, s.NM_SISTEMA, s.NM_SIGLA_SISTEMA from SEG_SISTEMA s where not exists"
    " (select 1 from SEG_PERFIL_SISTEMA ps where ps.SEG_SISTEMA_ID = s.ID and ps.SEG_PERFIL_ID = :seg_perfil_id)");
const QString kSelTelas = QStringLiteral(
    "select 1, t.ID, t.NM_TELA, t.NM_SIGLA_TELA from SEG_TELA t where t.SEG_SISTEMA_ID = :seg_sistema_id and exists"
    " (select 1 from SEG_PERFIL_TELA pt where pt.SEG_TELA_ID = t.ID and pt.SEG_PERFIL_ID = :seg_perfil_id)"
    " union all "
    "select 0, t.ID, t.NM_TELA, t.NM_SIGLA_TELA from SEG_TELA t where t.SEG_SISTEMA_ID = :seg_sistema_id and not exists"
    " (select 1 from SEG_PERFIL_TELA pt where pt.SEG_TELA_ID = t.ID and pt.SEG_PERFIL_ID = :seg_perfil_id)");
// A function with several link rows shows allowed when one allows it, as the rights test reads it.
const QString kSelFuncoes = QStringLiteral(
    "select g.ID, g.NM_GRUPO, f.ID, f.NM_FUNCAO, f.NM_SIGLA_FUNCAO, f.TX_DESCRICAO,"
    " (select max(pf.GEN_SITUACAO_ID) from SEG_PERFIL_TELA_FUNCAO pf"
    "  where pf.SEG_TELA_FUNCAO_ID = f.ID and pf.SEG_PERFIL_ID = :seg_perfil_id)"
    " from SEG_TELA_FUNCAO f left join SEG_TELA_GRUPO_FUNCAO g on g.ID = f.SEG_TELA_GRUPO_FUNCAO_ID"
    " where f.SEG_TELA_ID = :seg_tela_id and exists"
    " (select 1 from SEG_PERFIL_TELA_FUNCAO pf where pf.SEG_TELA_FUNCAO_ID = f.ID and pf.SEG_PERFIL_ID = :seg_perfil_id)"
    " union all "
    "select g.ID, g.NM_GRUPO, f.ID, f.NM_FUNCAO, f.NM_SIGLA_FUNCAO, f.TX_DESCRICAO, 5"
    " from SEG_TELA_FUNCAO f left join SEG_TELA_GRUPO_FUNCAO g on g.ID = f.SEG_TELA_GRUPO_FUNCAO_ID"
    " where f.SEG_TELA_ID = :seg_tela_id and not exists"
    " (select 1 from SEG_PERFIL_TELA_FUNCAO pf where pf.SEG_TELA_FUNCAO_ID = f.ID and pf.SEG_PERFIL_ID = :seg_perfil_id)");
const QString kUsuariosAtivosDoPerfil = QStringLiteral(
    "select count(*) from SEG_USUARIO where SEG_PERFIL_ID = :perfil and GEN_SITUACAO_ID = 1");

std::vector<qv::fb::Row> lerLinhas(TDBFuncoesFIB& db, const QString& sql, const qv::fb::Params& params)
{
    qv::fb::TransactionOptions opcoes;
    opcoes.readOnly = true;
    qv::fb::Transaction transacao(*db.getDatabase(), opcoes);
    qv::fb::Statement consulta(transacao, sql);
    consulta.setParams(params);
    consulta.open();
    std::vector<qv::fb::Row> linhas = consulta.fetchAll();
    consulta.close();
    transacao.commit();
    return linhas;
}

std::vector<TItemPermissao> itens(const std::vector<qv::fb::Row>& linhas)
{
    std::vector<TItemPermissao> r;
    r.reserve(linhas.size());
    for (const qv::fb::Row& l : linhas) r.push_back({l[1].asInt64(), l[2].asString(), l[3].asString(), l[0].asInt64() == 1});
    return r;
}

}  // namespace

const TDescricaoCadastro& descricaoCadastroPerfil()
{
    static const TDescricaoCadastro d = montarCadastro();
    return d;
}

const TDescricaoPesquisa& descricaoPesquisaPerfil()
{
    static const TDescricaoPesquisa d = montarPesquisa();
    return d;
}

std::vector<TGrupoPermissao> agruparFuncoes(const std::vector<TLinhaFuncaoPermissao>& linhas)
{
    std::vector<TGrupoPermissao> grupos;
    for (const TLinhaFuncaoPermissao& l : linhas) {
        if (grupos.empty() || grupos.back().id != l.grupoId) grupos.push_back({l.grupoId, l.grupo, {}});
        grupos.back().funcoes.push_back(l.funcao);
    }
    return grupos;
}

TPermissoesPerfil::TPermissoesPerfil(TDBFuncoesFIB& db, TQVFSecSistema& seguranca) : FDB(db), FSeguranca(seguranca) {}

std::vector<TItemPermissao> TPermissoesPerfil::sistemas(std::int64_t perfil) const
{
    return itens(lerLinhas(FDB, kSelSistemas, {{QStringLiteral("seg_perfil_id"), perfil}}));
}

std::vector<TItemPermissao> TPermissoesPerfil::telas(std::int64_t perfil, std::int64_t sistema) const
{
    return itens(lerLinhas(FDB, kSelTelas,
                           {{QStringLiteral("seg_perfil_id"), perfil}, {QStringLiteral("seg_sistema_id"), sistema}}));
}

std::vector<TGrupoPermissao> TPermissoesPerfil::funcoes(std::int64_t perfil, std::int64_t tela) const
{
    std::vector<TLinhaFuncaoPermissao> linhas;
    for (const qv::fb::Row& l :
         lerLinhas(FDB, kSelFuncoes, {{QStringLiteral("seg_perfil_id"), perfil}, {QStringLiteral("seg_tela_id"), tela}})) {
        linhas.push_back({l[0].isNull() ? 0 : l[0].asInt64(), l[1].asString(),
                          {l[2].asInt64(), l[3].asString(), l[4].asString(),
                           l[6].isNull() ? kSituacaoBloqueado : l[6].asInt64(), l[5].asString()}});
    }
    return agruparFuncoes(linhas);
}

bool TPermissoesPerfil::gravar(std::int64_t perfil, std::int64_t sistema, std::int64_t tela, std::int64_t funcao,
                               std::int64_t situacao) const
{
    using R = TQVFSecSistema::TResultadoPermissao;
    try {
        switch (FSeguranca.gravarPermissaoFuncao(perfil, sistema, tela, funcao, situacao)) {
        case R::Gravada:
            return true;
        case R::SemDireito:
            TFuncoes::msgAvisoOK(comSuporte(MsgCadastro::kSemPermissaoFuncao));
            return false;
        case R::PerfilProprio:
            TFuncoes::msgAvisoOK(kMsgPerfilProprio);
            return false;
        case R::PerfilNaoGravado:
            TFuncoes::msgAvisoOK(kMsgPerfilNaoGravado);
            return false;
        case R::SemAdministrador:
            TFuncoes::msgAvisoOK(kMsgSemAdministrador);
            return false;
        }
    } catch (const std::exception& e) {
        TFuncoes::msgErroOK(msgVerificarFuncao(qv::textoFalha(e), QStringLiteral("Gravar")));
    }
    return false;
}

TRegistroPerfilUsuario::TRegistroPerfilUsuario(TAmbienteCadastro& ambiente)
    : TRegistroCadastro(ambiente, descricaoCadastroPerfil())
{
}

bool TRegistroPerfilUsuario::podeExcluir()
{
    const std::int64_t perfil = valor(colunaChave()).asInt64();
    QString recusa;
    if (perfil == kPerfilAdministrador)
        recusa = kMsgExcluirPerfilAdministrador;
    else if (perfil == ambiente().seguranca.PerfilID())
        recusa = kMsgExcluirPerfilProprio;
    else if (lerLinhas(ambiente().db, kUsuariosAtivosDoPerfil, {{QStringLiteral("perfil"), perfil}})[0][0].asInt64() > 0)
        recusa = kMsgExcluirPerfilEmUso;
    if (recusa.isEmpty()) return true;
    TFuncoes::msgAvisoOK(recusa);
    return false;
}

}  // namespace qv::adm
