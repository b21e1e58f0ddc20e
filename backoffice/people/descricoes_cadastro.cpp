/*
 * Describes, as data, the records and searches of people, companies and users for the framework's
 * windows. Each public function builds its description on the first call and returns a reference
 * to that one object. The person is the large case: fields of several tables share one field list,
 * and a list of data sets tells which tables are opened, written or only shown with it. The
 * address, e-mail, phone, contact and history rows have descriptions of their own, made from
 * dialogoEntidade, and the searches without a screen code start from pesquisaSemTela.
 */
#include "backoffice/people/descricoes_cadastro.h"

#include "backoffice/framework/campos_descricao.h"

using descricao::campo;
using descricao::lista;
using descricao::marcado;
using descricao::mascara;
using descricao::somenteLeitura;

namespace {

// A dependent table of a person, linked by FK_ENTIDADE.
TAcaoDataSet dependenteEntidade(const QString& tabela)
{
    // With these flags on, the row follows the person through opening, editing, saving and
    // cancelling. `tabela` must have both columns: FK_ENTIDADE links to the person and HANDLE25
    // identifies the row itself.
    TAcaoDataSet a;
    a.Key = QStringLiteral("HANDLE25");
    a.ForeingKey = QStringLiteral("FK_ENTIDADE");
    a.Table = tabela;
    a.Open = a.Post = a.Edit = a.Insert = a.Delete = a.Cancel = a.ExbirInativos = a.Commit = true;
    return a;
}

// A read-only list of the window, by SELECT filtered with ":cod".
TAcaoDataSet listaEntidade(const QString& nome, const QString& sql)
{
    // Open is the one operation switched on, so the list is read and nothing is written through
    // it. `sql` has to carry the `:cod` condition itself, as no table is named here.
    TAcaoDataSet a;
    a.Nome = nome;
    a.Key = QStringLiteral("FK_ENTIDADE");
    a.Sql = sql;
    a.Open = true;
    return a;
}

// Gives what the person's dialogs have in common; the caller adds the fields. `radical` is the
// start of the function codes, such as FN_CAD_PES_END_. The screen code is FRM_CAD_PESSOA for each
// dialog, so only the function codes can tell their rights apart.
TDescricaoCadastro dialogoEntidade(const QString& tabela, const QString& radical, const QString& nome)
{
    TDescricaoCadastro d;
    d.nomeFormulario = nome;
    d.nomeTabela = tabela;
    // The table name is joined into the text because SQL takes no parameter in place of a table,
    // so it must stay a literal of this file. ENTIDADEENDERECO gives `SELECT * FROM
    // ENTIDADEENDERECO WHERE HANDLE25 = :COD `.
    d.sqlRegistro = QStringLiteral("SELECT * FROM ") + tabela + QStringLiteral(" WHERE HANDLE25 = :COD ");
    d.segNomeTela = QStringLiteral("FRM_CAD_PESSOA");
    d.funcoes = TFuncoesTela::doRadical(radical);
    return d;
}

// Leaves the screen code and the search function empty, unlike pesquisaEntidade and
// pesquisaUsuario, which name both. Columns are left to the caller as well.
TDescricaoPesquisa pesquisaSemTela(const QString& titulo, const QString& sql)
{
    TDescricaoPesquisa p;
    p.titulo = titulo;
    p.sqlBase = sql;
    p.campoChave = QStringLiteral("HANDLE25");
    return p;
}

// Has no status condition and no `:ATUAL`, unlike the type lists, so each state is offered. It is
// initialised at program load: the descriptions that read it must not be requested by another
// file's static initialisers, which may run earlier.
const QString kUf = QStringLiteral("select * from UF order by NM_SIGLA_UF");

// The state chosen from a grid of every UF row: its abbreviation and its name under `tituloNome`.
TCampoTela ufEmGrade(const QString& tituloNome)
{
    // FK_UF keeps the state's HANDLE25, while the abbreviation is what is shown. Only the title of
    // the name column varies: "Nome" in the address, "Descrição" in the company.
    TCampoTela c = lista(QStringLiteral("FK_UF"), QStringLiteral("UF"), kUf,
                         QStringLiteral("HANDLE25"), QStringLiteral("NM_SIGLA_UF"));
    c.colunasLista = {{QStringLiteral("NM_SIGLA_UF"), QStringLiteral("Sigla")}, {QStringLiteral("NM_UF"), tituloNome}};
    return c;
}

}  // namespace

