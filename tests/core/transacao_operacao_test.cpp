#include "core/un_dbfuncoesFIB.h"
#include "core/un_transacao_operacao.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "tests/support/test_database.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class TransacaoOperacao : public ::testing::Test {
protected:
    TransacaoOperacao() : banco([](const QString&) {}, [] { return QStringLiteral("100000000000000"); })
    {
        qv::test::execCommitted(tmp.database(), QStringLiteral("create table T (ID integer not null primary key)"));
        qv::test::execCommitted(tmp.database(), QStringLiteral("create generator GEN_T"));
        banco.setDatabase(std::shared_ptr<qv::fb::Database>(tmp.attachAnother()));
    }

    // Rows committed, seen from another attachment.
    std::int64_t gravadas()
    {
        const auto outro = tmp.attachAnother();
        qv::fb::Transaction t(*outro);
        return qv::fb::firstRow(t, QStringLiteral("select count(*) from T"))->front().asInt64();
    }

    qv::test::TempDatabase tmp;
    TDBFuncoesFIB banco;
};

// What is committed depends on whose transaction the operation wrote in and how it ended.
TEST_F(TransacaoOperacao, ConcluirSoGravaNaTransacaoPropria)
{
    struct Case {
        const char* name;
        bool doChamador;
        bool concluir;
        bool chamadorConfirma;
        std::int64_t esperadas;
    };
    const Case cases[] = {
        {"own, concluded", false, true, false, 1},
        {"own, left without concluding", false, false, false, 0},
        {"caller's, concluded but the caller rolls back", true, true, false, 0},
        {"caller's, the caller commits", true, false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qv::test::execCommitted(tmp.database(), QStringLiteral("delete from T"));
        const auto chamador = banco.getNovaTransaction();
        {
            TTransacaoOperacao operacao(banco, c.doChamador ? chamador.get() : nullptr);
            const std::int64_t id =
                operacao.inserir(QStringLiteral("insert into T (ID) values (gen_id(GEN_T, 1)) returning ID"), {});
            EXPECT_GT(id, 0);
            EXPECT_EQ(1, operacao.executar(QStringLiteral("update T set ID = ID where ID = :ID"), {{QStringLiteral("ID"), id}}));
            if (c.concluir) operacao.concluir();
        }
        if (c.chamadorConfirma)
            chamador->commit();
        else if (chamador->isActive())
            chamador->rollback();
        EXPECT_EQ(c.esperadas, gravadas());
    }
}

}  // namespace
