/*
 * Describes the parking screens as data: table, statements, rights, fields and, for the contract,
 * its dependent datasets. A descriptor is filled by a lambda on the first call and kept in a const
 * static, so later calls return the same object, references to it stay valid and its
 * initialisation is thread-safe. The record engines of the contract, vehicle and card dialogs pass
 * these descriptors to TRegistroCadastro. Column names, object names and the DepContrato constants
 * used here must agree with those the engines use in valor, definirValor and apontarCampo.
 */
#include "backoffice/parking/descricoes_estacionamento.h"

#include "backoffice/framework/campos_descricao.h"

using descricao::campo;
using descricao::lista;
using descricao::marcado;
using descricao::somenteLeitura;

// Vehicle block and access card ---------------------------------------------------------------

const TDescricaoCadastro& descricaoBloqueio()
{
    static const TDescricaoCadastro d = [] {
        TDescricaoCadastro d;
        d.nomeFormulario = QStringLiteral("Cadastro de bloqueio de veículo");
        d.nomeTabela = QStringLiteral("VORAN_BLOQUEIO");
        // The record is loaded by HANDLE25, the same column that pesquisaBloqueio names as its
        // key, so a row picked in the search can be opened here.
        d.sqlRegistro = QStringLiteral("SELECT * FROM VORAN_BLOQUEIO WHERE HANDLE25 = :COD ");
        d.segNomeTela = QStringLiteral("FRM_CAD_VORANBLOQUEIOVEICULO");
        // This is a stem, ending in an underscore, that the names of the single rights continue;
        // the search below spells one out in full, ending in PESQUISAR.
        d.funcoes = TFuncoesTela::doRadical(QStringLiteral("FN_CAD_VORANBLOQUEIOVEICULO_"));
        d.inativaOnExcluir = false;
        d.campos = {campo(QStringLiteral("DE_PLACA"), QStringLiteral("Placa"), TTipoEditor::Maiusculo),
                    campo(QStringLiteral("DH_BLOQUEIO"), QStringLiteral("Data bloqueio"), TTipoEditor::DataHora),
                    campo(QStringLiteral("DH_DESBLOQUEIO"), QStringLiteral("Data desbloqueio"), TTipoEditor::DataHora),
                    campo(QStringLiteral("TX_MOTIVO"), QStringLiteral("Motivo"), TTipoEditor::Memo),
                    marcado(QStringLiteral("FL_ATIVO"), QStringLiteral("Bloqueado"), 0, 1)};
        return d;
    }();
    return d;
}

// Shares the screen name of descricaoBloqueio, so searching and editing blocks are governed under
// one screen, with searching as a function of its own.
const TDescricaoPesquisa& pesquisaBloqueio()
{
    static const TDescricaoPesquisa p = [] {
        TDescricaoPesquisa p;
        p.titulo = QStringLiteral("Pesquisa de bloqueios");
        p.segNomeTela = QStringLiteral("FRM_CAD_VORANBLOQUEIOVEICULO");
        p.funcaoPesquisar = QStringLiteral("FN_CAD_VORANBLOQUEIOVEICULO_PESQUISAR");
        // The condition that is always true lets a filter be appended as " and ..." without asking
        // whether it is the first.
        p.sqlBase = QStringLiteral("select * from VORAN_BLOQUEIO where 0 = 0");
        p.campoChave = QStringLiteral("HANDLE25");
        // The name after the statement fragment must equal the parameter inside it, de_placa here,
        // or the typed plate would have nowhere to go. The comparison is by equality, so a partial
        // plate finds nothing.
        p.filtros = {{QStringLiteral("Placa"), QStringLiteral("edtPlaca"), QStringLiteral(" and de_placa = :de_placa"),
                      QStringLiteral("de_placa"), TFiltroPesquisa::Comparacao::Igual, true, false}};
        // The columns are read by name from the select above, so a column added here must exist in
        // VORAN_BLOQUEIO.
        p.colunas = {{QStringLiteral("FL_ATIVO"), QStringLiteral("Bloqueado"), 0},
                     {QStringLiteral("DE_PLACA"), QStringLiteral("Placa"), {}},
                     {QStringLiteral("DH_BLOQUEIO"), QStringLiteral("Bloqueio"), {}},
                     {QStringLiteral("DH_DESBLOQUEIO"), QStringLiteral("Desbloqueio"), {}}};
        return p;
    }();
    return p;
}

