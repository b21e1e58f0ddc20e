/*
 * Gives database tests ready-made rows and the objects under test, on top of a per-test
 * installation. A test class derived from AcessoTest shares one static database with the other
 * tests of its suite, while the settings object, the parameters and the access functions are built
 * anew for each test. Row builders take a key from the server, insert with it and hand the key
 * back, so the result of one call feeds the next: product, person, contract, credential, link.
 * Reads and writes go through linhas and executar, which commit before returning, so the code
 * under test and other attachments can see the rows at once. Nothing here deletes rows between
 * tests.
 */
#pragma once
// What the access and parking functions work on in these tests: a database with the whole
// schema, built once per test program by the real builders, an installation of its own
// (CONFIG.INI and the text log), and the rows of credentialed persons with their cards.
// Each test writes rows with keys of its own, so that tests sharing the database never see
// each other's rows.

#include "core/un_dbfuncoesFIB.h"
#include "core/un_funcoes.h"
#include "core/un_parametro.h"
#include "platform/fb/database.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "platform/fb/value.h"
#include "services/un_FuncoesAcesso.h"
#include "services/un_FuncoesVoran.h"
#include "tests/support/instalacao_teste.h"
#include "tests/support/schema_fixture.h"
#include "tests/support/schema_model.h"
#include "tests/support/test_database.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace qv::test {

using Params = qv::fb::Params;

// The rows of one card and the persons linked to it.
struct CartaoSemeado {
    QString numero;
    std::int64_t cartao = 0;                 // ACS_SMARTCARD.ID
    std::vector<std::int64_t> credenciados;  // ACS_CREDENCIADO.ID, in the order given
    // This list, credenciados and contratos run in parallel: index i in each belongs to the i-th
    // Pessoa passed to novoCartaoCredenciado.
    std::vector<std::int64_t> links;         // ACS_CRED_SMARTCARD.ID, one per person
    std::vector<std::int64_t> contratos;     // FAT_CONTRATO.ID, one per person
    QString tabelaProduto;                   // price table of the contracts' billing product
};

// One person to link to a card.
struct Pessoa {
    int forma = 1;                    // ACS_FCA_ID
    // Negative values lie in the past. With the default of -30 and a server date of 31 March,
    // DT_INICIO becomes 1 March.
    int inicioDias = -30;             // DT_INICIO, days from the server's date
    // 0 means the validity date is today and -1 means it was yesterday; leaving it empty stores
    // null rather than a far-off date.
    std::optional<int> validadeDias = std::nullopt;  // DT_VALIDADE, days from the server's date; none: null
    int situacaoLink = 1;             // ACS_CRED_SMARTCARD.GEN_SITUACAO_ID
    // This situation is a text key, unlike the integer situations of the link and the contract,
    // and is written to a separate table. The three can be set independently to test one blocked
    // state at a time.
    const char* situacaoCartaoContrato = "I000000000000000000000001";  // VORAN_CONTRATO_SMARTCARD.FK_SITUACAO
    int situacaoContrato = 1;         // FAT_CONTRATO.GEN_SITUACAO_ID
    std::int64_t saldo = 0;           // VL_SALDOACESSOS
};

// An installation of its own: the program in <tmp>/BIN, "path.ini" naming <tmp> as the base
// folder, an empty CONFIG.INI and a private registry file.
class InstalacaoTest : public ::testing::Test {
protected:
    // Writes a "CONFIG.INI" setting.
    void setIni(const char* secao, const char* chave, const QString& valor)
    {
        // The file name is asked of this test's own TFuncoes, so a setting written here goes to
        // the file that object names and not to one shared by the fixture class.
        funcoes->setINIParam(funcoes->getFileNameConfApplication(), QLatin1String(secao), QLatin1String(chave), valor);
    }
    // Takes plain literals and forwards them as QLatin1String, which selects the QString overload
    // above instead of calling itself again.
    void setIni(const char* secao, const char* chave, const char* valor) { setIni(secao, chave, QLatin1String(valor)); }
    // The gate commands go to the equipment service's command port on loopback.
    void usarServidorAcesso(quint16 porta)
    {
        // Call this before the code that reads the settings runs. The port is stored as decimal
        // text, so 5000 is written as "5000".
        setIni("SVRACESSO", "ACESSA", "TRUE");
        setIni("SVRACESSO", "HOST", "127.0.0.1");
        setIni("SVRACESSO", "PORTA", QString::number(porta));
    }

