/*
 * Holds the data rules behind the people and user windows, and the SQL of their searches. The
 * record classes hand a description to TRegistroCadastro and override its hooks for defaults,
 * checks and links between tables. The kinds ticked for a person sit in FTipos: validarDados
 * requires at least one and depoisGravar turns them into rows. Passwords take a similar path, left
 * by setSenhas and hashed in validarDados. The two montarPesquisa functions only build text and
 * parameters; they run nothing.
 */
#include "backoffice/people/registros_cadastro.h"

#include "backoffice/framework/cadastro_mensagens.h"
#include "backoffice/people/descricoes_cadastro.h"
#include "core/un_dbfuncoesFIB.h"
#include "core/un_funcoes.h"
#include "core/un_parametro.h"
#include "core/un_password_hash.h"
#include "platform/fb/statement.h"

using qv::fb::DataSet;
using qv::fb::Value;

// Person --------------------------------------------------------------------------------------

TRegistroEntidade::TRegistroEntidade(TAmbienteCadastro& ambiente) : TRegistroCadastro(ambiente, descricaoEntidade()) {}

// Code of the "customer" kind, taken from the system parameters. It is empty when there is no
// parameters object or the parameter is blank, and callers must allow for that; the next three
// getters work the same way.
QString TRegistroEntidade::chaveCliente() const
{
    return ambiente().parametros ? ambiente().parametros->getParamTipoEntidadeCliente().trimmed() : QString();
}

QString TRegistroEntidade::chaveFornecedor() const
{
    return ambiente().parametros ? ambiente().parametros->getParamTipoEntidadeFornecedor().trimmed() : QString();
}

QString TRegistroEntidade::chaveFuncionario() const
{
    return ambiente().parametros ? ambiente().parametros->getParamTipoEntidadeFuncionario().trimmed() : QString();
}

QString TRegistroEntidade::chavePessoaFisica() const
{
    return ambiente().parametros ? ambiente().parametros->getParamTipoPessoaFisica().trimmed() : QString();
}

// Derives the ticks from the rows of the kinds table. A missing or closed data set gives no kinds
// rather than an error.
TRegistroEntidade::Tipos TRegistroEntidade::tiposGravados() const
{
    Tipos tipos;
    const DataSet* ds = dataSet(DepEntidade::kTipos);
    if (!ds || !ds->isOpen()) return tipos;
    const int coluna = ds->fieldIndex(QStringLiteral("FK_TIPOENTIDADE"));
    const QString cliente = chaveCliente(), fornecedor = chaveFornecedor(), funcionario = chaveFuncionario();
    for (const qv::fb::Row& linha : ds->rows()) {
        const QString tipo = linha[size_t(coluna)].asString().trimmed();
        // A blank kind would equal the empty code of a kind that has no parameter and tick it
        // wrongly.
        if (tipo.isEmpty()) continue;
        // Accumulated with |=, so a later row of another kind does not clear a tick already found.
        tipos.cliente |= tipo == cliente;
        tipos.fornecedor |= tipo == fornecedor;
        tipos.funcionario |= tipo == funcionario;
    }
    return tipos;
}

void TRegistroEntidade::novoRegistro()
{
    // ID comes from a generator and is separate from HANDLE25, the key that the person's dependent
    // rows refer to.
    definirValor(QStringLiteral("ID"), novoID(QStringLiteral("GEN_PES_PESSOA_ID")));
}

bool TRegistroEntidade::validarDados()
{
    // Checked before emEdicao, because the ticks live outside the person's row: they must be valid
    // even when that row itself is not being edited.
    if (!FTipos.cliente && !FTipos.fornecedor && !FTipos.funcionario) {
        TFuncoes::msgAvisoOK(kSemTipoEntidade);
        apontarCampo(QStringLiteral("cxCbxCliente"));
        return false;
    }
    // The required fields matter only while the row is in edit; otherwise there is nothing new in
    // them to check.
    if (!emEdicao()) return true;
    return exigidosPreenchidos(
        {{QStringLiteral("NM_ENTIDADE"), QStringLiteral("Nome da entidade"), QStringLiteral("edtNM_ENTIDADE"), true},
         {QStringLiteral("FK_TIPOPESSOA"), QStringLiteral("Tipo de pessoa"), QStringLiteral("cbxFK_TIPOPESSOA")}});
}