const TDescricaoCadastro& descricaoCartao()
{
    static const TDescricaoCadastro d = [] {
        TDescricaoCadastro d;
        d.nomeFormulario = QStringLiteral("Cadastro de cartão de acesso");
        d.nomeTabela = QStringLiteral("ACS_SMARTCARD");
        d.nomeGeneratorID = QStringLiteral("GEN_ACS_SMARTCARD_ID");
        d.segNomeTela = QStringLiteral("FRM_CAD_ACS_CARTAO");
        d.funcoes = TFuncoesTela::doRadical(QStringLiteral("FN_CAD_ACS_CARTAO_"));
        TCampoTela numero = campo(QStringLiteral("NU_SMARTCARD"), QStringLiteral("Número cartão"));
        // The editor gets an object name of its own, which does not follow the column's name; code
        // that looks the widget up must use this one.
        numero.objeto = QStringLiteral("edtNumCartao");
        numero.mascara = QStringLiteral("20");
        // The list offers just the situations with IDs 1 and 5, so a card cannot be given another
        // one here.
        TCampoTela situacao = lista(QStringLiteral("GEN_SITUACAO_ID"), QStringLiteral("Situação"),
                                    QStringLiteral("select * from GEN_SITUACAO where id in (1, 5)"), QStringLiteral("ID"),
                                    QStringLiteral("NM_SITUACAO"));
        d.campos = {numero, situacao};
        return d;
    }();
    return d;
}

// Monthly-customer contract ------------------------------------------------------------------

namespace {

// Describes a table whose row is saved along with the contract. Its rows are found through
// FAT_CONTRATO_ID, and new ones take their ID from the given generator. The table's name is also
// the DepContrato constant by which the record engine addresses the dataset in valor and
// definirValor.
TAcaoDataSet dependenteContrato(const QString& tabela, const QString& gerador)
{
    TAcaoDataSet a;
    a.Key = QStringLiteral("ID");
    a.ForeingKey = QStringLiteral("FAT_CONTRATO_ID");
    a.Genereitor = gerador;
    a.Table = tabela;
    // The dependent takes part in each step of the contract's record, from opening to commit.
    // Leaving out Insert or Post, for instance, would leave the engine's values for a new contract
    // without a row to go to.
    a.Open = a.Post = a.Edit = a.Insert = a.Delete = a.Cancel = a.Commit = a.ExbirInativos = true;
    return a;
}

// Describes a list that is just opened alongside the contract: with no other step switched on,
// nothing is written through it. Vehicles and cards are changed by their own dialogs. The
// statement selects its rows by :COD, the contract's ID.
TAcaoDataSet listaContrato(const QString& nome, const QString& sql)
{
    TAcaoDataSet a;
    a.Nome = nome;
    a.Sql = sql;
    a.Open = true;
    return a;
}

}  // namespace

