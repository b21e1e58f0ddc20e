/*
 * Checks how a database failure turns into a sentence for the operator and a line in the log, and
 * how the program gets a working attachment back. The base fixture puts one TFalhaBanco in force
 * over a test database; tests then break the connection, run an operation and pass what it throws
 * to qv::textoFalha or, for timers, qv::falhaSemOperador. The failed operation is not repeated for
 * the caller: it is reported, and the next one finds the new attachment. A derived fixture sends
 * the traffic through a proxy to lose the answer to a commit, where only a look for the row's key
 * can tell whether it was stored.
 */
#include "core/un_falha_banco.h"

#include "platform/fb/error.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "tests/platform/ini/qstring_print.h"
#include "tests/support/corte_commit.h"
#include "tests/support/proxy_tcp.h"
#include "tests/support/schema_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <algorithm>
#include <stdexcept>

namespace {

const QString kRestabelecida =
    QStringLiteral("A conexão com o banco de dados foi perdida e foi restabelecida. Repita a operação.");
const QString kInacessivel = QStringLiteral(
    "Não foi possível conectar ao banco de dados. Verifique a rede e o servidor do banco de dados e repita a operação.");
const QString kOcupado = QStringLiteral("O registro está sendo alterado em outro terminal. Tente novamente.");

// The program's connection and helper over a bare database, and the reading of failures
// installed for the process as the window programs install it.
class FalhaBancoTest : public ::testing::Test {
protected:
    // One operation of the program on its own attachment.
    void operacao()
    {
        // RDB$DATABASE is a system table of every Firebird database, so the operation needs no
        // schema of its own.
        const auto ds = banco.db().getNovoDataSetSelect(QStringLiteral("select count(*) from RDB$DATABASE"));
        ds->open();
        ds->transaction().commit();
    }

    // What the operator reads when the next operation fails; empty when it works.
    QString falhaDaOperacao()
    {
        try {
            operacao();
            return {};
        } catch (const std::exception& erro) {
            return qv::textoFalha(erro);
        }
    }

    qsizetype linhasDoLog(const QString& inicio) const
    {
        // Matches only the beginning of a line, because the server's own words, which vary, may
        // follow it.
        return std::count_if(log.begin(), log.end(), [&](const QString& l) { return l.startsWith(inicio); });
    }