bool TRegistroEntidade::depoisGravar()
{
    // The person's key, which both the kind rows and the dependent tables below need as their
    // link.
    const Value pessoa = valor(QStringLiteral("HANDLE25"));
    DataSet& tipos = *dataSet(DepEntidade::kTipos);
    // Brings the stored kinds in line with the ticks. Say a customer row exists and only supplier
    // is ticked: customer exists but is unmarked, so it is deleted; supplier is marked but absent,
    // so it is appended; employee is neither, so nothing happens.
    const std::pair<QString, bool> desejados[] = {
        {chaveCliente(), FTipos.cliente}, {chaveFornecedor(), FTipos.fornecedor}, {chaveFuncionario(), FTipos.funcionario}};
    for (const auto& [chave, marcado] : desejados) {
        // A kind with no code configured is left alone: there is no value to look for or to write.
        if (chave.isEmpty()) continue;
        const bool existe = tipos.locate(QStringLiteral("FK_TIPOENTIDADE"), chave);
        if (existe && !marcado) {
            tipos.deleteRecord();
        } else if (!existe && marcado) {
            tipos.append();
            // Each kind row needs a HANDLE25 of its own besides the link to the person.
            tipos.setFieldValue(QStringLiteral("HANDLE25"), novoHandle25(QStringLiteral("ENTIDADETIPO")));
            tipos.setFieldValue(QStringLiteral("FK_TIPOENTIDADE"), chave);
            tipos.setFieldValue(QStringLiteral("FK_ENTIDADE"), pessoa);
            tipos.setFieldValue(QStringLiteral("FL_STATUS"), 0);
            tipos.post();
        }
    }
    // The one-per-person tables get their link here. Only rows still being inserted are touched,
    // so stored ones keep theirs, and a table with no new row is not changed. The value is set but
    // not posted in this method.
    for (const QString& tabela : {DepEntidade::kFisica, DepEntidade::kJuridica, DepEntidade::kConjuge, DepEntidade::kTrabalho}) {
        DataSet& ds = *dataSet(tabela);
        if (ds.state() == DataSet::State::Insert) ds.setFieldValue(QStringLiteral("FK_ENTIDADE"), pessoa);
    }
    return true;
}

// AQ_FOTO is a text blob of one byte per character: the picture's bytes go in as those
// characters and come back the same.
QByteArray TRegistroEntidade::foto() const
{
    const qv::fb::Value v = valor(QStringLiteral("AQ_FOTO"), DepEntidade::kFisica);
    // A NULL column gives an empty array, the same value that definirFoto takes to mean no
    // picture.
    return v.isNull() ? QByteArray() : v.asString().toLatin1();
}

bool TRegistroEntidade::definirFoto(const QByteArray& imagem)
{
    // An empty array is stored as NULL. Latin-1 is what keeps one character per byte: 0xFF becomes
    // U+00FF and returns as 0xFF, while UTF-8 would write that character back as two bytes.
    return definirValor(QStringLiteral("AQ_FOTO"), imagem.isEmpty() ? qv::fb::Value() : qv::fb::Value(QString::fromLatin1(imagem)),
                        DepEntidade::kFisica);
}

bool TRegistroEntidade::podeExcluir()
{
    // Contracts refer to the person by ID, not by HANDLE25. One contract in situation 1 is enough
    // to refuse the deletion, hence "first 1".
    const auto contrato = primeiroValor(ambiente().db,
                              QStringLiteral("select first 1 ID from FAT_CONTRATO"
                                             " where PES_PESSOA_ID = :PESSOA and GEN_SITUACAO_ID = 1"),
                              {{QStringLiteral("PESSOA"), valor(QStringLiteral("ID")).asInt64()}});
    if (!contrato) return true;
    TFuncoes::msgAvisoOK(comSuporte(kContratoAtivo));
    return false;
}

// Dialog rows of a person ---------------------------------------------------------------------

namespace {

// Maps the kind of row to the description handed to the base constructor. Historico leaves the
// switch and takes the final return, which also gives the function a result for a value outside
// the cases.
const TDescricaoCadastro& descricaoFilho(TRegistroFilhoEntidade::Tipo tipo)
{
    switch (tipo) {
    case TRegistroFilhoEntidade::Tipo::Endereco: return descricaoEnderecoEntidade();
    case TRegistroFilhoEntidade::Tipo::Email: return descricaoEmailEntidade();
    case TRegistroFilhoEntidade::Tipo::Telefone: return descricaoTelefoneEntidade();
    case TRegistroFilhoEntidade::Tipo::Contato: return descricaoContatoEntidade();
    case TRegistroFilhoEntidade::Tipo::Historico: break;
    }
    return descricaoHistoricoEntidade();
}

}  // namespace