const TDescricaoCadastro& descricaoContrato()
{
    using namespace DepContrato;
    static const TDescricaoCadastro d = [] {
        TDescricaoCadastro d;
        d.nomeFormulario = QStringLiteral("Cadastro de mensalista");
        d.nomeTabela = QStringLiteral("FAT_CONTRATO");
        d.nomeGeneratorID = QStringLiteral("GEN_FAT_CONTRATO_ID");
        d.segNomeTela = QStringLiteral("FRM_CAD_VORANCREDENCIADO");
        d.funcoes = TFuncoesTela::doRadical(QStringLiteral("FN_CAD_VORANCREDENCIADO_"));
        d.novoHandle25 = false;
        // The due day and the amount each appear twice on the screen. The second editor is
        // read-only, so a single one writes the column, and it has an object name of its own
        // because edtNU_DIA_VENC is the editable field that validarDados points at.
        TCampoTela diaPeriodo = somenteLeitura(campo(QStringLiteral("NU_DIA_VENC"), QStringLiteral("Dia Venc."),
                                                     TTipoEditor::Inteiro));
        diaPeriodo.objeto = QStringLiteral("edtPeriodoNU_DIA_VENC");
        TCampoTela valorPeriodo = somenteLeitura(campo(QStringLiteral("VL_CONTRATO"), QStringLiteral("Valor"),
                                                       TTipoEditor::Numero));
        valorPeriodo.objeto = QStringLiteral("edtPeriodoVL_CONTRATO");
        // Fields that end in kCredenciado live in the credentialed person's row, the others in
        // FAT_CONTRATO. In the lists, "or ID = :ATUAL" admits one row beyond those in situation 1,
        // so a choice already stored can still be shown after it leaves that situation; the
        // parentheses keep the alternative together if a condition follows. The ranges are wider
        // than the rules of validarDados: NU_ACESSOSSIMULTANEOS accepts 0 here, but the save asks
        // for at least 1, and the due day's 0 is refused for the period form.
        d.campos = {
            lista(QStringLiteral("PES_PESSOA_ID"), QStringLiteral("Cliente"),
                  QStringLiteral("select ID, NM_ENTIDADE from ENTIDADE order by NM_ENTIDADE"), QStringLiteral("ID"),
                  QStringLiteral("NM_ENTIDADE")),
            lista(QStringLiteral("FAT_PRODUTO_ID"), QStringLiteral("Produto/Serviço"),
                  QStringLiteral("select ID, NM_PRODUTO, FIN_PLCONTA_ID from FAT_PRODUTO where (GEN_SITUACAO_ID = 1 or ID = :ATUAL)"),
                  QStringLiteral("ID"), QStringLiteral("NM_PRODUTO")),
            campo(QStringLiteral("VL_CONTRATO"), QStringLiteral("Valor"), TTipoEditor::Numero),
            campo(QStringLiteral("DT_INICIO"), QStringLiteral("Início"), TTipoEditor::Data),
            campo(QStringLiteral("DH_EMISSAO"), QStringLiteral("Emissão"), TTipoEditor::DataHora),
            // 0: no due day (a contract not charged by period).
            comFaixa(campo(QStringLiteral("NU_DIA_VENC"), QStringLiteral("Dia Venc."), TTipoEditor::Inteiro), 0, 31),
            campo(QStringLiteral("TX_OBSERVACAO"), QStringLiteral("Observação"), TTipoEditor::Memo),
            lista(QStringLiteral("ACS_FCA_ID"), QStringLiteral("Forma de Cobrança"),
                  QStringLiteral("select * from ACS_FORMA_CTRL_ACESSO where (GEN_SITUACAO_ID = 1 or ID = :ATUAL)"), QStringLiteral("ID"),
                  QStringLiteral("NM_FORMA_CTRL_ACESSO"), kCredenciado),
            campo(QStringLiteral("DT_VALIDADE"), QStringLiteral("Validade"), TTipoEditor::Data, kCredenciado),
            somenteLeitura(campo(QStringLiteral("DH_ULT_ACESSO"), QStringLiteral("Último Acesso"), TTipoEditor::DataHora,
                                 kCredenciado)),
            comFaixa(campo(QStringLiteral("NU_ACESSOSSIMULTANEOS"), QStringLiteral("Acessos"), TTipoEditor::Inteiro,
                           kCredenciado),
                     0),
            diaPeriodo,
            valorPeriodo,
            lista(QStringLiteral("ACS_FCA_PERIODO_ID"), QStringLiteral("Tipo de controle de período"),
                  QStringLiteral("select * from ACS_FCA_PERIODO where (GEN_SITUACAO_ID = 1 or ID = :ATUAL)"), QStringLiteral("ID"),
                  QStringLiteral("NM_FCA_PERIODO"), kCredenciado),
            comFaixa(campo(QStringLiteral("VL_SALDOACESSOS"), QStringLiteral("Saldo"), TTipoEditor::Inteiro, kCredenciado), 0),
        };
        // Two dependents are saved with the contract and three are lists for display. The card
        // list joins with left joins, so a card row stays visible even if its link or situation is
        // not found. The billing list adds up the items of each movement: 2 x 150.00 plus 1 x
        // 30.50 shows 330.50, and a movement without items shows null. The newest movement comes
        // first, with the ID deciding between equal times.
        d.dependentes = {
            dependenteContrato(kVoranContrato, QStringLiteral("GEN_VORAN_CONTRATO_ID")),
            listaContrato(kVeiculos, QStringLiteral("select scv.*, s.NM_SITUACAO from VORAN_CONTRATO_VEICULO scv "
                                                    "left join GEN_SITUACAO s on s.ID = scv.GEN_SITUACAO_ID "
                                                    "where scv.FAT_CONTRATO_ID = :COD order by scv.ID")),
            listaContrato(kCartoes, QStringLiteral("select c.FK_SITUACAO, c.HANDLE25, c.ACS_CRED_SMARTCARD_ID, "
                                                   "sc.NU_SMARTCARD, s.DE_SITUACAO from VORAN_CONTRATO_SMARTCARD c "
                                                   "left join ACS_CRED_SMARTCARD l on l.ID = c.ACS_CRED_SMARTCARD_ID "
                                                   "left join ACS_SMARTCARD sc on sc.ID = l.ACS_SMARTCARD_ID "
                                                   "left join SITUACAO s on s.HANDLE25 = c.FK_SITUACAO "
                                                   "where c.FAT_CONTRATO_ID = :COD and c.FL_STATUS = 0 order by sc.NU_SMARTCARD")),
            dependenteContrato(kCredenciado, QStringLiteral("GEN_ACS_CREDENCIADO_ID")),
            listaContrato(kFaturamento, QStringLiteral("select m.ID, m.DH_MOVTO, (select cast(sum(i.QT_ITEM * i.VL_ITEM) as numeric(12, 2)) "
                                                       "from FAT_MOVTO_ITEM i where i.FAT_MOVTO_ID = m.ID) as VL_TOTAL, "
                                                       "m.GEN_SIT_FAT, s.NM_SITUACAO, m.GEN_SITUACAO_ID from FAT_MOVTO m "
                                                       "left join GEN_SITUACAO s on s.ID = m.GEN_SIT_FAT "
                                                       "where m.FAT_CONTRATO_ID = :COD and m.GEN_SITUACAO_ID = 1 "
                                                       "order by m.DH_MOVTO desc, m.ID desc")),
        };
        return d;
    }();
    return d;
}

