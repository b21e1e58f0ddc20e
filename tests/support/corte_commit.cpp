#include "tests/support/corte_commit.h"

#include "platform/fb/database.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "tests/support/test_database.h"

#include <chrono>
#include <memory>

namespace qv::test {

namespace {

std::unique_ptr<qv::fb::Database> anexar(const QString& alvo)
{
    const Credentials c = Credentials::fromEnvironment();
    auto db = std::make_unique<qv::fb::Database>();
    db->setDatabaseName(alvo);
    db->setParams({QStringLiteral("user_name=") + c.user, QStringLiteral("password=") + c.password,
                   QStringLiteral("lc_ctype=UTF8")});
    db->attach();
    return db;
}

// The held moment: tells the watcher it is there and waits until the watcher lets it go
// (bounded, so a test that fails elsewhere does not hang the server).
const QString kEspera = QStringLiteral(
    "  in autonomous transaction do insert into QV_TESTE_CORTE (ETAPA) values ('AGUARDANDO');"
    "  t0 = cast('NOW' as timestamp);"
    "  while (not exists(select 1 from QV_TESTE_CORTE where ETAPA = 'LIBERADO')"
    "         and datediff(millisecond from t0 to cast('NOW' as timestamp)) < 60000) do"
    "  begin end");

}  // namespace

CorteNoCommit::CorteNoCommit(const QString& alvo, ProxyTcp& proxy, const QString& tabela, Momento momento)
    : m_alvo(alvo), m_gatilhoLinha(QStringLiteral("QV_CORTE_").append(tabela).left(31)), m_proxy(proxy), m_momento(momento)
{
    auto db = anexar(alvo);
    // The first write to the table, in a transaction that meets an empty list of steps, marks
    // its transaction; the commit of a marked transaction is held until the link is cut, and
    // then carried out, or refused when the commit is not to take effect.
    const QString linha =
        QStringLiteral("create or alter trigger %2 for %1 active after insert or update position 32000 as "
                       "declare marcada integer; "
                       "begin"
                       "  if (rdb$get_context('USER_TRANSACTION', 'QV_TESTE_CORTE') is null"
                       "      and not exists(select 1 from QV_TESTE_CORTE)) then"
                       "    marcada = rdb$set_context('USER_TRANSACTION', 'QV_TESTE_CORTE', '1');"
                       "end")
            .arg(tabela, m_gatilhoLinha);
    const QString commit = QStringLiteral(
                               "create or alter trigger QV_TESTE_CORTE_COMMIT active on transaction commit position 32000 as "
                               "declare t0 timestamp; "
                               "begin"
                               "  if (rdb$get_context('USER_TRANSACTION', 'QV_TESTE_CORTE') is not null) then begin")
                           + kEspera
                           + (momento == Momento::AntesDoCommit ? QStringLiteral("  exception QV_TESTE_CORTE_RECUSA;")
                                                                : QString())
                           + QStringLiteral("  end end");
    qv::fb::Transaction t(*db);
    const bool existe = qv::fb::firstRow(t, QStringLiteral("select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'QV_TESTE_CORTE'"))
                            .has_value();
    t.commit();
    execCommitted(*db, existe ? QStringLiteral("delete from QV_TESTE_CORTE")
                              : QStringLiteral("create table QV_TESTE_CORTE (ETAPA varchar(12))"));
    execCommitted(*db, QStringLiteral("create or alter exception QV_TESTE_CORTE_RECUSA 'Commit recusado pelo teste'"));
    execCommitted(*db, linha);
    execCommitted(*db, commit);
    db->detach();
    m_vigia = std::thread([this] { vigiar(); });
}

CorteNoCommit::~CorteNoCommit()
{
    m_parar = true;
    m_vigia.join();
    // The commit trigger sees every transaction of the database: it goes with the object.
    try {
        auto db = anexar(m_alvo);
        execCommitted(*db, QStringLiteral("drop trigger QV_TESTE_CORTE_COMMIT"));
        execCommitted(*db, QStringLiteral("drop trigger ") + m_gatilhoLinha);
    } catch (...) {
        // A database shared by a suite keeps them inert: the list of steps is no longer empty.
    }
}

void CorteNoCommit::vigiar()
{
    try {
        auto db = anexar(m_alvo);
        while (!m_parar) {
            bool aguardando = false;
            {
                qv::fb::Transaction t(*db);
                aguardando =
                    qv::fb::firstRow(t, QStringLiteral("select 1 from QV_TESTE_CORTE where ETAPA = 'AGUARDANDO'")).has_value();
                t.commit();
            }
            if (!aguardando) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            // Told before the cut: the program's thread learns of the cut at once.
            m_cortou = true;
            if (m_momento == Momento::AntesDoCommit)
                m_proxy.cortarTudo();
            else
                m_proxy.cortar();
            while (m_momento == Momento::Retido && !m_parar) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            execCommitted(*db, QStringLiteral("insert into QV_TESTE_CORTE (ETAPA) values ('LIBERADO')"));
            return;
        }
    } catch (...) {
        // The test sees it: nothing was cut.
    }
}

}  // namespace qv::test