    // What the text log holds so far.
    QString textoDoLog() const
    {
        // A log that cannot be opened, for instance because nothing has been written yet, reads as
        // an empty string, so a test cannot tell a missing log from an empty one. Each byte
        // becomes one character under Latin-1.
        QFile log(funcoes->getPathLogApplication() + QStringLiteral("LOG.TXT"));
        if (!log.open(QIODevice::ReadOnly)) return {};
        return QString::fromLatin1(log.readAll());
    }

    // A database helper whose attachment is gone, as when the server went down.
    static std::unique_ptr<TDBFuncoesFIB> helperSemBanco()
    {
        auto helper = std::make_unique<TDBFuncoesFIB>([](const QString&) {}, [] { return QStringLiteral("100000000000000"); });
        // The Database object exists but attach() is never called on it, so the helper holds a
        // valid pointer with no connection behind it. The message callback above discards its
        // text.
        helper->setDatabase(std::make_shared<qv::fb::Database>());
        return helper;
    }

private:
    // Must stay declared before funcoes: members are initialised in declaration order, and the
    // initialiser of funcoes takes an address from inside this object.
    InstalacaoTeste m_instalacao;

protected:
    // Points into m_instalacao and does not own it, so it must not be deleted or kept beyond the
    // test.
    TFuncoes* const funcoes = &m_instalacao.funcoes();
};

class AcessoTest : public InstalacaoTest {
protected:
    // googletest calls this before the first fixture of the suite is constructed, which is why the
    // constructor may already use db(). The matching teardown drops the database after the suite's
    // last test.
    static void SetUpTestSuite() { s_banco = std::make_unique<BancoComSchema>(); }
    static void TearDownTestSuite() { s_banco.reset(); }

    // Both objects receive the shared database helper and this test's own TFuncoes, which the base
    // class has already set up by the time this body runs.
    AcessoTest()
    {
        parametros.emplace(db(), *funcoes);
        acesso.emplace(db(), *funcoes);
    }

    static SchemaDatabase& banco() { return s_banco->banco(); }
    static TDBFuncoesFIB& db() { return banco().db(); }

    // Reads and writes of the test itself, each committed in a transaction of its own.
    static std::vector<qv::fb::Row> linhas(const QString& sql, const Params& params = {})
    {
        qv::fb::Transaction trans(*db().getDatabase());
        // The result lives outside the inner block so that the rows outlast the statement. The
        // block ends the statement's life before the commit, and an exception inside it skips the
        // commit.
        std::vector<qv::fb::Row> resultado;
        {
            qv::fb::Statement st(trans, sql);
            st.setParams(params);
            st.open();
            resultado = st.fetchAll();
        }
        trans.commit();
        return resultado;
    }
    static qv::fb::Value valor(const QString& sql, const Params& params = {})
    {
        const auto rows = linhas(sql, params);
        // Gives the first column of the first row. No row gives a default Value, the same one the
        // builders bind for null, so a missing row and a null column look alike to the caller.
        return rows.empty() ? qv::fb::Value() : rows.front().front();
    }
    static void executar(const QString& sql, const Params& params = {})
    {
        qv::fb::Transaction trans(*db().getDatabase());
        {
            qv::fb::Statement st(trans, sql);
            st.setParams(params);
            st.execute();
        }
        trans.commit();
    }
    // Firebird does not roll generators back and gives each caller a different number, so keys
    // stay distinct across tests and attachments. The name is pasted into the SQL because an
    // identifier cannot be a parameter; pass only literal generator names.
    static std::int64_t gerar(const char* generator)
    {
        return valor(QStringLiteral("select gen_id(%1, 1) from RDB$DATABASE").arg(QLatin1String(generator))).asInt64();
    }
    // Casual entries go to the default price table.
    static void usarTabelaRotativaPadrao()
    {
        // Matching on the name keeps one row per parameter: a second call updates it, HANDLE25
        // included, instead of adding a duplicate. The row is committed and shared, so the setting
        // stays in force for later tests of the suite.
        executar(QStringLiteral("update or insert into PARAMETROSIS (HANDLE25, NM_PARAMETROSIS, CD_PARAMHANDLE25) "
                                "values (:H, 'PK_TABELAPRECOROTATIVO', :T) matching (NM_PARAMETROSIS)"),
                 {{QStringLiteral("H"), db().getGenerator(QStringLiteral("PARAMETROSIS"))},
                  {QStringLiteral("T"), qv::voran::kTabelaPrecoPadrao}});
    }
    static void setParametroFlag(const char* nome, bool ligado)
    {
        // As with the price table setting, the value outlives the test. A test that depends on a
        // flag should set it itself rather than count on what an earlier test left.
        executar(QStringLiteral("update or insert into PARAMETROSIS (HANDLE25, NM_PARAMETROSIS, FL_PARAMFLAG, FL_STATUS) "
                                "values (:H, :NOME, :FLAG, 0) matching (NM_PARAMETROSIS)"),
                 {{QStringLiteral("H"), db().getGenerator(QStringLiteral("PARAMETROSIS"))},
                  {QStringLiteral("NOME"), QString::fromLatin1(nome)},
                  {QStringLiteral("FLAG"), ligado ? 1 : 0}});
    }
    // Asks the server rather than the local clock, so dates computed in a test agree with those
    // that SQL takes from current_date.
    static QDate hojeNoServidor() { return valor(QStringLiteral("select current_date from RDB$DATABASE")).asDate(); }
    static QDateTime agoraNoServidor()
    {
        return valor(QStringLiteral("select current_timestamp from RDB$DATABASE")).asDateTime();
    }