const TDescricaoCadastro& descricaoContratoVeiculo()
{
    static const TDescricaoCadastro d = [] {
        TDescricaoCadastro d;
        d.nomeFormulario = QStringLiteral("Veículo do mensalista");
        d.nomeTabela = QStringLiteral("VORAN_CONTRATO_VEICULO");
        d.nomeGeneratorID = QStringLiteral("GEN_VORAN_CONT_VEICULO_ID");
        // The row is loaded by HANDLE25, not by the generated ID. The vehicle list in
        // descricaoContrato selects scv.*, so the value needed for :COD comes with the chosen row.
        d.sqlRegistro = QStringLiteral("SELECT * FROM VORAN_CONTRATO_VEICULO WHERE HANDLE25 = :COD ");
        // The screen name is the contract's, but the functions have a VEICULO stem, so the rights
        // over vehicles can differ from those over the contract itself.
        d.segNomeTela = QStringLiteral("FRM_CAD_VORANCREDENCIADO");
        d.funcoes = TFuncoesTela::doRadical(QStringLiteral("FN_CAD_VORANCREDENCIADO_VEICULO_"));
        // The plate is typed in capitals, which matters because the contract search compares
        // DE_PLACA by equality.
        TCampoTela placa = campo(QStringLiteral("DE_PLACA"), QStringLiteral("Placa"), TTipoEditor::Maiusculo);
        placa.mascara = QStringLiteral("8");
        // FK_CATEGORIA stores the price table's HANDLE25, while model and colour are stored by ID,
        // so the key column named in each list must stay as it is. In the model list, joining text
        // with null gives null in SQL; the coalesce keeps a model without a brand readable, as its
        // name followed by " - ". The alias NM_MODELO_MARCA is the column the list displays, so
        // the two must be renamed together.
        d.campos = {
            placa,
            lista(QStringLiteral("FK_CATEGORIA"), QStringLiteral("Tabela de preço"),
                  QStringLiteral("select HANDLE25, DE_TABELAPRECO from VORAN_TABELAPRECO order by DE_TABELAPRECO"),
                  QStringLiteral("HANDLE25"), QStringLiteral("DE_TABELAPRECO")),
            campo(QStringLiteral("NM_CONDUTOR"), QStringLiteral("Condutor")),
            campo(QStringLiteral("DT_INICIO"), QStringLiteral("Data início"), TTipoEditor::Data),
            lista(QStringLiteral("GEN_MARCA_MODELO_ID"), QStringLiteral("Modelo"),
                  QStringLiteral("select mm.ID, mm.NM_MODELO || ' - ' || coalesce(m.NM_MARCA, '') as NM_MODELO_MARCA "
                                 "from GEN_MARCA_MODELO mm left join GEN_MARCA m on m.ID = mm.GEN_MARCA_ID "
                                 "order by mm.NM_MODELO"),
                  QStringLiteral("ID"), QStringLiteral("NM_MODELO_MARCA")),
            lista(QStringLiteral("GEN_COR_ID"), QStringLiteral("Cor"), QStringLiteral("select ID, NM_COR from GEN_COR order by NM_COR"),
                  QStringLiteral("ID"), QStringLiteral("NM_COR")),
            campo(QStringLiteral("TX_OBSERVACAO"), QStringLiteral("Observação"), TTipoEditor::Memo),
        };
        return d;
    }();
    return d;
}

// Declares no fields, because the card's number is not a column the dialog edits in this table.
// TRegistroContratoCartao takes the number through definirNumero and fills the columns itself:
// contract and situation in novoRegistro, the link's ID in antesGravar.
const TDescricaoCadastro& descricaoContratoCartao()
{
    static const TDescricaoCadastro d = [] {
        TDescricaoCadastro d;
        d.nomeFormulario = QStringLiteral("Cadastro de cartão de acesso");
        d.nomeTabela = QStringLiteral("VORAN_CONTRATO_SMARTCARD");
        // As with vehicles, the key is HANDLE25, which the card list of descricaoContrato selects
        // by name; taking it out of that list would leave nothing to open the row with.
        d.sqlRegistro = QStringLiteral("SELECT * FROM VORAN_CONTRATO_SMARTCARD WHERE HANDLE25 = :COD ");
        d.segNomeTela = QStringLiteral("FRM_CAD_VORANCREDENCIADO");
        // Cards also have a stem of their own under the contract's screen name, separate from the
        // one for vehicles.
        d.funcoes = TFuncoesTela::doRadical(QStringLiteral("FN_CAD_VORANCREDENCIADO_CARTAO_"));
        return d;
    }();
    return d;
}