const TDescricaoCadastro& descricaoEntidade()
{
    using namespace DepEntidade;
    // The lambda lets the shared object be const although it takes many assignments to fill. C++
    // runs it once, even when two threads make the first call together.
    static const TDescricaoCadastro d = [] {
        TDescricaoCadastro d;
        d.nomeFormulario = QStringLiteral("Cadastro de pessoa");
        d.nomeTabela = QStringLiteral("ENTIDADE");
        d.sqlRegistro = QStringLiteral("SELECT * FROM ENTIDADE WHERE HANDLE25 = :COD ");
        d.segNomeTela = QStringLiteral("FRM_CAD_PESSOA");
        d.funcoes = TFuncoesTela::doRadical(QStringLiteral("FN_CAD_PESSOA_"));
        // Tables of the dependents, given as a field's last argument; a field without one belongs
        // to ENTIDADE itself. The same names go to dependenteEntidade below, so a field on a new
        // table needs a data set there too.
        const QString f = kFisica, j = kJuridica, c = kConjuge, t = kTrabalho;
        // Columns may repeat as long as the tables differ: DT_NASCIMENTO, NM_PAI and NM_MAE appear
        // for the natural person and again for the spouse. In the type lists, `FL_STATUS = 0 or
        // HANDLE25 = :ATUAL` keeps one row whatever its status: with `:ATUAL` at 7, row 7 is
        // offered even if its status is not 0, while row 8 needs status 0. In the masks, 9 is a
        // required digit and the character after `;` marks the blanks, so the CPF takes 11 digits
        // and the CNPJ 14.
        d.campos = {
            somenteLeitura(campo(QStringLiteral("HANDLE25"), QStringLiteral("Código"))),
            campo(QStringLiteral("NM_ENTIDADE"), QStringLiteral("Nome")),
            lista(QStringLiteral("FK_TIPOPESSOA"), QStringLiteral("Tipo de pessoa"),
                  QStringLiteral("select * from TIPOPESSOA where (FL_STATUS = 0 or HANDLE25 = :ATUAL) order by NM_TIPOPESSOA"),
                  QStringLiteral("HANDLE25"), QStringLiteral("NM_TIPOPESSOA")),
            campo(QStringLiteral("TX_OBSERVACAO"), QStringLiteral("Observação"), TTipoEditor::Memo),
            // Natural person.
            campo(QStringLiteral("NU_RG"), QStringLiteral("RG"), TTipoEditor::Texto, f),
            campo(QStringLiteral("NM_ORGAO_EMISSAO_DOC"), QStringLiteral("Órgão emissor"), TTipoEditor::Texto, f),
            campo(QStringLiteral("DT_EMISSAO_DOC"), QStringLiteral("Emissão"), TTipoEditor::Texto, f),
            mascara(QStringLiteral("NU_CPF"), QStringLiteral("CPF"), QStringLiteral("999.999.999-99;_"), f),
            campo(QStringLiteral("NU_PIS_PASEP"), QStringLiteral("PIS/PASEP"), TTipoEditor::Texto, f),
            campo(QStringLiteral("NU_CARTEIRA_TRAB"), QStringLiteral("Carteira de trabalho"), TTipoEditor::Texto, f),
            campo(QStringLiteral("NU_SERIE_CARTEIRA_TRAB"), QStringLiteral("Série"), TTipoEditor::Texto, f),
            campo(QStringLiteral("NU_TITULO_ELEITOR"), QStringLiteral("Título de eleitor"), TTipoEditor::Texto, f),
            campo(QStringLiteral("NU_ZONA_TITULO_ELEITOR"), QStringLiteral("Zona"), TTipoEditor::Texto, f),
            campo(QStringLiteral("NU_SECAO_TITULO_ELEITOR"), QStringLiteral("Seção"), TTipoEditor::Texto, f),
            campo(QStringLiteral("NU_CNH"), QStringLiteral("CNH"), TTipoEditor::Texto, f),
            lista(QStringLiteral("FK_TIPOCNH"), QStringLiteral("Categoria CNH"),
                  QStringLiteral("select * from TIPOCNH where (FL_STATUS = 0 or HANDLE25 = :ATUAL) order by NM_TIPOCNH"), QStringLiteral("HANDLE25"),
                  QStringLiteral("NM_TIPOCNH"), f),
            campo(QStringLiteral("DT_EMISSAO_CNH"), QStringLiteral("Emissão CNH"), TTipoEditor::Data, f),
            campo(QStringLiteral("DT_VENCIMENTO_CNH"), QStringLiteral("Vencimento CNH"), TTipoEditor::Data, f),
            campo(QStringLiteral("NM_PAI"), QStringLiteral("Pai"), TTipoEditor::Texto, f),
            campo(QStringLiteral("NM_MAE"), QStringLiteral("Mãe"), TTipoEditor::Texto, f),
            campo(QStringLiteral("DT_NASCIMENTO"), QStringLiteral("Nascimento"), TTipoEditor::Data, f),
            lista(QStringLiteral("FK_ESTADOCIVIL"), QStringLiteral("Estado civil"),
                  QStringLiteral("select * from ESTADOCIVIL where (FL_STATUS = 0 or HANDLE25 = :ATUAL) order by NM_ESTADOCIVIL"),
                  QStringLiteral("HANDLE25"), QStringLiteral("NM_ESTADOCIVIL"), f),
            lista(QStringLiteral("FK_SEXO"), QStringLiteral("Sexo"),
                  QStringLiteral("select * from SEXO where (FL_STATUS = 0 or HANDLE25 = :ATUAL) order by NM_SEXO"), QStringLiteral("HANDLE25"),
                  QStringLiteral("NM_SEXO"), f),
            comFaixa(campo(QStringLiteral("NU_TEMPORESIDENCIA"), QStringLiteral("Tempo de residência"),
                           TTipoEditor::Inteiro, f),
                     0),
            marcado(QStringLiteral("FL_CASAPROPRIA"), QStringLiteral("Casa própria"), 0, -1, f),
            campo(QStringLiteral("VL_RENDAFAMILIAR"), QStringLiteral("Renda familiar"), TTipoEditor::Numero, f),
            // Workplace.
            campo(QStringLiteral("NM_LOCALTRABALHO"), QStringLiteral("Local de trabalho"), TTipoEditor::Texto, t),
            campo(QStringLiteral("NM_CARGO"), QStringLiteral("Cargo"), TTipoEditor::Texto, t),
            mascara(QStringLiteral("NU_DDD"), QStringLiteral("DDD"), QStringLiteral("99;_"), t),
            mascara(QStringLiteral("NU_TELEFONE"), QStringLiteral("Telefone"), QStringLiteral("99999999;_"), t),
            campo(QStringLiteral("DT_ADMISSAO"), QStringLiteral("Admissão"), TTipoEditor::Data, t),
            // Spouse.
            campo(QStringLiteral("NM_CONJUGE"), QStringLiteral("Cônjuge"), TTipoEditor::Texto, c),
            campo(QStringLiteral("DT_NASCIMENTO"), QStringLiteral("Nascimento do cônjuge"), TTipoEditor::Data, c),
            campo(QStringLiteral("NM_PAI"), QStringLiteral("Pai do cônjuge"), TTipoEditor::Texto, c),
            campo(QStringLiteral("NM_MAE"), QStringLiteral("Mãe do cônjuge"), TTipoEditor::Texto, c),
            // Legal person.
            campo(QStringLiteral("NM_FATASIA"), QStringLiteral("Nome fantasia"), TTipoEditor::Texto, j),
            mascara(QStringLiteral("DE_CNPJ"), QStringLiteral("CNPJ"), QStringLiteral("99.999.999/9999-99;_"), j),
            campo(QStringLiteral("DE_INSC_ESTADUAL"), QStringLiteral("Inscrição estadual"), TTipoEditor::Texto, j),
            campo(QStringLiteral("DE_INSC_MUNICIPAL"), QStringLiteral("Inscrição municipal"), TTipoEditor::Texto, j),
        };
        // Component names where a column repeats across the dependents.
        for (TCampoTela& campoTela : d.campos)
            if (!campoTela.tabela.isEmpty()) campoTela.objeto += QLatin1Char('_') + campoTela.tabela;

        // Contacts are opened with the person, but Post, Edit, Insert and Delete are not switched
        // on as dependenteEntidade would do. The fields of a contact are in
        // descricaoContatoEntidade, which serves a dialog of its own.
        TAcaoDataSet contatos;
        contatos.Key = QStringLiteral("HANDLE25");
        contatos.ForeingKey = QStringLiteral("FK_ENTIDADE");
        contatos.Table = kContatos;
        contatos.Open = contatos.ExbirInativos = contatos.Commit = true;
        // Opened and committed like the contacts, but without ExbirInativos.
        TAcaoDataSet tipos;
        tipos.Key = QStringLiteral("HANDLE25");
        tipos.ForeingKey = QStringLiteral("FK_ENTIDADE");
        tipos.Table = kTipos;
        tipos.Open = tipos.Commit = true;
        // In the order the window registers them: the dependents are posted in this order.
        d.dependentes = {
            dependenteEntidade(f),
            listaEntidade(kTelefones,
                          QStringLiteral("select t.handle25, t.nu_ddd, t.nu_telefoneentidade, tt.nm_tipotelefone, t.fk_entidade"
                                         " from telefoneentidade t inner join tipotelefone tt on tt.handle25 = t.fk_tipotelefone"
                                         " where t.fk_entidade = :cod")),
            listaEntidade(kHistorico,
                          QStringLiteral("select h.handle25, h.dh_evento, h.dh_ocorrencia, h.tx_evento,"
                                         " p.nm_prioridadehistentidade, p.nu_corprioridade, th.nm_tipohistorico"
                                         " from historicoentidade h"
                                         " inner join prioridadehistentidade p on p.handle25 = h.fk_prioridadehistentidade"
                                         " inner join tipohistorico th on th.handle25 = h.fk_tipohistorico"
                                         " where h.fk_entidade = :cod")),
            dependenteEntidade(j),
            contatos,
            dependenteEntidade(c),
            dependenteEntidade(t),
            listaEntidade(kEmails, QStringLiteral("select e.HANDLE25, e.DE_EMAIL, te.NM_TIPOEMAIL from emailentidade e"
                                                  " inner join tipoemail te on te.handle25 = e.fk_tipoemail"
                                                  " where e.fk_entidade = :cod")),
            tipos,
            listaEntidade(kEnderecos,
                          QStringLiteral("select e.handle25, e.de_logradouro, e.de_complemento, e.de_bairro, e.de_cidade,"
                                         " e.fk_uf, u.nm_sigla_uf from entidadeendereco e inner join uf u on u.handle25 = e.fk_uf"
                                         " where e.fk_entidade = :cod")),
        };
        return d;
    }();
    return d;
}

