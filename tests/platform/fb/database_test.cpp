// Attaching, detaching and noticing a lost attachment.

#include "platform/fb/database.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "tests/support/test_database.h"

#include <gtest/gtest.h>

namespace {

using qv::fb::Database;
using qv::fb::Error;
using qv::fb::Statement;
using qv::fb::Transaction;

// Every case must fail with a text that tells the cause, and leave an object that reports itself
// detached and refuses work.
TEST(Attach, FailuresLeaveTheDatabaseDetached)
{
    qv::test::TempDatabase tmp;
    const QString file = tmp.connectionString().mid(tmp.connectionString().indexOf(u':'));
    struct Case {
        const char* name;
        QString databaseName;
        QStringList params;
        QString library;
        const char* inText;
    } cases[] = {
        {"wrong port", QStringLiteral("127.0.0.1/3") + file, tmp.connectionParams(), {}, "connect"},
        {"wrong password", tmp.connectionString(),
         {QStringLiteral("user_name=") + tmp.credentials().user, QStringLiteral("password=not-this-one")}, {}, "password"},
        {"unknown parameter", tmp.connectionString(), {QStringLiteral("colour=blue")}, {}, "colour"},
        {"missing client library", tmp.connectionString(), tmp.connectionParams(),
         QStringLiteral("libno-such-client.so"), "libno-such-client.so"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Database db;
        db.setDatabaseName(c.databaseName);
        db.setParams(c.params);
        db.setLibraryName(c.library);
        try {
            db.attach();
            ADD_FAILURE() << "attached";
        } catch (const Error& e) {
            EXPECT_TRUE(e.text().contains(QLatin1String(c.inText), Qt::CaseInsensitive)) << e.text().toStdString();
            // The real password is among the parameters of the first and last cases, where it
            // could slip into the message.
            EXPECT_FALSE(e.text().contains(tmp.credentials().password)) << "password in an error text";
        }
        EXPECT_FALSE(db.isAttached());
        EXPECT_FALSE(db.isConnected());
        // A Transaction may be built on a detached database; the error comes only when it starts.
        Transaction tr(db);
        EXPECT_THROW(tr.start(), Error);
    }
}

TEST(Attach, NamedClientLibraryAndParameterSpellings)
{
    qv::test::TempDatabase tmp;
    Database db;
    db.setDatabaseName(tmp.connectionString());
    // Names may carry the isc_dpb_ prefix or be in capitals, and an empty entry is passed over. An
    // unknown name, as in the test above, is an error.
    db.setParams({QStringLiteral("isc_dpb_user_name=") + tmp.credentials().user,
                  QStringLiteral("PASSWORD=") + tmp.credentials().password, QString(),
                  QStringLiteral("sql_role_name=RDB$ADMIN")});
    db.setLibraryName(QStringLiteral("libfbclient.so.2"));
    db.attach();
    EXPECT_TRUE(db.isConnected());
    // No character set was given in the parameters, so UTF8 is what the connection uses by itself.
    EXPECT_EQ(QStringLiteral("UTF8"), db.connectionCharset());
    Transaction tr(db);
    // Asks the server which set this attachment really uses, and beside it the database's default.
    // The two differ, so the connection's set cannot have been taken from the database.
    Statement st(tr, QStringLiteral(
        "select c.rdb$character_set_name, (select rdb$character_set_name from rdb$database) "
        "from mon$attachments a join rdb$character_sets c on c.rdb$character_set_id = a.mon$character_set_id "
        "where a.mon$attachment_id = current_connection"));
    st.execute();
    // System names can come padded with blanks, hence the trim.
    EXPECT_EQ(QStringLiteral("UTF8"), st.field(0).asString().trimmed());
    EXPECT_EQ(QStringLiteral("ISO8859_1"), st.field(1).asString().trimmed());
    db.detach();
    EXPECT_FALSE(db.isConnected());
}

TEST(Attach, KilledAttachmentIsNoticedAndReattached)
{
    qv::test::TempDatabase tmp;
    Database& db = tmp.database();
    Transaction tr(db);
    Statement own(tr, QStringLiteral("select current_connection from rdb$database"));
    own.execute();
    // Read before the commit, as the number is needed to end this attachment and later to
    // recognise a new one.
    const qint64 id = own.field(0).asInt64();
    tr.commit();
    {
        const auto admin = tmp.attachAnother();
        Transaction kill(*admin);
        // In Firebird, deleting an attachment's row from this monitoring table ends that
        // attachment.
        Statement st(kill, QStringLiteral("delete from mon$attachments where mon$attachment_id = :ID"));
        st.setParam(QStringLiteral("ID"), id);
        st.execute();
        kill.commit();
    }
    // Nobody has called detach and no statement has failed yet, so isConnected has to find out for
    // itself that the attachment is gone.
    EXPECT_FALSE(db.isConnected());
    try {
        own.execute();
        ADD_FAILURE() << "a dead attachment answered";
    } catch (const Error& e) {
        EXPECT_TRUE(e.isConnectionLost()) << e.text().toStdString();
    }
    // Let go, as after a reconnect the server refused: still a lost connection, not a fault.
    db.detach();
    try {
        own.execute();
        ADD_FAILURE() << "a detached database answered";
    } catch (const Error& e) {
        EXPECT_TRUE(e.isConnectionLost()) << e.text().toStdString();
    }
    // The same Database, Transaction and Statement objects go on being used; nothing has to be
    // built anew after a reconnect.
    db.attach();
    EXPECT_TRUE(db.isConnected());
    own.execute();  // prepared again on the new attachment
    // A different number proves that the answer came over a new attachment.
    EXPECT_NE(id, own.field(0).asInt64());
}

}  // namespace