    qv::test::SchemaDatabase banco;
    QStringList log;
    // The order of these members matters. The callback writes to log and the object works on
    // banco's connection, so both are declared earlier and destroyed later; emVigor comes last and
    // so is the first to go.
    std::shared_ptr<TFalhaBanco> falha =
        std::make_shared<TFalhaBanco>(banco.conn(), [this](const QString& texto) { log.append(texto); });
    qv::TFalhaBancoEmVigor emVigor{falha};
};

TEST_F(FalhaBancoTest, KilledAttachmentIsToldOnceAndTheNextOperationWorks)
{
    ASSERT_EQ(falhaDaOperacao(), QString());
    banco.derrubarConexao();
    // The operation that meets the dead attachment still fails. Its sentence says the connection
    // is back, and the next call proves it.
    EXPECT_EQ(falhaDaOperacao(), kRestabelecida);
    EXPECT_EQ(falhaDaOperacao(), QString());
    // The server's own words stay in the log, not on the screen.
    EXPECT_EQ(linhasDoLog(QStringLiteral("Conexão com o banco de dados perdida: ")), 1);
}

TEST_F(FalhaBancoTest, ServerStillDownIsToldAndEachOperationTriesAgain)
{
    // The server goes away before the attachment is killed; in the other order a new attachment
    // could still succeed.
    banco.servidorDisponivel(false);
    banco.derrubarConexao();
    EXPECT_EQ(falhaDaOperacao(), kInacessivel);
    EXPECT_EQ(falhaDaOperacao(), kInacessivel);
    banco.servidorDisponivel(true);
    // The first operation after the server returns fails as well, since it starts without a live
    // attachment; handling that failure attaches again, and the one after it works.
    EXPECT_EQ(falhaDaOperacao(), kRestabelecida);
    EXPECT_EQ(falhaDaOperacao(), QString());
}

TEST_F(FalhaBancoTest, RowHeldByAnotherTransactionReadsInPortugueseAndOtherFailuresAsTheyAre)
{
    banco.exec(QStringLiteral("create table OCUPADA (ID integer not null primary key, V integer)"));
    banco.exec(QStringLiteral("insert into OCUPADA (ID, V) values (1, 0)"));
    qv::fb::Database& db = *banco.conn().FBConn();
    qv::fb::Transaction dono(db);
    // Left uncommitted, this update keeps the row locked until the rollback below.
    qv::fb::Statement(dono, QStringLiteral("update OCUPADA set V = 1 where ID = 1")).execute();
    // The wait is limited to 1, so the second update ends in a lock conflict instead of waiting
    // for a transaction that this same thread would have to end.
    qv::fb::Transaction outro(db, qv::fb::TransactionOptions::readCommittedWait(1));
    try {
        qv::fb::Statement(outro, QStringLiteral("update OCUPADA set V = 2 where ID = 1")).execute();
        ADD_FAILURE() << "the held row was written";
    } catch (const qv::fb::Error& erro) {
        EXPECT_EQ(qv::textoFalha(erro), kOcupado);
        // The trailing space shows that the logged line goes on after the sentence, while the
        // operator gets the sentence alone.
        EXPECT_EQ(linhasDoLog(kOcupado + QLatin1Char(' ')), 1);
    }
    dono.rollback();

    // A refusal the system words itself reaches the operator unchanged.
    EXPECT_EQ(qv::textoFalha(std::runtime_error("Informe a placa.")), QStringLiteral("Informe a placa."));
    // A thrown value that is no std::exception has no text to show, so a fixed one stands in.
    EXPECT_EQ(qv::textoFalha(std::make_exception_ptr(42)), QStringLiteral("Erro desconhecido"));
}

TEST_F(FalhaBancoTest, TimersLogALostConnectionOnceAndAttachAgainWhenTheServerIsBack)
{
    banco.servidorDisponivel(false);
    banco.derrubarConexao();
    // Kept outside the loop because it carries what was already logged from one tick to the next:
    // three failures, one line. A new object on each tick would forget that.
    TAvisoRepetido aviso;
    for (int tick = 0; tick < 3; ++tick) {
        try {
            operacao();
            ADD_FAILURE() << "tick " << tick << " worked without a server";
        } catch (const std::exception& erro) {
            qv::falhaSemOperador(erro, aviso);
        }
    }
    EXPECT_EQ(linhasDoLog(kInacessivel), 1);

    banco.servidorDisponivel(true);
    // This operation may still meet the dead attachment, so a failure is accepted here and handed
    // on, which attaches again. Only the next one has to work.
    try {
        operacao();
    } catch (const std::exception& erro) {
        qv::falhaSemOperador(erro, aviso);
    }
    EXPECT_NO_THROW(operacao());
    EXPECT_EQ(linhasDoLog(kInacessivel), 1);
}

// The program reaches the server through a proxy that the test cuts around a commit.
class CommitPerdidoTest : public FalhaBancoTest {
protected:
    CommitPerdidoTest()
    {
        banco.exec(QStringLiteral("create table GRAVADA (ID integer not null primary key)"));
    }

    // Inserts that row on the program's connection and commits it as an operation that knows
    // its key; answers commitVerificado.
    bool gravar(int id)
    {
        // Three outcomes: false when the commit was answered normally, true when the answer was
        // lost but the check found the row, and an exception when the row was not found. The check
        // queries through db and not through t, whose attachment is gone by then.
        qv::fb::Database& db = *banco.db().getDatabase();
        qv::fb::Transaction t(db);
        qv::fb::Statement st(t, QStringLiteral("insert into GRAVADA (ID) values (:ID)"));
        st.setParam(QStringLiteral("ID"), id);
        st.execute();
        return qv::commitVerificado(t, [&] {
            return qv::linhaGravada(db, QStringLiteral("select 1 from GRAVADA where ID = :ID"), {{QStringLiteral("ID"), id}});
        });
    }