const TDescricaoCadastro& descricaoEnderecoEntidade()
{
    static const TDescricaoCadastro d = [] {
        TDescricaoCadastro d = dialogoEntidade(QStringLiteral("ENTIDADEENDERECO"), QStringLiteral("FN_CAD_PES_END_"),
                                               QStringLiteral("Cadastro de endereço da pessoa"));
        // FK_UF matters beyond this dialog: the person's address list reaches the state through an
        // inner join, so an address without one would not be listed.
        d.campos = {campo(QStringLiteral("DE_LOGRADOURO"), QStringLiteral("Logradouro")),
                    campo(QStringLiteral("DE_COMPLEMENTO"), QStringLiteral("Complemento")),
                    campo(QStringLiteral("DE_BAIRRO"), QStringLiteral("Bairro")),
                    campo(QStringLiteral("DE_CIDADE"), QStringLiteral("Cidade")),
                    ufEmGrade(QStringLiteral("Nome"))};
        return d;
    }();
    return d;
}

const TDescricaoCadastro& descricaoEmailEntidade()
{
    static const TDescricaoCadastro d = [] {
        TDescricaoCadastro d = dialogoEntidade(QStringLiteral("EMAILENTIDADE"), QStringLiteral("FN_CAD_PES_MAIL_"),
                                               QStringLiteral("Cadastro de email da pessoa"));
        // The type decides whether the e-mail is seen in the person's window, because the list
        // there joins tipoemail with an inner join and drops a row that has no match.
        d.campos = {campo(QStringLiteral("DE_EMAIL"), QStringLiteral("E-Mail")),
                    lista(QStringLiteral("FK_TIPOEMAIL"), QStringLiteral("Tipo de E-mail"),
                          QStringLiteral("select * from TIPOEMAIL where (FL_STATUS = 0 or HANDLE25 = :ATUAL) order by NM_TIPOEMAIL"),
                          QStringLiteral("HANDLE25"), QStringLiteral("NM_TIPOEMAIL"))};
        return d;
    }();
    return d;
}