    // A card number no other test uses.
    static QString novoNumero()
    {
        static int s_seq = 0;
        // Pads the counter to six digits: the first call gives 77000001 and the twelfth 77000012.
        // The counter is static, so numbers are distinct within one run of the program only.
        return QStringLiteral("77%1").arg(++s_seq, 6, 10, QLatin1Char('0'));
    }

    static std::int64_t novoCartao(const QString& numero, int situacao = 1)
    {
        const std::int64_t id = gerar("GEN_ACS_SMARTCARD_ID");
        executar(QStringLiteral("insert into ACS_SMARTCARD (ID, NU_SMARTCARD, GEN_SITUACAO_ID) values (:ID, :NUM, :SIT)"),
                 {{QStringLiteral("ID"), id}, {QStringLiteral("NUM"), numero}, {QStringLiteral("SIT"), situacao}});
        return id;
    }

    static std::int64_t novaEntidade(const QString& nome)
    {
        // The row carries two keys. This ID is the one returned and used as PES_PESSOA_ID by
        // contracts and credentials; HANDLE25 is generated separately and not handed back.
        const std::int64_t id = gerar("GEN_PES_PESSOA_ID");
        executar(QStringLiteral("insert into ENTIDADE (HANDLE25, ID, NM_ENTIDADE, FL_STATUS, FK_TIPOPESSOA) "
                                "values (:H, :ID, :NOME, 0, 'I000000000000000000000001')"),
                 {{QStringLiteral("H"), db().getGenerator(QStringLiteral("ENTIDADE"))},
                  {QStringLiteral("ID"), id},
                  {QStringLiteral("NOME"), nome}});
        return id;
    }

    // A billing product with a price table of its own; answers the product's ID and sets the
    // table's key.
    static std::int64_t novoProduto(QString& tabelaPreco)
    {
        const std::int64_t id = gerar("GEN_FAT_PRODUTO_ID");
        executar(QStringLiteral("insert into FAT_PRODUTO (ID, NM_PRODUTO, GEN_SITUACAO_ID, FIN_PLCONTA_ID) "
                                "values (:ID, 'MENSALIDADE TESTE', 1, 1)"),
                 {{QStringLiteral("ID"), id}});
        // The product row has to be committed first, because the price table stores its ID. The 0
        // makes this a table without an agreement number.
        tabelaPreco = novaTabelaPreco(id, 0);
        return id;
    }

    // The flag follows from the number: convenio 7 stores FL_CONVENIO 1 and NU_CONVENIO 7, while 0
    // stores 0 in both.
    static QString novaTabelaPreco(std::int64_t produto, int convenio)
    {
        const QString handle = db().getGenerator(QStringLiteral("VORAN_TABELAPRECO"));
        executar(QStringLiteral("insert into VORAN_TABELAPRECO (HANDLE25, DE_TABELAPRECO, FL_STATUS, FL_CONVENIO, "
                                "NU_CONVENIO, FAT_PRODUTO_ID, NU_VIASTICKETENTRADA, NU_VIASTICKETSAIDA) "
                                "values (:H, 'TABELA TESTE', 0, :FL_CONV, :CONV, :PROD, 1, 1)"),
                 {{QStringLiteral("H"), handle},
                  {QStringLiteral("FL_CONV"), convenio > 0 ? 1 : 0},
                  {QStringLiteral("CONV"), convenio},
                  {QStringLiteral("PROD"), produto}});
        return handle;
    }

