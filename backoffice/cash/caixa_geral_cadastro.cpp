#include "backoffice/cash/caixa_geral_cadastro.h"

#include "backoffice/framework/cadastro_mensagens.h"
#include "core/un_dbfuncoesFIB.h"
#include "core/un_funcoes.h"

#include <QDateTime>

namespace {

const QString kTela = QStringLiteral("FRM_CAIXA_GERAL");

}  // namespace

const TDescricaoCadastro& descricaoCaixaGeral()
{
    static const TDescricaoCadastro d = [] {
        TDescricaoCadastro d;
        d.nomeFormulario = QStringLiteral("Cadastro de Caixa Geral");
        d.nomeTabela = QStringLiteral("FIN_CAIXA");
        d.nomeGeneratorID = QStringLiteral("GEN_FIN_CAIXA_ID");
        d.sqlRegistro = QStringLiteral("SELECT * FROM FIN_CAIXA WHERE ID = :COD ");
        d.segNomeTela = kTela;
        d.funcoes.novo = QStringLiteral("FN_CAIXA_GERAL_ABRIR");
        d.funcoes.visualizar = d.funcoes.novo;
        TCampoTela abertura;
        abertura.coluna = QStringLiteral("DH_ABERTURA");
        abertura.rotulo = QStringLiteral("Data de Abertura");
        abertura.objeto = QStringLiteral("edtDH_ABERTURA");
        abertura.editor = TTipoEditor::DataHora;
        d.campos = {abertura};
        return d;
    }();
    return d;
}

const TDescricaoPesquisa& pesquisaCaixaGeral()
{
    static const TDescricaoPesquisa p = [] {
        TDescricaoPesquisa p;
        p.titulo = QStringLiteral("Pesquisa e caixa geral");
        p.segNomeTela = kTela;
        p.funcaoPesquisar = QStringLiteral("FN_CAIXA_GERAL_PESQUISAR");
        p.campoChave = QStringLiteral("ID");
        p.colunas = {{QStringLiteral("NM_USUARIO_ABERTURA"), QStringLiteral("Op. Abertura"), {}},
                     {QStringLiteral("DH_ABERTURA"), QStringLiteral("Data Abertura"), {}},
                     {QStringLiteral("NM_USUARIO_FECHAMENTO"), QStringLiteral("Op. Fechamento"), {}},
                     {QStringLiteral("DH_FECHAMENTO"), QStringLiteral("Data Fechamento"), {}}};
        return p;
    }();
    return p;
}

TRegistroCaixaGeral::TRegistroCaixaGeral(TAmbienteCadastro& ambiente) : TRegistroCadastro(ambiente, descricaoCaixaGeral()) {}

void TRegistroCaixaGeral::novoRegistro()
{
    const QString usuario = ambiente().idUsuarioLogado ? ambiente().idUsuarioLogado().trimmed() : QString();
    definirValor(QStringLiteral("SEG_USUARIO_ID_ABERTURA"), qv::fb::Value(usuario).asInt64());
    definirValor(QStringLiteral("DH_ABERTURA"), ambiente().db.getDataHoraServidor());
}

bool TRegistroCaixaGeral::validarDados()
{
    if (!valor(QStringLiteral("DH_ABERTURA")).isNull()) return true;
    TFuncoes::msgAvisoOK(kSemAbertura);
    apontarCampo(QStringLiteral("edtDH_ABERTURA"));
    return false;
}

TConsultaPesquisa montarPesquisaCaixaGeral(const std::optional<QDate>& abertura, const std::optional<QDate>& fechamento)
{
    TConsultaPesquisa c;
    c.sql = QStringLiteral("select c.ID, ua.NM_LOGIN as NM_USUARIO_ABERTURA, c.DH_ABERTURA, "
                           "uf.NM_LOGIN as NM_USUARIO_FECHAMENTO, c.DH_FECHAMENTO from FIN_CAIXA c "
                           "inner join SEG_USUARIO ua on ua.ID = c.SEG_USUARIO_ID_ABERTURA "
                           "left join SEG_USUARIO uf on uf.ID = c.SEG_USUARIO_ID_FECHAMENTO where 0 = 0");
    if (abertura) {
        c.sql += QStringLiteral(" and c.DH_ABERTURA >= :ABERTURA");
        c.parametros.emplace_back(QStringLiteral("ABERTURA"), QDateTime(*abertura, QTime(0, 0)));
    }
    // The whole closing day counts: a register closed that afternoon is listed.
    if (fechamento) {
        c.sql += QStringLiteral(" and c.DH_FECHAMENTO < :FECHAMENTO");
        c.parametros.emplace_back(QStringLiteral("FECHAMENTO"), QDateTime(fechamento->addDays(1), QTime(0, 0)));
    }
    c.sql += QStringLiteral(" order by c.DH_ABERTURA desc, c.ID desc");
    return c;
}