const TDescricaoCadastro& descricaoTelefoneEntidade()
{
    static const TDescricaoCadastro d = [] {
        // The catalogue has no phone codes: the window tests the e-mail ones.
        TDescricaoCadastro d = dialogoEntidade(QStringLiteral("TELEFONEENTIDADE"), QStringLiteral("FN_CAD_PES_MAIL_"),
                                               QStringLiteral("Cadastro de telefone da pessoa"));
        // The number takes nine digits, as in 99999-9999, where the contact and the workplace take
        // eight without a hyphen. The type is needed for the phone to appear in the person's list,
        // which joins tipotelefone with an inner join.
        d.campos = {lista(QStringLiteral("FK_TIPOTELEFONE"), QStringLiteral("Tipo de telefone"),
                          QStringLiteral("select * from TIPOTELEFONE where (FL_STATUS = 0 or HANDLE25 = :ATUAL) order by NM_TIPOTELEFONE"),
                          QStringLiteral("HANDLE25"), QStringLiteral("NM_TIPOTELEFONE")),
                    mascara(QStringLiteral("NU_DDD"), QStringLiteral("DDD"), QStringLiteral("99;_")),
                    mascara(QStringLiteral("NU_TELEFONEENTIDADE"), QStringLiteral("Número"), QStringLiteral("99999-9999;_"))};
        return d;
    }();
    return d;
}