TRegistroFilhoEntidade::TRegistroFilhoEntidade(TAmbienteCadastro& ambiente, Tipo tipo)
    : TRegistroCadastro(ambiente, descricaoFilho(tipo)), FTipo(tipo)
{
}

void TRegistroFilhoEntidade::depoisAbrirDataSet()
{
    // Remembers the owner of the row just opened, so that validarDados can write the link again.
    // With no row, FEntidade keeps what it had.
    if (temRegistro()) FEntidade = valor(QStringLiteral("FK_ENTIDADE")).asString().trimmed();
}

bool TRegistroFilhoEntidade::validarDados()
{
    // A phone gets its link on each save, edits included, provided the owner is known; the other
    // kinds get it only on insert. Editing an address therefore leaves FK_ENTIDADE alone, while
    // editing a phone sets it again from FEntidade.
    const bool vincular = FTipo == Tipo::Telefone ? !FEntidade.isEmpty() : inserindo();
    if (vincular) definirValor(QStringLiteral("FK_ENTIDADE"), FEntidade);
    if (!inserindo()) return true;
    // A note is stamped with the database server's clock, not the workstation's, and only on
    // insert: editing it later keeps the original moment.
    if (FTipo == Tipo::Historico) definirValor(QStringLiteral("DH_EVENTO"), ambiente().db.getDataHoraServidor());
    // Required fields are checked here for e-mails only, and only for new ones, as edits have
    // already returned above.
    if (FTipo != Tipo::Email) return true;
    return exigidosPreenchidos({{QStringLiteral("DE_EMAIL"), QStringLiteral("E-mail"), QStringLiteral("edtDE_EMAIL"), true},
                                {QStringLiteral("FK_TIPOEMAIL"), QStringLiteral("Tipo de E-mail"), QStringLiteral("cbxFK_TIPOEMAIL")}});
}

// User ----------------------------------------------------------------------------------------

TRegistroUsuario::TRegistroUsuario(TAmbienteCadastro& ambiente) : TRegistroCadastro(ambiente, descricaoUsuario()) {}

// Must run before validarDados, which works on these two copies and not on the record's field; the
// user window calls it from transferirCampos.
void TRegistroUsuario::setSenhas(const QString& senha, const QString& confirmacao)
{
    FSenha = senha;
    FConfirmacao = confirmacao;
}

bool TRegistroUsuario::validarDados()
{
    // An empty password means "keep the present one" for an existing user, so DE_SENHA is not
    // hashed again; a new user cannot be saved without one.
    if (FSenha.isEmpty()) {
        if (!inserindo()) return true;
        TFuncoes::msgAvisoOK(msgPreencherCampo(QStringLiteral("Senha")));
        apontarCampo(QStringLiteral("edtDE_SENHA"));
        return false;
    }
    // Compared as the login will receive them.
    if (FSenha != FConfirmacao) {
        TFuncoes::msgAvisoOK(comSuporte(kSenhasDiferentes));
        apontarCampo(QStringLiteral("edtDE_SENHA"));
        return false;
    }
    // Reached only when both texts agree. The hash replaces whatever DE_SENHA held.
    definirValor(QStringLiteral("DE_SENHA"), hashSenha(FSenha));
    return true;
}

// Searches ------------------------------------------------------------------------------------

