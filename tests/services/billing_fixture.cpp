/*
 * Prepares the database rows and settings that service tests start from, and records what the code
 * under test asks of the cashier. The constructor gives `helper` an attachment separate from the
 * one the test's own SQL uses, so each side sees the other's rows after a commit. For that reason
 * `linhas` and `executar` commit before they return, and `valor` reads through `linhas`. The row
 * builders draw an id, insert with it and return it, and callers chain them: a user, then a
 * general register, then an operator register.
 */
#include "tests/services/billing_fixture.h"

#include "platform/fb/database.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"

namespace qv::test {

// ScriptedCaixaPrompts ----------------------------------------------------------------------

bool ScriptedCaixaPrompts::confirmar(const QString& prPergunta)
{
    // Recorded before an answer is looked up, so a question nobody scripted still shows up in the
    // list.
    perguntas.push_back(prPergunta);
    // Taking the front of an empty deque is undefined, so an unscripted question takes the
    // refusing branch instead.
    if (respostas.empty()) return false;
    const bool sim = respostas.front();
    respostas.pop_front();
    return sim;
}

void ScriptedCaixaPrompts::avisar(const QString& prMensagem) { avisos.push_back(prMensagem); }

QString ScriptedCaixaPrompts::abrirCaixaOperador(std::int64_t prCodOperador)
{
    aberturas.push_back(prCodOperador);
    return caixaAberto;
}

bool ScriptedCaixaPrompts::novaAnotacao(const QString& prCodCaixaOperador)
{
    // The dialog variant receives no text, so a marker fills that place and the last field stays
    // empty: register 12 gives "12|<dialog>|", which differs from what `gravarAnotacao` records.
    anotacoes.push_back(prCodCaixaOperador + QStringLiteral("|<dialog>|"));
    return anotacaoSalva;
}

bool ScriptedCaixaPrompts::gravarAnotacao(const QString& prCodCaixaOperador, const QString& prAnotacao,
                                          bool prFlagAutomatica)
{
    // An automatic note "abc" on register 12 is kept as "12|abc|1", and a manual one ends in 0.
    anotacoes.push_back(prCodCaixaOperador + u'|' + prAnotacao + u'|' + (prFlagAutomatica ? u'1' : u'0'));
    return anotacaoSalva;
}

// BillingTest -------------------------------------------------------------------------------

BillingTest::BillingTest()
    : helper([](const QString&) {}, [] { return QStringLiteral("100000000000000"); })
{
    // The helper gets its database before `parametros` is built on it, which is why `parametros`
    // is an optional filled in the body.
    helper.setDatabase(std::shared_ptr<qv::fb::Database>(banco.attachAnother()));
    parametros.emplace(helper, *funcoes);
}

qv::fb::Value BillingTest::valor(const QString& sql, const Params& params)
{
    // Reads the first column of the first row. Without a row the result is a default Value, so a
    // caller cannot tell a missing row from an empty column.
    const auto rows = linhas(sql, params);
    return rows.empty() ? qv::fb::Value() : rows.front().front();
}

std::vector<std::vector<qv::fb::Value>> BillingTest::linhas(const QString& sql, const Params& params)
{
    qv::fb::Transaction tr(banco.database());
    qv::fb::Statement st(tr, sql);
    st.setParams(params);
    st.open();
    // The rows are taken out before the commit, because ending a Firebird transaction closes its
    // cursors.
    auto rows = st.fetchAll();
    tr.commit();
    return rows;
}

void BillingTest::executar(const QString& sql, const Params& params)
{
    qv::fb::Transaction tr(banco.database());
    qv::fb::Statement st(tr, sql);
    st.setParams(params);
    st.execute();
    // Until this commit the helper's attachment cannot see the change. Tests also send DDL through
    // here, which Firebird carries out at commit.
    tr.commit();
}

void BillingTest::setParametroFlag(const char* nome, bool ligado)
{
    // Matching on the name lets a test switch a parameter that already exists without adding a
    // second row; FL_STATUS is written as 0 in both cases.
    executar(QStringLiteral("update or insert into PARAMETROSIS (HANDLE25, NM_PARAMETROSIS, FL_PARAMFLAG, FL_STATUS) "
                            "values (:H, :NOME, :FLAG, 0) matching (NM_PARAMETROSIS)"),
             {{QStringLiteral("H"), helper.getGenerator(QStringLiteral("PARAMETROSIS"))},
              {QStringLiteral("NOME"), QString::fromLatin1(nome)},
              {QStringLiteral("FLAG"), ligado ? 1 : 0}});
}

void BillingTest::setCidadeNFS(const QString& cidade)
{
    funcoes->setINIParam(funcoes->getFileNameConfApplication(), QStringLiteral("NFS"), QStringLiteral("CIDADE"), cidade);
}

std::int64_t BillingTest::novoUsuario(const QString& login)
{
    // The id is drawn before the insert so that it can be returned. RDB$DATABASE has exactly one
    // row, so one number is drawn, and generators stand outside transactions: a failed insert does
    // not give it back.
    const std::int64_t id = valor(QStringLiteral("select gen_id(GEN_SEG_USUARIO_ID, 1) from RDB$DATABASE")).asInt64();
    // Users of the operators' profile; no test logs in, so the password stays empty.
    executar(QStringLiteral("insert into SEG_USUARIO (ID, SEG_PERFIL_ID, NM_LOGIN, DE_SENHA, GEN_SITUACAO_ID) "
                            "values (:ID, 4, :LOGIN, '', 1)"),
             {{QStringLiteral("ID"), id}, {QStringLiteral("LOGIN"), login}});
    return id;
}

std::int64_t BillingTest::novoCaixaGeral(const QDateTime& abertura, std::int64_t usuario)
{
    const std::int64_t id = valor(QStringLiteral("select gen_id(GEN_FIN_CAIXA_ID, 1) from RDB$DATABASE")).asInt64();
    // The opening time comes from the caller because tests expect it in results, such as 20260305
    // in a file name. DH_FECHAMENTO is not set, so the register starts open.
    executar(QStringLiteral("insert into FIN_CAIXA (ID, SEG_USUARIO_ID_ABERTURA, DH_ABERTURA, GEN_SITUACAO_ID) "
                            "values (:ID, :USUARIO, :DH, 1)"),
             {{QStringLiteral("ID"), id}, {QStringLiteral("USUARIO"), usuario}, {QStringLiteral("DH"), abertura}});
    return id;
}

std::int64_t BillingTest::novoCaixaOperador(std::int64_t caixaGeral, std::int64_t usuario)
{
    const std::int64_t id =
        valor(QStringLiteral("select gen_id(GEN_FIN_CAIXAOPERADOR_ID, 1) from RDB$DATABASE")).asInt64();
    // Opens now with an opening amount of zero, so a closing amount comes from the entries a test
    // adds.
    executar(QStringLiteral("insert into FIN_CAIXAOPERADOR (ID, FIN_CAIXA_ID, DH_ABERTURA, VL_ABERTURA, SEG_USUARIO_ID, "
                            "GEN_SITUACAO_ID) values (:ID, :GERAL, current_timestamp, 0, :USUARIO, 1)"),
             {{QStringLiteral("ID"), id}, {QStringLiteral("GERAL"), caixaGeral}, {QStringLiteral("USUARIO"), usuario}});
    return id;
}

std::int64_t BillingTest::novoProduto(const QString& nome)
{
    const std::int64_t id = valor(QStringLiteral("select gen_id(GEN_FAT_PRODUTO_ID, 1) from RDB$DATABASE")).asInt64();
    executar(QStringLiteral("insert into FAT_PRODUTO (ID, NM_PRODUTO, GEN_SITUACAO_ID, FIN_PLCONTA_ID) "
                            "values (:ID, :NOME, 1, 2)"),
             {{QStringLiteral("ID"), id}, {QStringLiteral("NOME"), nome}});
    return id;
}

std::int64_t BillingTest::novoContratoComCredenciado(std::int64_t produto, int forma, const QDate& inicio, int diaVenc,
                                                     qv::Currency valorContrato, std::int64_t saldo)
{
    // Person, contract and credentialed person are inserted in that order, so a row exists before
    // another refers to it. Each insert commits alone, and a failure halfway leaves the earlier
    // rows in place.
    const std::int64_t entidade = valor(QStringLiteral("select gen_id(GEN_PES_PESSOA_ID, 1) from RDB$DATABASE")).asInt64();
    executar(QStringLiteral("insert into ENTIDADE (HANDLE25, ID, NM_ENTIDADE, FL_STATUS, FK_TIPOPESSOA) "
                            "values (:H, :ID, 'MENSALISTA', 0, 'I000000000000000000000001')"),
             {{QStringLiteral("H"), helper.getGenerator(QStringLiteral("ENTIDADE"))}, {QStringLiteral("ID"), entidade}});
    const std::int64_t contrato = valor(QStringLiteral("select gen_id(GEN_FAT_CONTRATO_ID, 1) from RDB$DATABASE")).asInt64();
    executar(QStringLiteral("insert into FAT_CONTRATO (ID, PES_PESSOA_ID, DT_INICIO, DH_EMISSAO, NU_DIA_VENC, "
                            "VL_CONTRATO, FAT_PRODUTO_ID, GEN_SITUACAO_ID) "
                            "values (:ID, :P, :INICIO, current_timestamp, :DIA, :VL, :PROD, 1)"),
             {{QStringLiteral("ID"), contrato},
              {QStringLiteral("P"), entidade},
              {QStringLiteral("INICIO"), inicio},
              {QStringLiteral("DIA"), diaVenc},
              {QStringLiteral("VL"), valorContrato},
              {QStringLiteral("PROD"), produto}});
    // This id is drawn inside the insert because it is not returned; a test finds the row through
    // the contract id, stored here in FAT_CONTRATO_ID.
    executar(QStringLiteral("insert into ACS_CREDENCIADO (ID, PES_PESSOA_ID, FAT_CONTRATO_ID, ACS_FCA_ID, "
                            "VL_SALDOACESSOS, DT_INICIO, NU_ACESSOSSIMULTANEOS, DH_CRIADO, GEN_SITUACAO_ID) "
                            "values (gen_id(GEN_ACS_CREDENCIADO_ID, 1), :P, :C, :F, :S, :INICIO, 1, current_timestamp, 1)"),
             {{QStringLiteral("P"), entidade},
              {QStringLiteral("C"), contrato},
              {QStringLiteral("F"), forma},
              {QStringLiteral("S"), saldo},
              {QStringLiteral("INICIO"), inicio}});
    return contrato;
}

std::unique_ptr<TDBFuncoesFIB> BillingTest::novoHelper()
{
    // Built like the fixture's own helper but on a new attachment to the same database, so two
    // threads do not share a connection. It sees what the test has committed.
    auto outro = std::make_unique<TDBFuncoesFIB>([](const QString&) {}, [] { return QStringLiteral("100000000000000"); });
    outro->setDatabase(std::shared_ptr<qv::fb::Database>(banco.attachAnother()));
    return outro;
}

}  // namespace qv::test