const TDescricaoCadastro& descricaoContatoEntidade()
{
    static const TDescricaoCadastro d = [] {
        TDescricaoCadastro d = dialogoEntidade(QStringLiteral("CONTATOENTIDADE"), QStringLiteral("FN_CAD_PES_CONTATO_"),
                                               QStringLiteral("Cadastro de contatos da pessoa jurídica"));
        // Both ends of the term take a date without a time. They are built apart, so each still
        // has to be placed in `d.campos` below to reach the dialog.
        TCampoTela inicio = campo(QStringLiteral("DT_INICIOMANDATO"), QStringLiteral("Início do mandato"), TTipoEditor::Data);
        TCampoTela fim = campo(QStringLiteral("DT_FIMMANDATO"), QStringLiteral("Fim do mandato"), TTipoEditor::Data);
        // The type's name column is NM_TIPOCONTATO although its table is TIPOCONTATOENTIDADE; in
        // the other type lists the column is the table's name after NM_. The ordering and the
        // shown column both depend on it.
        d.campos = {campo(QStringLiteral("NM_CONTATO"), QStringLiteral("Contato")),
                    mascara(QStringLiteral("NU_DDD"), QStringLiteral("DDD"), QStringLiteral("99;_")),
                    mascara(QStringLiteral("NU_TELEFONE"), QStringLiteral("Telefone"), QStringLiteral("99999999;_")),
                    campo(QStringLiteral("NU_RAMAL"), QStringLiteral("Ramal")),
                    lista(QStringLiteral("FK_TIPOCONTATOENTIDADE"), QStringLiteral("Tipo de contato"),
                          QStringLiteral("select * from TIPOCONTATOENTIDADE where (FL_STATUS = 0 or HANDLE25 = :ATUAL) order by NM_TIPOCONTATO"),
                          QStringLiteral("HANDLE25"), QStringLiteral("NM_TIPOCONTATO")),
                    inicio,
                    fim};
        return d;
    }();
    return d;
}

