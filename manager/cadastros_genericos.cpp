#include "manager/cadastros_genericos.h"

#include <array>
#include <stdexcept>
#include <utility>
#include <vector>

namespace qv::adm {

namespace {

struct TCampoLinha {
    const char* coluna;
    const char* rotulo;
    const char* objeto;
};

// One row per member: table, generator (none: a type table keyed by HANDLE25), titles,
// search, screen and function codes, fields.
struct TLinhaGenerico {
    TMembroGenerico membro;
    const char* tabela;
    const char* gerador;
    const char* titulo;
    const char* sqlPesquisa;
    const char* tituloPesquisa;
    const char* tela;
    const char* radicalFuncoes;
    const char* funcaoPesquisa;
    const char* chavePesquisa;
    std::array<TCampoLinha, 4> campos;
};

using M = TMembroGenerico;

const TLinhaGenerico kMembros[] = {
    {M::TipoTelefone, "TIPOTELEFONE", nullptr, "Cadastro de Tipo de telefone", "select * from TIPOTELEFONE where 0 = 0 ",
     "Pesquisa de Tipo de telefone", "", "", "", "HANDLE25", {{{"NM_TIPOTELEFONE", "Tipo de Telefone", "edtNome"}}}},
    {M::TipoCNH, "TIPOCNH", nullptr, "Cadastro de Tipo de CNH", "select * from TIPOCNH where 0 = 0 ",
     "Pesquisa de Tipo de CNH", "", "", "", "HANDLE25", {{{"NM_TIPOCNH", "Descrição", "edtNome"}}}},
    {M::TipoEmail, "TIPOEMAIL", nullptr, "Cadastro de Tipo de e-mail", "select * from TIPOEMAIL where 0 = 0 ",
     "Pesquisa de Tipo de e-mail", "", "", "", "HANDLE25", {{{"NM_TIPOEMAIL", "Tipo de E-mail", "edtNome"}}}},
    {M::TipoHistorico, "TIPOHISTORICO", nullptr, "Cadastro de Tipo de histórico",
     "select * from TIPOHISTORICO where 0 = 0 ", "Pesquisa de Tipo de histórico", "", "", "", "HANDLE25",
     {{{"NM_TIPOHISTORICO", "Descrição", "edtNome"}}}},
    {M::TipoEndereco, "TIPOENDERECO", nullptr, "Cadastro de Tipo de endereço", "select * from TIPOENDERECO where 0 = 0 ",
     "Pesquisa de Tipo de endereço", "", "", "", "HANDLE25", {{{"NM_TIPOENDERECO", "Tipo de endereço", "edtNome"}}}},
    {M::EstadoCivil, "ESTADOCIVIL", nullptr, "Cadastro de Estado civíl", "select * from ESTADOCIVIL where 0 = 0 ",
     "Pesquisa de Estado civíl", "", "", "", "HANDLE25", {{{"nm_estadocivil", "Descrição", "edtNome"}}}},
    {M::TipoContatoEntidade, "TIPOCONTATOENTIDADE", nullptr, "Cadastro de Tipo de contado da entidade",
     "select * from TIPOCONTATOENTIDADE where 0 = 0 ", "Pesquisa de Tipo de contado da entidade", "", "", "", "HANDLE25",
     {{{"NM_TIPOCONTATO", "Nome", "edtNome"}, {"FL_TEMMANDATO", "Tem mandato", "chkTemMandato"}}}},
    {M::Cor, "GEN_COR", "GEN_GEN_COR_ID", "Cadastro de cor veículo", "select * from GEN_COR", "Pesquisa de cor de vaículo",
     "FRM_CAD_GEN_COR", "FN_CAD_GEN_COR_", "FN_CAD_GEN_COR_VISUALIZAR", "ID", {{{"NM_COR", "Descrição", "edtNome"}}}},
    {M::Produto, "FAT_PRODUTO", "GEN_FAT_PRODUTO_ID", "Cadastro de produto", "select * from FAT_PRODUTO", "",
     "FRM_CAD_PRODUTO", "FN_CAD_PRODUTO_", "FN_CAD_PRODUTO_PESQUISAR", "ID",
     {{{"NM_PRODUTO", "Nome", "edtNome"}, {"FIN_PLCONTA_ID", "Plano de Conta", "cmbPlanoConta"}}}},
    {M::Marca, "GEN_MARCA", "GEN_GEN_MARCA_ID", "Cadastro de marca veículo", "select * from GEN_MARCA",
     "Pesquisa de marca de vaículo", "FRM_CAD_GEN_MARCA", "FN_CAD_GEN_MARCA_", "FN_CAD_GEN_MARCA_PESQUISAR", "ID",
     {{{"NM_MARCA", "Descrição", "edtNome"}}}},
    {M::MarcaModelo, "GEN_MARCA_MODELO", "GEN_GEN_MARCA_MODELO_ID", "Cadastro de modelo de veículo", "", "",
     "FRM_CAD_GEN_MODELO", "FN_CAD_GEN_MODELO_", "", "ID", {{{"NM_MODELO", "Modelo", "edtNome"}}}},
    {M::FormaPagamento, "FIN_FORMA_PGTO", "GEN_FIN_FORMA_PGTO_ID", "Cadastro de forma de pagamento",
     "select *                     from FIN_FORMA_PGTO       where gen_situacao_id = 1  order by nu_ordem asc     ",
     "Pesquisa de forma de pagamento", "FRM_CAD_FIN_FORMA_PGTO", "FN_CAD_FIN_FORMA_PGTO_",
     "FN_CAD_FIN_FORMA_PGTO_PESQUISAR", "id",
     {{{"DE_FORMA_PGTO", "Descrição", "edtDescricao"},
       {"DE_FORMA_PGTO_CUPOM", "Descrição Ticket", "edtDescricaoTicket"},
       {"FL_TROCO", "Permite troco?", "chkPermiteTroco"},
       {"NU_ORDEM", "Ordem", "edtOrdem"}}}},
};

// The editors that are not plain text.
void ajustarCampo(TCampoTela& campo)
{
    if (campo.coluna == QLatin1String("FL_TEMMANDATO")) {
        campo.editor = TTipoEditor::Marcado;
        campo.valorMarcado = qv::fb::Value(std::int64_t{0});
        campo.valorDesmarcado = qv::fb::Value(std::int64_t{1});
    } else if (campo.coluna == QLatin1String("FL_TROCO")) {
        campo.editor = TTipoEditor::Marcado;
        campo.valorMarcado = qv::fb::Value(std::int64_t{1});
        campo.valorDesmarcado = qv::fb::Value(std::int64_t{0});
    } else if (campo.coluna == QLatin1String("NU_ORDEM")) {
        campo.editor = TTipoEditor::Inteiro;
    } else if (campo.coluna == QLatin1String("FIN_PLCONTA_ID")) {
        campo.editor = TTipoEditor::Lista;
        campo.sqlLista = QStringLiteral(
            "select ID, (nu_plconta || ' - ' || de_plconta) as de_plconta, FIN_PLCONTA_ID from FIN_PLCONTA order by 2");
        campo.chaveLista = QStringLiteral("ID");
        campo.exibicaoLista = QStringLiteral("de_plconta");
    }
}

TDescricaoGenerico montar(const TLinhaGenerico& l)
{
    TDescricaoGenerico d;
    const QString tabela = QLatin1String(l.tabela);
    d.tabelaTipo = l.gerador == nullptr;
    d.cadastro.nomeFormulario = QString::fromUtf8(l.titulo);
    d.cadastro.nomeTabela = tabela;
    d.cadastro.nomeGeneratorID = d.tabelaTipo ? QString() : QLatin1String(l.gerador);
    d.cadastro.novoHandle25 = d.tabelaTipo;
    if (d.tabelaTipo)
        d.cadastro.sqlRegistro = QStringLiteral("SELECT * FROM ") + tabela + QStringLiteral(" WHERE HANDLE25 = :COD ");
    d.cadastro.segNomeTela = QLatin1String(l.tela);
    if (*l.radicalFuncoes) d.cadastro.funcoes = TFuncoesTela::doRadical(QLatin1String(l.radicalFuncoes));
    for (const TCampoLinha& c : l.campos) {
        if (!c.coluna) break;
        TCampoTela campo;
        campo.coluna = QLatin1String(c.coluna);
        campo.rotulo = QString::fromUtf8(c.rotulo);
        campo.objeto = QLatin1String(c.objeto);
        ajustarCampo(campo);
        d.cadastro.campos.push_back(campo);
    }
    if (d.cadastro.nomeTabela == QLatin1String("GEN_MARCA")) {
        TAcaoDataSet modelos;
        modelos.Nome = QStringLiteral("GEN_MARCA_MODELO");
        modelos.Sql = QStringLiteral("select * from GEN_MARCA_MODELO where GEN_MARCA_ID = :cod");
        modelos.Open = true;
        d.cadastro.dependentes.push_back(modelos);
    }
    d.pesquisa.titulo = QString::fromUtf8(l.tituloPesquisa);
    d.pesquisa.segNomeTela = QLatin1String(l.tela);
    d.pesquisa.funcaoPesquisar = QLatin1String(l.funcaoPesquisa);
    d.pesquisa.sqlBase = QString::fromUtf8(l.sqlPesquisa);
    d.pesquisa.campoChave = QLatin1String(l.chavePesquisa);
    return d;
}

}  // namespace

const TDescricaoGenerico& descricaoGenerico(TMembroGenerico membro)
{
    static const std::vector<std::pair<TMembroGenerico, TDescricaoGenerico>> descricoes = [] {
        std::vector<std::pair<TMembroGenerico, TDescricaoGenerico>> v;
        for (const TLinhaGenerico& l : kMembros) v.emplace_back(l.membro, montar(l));
        return v;
    }();
    for (const auto& [m, d] : descricoes)
        if (m == membro) return d;
    throw std::out_of_range("membro sem descrição");
}

std::unique_ptr<TRegistroCadastro> criarRegistroGenerico(TMembroGenerico membro, TAmbienteCadastro& ambiente)
{
    switch (membro) {
    case M::TipoContatoEntidade:
        return std::make_unique<TRegistroTipoContato>(ambiente);
    case M::MarcaModelo:
        return std::make_unique<TRegistroMarcaModelo>(ambiente);
    default:
        return std::make_unique<TRegistroCadastro>(ambiente, descricaoGenerico(membro).cadastro);
    }
}

TRegistroTipoContato::TRegistroTipoContato(TAmbienteCadastro& ambiente)
    : TRegistroCadastro(ambiente, descricaoGenerico(M::TipoContatoEntidade).cadastro)
{
}

bool TRegistroTipoContato::validarDados()
{
    const QString coluna = QStringLiteral("FL_TEMMANDATO");
    if (inserindo() && valor(coluna).isNull()) definirValor(coluna, qv::fb::Value(std::int64_t{1}));
    return true;
}

TRegistroMarcaModelo::TRegistroMarcaModelo(TAmbienteCadastro& ambiente)
    : TRegistroCadastro(ambiente, descricaoGenerico(M::MarcaModelo).cadastro)
{
}

bool TRegistroMarcaModelo::validarDados()
{
    if (inserindo()) definirValor(QStringLiteral("GEN_MARCA_ID"), qv::fb::Value(FMarca));
    return true;
}

TRegistroFormaPagamento::TRegistroFormaPagamento(TAmbienteCadastro& ambiente, MaiorOrdemFn maiorOrdem)
    : TRegistroCadastro(ambiente, descricaoGenerico(M::FormaPagamento).cadastro), FMaiorOrdem(std::move(maiorOrdem))
{
}

void TRegistroFormaPagamento::novoRegistro()
{
    definirValor(QStringLiteral("FL_TROCO"), qv::fb::Value(std::int64_t{0}));
    definirValor(QStringLiteral("NU_ORDEM"), qv::fb::Value(FMaiorOrdem() + 1));
}

}  // namespace qv::adm