    static std::int64_t novoContrato(std::int64_t pessoa, std::int64_t produto, int situacao)
    {
        const std::int64_t id = gerar("GEN_FAT_CONTRATO_ID");
        executar(QStringLiteral("insert into FAT_CONTRATO (ID, PES_PESSOA_ID, DT_INICIO, DH_EMISSAO, NU_DIA_VENC, "
                                "VL_CONTRATO, FAT_PRODUTO_ID, GEN_SITUACAO_ID) "
                                "values (:ID, :PESSOA, current_date, current_timestamp, 5, 150, :PROD, :SIT)"),
                 {{QStringLiteral("ID"), id},
                  {QStringLiteral("PESSOA"), pessoa},
                  {QStringLiteral("PROD"), produto},
                  {QStringLiteral("SIT"), situacao}});
        return id;
    }

    // A card (unless one is given) with one contract, credentialed person and link per person.
    CartaoSemeado novoCartaoCredenciado(const std::vector<Pessoa>& pessoas, std::optional<QString> numero = {})
    {
        CartaoSemeado c;
        // A given number replaces only the generated one; the card row is inserted in either case,
        // so do not pass the number of a card that already exists. The argument of value_or is
        // evaluated regardless, so the counter advances even when a number is given.
        c.numero = numero.value_or(novoNumero());
        c.cartao = novoCartao(c.numero);
        // Read once before the loop, so that the dates of all persons count from the same day even
        // if midnight passes meanwhile.
        const QDate hoje = hojeNoServidor();
        // One product serves every contract of the card, which is why a single tabelaProduto is
        // enough in the result.
        const std::int64_t produto = novoProduto(c.tabelaProduto);
        for (const Pessoa& p : pessoas) {
            // The inserts follow the references: person, contract, credential, link, then the
            // contract's card row. Each commits on its own, so a failure midway leaves the earlier
            // rows in the database.
            const std::int64_t entidade = novaEntidade(QStringLiteral("PESSOA ") + c.numero);
            const std::int64_t contrato = novoContrato(entidade, produto, p.situacaoContrato);
            const std::int64_t cred = gerar("GEN_ACS_CREDENCIADO_ID");
            executar(QStringLiteral("insert into ACS_CREDENCIADO (ID, PES_PESSOA_ID, FAT_CONTRATO_ID, ACS_FCA_ID, "
                                    "VL_SALDOACESSOS, DT_INICIO, DT_VALIDADE, NU_ACESSOSSIMULTANEOS, DH_CRIADO, "
                                    "GEN_SITUACAO_ID) values (:ID, :PESSOA, :CONTRATO, :FCA, :SALDO, :INICIO, "
                                    ":VALIDADE, 1, current_timestamp, 1)"),
                     {{QStringLiteral("ID"), cred},
                      {QStringLiteral("PESSOA"), entidade},
                      {QStringLiteral("CONTRATO"), contrato},
                      {QStringLiteral("FCA"), p.forma},
                      {QStringLiteral("SALDO"), p.saldo},
                      {QStringLiteral("INICIO"), hoje.addDays(p.inicioDias)},
                      {QStringLiteral("VALIDADE"),
                       p.validadeDias ? qv::fb::Value(hoje.addDays(*p.validadeDias)) : qv::fb::Value()}});
            const std::int64_t link = gerar("GEN_ACS_CRED_SMARTCARD_ID");
            executar(QStringLiteral("insert into ACS_CRED_SMARTCARD (ID, ACS_CREDENCIADO_ID, ACS_SMARTCARD_ID, "
                                    "GEN_SITUACAO_ID, DH_CRIADO) values (:ID, :CRED, :CARTAO, :SIT, current_timestamp)"),
                     {{QStringLiteral("ID"), link},
                      {QStringLiteral("CRED"), cred},
                      {QStringLiteral("CARTAO"), c.cartao},
                      {QStringLiteral("SIT"), p.situacaoLink}});
            // Ties the link to the contract, so it needs both IDs and comes last.
            executar(QStringLiteral("insert into VORAN_CONTRATO_SMARTCARD (HANDLE25, FK_SITUACAO, FL_STATUS, "
                                    "ACS_CRED_SMARTCARD_ID, FAT_CONTRATO_ID) values (:H, :SIT, 0, :LINK, :CONTRATO)"),
                     {{QStringLiteral("H"), db().getGenerator(QStringLiteral("VORAN_CONTRATO_SMARTCARD"))},
                      {QStringLiteral("SIT"), QString::fromLatin1(p.situacaoCartaoContrato)},
                      {QStringLiteral("LINK"), link},
                      {QStringLiteral("CONTRATO"), contrato}});
            c.credenciados.push_back(cred);
            c.links.push_back(link);
            c.contratos.push_back(contrato);
        }
        return c;
    }