const TDescricaoCadastro& descricaoHistoricoEntidade()
{
    static const TDescricaoCadastro d = [] {
        TDescricaoCadastro d = dialogoEntidade(QStringLiteral("HISTORICOENTIDADE"), QStringLiteral("FN_CAD_PES_ANOTACAO_"),
                                               QStringLiteral("Cadastro de histórico da pessoa"));
        // Takes a date with a time. The person's history list also reads dh_evento, a separate
        // column that this dialog does not offer as a field.
        TCampoTela data = campo(QStringLiteral("DH_OCORRENCIA"), QStringLiteral("Ocorrência"), TTipoEditor::DataHora);
        // The person's history list reaches both the type and the priority through inner joins, so
        // a note needs the two to be listed. Its nu_corprioridade comes from the priority's row,
        // not from the note.
        d.campos = {campo(QStringLiteral("TX_EVENTO"), QStringLiteral("Anotação"), TTipoEditor::Memo),
                    lista(QStringLiteral("FK_TIPOHISTORICO"), QStringLiteral("Tipo de histórico"),
                          QStringLiteral("select * from TIPOHISTORICO where (FL_STATUS = 0 or HANDLE25 = :ATUAL) order by NM_TIPOHISTORICO"),
                          QStringLiteral("HANDLE25"), QStringLiteral("NM_TIPOHISTORICO")),
                    lista(QStringLiteral("FK_PRIORIDADEHISTENTIDADE"), QStringLiteral("Prioridade"),
                          QStringLiteral("select * from PRIORIDADEHISTENTIDADE where (FL_STATUS = 0 or HANDLE25 = :ATUAL)"
                                         " order by NM_PRIORIDADEHISTENTIDADE"),
                          QStringLiteral("HANDLE25"), QStringLiteral("NM_PRIORIDADEHISTENTIDADE")),
                    data};
        return d;
    }();
    return d;
}