TConsultaPesquisa montarPesquisaEntidade(const TFiltroEntidade& filtro, const QString& chaveCliente,
                                         const QString& chaveFornecedor, const QString& chaveFuncionario)
{
    // The text is put together in clause order: select, the join of the chosen key, where, the
    // key's condition, the kinds, order by. Typed values and kind codes go in as parameters, not
    // as text.
    TConsultaPesquisa c;
    const QString valor = filtro.valor.trimmed();
    c.sql = QStringLiteral("select a.handle25, a.nm_entidade from entidade a");
    // Kept apart because the switch may still add a join, which has to come before the where
    // clause.
    QString condicao;
    switch (filtro.chave) {
    case TFiltroEntidade::Todos: break;
    case TFiltroEntidade::Nome:
        condicao = QStringLiteral(" and a.nm_entidade like :VALOR");
        // Prefix search: "MAR" becomes "MAR%". An empty value becomes "%", which matches any name
        // that is not NULL.
        c.parametros.emplace_back(QStringLiteral("VALOR"), valor + QLatin1Char('%'));
        break;
    case TFiltroEntidade::CpfCnpj:
        if (valor.size() == 11) {
            c.sql += QStringLiteral(" inner join entidadefisica b on b.fk_entidade = a.handle25");
            condicao = QStringLiteral(" and b.nu_cpf = :VALOR");
        } else if (valor.size() == 14) {
            c.sql += QStringLiteral(" inner join entidadejuridica b on b.fk_entidade = a.handle25");
            condicao = QStringLiteral(" and b.de_cnpj = :VALOR");
        }
        // The parameter is added only together with its condition, so the list never holds a VALOR
        // that the SQL does not mention.
        if (!condicao.isEmpty()) c.parametros.emplace_back(QStringLiteral("VALOR"), valor);
        break;
    case TFiltroEntidade::Telefone:
        c.sql += QStringLiteral(" inner join telefoneentidade b on b.fk_entidade = a.handle25");
        condicao = QStringLiteral(" and b.nu_telefoneentidade = :VALOR");
        c.parametros.emplace_back(QStringLiteral("VALOR"), valor);
        break;
    case TFiltroEntidade::Bairro:
        c.sql += QStringLiteral(" inner join entidadeendereco b on b.fk_entidade = a.handle25");
        condicao = QStringLiteral(" and b.de_bairro like :VALOR");
        // Unlike the name, no % is added: the text is matched as typed, and wildcards work only if
        // the user enters them.
        c.parametros.emplace_back(QStringLiteral("VALOR"), valor);
        break;
    case TFiltroEntidade::MatriculaFuncionario:
        c.sql += QStringLiteral(" inner join entidadefisicarh b on b.fk_entidade = a.handle25");
        condicao = QStringLiteral(" and b.NU_FICHARH = :VALOR");
        c.parametros.emplace_back(QStringLiteral("VALOR"), valor);
        break;
    }
    c.sql += QStringLiteral(" where a.FL_STATUS = 0") + condicao;
    // This order decides the numbering of the parameters below.
    const std::pair<bool, QString> tipos[] = {{filtro.tipos.funcionario, chaveFuncionario},
                                              {filtro.tipos.cliente, chaveCliente},
                                              {filtro.tipos.fornecedor, chaveFornecedor}};
    QStringList alternativas;
    for (const auto& [marcado, chave] : tipos) {
        if (!marcado) continue;
        // Numbered by position among the ticked kinds, so names stay unique and without gaps. With
        // customer and supplier ticked, customer becomes TIPO1 and supplier TIPO2.
        const QString nome = QStringLiteral("TIPO%1").arg(alternativas.size() + 1);
        alternativas.append(QStringLiteral("c.fk_tipoentidade = :") + nome);
        c.parametros.emplace_back(nome, chave);
    }
    // With no kind ticked the whole clause is left out, so people of any kind, or of none, are
    // listed.
    if (!alternativas.isEmpty()) {
        // A kind row holding '0' passes whichever boxes are ticked. It is a literal, so it needs
        // no parameter.
        alternativas.append(QStringLiteral("c.fk_tipoentidade = '0'"));
        // Once per person, whatever number of its kinds are ticked.
        c.sql += QStringLiteral(" and exists (select 1 from entidadetipo c where c.fk_entidade = a.handle25 and (")
                 + alternativas.join(QStringLiteral(" or ")) + QStringLiteral("))");
    }
    c.sql += QStringLiteral(" order by a.nm_entidade");
    return c;
}

TConsultaPesquisa montarPesquisaUsuario(bool listarExcluidos)
{
    // Situation 1 alone by default, 1 and 2 when deleted users are asked for. Both joins are
    // inner, so a user whose profile or situation row is absent does not appear. There is nothing
    // to bind, hence the empty parameter list.
    return {QStringLiteral("select su.ID, su.NM_LOGIN, su.GEN_SITUACAO_ID, sp.NM_PERFIL, gs.NM_SITUACAO"
                           " from SEG_USUARIO su inner join SEG_PERFIL sp on sp.ID = su.SEG_PERFIL_ID"
                           " inner join GEN_SITUACAO gs on gs.ID = su.GEN_SITUACAO_ID where su.GEN_SITUACAO_ID ")
                + (listarExcluidos ? QStringLiteral("in (1, 2)") : QStringLiteral("= 1")),
            {}};
}

bool existeRelacao(TDBFuncoesFIB& db, const QString& nome)
{
    // RDB$RELATIONS is Firebird's catalogue of tables and views. Names created without quotes are
    // stored there in upper case, so the argument is converted first: "entidade" is looked up as
    // "ENTIDADE". A name created in quotes with lower-case letters would not be found.
    return primeiroValor(db, QStringLiteral("select 1 from RDB$RELATIONS where RDB$RELATION_NAME = :NOME"),
               {{QStringLiteral("NOME"), nome.trimmed().toUpper()}})
        .has_value();
}