    qint64 linhas() { return banco.count(QStringLiteral("select count(*) from GRAVADA")); }

    qv::test::ProxyTcp proxy;
};

TEST_F(CommitPerdidoTest, LostCommitAnswerIsSettledByTheOperationsOwnKey)
{
    using Momento = qv::test::CorteNoCommit::Momento;
    struct Caso {
        const char* nome;
        Momento momento;
        bool gravada;
        QString texto;  // told when not found stored
        qint64 linhasDepois;
    };
    // With Retido the check finds no row, yet one appears later (gravada false, linhasDepois 1),
    // so its text must differ from the one that asks to repeat the operation.
    const Caso casos[] = {
        {"cut after the commit request reached the server: the row is there", Momento::DepoisDoCommit, true, {}, 1},
        {"the commit never took effect: nothing is there", Momento::AntesDoCommit, false, kRestabelecida, 0},
        // Never an invitation to repeat what may be stored: the commit ends after the check.
        {"the server still inside the commit past the check's wait", Momento::Retido, false,
         QString::fromUtf8(qv::test::kTextoCorteIncerto), 1},
    };
    int id = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        banco.exec(QStringLiteral("delete from GRAVADA"));
        log.clear();
        // Keys are 1, 2 and 3 for the cut commits and 101, 102 and 103 for the plain ones after
        // them, so no check can find the row of another case.
        ++id;
        {
            // Armed before the program connects through the proxy, and destroyed at the end of
            // this block, which releases a held commit.
            const qv::test::CorteNoCommit corte(banco.alvo(), proxy, QStringLiteral("GRAVADA"), c.momento);
            banco.conectarPelaPorta(proxy.porta());
            if (c.gravada) {
                EXPECT_TRUE(gravar(id));
            } else {
                try {
                    gravar(id);
                    ADD_FAILURE() << "the cut went unnoticed";
                } catch (const qv::fb::Error&) {
                    // This handler has to stand before the one for std::exception: textoFalha
                    // words a raw database error too, and the difference would go unnoticed.
                    ADD_FAILURE() << "the database's own error reached the caller";
                } catch (const std::exception& erro) {
                    EXPECT_EQ(qv::textoFalha(erro), c.texto);
                }
            }
            // Proves that the case really met a cut and not an ordinary commit.
            EXPECT_TRUE(corte.cortou());
        }
        // A held commit ends on the server a moment after the cut object lets it go.
        for (int espera = 0; espera < 200 && linhas() != c.linhasDepois; ++espera)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // The loop above polls up to 200 times, 50 ms apart, so about 10 seconds at most; a count
        // that never arrives fails here.
        EXPECT_EQ(linhas(), c.linhasDepois);
        EXPECT_EQ(linhasDoLog(QStringLiteral("Conexão com o banco de dados perdida: ")), 1);
        // Attached again: the next operation commits plainly.
        EXPECT_FALSE(gravar(id + 100));
        EXPECT_EQ(linhas(), c.linhasDepois + 1);
    }
}

TEST(FalhaBancoSemPrograma, WithoutAConnectionTheSentencesStillReadInPortuguese)
{
    // No TFalhaBanco is in force in this test, so there is nothing to attach again with, and a
    // lost connection reads as unreachable, not as restored.
    const qv::fb::Error perdida(QStringLiteral("Error writing data to the connection."), -902, {335544727});
    EXPECT_TRUE(perdida.isConnectionLost());
    EXPECT_EQ(qv::textoFalha(perdida), kInacessivel);
    EXPECT_TRUE(qv::fb::Error::notAttached().isConnectionLost());
}

}  // namespace