const TDescricaoCadastro& descricaoEmpresa()
{
    static const TDescricaoCadastro d = [] {
        // Filled from scratch, since dialogoEntidade would put the company under the person's
        // screen code.
        TDescricaoCadastro d;
        d.nomeFormulario = QStringLiteral("Cadastro de empresa");
        d.nomeTabela = QStringLiteral("EMPRESA");
        d.sqlRegistro = QStringLiteral("SELECT * FROM EMPRESA WHERE HANDLE25 = :COD ");
        d.segNomeTela = QStringLiteral("FRM_CAD_EMPRESA");
        // No delete code: the catalogue has none, and no new-company code either.
        d.funcoes = {QStringLiteral("FN_CAD_EMPRESA_VISUALIZAR"), QStringLiteral("FN_CAD_EMPRESA_NOVO"),
                     QStringLiteral("FN_CAD_EMPRESA_ALTERAR"), QString()};
        // FL_TIPO holds M or F, unlike FL_CASAPROPRIA in the person, whose two values are 0 and
        // -1. The CNPJ is plain text here, while the person's goes through a mask.
        d.campos = {somenteLeitura(campo(QStringLiteral("HANDLE25"), QStringLiteral("Código"))),
                    campo(QStringLiteral("NM_EMPRESA"), QStringLiteral("Descrição")),
                    marcado(QStringLiteral("FL_TIPO"), QStringLiteral("Matriz?"), "M", "F"),
                    campo(QStringLiteral("NU_CNPJ"), QStringLiteral("CNPJ")),
                    campo(QStringLiteral("NU_INSC_MUNICIPAL"), QStringLiteral("Insc. Municipal")),
                    campo(QStringLiteral("DE_LOGRADOURO"), QStringLiteral("Logradouro")),
                    campo(QStringLiteral("DE_COMPLEMENTO"), QStringLiteral("Complemento")),
                    campo(QStringLiteral("DE_BAIRRO"), QStringLiteral("Bairro")),
                    campo(QStringLiteral("DE_CIDADE"), QStringLiteral("Cidade")),
                    ufEmGrade(QStringLiteral("Descrição"))};
        return d;
    }();
    return d;
}

const TDescricaoCadastro& descricaoUsuario()
{
    static const TDescricaoCadastro d = [] {
        TDescricaoCadastro d;
        d.nomeFormulario = QStringLiteral("Cadastro de usuário");
        d.nomeTabela = QStringLiteral("SEG_USUARIO");
        // The user is keyed by ID and names its generator; the descriptions keyed by HANDLE25 in
        // this file name none. `:COD` below is therefore compared with ID, the same column that
        // pesquisaUsuario uses as its key.
        d.nomeGeneratorID = QStringLiteral("GEN_SEG_USUARIO_ID");
        d.sqlRegistro = QStringLiteral("SELECT * FROM SEG_USUARIO WHERE ID = :COD ");
        d.segNomeTela = QStringLiteral("FRM_CAD_SEGUSUARIO");
        d.funcoes = TFuncoesTela::doRadical(QStringLiteral("FN_CAD_SEGUSUARIO_"));
        TCampoTela senha = campo(QStringLiteral("DE_SENHA"), QStringLiteral("Senha"), TTipoEditor::Senha);
        // The profile list is keyed by ID too and has no status condition, so each profile is
        // offered.
        d.campos = {campo(QStringLiteral("NM_LOGIN"), QStringLiteral("Descrição")), senha,
                    lista(QStringLiteral("SEG_PERFIL_ID"), QStringLiteral("Perfil usuário"),
                          QStringLiteral("select * from SEG_PERFIL order by NM_PERFIL"), QStringLiteral("ID"),
                          QStringLiteral("NM_PERFIL"))};
        return d;
    }();
    return d;
}

// Sets no sqlBase, so the window has to supply the statement. That statement must return HANDLE25,
// the key of the search, and NM_ENTIDADE, the one column described.
const TDescricaoPesquisa& pesquisaEntidade()
{
    static const TDescricaoPesquisa p = [] {
        TDescricaoPesquisa p;
        p.titulo = QStringLiteral("Pesquisa de entidade");
        p.segNomeTela = QStringLiteral("FRM_CAD_PESSOA");
        p.funcaoPesquisar = QStringLiteral("FN_CAD_PESSOA_PESQUISAR");
        p.campoChave = QStringLiteral("HANDLE25");
        p.colunas = {{QStringLiteral("NM_ENTIDADE"), QStringLiteral("Descrição"), {}}};
        return p;
    }();
    return p;
}