    // A movement of the card; answers its HANDLE25.
    static QString novoMovto(const QString& numero, const QDateTime& entrada, std::optional<QDateTime> liberado,
                             std::optional<QDateTime> saida)
    {
        // An empty liberado or saida is stored as null, so a movement without saida has no exit
        // time recorded. The handle is taken beforehand because it is the return value, whereas ID
        // is drawn inside the insert and not reported.
        const QString handle = db().getGenerator(QStringLiteral("VORAN_MOVTO"));
        executar(QStringLiteral("insert into VORAN_MOVTO (HANDLE25, ID, DE_PLACA, NU_SMARTCARD, DH_ENTRADA, DH_LIBERADO, "
                                "DH_SAIDA, FK_SITUACAO, FL_STATUS, FK_EMPRESA) values (:H, gen_id(GEN_VORAN_MOVTO_ID, 1), "
                                "'SEMPLACA', :NUM, :ENTRADA, :LIBERADO, :SAIDA, 'i000000000000000000000001', 0, "
                                "'i000000000000000000000001')"),
                 {{QStringLiteral("H"), handle},
                  {QStringLiteral("NUM"), numero},
                  {QStringLiteral("ENTRADA"), entrada},
                  {QStringLiteral("LIBERADO"), liberado ? qv::fb::Value(*liberado) : qv::fb::Value()},
                  {QStringLiteral("SAIDA"), saida ? qv::fb::Value(*saida) : qv::fb::Value()}});
        return handle;
    }

    static void novoVeiculo(std::int64_t contrato, const QString& placa, int situacao)
    {
        executar(QStringLiteral("insert into VORAN_CONTRATO_VEICULO (ID, HANDLE25, FAT_CONTRATO_ID, DE_PLACA, "
                                "GEN_SITUACAO_ID, DT_INICIO, FK_CATEGORIA, NM_CONDUTOR, VL_CONTRATO_VEICULO) "
                                "values (gen_id(GEN_VORAN_CONT_VEICULO_ID, 1), :H, :CONTRATO, :PLACA, :SIT, current_date, "
                                "'i000000000000000000000001', 'CONDUTOR TESTE', 0)"),
                 {{QStringLiteral("H"), db().getGenerator(QStringLiteral("VORAN_CONTRATO_VEICULO"))},
                  {QStringLiteral("CONTRATO"), contrato},
                  {QStringLiteral("PLACA"), placa},
                  {QStringLiteral("SIT"), situacao}});
    }

    // The parking part of a billing contract, keyed by the contract's ID.
    static void novoContratoEstacionamento(std::int64_t contrato, std::int64_t credenciado)
    {
        // The named parameter :ID appears twice but is bound once, which keeps the row's own key
        // equal to FAT_CONTRATO_ID.
        executar(QStringLiteral("insert into VORAN_CONTRATO (ID, FAT_CONTRATO_ID, ACS_CREDENCIADO_ID) "
                                "values (:ID, :ID, :CRED)"),
                 {{QStringLiteral("ID"), contrato}, {QStringLiteral("CRED"), credenciado}});
    }

    static std::int64_t novoEquipamento()
    {
        const std::int64_t id = gerar("GEN_ACS_EQUIPAMENTO_ID");
        executar(QStringLiteral("insert into ACS_EQUIPAMENTO (ID, DE_EQUIPAMENTO, ACS_EQUIPMODELO_ID, FL_DEBUG, "
                                "GEN_SITUACAO_ID) values (:ID, 'Totem teste', 1, 0, 1)"),
                 {{QStringLiteral("ID"), id}});
        return id;
    }

    // Another program's attachment to the same database.
    static std::unique_ptr<qv::fb::Database> outraConexao()
    {
        const Credentials credenciais = Credentials::fromEnvironment();
        auto outra = std::make_unique<qv::fb::Database>();
        // The target and the credentials must be set before attach(). The new attachment runs its
        // own transactions and therefore sees only committed rows, which those written through
        // executar are.
        outra->setDatabaseName(banco().alvo());
        outra->setParams({QStringLiteral("user_name=") + credenciais.user,
                          QStringLiteral("password=") + credenciais.password});
        outra->attach();
        return outra;
    }

    // Optional so that the constructor body can build them. As members of the derived class they
    // are destroyed before the installation in the base, whose TFuncoes they were given.
    std::optional<TParametros> parametros;
    std::optional<TFuncoesAcesso> acesso;

private:
    // Inline static allows the definition to sit in this header while all test sources that
    // include it share one pointer.
    inline static std::unique_ptr<BancoComSchema> s_banco;
};

}  // namespace qv::test
