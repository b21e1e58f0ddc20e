#include "manager/cadastro_equipamento.h"

#include "core/un_dbfuncoesFIB.h"
#include "manager/fram_qvp_equip_params.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "services/equip_campos_frame.h"

namespace qv::adm {

namespace {

const qv::fb::TransactionOptions kSoLeitura{qv::fb::TransactionOptions::Isolation::ReadCommitted, false, 0, true};

TDescricaoCadastro montarCadastro()
{
    TDescricaoCadastro d;
    d.nomeFormulario = QStringLiteral("Cadastro de Equipamento");
    d.nomeTabela = QStringLiteral("ACS_EQUIPAMENTO");
    d.nomeGeneratorID = QStringLiteral("GEN_ACS_EQUIPAMENTO_ID");
    d.novoHandle25 = false;
    d.segNomeTela = kTelaEquipamento;
    d.funcoes = TFuncoesTela::doRadical(QStringLiteral("FN_CAD_EQUIPAMENTO_"));

    TCampoTela nome;
    nome.coluna = QStringLiteral("DE_EQUIPAMENTO");
    nome.rotulo = QStringLiteral("Nome Equipamento");
    nome.objeto = QStringLiteral("edtNome");
    nome.mascara = QStringLiteral("30");

    TCampoTela debug;
    debug.coluna = QStringLiteral("FL_DEBUG");
    debug.rotulo = QStringLiteral("Habilitar depurador");
    debug.objeto = QStringLiteral("chkDebug");
    debug.editor = TTipoEditor::Marcado;
    debug.valorMarcado = 1;
    debug.valorDesmarcado = 0;

    TCampoTela modelo;
    modelo.coluna = QStringLiteral("ACS_EQUIPMODELO_ID");
    modelo.rotulo = QStringLiteral("Modelo");
    modelo.objeto = QStringLiteral("lkpModelo");
    modelo.editor = TTipoEditor::Lista;
    modelo.sqlLista = QStringLiteral("select * from ACS_EQUIPMODELO ");
    modelo.chaveLista = QStringLiteral("ID");
    modelo.exibicaoLista = QStringLiteral("DE_EQUIPMODELO");

    d.campos = {nome, debug, modelo};
    return d;
}

TDescricaoPesquisa montarPesquisa()
{
    TDescricaoPesquisa d;
    d.titulo = QStringLiteral("Pesquisa de Equipamento");
    d.segNomeTela = kTelaEquipamento;
    d.funcaoPesquisar = QStringLiteral("FN_CAD_EQUIPAMENTO_PESQUISAR");
    d.sqlBase = QStringLiteral(
        "select ae.ID, ae.DE_EQUIPAMENTO,        aem.DE_EQUIPMODELO,        aef.DE_FABRICANTE   from ACS_EQUIPAMENTO ae  "
        "inner join ACS_EQUIPMODELO aem on aem.ID = ae.ACS_EQUIPMODELO_ID  inner join ACS_EQUIPFABRICANTE aef on aef.ID = "
        "aem.ACS_EQUIPFABRIC_ID  where ae.gen_situacao_id = 1 ");
    d.campoChave = QStringLiteral("ID");
    d.colunas = {{QStringLiteral("ID"), QStringLiteral("Código"), {}},
                 {QStringLiteral("DE_EQUIPAMENTO"), QStringLiteral("Equipamento"), {}},
                 {QStringLiteral("DE_EQUIPMODELO"), QStringLiteral("Modelo"), {}},
                 {QStringLiteral("DE_FABRICANTE"), QStringLiteral("Fabricante"), {}}};
    return d;
}

}  // namespace

const TDescricaoCadastro& descricaoCadastroEquipamento()
{
    static const TDescricaoCadastro d = montarCadastro();
    return d;
}

const TDescricaoPesquisa& descricaoPesquisaEquipamento()
{
    static const TDescricaoPesquisa d = montarPesquisa();
    return d;
}

QString classeFrameDoModelo(const QString& nmClass, std::int64_t modelo)
{
    const QString classe = nmClass.trimmed();
    if (classe.isEmpty() && qv::modeloDirigidoPorHenry8X(modelo)) return kPrefixoClasseFrame + QStringLiteral("Henry8X");
    return kPrefixoClasseFrame + classe;
}

TRegistroEquipamento::TRegistroEquipamento(TAmbienteCadastro& ambiente)
    : TRegistroCadastro(ambiente, descricaoCadastroEquipamento())
{
}

void TRegistroEquipamento::novoRegistro()
{
    definirValor(QStringLiteral("FL_DEBUG"), 0);
    definirValor(QStringLiteral("ACS_EQUIPMODELO_ID"), 1);
    definirValor(QStringLiteral("TX_PARAMS"), QStringLiteral(" "));
}

std::vector<int> TRegistroEquipamento::portasServicoOutros()
{
    qv::fb::Transaction leitura(*ambiente().db.getDatabase(), kSoLeitura);
    qv::fb::Statement consulta(leitura, QStringLiteral("select TX_PARAMS from ACS_EQUIPAMENTO "
                                                       "where GEN_SITUACAO_ID = 1 and ID <> :ID"));
    const QString atual = chave();
    consulta.setParam(QStringLiteral("ID"), atual.isEmpty() ? qv::fb::Value(std::int64_t{0}) : qv::fb::Value(atual.toLongLong()));
    consulta.open();
    std::vector<int> portas;
    for (const qv::fb::Row& linha : consulta.fetchAll()) {
        const std::optional<int> porta = qv::portaServicoDoTexto(linha[0].isNull() ? QString() : linha[0].asString());
        if (porta && *porta != 0) portas.push_back(*porta);
    }
    consulta.close();
    leitura.commit();
    return portas;
}

}  // namespace qv::adm