// Sets no sqlBase either. The statement needs more than SEG_USUARIO: NM_PERFIL belongs to
// SEG_PERFIL, reached through SEG_PERFIL_ID, and NM_SITUACAO has to be returned under that name as
// well.
const TDescricaoPesquisa& pesquisaUsuario()
{
    static const TDescricaoPesquisa p = [] {
        TDescricaoPesquisa p;
        p.titulo = QStringLiteral("Pesquisa de Usuário");
        p.segNomeTela = QStringLiteral("FRM_CAD_SEGUSUARIO");
        p.funcaoPesquisar = QStringLiteral("FN_CAD_SEGUSUARIO_PESQUISAR");
        p.campoChave = QStringLiteral("ID");
        p.colunas = {{QStringLiteral("ID"), QStringLiteral("Cód."), {}},
                     {QStringLiteral("NM_LOGIN"), QStringLiteral("Nome"), {}},
                     {QStringLiteral("NM_PERFIL"), QStringLiteral("Perfil"), {}},
                     {QStringLiteral("NM_SITUACAO"), QStringLiteral("Situação"), {}}};
        return p;
    }();
    return p;
}

const TDescricaoPesquisa& pesquisaEmpresa()
{
    static const TDescricaoPesquisa p = [] {
        // Carries no screen code or function, though the company's record has them. A window that
        // is to test a right must be given both, as Tfrm_pesq_VORAN_TABPRECOHORARIO is by its
        // caller.
        TDescricaoPesquisa p = pesquisaSemTela(QStringLiteral("Pesquisa de empresa"), QStringLiteral("select * from empresa"));
        p.colunas = {{QStringLiteral("NM_EMPRESA"), QStringLiteral("Descrição"), {}},
                     {QStringLiteral("FL_TIPO"), QStringLiteral("Tipo"), {}}};
        return p;
    }();
    return p;
}

// The select has no `where`, so a condition added to it would have to bring its own, while the
// contact, history and phone searches take one that starts with ` and`.
const TDescricaoPesquisa& pesquisaEmailEntidade()
{
    static const TDescricaoPesquisa p =
        pesquisaSemTela(QStringLiteral("Pesquisa de E-mail da entidade"), QStringLiteral("select * from EMAILENTIDADE"));
    return p;
}

// `where 0 = 0 ` is true for each row and leaves room for an appended ` and ...`. Until one is
// added, the select covers the contacts of every person.
const TDescricaoPesquisa& pesquisaContatoEntidade()
{
    static const TDescricaoPesquisa p = pesquisaSemTela(QStringLiteral("Pesquisa de Contato da entidade"),
                                                        QStringLiteral("select * from CONTATOENTIDADE where 0 = 0 "));
    return p;
}

// Reads the table alone, so the result has the keys of the type and the priority but not their
// names, which the person's own list joins in. Appending ` and FK_ENTIDADE = ...` keeps it to one
// person.
const TDescricaoPesquisa& pesquisaHistoricoEntidade()
{
    static const TDescricaoPesquisa p = pesquisaSemTela(QStringLiteral("Pesquisa de Histórico da entidade"),
                                                        QStringLiteral("select * from HISTORICOENTIDADE where 0 = 0 "));
    return p;
}

// The key is HANDLE25, the column by which descricaoTelefoneEntidade loads its record, so a chosen
// phone can be opened in that dialog. The type comes as FK_TIPOTELEFONE, without its name.
const TDescricaoPesquisa& pesquisaTelefoneEntidade()
{
    static const TDescricaoPesquisa p = pesquisaSemTela(QStringLiteral("Pesquisa de Telefone da entidade"),
                                                        QStringLiteral("select * from TELEFONEENTIDADE where 0 = 0 "));
    return p;
}
