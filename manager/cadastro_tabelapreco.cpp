#include "manager/cadastro_tabelapreco.h"

#include "core/un_dbfuncoesFIB.h"
#include "core/un_funcoes.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "platform/ui/msgbox.h"
#include "services/faixas_horario.h"

#include <QTime>

#include <vector>

namespace qv::adm {

namespace {

const qv::fb::TransactionOptions kSoLeitura{qv::fb::TransactionOptions::Isolation::ReadCommitted, false, 0, true};
const QString kFormaClientePaga = QStringLiteral("i000000000000000000000001");

TCampoTela campo(const char* coluna, const char* rotulo, const char* objeto, TTipoEditor editor = TTipoEditor::Texto)
{
    TCampoTela c;
    c.coluna = QString::fromUtf8(coluna);
    c.rotulo = QString::fromUtf8(rotulo);
    c.objeto = QString::fromUtf8(objeto);
    c.editor = editor;
    return c;
}

TCampoTela marcado(const char* coluna, const char* rotulo, const char* objeto)
{
    TCampoTela c = campo(coluna, rotulo, objeto, TTipoEditor::Marcado);
    c.valorMarcado = 1;
    c.valorDesmarcado = 0;
    return c;
}

TCampoTela lista(const char* coluna, const char* rotulo, const char* objeto, const char* sql, const char* chave,
                 const char* exibicao)
{
    TCampoTela c = campo(coluna, rotulo, objeto, TTipoEditor::Lista);
    c.sqlLista = QString::fromUtf8(sql);
    c.chaveLista = QString::fromUtf8(chave);
    c.exibicaoLista = QString::fromUtf8(exibicao);
    return c;
}

TDescricaoCadastro montarTabela()
{
    TDescricaoCadastro d;
    d.nomeFormulario = QStringLiteral("Cadastro de tabela de preço");
    d.nomeTabela = QStringLiteral("VORAN_TABELAPRECO");
    d.sqlRegistro = QStringLiteral("SELECT * FROM VORAN_TABELAPRECO WHERE HANDLE25 = :COD ");
    d.segNomeTela = kTelaTabelaPreco;
    d.funcoes = TFuncoesTela::doRadical(QStringLiteral("FN_CAD_VORAN_TABPRECO_"));
    TCampoTela descricao = campo("DE_TABELAPRECO", "Descrição", "edtDescricao");
    descricao.mascara = QStringLiteral("50");
    TCampoTela numero = comFaixa(campo("NU_CONVENIO", "Núm. Conv.", "edtNumConvenio", TTipoEditor::Inteiro), 0);
    d.campos = {descricao,
                marcado("FL_CONVENIO", "É convênio?", "chkConvenio"),
                lista("FK_ENTIDADE", "Entidade", "lkpEntidade",
                      "select HANDLE25, NM_ENTIDADE from ENTIDADE order by NM_ENTIDADE", "HANDLE25", "NM_ENTIDADE"),
                numero,
                marcado("FL_FECHA_AUTOMATICO", "Fechamento automátoco?", "chkFechaAutomatico"),
                lista("FK_TABPRECO_AUTO", "Tabela Novo Acesso", "lkpTabelaNovoAcesso",
                      "select HANDLE25, DE_TABELAPRECO from VORAN_TABELAPRECO where HANDLE25 <> :COD "
                      "order by DE_TABELAPRECO",
                      "HANDLE25", "DE_TABELAPRECO"),
                campo("HR_FECHA_AUTO", "Hora fechamento", "edtHoraFechamento", TTipoEditor::Hora),
                marcado("FL_DADOS_CLIENTE", "Solicitar Dados do Cliente?", "chkDadosCliente"),
                comFaixa(campo("NU_VIASTICKETENTRADA", "Núm. vias entrada", "edtViasEntrada", TTipoEditor::Inteiro), 0),
                comFaixa(campo("NU_VIASTICKETSAIDA", "Núm. vias saída", "edtViasSaida", TTipoEditor::Inteiro), 0)};
    TAcaoDataSet faixas;
    faixas.Nome = kFaixasDaTabela;
    faixas.Open = true;
    faixas.Sql = QStringLiteral(
        "select HANDLE25, DE_TABPRECOHORARIO, HR_INICIO, HR_FIM, VL_TABPRECOHORARIO, FL_TOLERANCIA "
        "from VORAN_TABPRECOHORARIO where FK_CATEGORIA = :COD and FL_STATUS = 0 order by HR_INICIO, HR_FIM");
    d.dependentes.push_back(faixas);
    return d;
}

TDescricaoPesquisa montarPesquisa()
{
    TDescricaoPesquisa d;
    d.titulo = QStringLiteral("Pesquisa de Tabela de preço");
    d.segNomeTela = kTelaTabelaPreco;
    d.funcaoPesquisar = QStringLiteral("FN_CAD_VORAN_TABPRECO_PESQUISAR");
    d.sqlBase = QStringLiteral("select HANDLE25, DE_TABELAPRECO from VORAN_TABELAPRECO where fl_status = 0");
    d.ordem = QStringLiteral(" order by DE_TABELAPRECO");
    d.campoChave = QStringLiteral("HANDLE25");
    TFiltroPesquisa texto;
    texto.rotulo = QStringLiteral("Descrição");
    texto.objeto = QStringLiteral("edtPesquisa");
    texto.fragmento = QStringLiteral(" and DE_TABELAPRECO like '%' || :texto || '%'");
    texto.parametro = QStringLiteral("texto");
    d.filtros.push_back(texto);
    d.colunas = {{QStringLiteral("HANDLE25"), QStringLiteral("Código"), {}},
                 {QStringLiteral("DE_TABELAPRECO"), QStringLiteral("Descrição"), {}}};
    return d;
}

TDescricaoCadastro montarFaixa()
{
    TDescricaoCadastro d;
    d.nomeFormulario = QStringLiteral("Cadastro de Faixa de horário tabela de preço");
    d.nomeTabela = QStringLiteral("VORAN_TABPRECOHORARIO");
    d.sqlRegistro = QStringLiteral("SELECT * FROM VORAN_TABPRECOHORARIO WHERE HANDLE25 = :COD ");
    d.segNomeTela = kTelaTabelaPreco;
    d.funcoes = TFuncoesTela::doRadical(QStringLiteral("FN_CAD_VORAN_TABPRECO_FAIXA_"));
    TCampoTela descricao = campo("DE_TABPRECOHORARIO", "Descrição", "edtDescricao");
    descricao.mascara = QStringLiteral("50");
    d.campos = {descricao,
                campo("HR_INICIO", "Início", "edtInicio", TTipoEditor::Hora),
                campo("HR_FIM", "Fim", "edtFim", TTipoEditor::Hora),
                campo("VL_TABPRECOHORARIO", "Valor", "edtValor", TTipoEditor::Moeda),
                lista("FK_FORMARECCONV", "Quem paga?", "lkpFormaRecebimento",
                      "select HANDLE25, DE_FORMARECCONV from VORAN_FORMARECCONV "
                      "where HANDLE25 <> 'i000000000000000000000003' order by DE_FORMARECCONV",
                      "HANDLE25", "DE_FORMARECCONV"),
                lista("FIN_PLCONTA_ID", "Conta destino", "lkpPlanoConta",
                      "select ID, NU_PLCONTA || ' - ' || DE_PLCONTA as DESCPLCONTA from FIN_PLCONTA "
                      "where (GEN_SITUACAO_ID = 1 or ID = :ATUAL) order by 2",
                      "ID", "DESCPLCONTA")};
    return d;
}

qv::fb::Value campoDe(const std::optional<qv::fb::Row>& linha)
{
    return linha && !linha->empty() ? linha->front() : qv::fb::Value();
}

}  // namespace

const TDescricaoCadastro& descricaoCadastroTabelaPreco()
{
    static const TDescricaoCadastro d = montarTabela();
    return d;
}

const TDescricaoPesquisa& descricaoPesquisaTabelaPreco()
{
    static const TDescricaoPesquisa d = montarPesquisa();
    return d;
}

const TDescricaoCadastro& descricaoCadastroFaixaHorario()
{
    static const TDescricaoCadastro d = montarFaixa();
    return d;
}

// Price table -------------------------------------------------------------------------------

TRegistroTabelaPreco::TRegistroTabelaPreco(TAmbienteCadastro& ambiente)
    : TRegistroCadastro(ambiente, descricaoCadastroTabelaPreco())
{
}

void TRegistroTabelaPreco::novoRegistro()
{
    definirValor(QStringLiteral("FL_CONVENIO"), 0);
    definirValor(QStringLiteral("NU_CONVENIO"), 0);
    definirValor(QStringLiteral("NU_VIASTICKETENTRADA"), 1);
    definirValor(QStringLiteral("NU_VIASTICKETSAIDA"), 2);
}

bool TRegistroTabelaPreco::validarDados()
{
    const qv::fb::Value convenio = valor(QStringLiteral("FL_CONVENIO"));
    if (convenio.isNull() || convenio.asInt64() != 1) return true;
    const qv::fb::Value numero = valor(QStringLiteral("NU_CONVENIO"));
    if (numero.isNull() || numero.asInt64() < 1) {
        apontarCampo(QStringLiteral("edtNumConvenio"));
        TFuncoes::msgAvisoOK(kMsgNumeroConvenio);
        return false;
    }
    qv::fb::Transaction leitura(*ambiente().db.getDatabase(), kSoLeitura);
    const qv::fb::Value outra = campoDe(qv::fb::firstRow(
        leitura,
        QStringLiteral("select first 1 DE_TABELAPRECO from VORAN_TABELAPRECO where FL_CONVENIO = 1 and FL_STATUS = 0 "
                       "and NU_CONVENIO = :NUMERO and HANDLE25 <> :HANDLE25"),
        {{QStringLiteral("NUMERO"), numero}, {QStringLiteral("HANDLE25"), chave()}}));
    leitura.commit();
    if (!outra.isNull()) {
        apontarCampo(QStringLiteral("edtNumConvenio"));
        TFuncoes::msgAvisoOK(QStringLiteral("O número de convênio %1 já é usado pela tabela \"%2\".")
                                 .arg(numero.asInt64())
                                 .arg(outra.asString().trimmed()));
        return false;
    }
    return true;
}

void TRegistroTabelaPreco::antesGravar()
{
    FTabelaNova = inserindo();
    if (!FTabelaNova) return;
    const std::int64_t produto = novoID(QStringLiteral("GEN_FAT_PRODUTO_ID"));
    qv::fb::Statement insercao(transacao(),
                               QStringLiteral("insert into FAT_PRODUTO (ID, NM_PRODUTO, GEN_SITUACAO_ID, FIN_PLCONTA_ID) "
                                              "values (:ID, :NOME, 1, 1)"));
    insercao.setParams({{QStringLiteral("ID"), produto},
                        {QStringLiteral("NOME"), valor(QStringLiteral("DE_TABELAPRECO"))}});
    insercao.execute();
    dados().setFieldValue(QStringLiteral("FAT_PRODUTO_ID"), produto);
}

bool TRegistroTabelaPreco::depoisGravar()
{
    if (!FTabelaNova) return true;
    qv::fb::Statement insercao(
        transacao(),
        QStringLiteral("insert into VORAN_TABPRECOHORARIO (HANDLE25, DE_TABPRECOHORARIO, FIN_PLCONTA_ID, "
                       "VL_TABPRECOHORARIO, HR_INICIO, HR_FIM, FK_CATEGORIA, FL_STATUS, FK_FORMARECCONV, FL_TOLERANCIA) "
                       "values (:HANDLE25, 'Tolerancia', 1, 0, :INICIO, :FIM, :TABELA, 0, :FORMA, 1)"));
    insercao.setParams({{QStringLiteral("HANDLE25"), novoHandle25(QStringLiteral("VORAN_TABPRECOHORARIO"))},
                        {QStringLiteral("INICIO"), QTime(0, 0)},
                        {QStringLiteral("FIM"), QTime(0, 1)},
                        {QStringLiteral("TABELA"), chave()},
                        {QStringLiteral("FORMA"), kFormaClientePaga}});
    insercao.execute();
    return true;
}

QString TRegistroTabelaPreco::rotuloDaColuna(const QString& tabela, const QString& coluna) const
{
    if (tabela.compare(QStringLiteral("FAT_PRODUTO"), Qt::CaseInsensitive) == 0
        && coluna.compare(QStringLiteral("NM_PRODUTO"), Qt::CaseInsensitive) == 0)
        return TRegistroCadastro::rotuloDaColuna(descricao().nomeTabela, QStringLiteral("DE_TABELAPRECO"));
    return TRegistroCadastro::rotuloDaColuna(tabela, coluna);
}

// Hour band ---------------------------------------------------------------------------------

TRegistroFaixaHorario::TRegistroFaixaHorario(TAmbienteCadastro& ambiente)
    : TRegistroCadastro(ambiente, descricaoCadastroFaixaHorario())
{
}

bool TRegistroFaixaHorario::novaFaixa()
{
    if (FCodCategoria.trimmed().isEmpty()) {
        TFuncoes::msgAvisoOK(kMsgFaixaSemTabela + QLatin1Char('\r') + TFuncoes::getMsgContateSuporte());
        return false;
    }
    return Novo();
}

bool TRegistroFaixaHorario::excluirFaixa(const QString& faixa)
{
    if (!GetSQL(faixa)) return false;
    if (ehTolerancia()) {
        TFuncoes::msgAvisoOK(kMsgExcluirTolerancia + QLatin1Char('\r') + TFuncoes::getMsgContateSuporte());
        return false;
    }
    return Excluir();
}

bool TRegistroFaixaHorario::ehTolerancia() const
{
    const qv::fb::Value v = valor(QStringLiteral("FL_TOLERANCIA"));
    return temRegistro() && !v.isNull() && v.asInt64() != 0;
}

bool TRegistroFaixaHorario::temConta() const { return !valor(QStringLiteral("FIN_PLCONTA_ID")).isNull(); }

void TRegistroFaixaHorario::novoRegistro()
{
    definirValor(QStringLiteral("FK_CATEGORIA"), FCodCategoria);
    definirValor(QStringLiteral("HR_INICIO"), QTime(0, 0));
    definirValor(QStringLiteral("HR_FIM"), QTime(0, 0));
    definirValor(QStringLiteral("FL_TOLERANCIA"), 0);
}

bool TRegistroFaixaHorario::validarDados()
{
    const auto hora = [this](const char* coluna) {
        const qv::fb::Value v = valor(QLatin1String(coluna));
        return v.isNull() ? QTime(0, 0) : v.asTime();
    };
    qv::VoranBand faixa;
    faixa.handle25 = chave();
    faixa.hrInicio = hora("HR_INICIO");
    faixa.hrFim = hora("HR_FIM");
    const qv::fb::Value vl = valor(QStringLiteral("VL_TABPRECOHORARIO"));
    if (vl.isNull()) {
        apontarCampo(QStringLiteral("edtValor"));
        TFuncoes::msgAvisoOK(kMsgValorFaixa);
        return false;
    }
    faixa.vlTabPrecoHorario = vl.asCurrency();
    faixa.flTolerancia = ehTolerancia();
    // The settlement apportions what the driver pays to this account.
    if (!temConta()) {
        apontarCampo(QStringLiteral("lkpPlanoConta"));
        TFuncoes::msgAvisoOK(kMsgContaFaixa);
        return false;
    }

    qv::fb::Transaction leitura(*ambiente().db.getDatabase(), kSoLeitura);
    qv::fb::Statement consulta(leitura, QStringLiteral("select HANDLE25, HR_INICIO, HR_FIM, VL_TABPRECOHORARIO, "
                                                       "FL_TOLERANCIA from VORAN_TABPRECOHORARIO "
                                                       "where FK_CATEGORIA = :TABELA and FL_STATUS = 0"));
    consulta.setParam(QStringLiteral("TABELA"), valor(QStringLiteral("FK_CATEGORIA")));
    std::vector<qv::VoranBand> ativas;
    consulta.open();
    for (const qv::fb::Row& linha : consulta.fetchAll()) {
        qv::VoranBand f;
        f.handle25 = linha[0].asString();
        f.hrInicio = linha[1].isNull() ? QTime(0, 0) : linha[1].asTime();
        f.hrFim = linha[2].isNull() ? QTime(0, 0) : linha[2].asTime();
        f.vlTabPrecoHorario = linha[3].isNull() ? qv::Currency() : linha[3].asCurrency();
        f.flTolerancia = !linha[4].isNull() && linha[4].asInt64() != 0;
        ativas.push_back(f);
    }
    consulta.close();
    leitura.commit();

    const qv::TVerificacaoFaixas r = qv::verificarFaixa(faixa, ativas);
    switch (r.situacao) {
    case qv::TVerificacaoFaixas::Situacao::Aceita:
        return true;
    case qv::TVerificacaoFaixas::Situacao::Lacuna:
        return TFuncoes::msgConfirmacaoSimNao(r.mensagem) == 0;
    case qv::TVerificacaoFaixas::Situacao::Recusada:
        break;
    }
    apontarCampo(QStringLiteral("edtFim"));
    TFuncoes::msgAvisoOK(r.mensagem);
    return false;
}

}  // namespace qv::adm
