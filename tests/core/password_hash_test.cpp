#include "core/un_password_hash.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(PasswordHash, HashVerifiesOnlyItsOwnPassword)
{
    const QString stored = hashSenha(QStringLiteral("Senh@ çã 123"));
    EXPECT_TRUE(ehSenhaHash(stored));
    EXPECT_FALSE(stored.contains(QStringLiteral("Senh@")));
    // Fits the widened user password column.
    EXPECT_LE(stored.size(), 128);

    struct Case {
        const char* name;
        QString typed;
        bool confere;
    };
    const Case cases[] = {
        {"same password", QStringLiteral("Senh@ çã 123"), true},
        {"one letter differs", QStringLiteral("Senh@ ca 123"), false},
        {"case differs", QStringLiteral("senh@ çã 123"), false},
        {"trailing blank", QStringLiteral("Senh@ çã 123 "), false},
        {"empty", QString(), false},
        {"the stored hash itself", stored, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(senhaConfere(stored, c.typed), c.confere);
    }
}

TEST(PasswordHash, SaltDiffersBetweenTwoHashesOfOnePassword)
{
    const QString a = hashSenha(QStringLiteral("admin"));
    const QString b = hashSenha(QStringLiteral("admin"));
    EXPECT_NE(a, b);
    EXPECT_TRUE(senhaConfere(a, QStringLiteral("admin")));
    EXPECT_TRUE(senhaConfere(b, QStringLiteral("admin")));
}

TEST(PasswordHash, PlainStoredValueVerifiesByEquality)
{
    struct Case {
        const char* name;
        QString stored;
        QString typed;
        bool confere;
    };
    const Case cases[] = {
        {"equal text", QStringLiteral("1234"), QStringLiteral("1234"), true},
        {"different text", QStringLiteral("1234"), QStringLiteral("12345"), false},
        {"case matters", QStringLiteral("Admin"), QStringLiteral("admin"), false},
        // Only the full prefix marks a hash: these are compared as plain text.
        {"other algorithm prefix", QStringLiteral("$argon2i$x"), QStringLiteral("$argon2i$x"), true},
        {"prefix without dollar", QStringLiteral("argon2id$x"), QStringLiteral("argon2id$x"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ehSenhaHash(c.stored));
        EXPECT_EQ(senhaConfere(c.stored, c.typed), c.confere);
    }
}

TEST(PasswordHash, DamagedHashNeverVerifies)
{
    QString stored = hashSenha(QStringLiteral("admin"));
    stored.chop(4);
    EXPECT_TRUE(ehSenhaHash(stored));
    EXPECT_FALSE(senhaConfere(stored, QStringLiteral("admin")));
    // A hashed-looking value is never compared as text, not even with itself.
    EXPECT_FALSE(senhaConfere(stored, stored));
}

TEST(PasswordHash, FirstUseFromManyThreads)
{
    std::vector<QString> hashes(4);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < hashes.size(); ++i) {
        threads.emplace_back([&hashes, i] { hashes[i] = hashSenha(QStringLiteral("p%1").arg(i)); });
    }
    for (auto& t : threads) t.join();
    for (std::size_t i = 0; i < hashes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(senhaConfere(hashes[i], QStringLiteral("p%1").arg(i)));
    }
}

}  // namespace

namespace {

TEST(PasswordHash, DrawnPasswordsAreLongEasyToTypeAndNeverRepeat)
{
    const QRegularExpression facil(QStringLiteral("^[a-hjkmnp-z2-9]+$"));
    QSet<QString> vistas;
    for (int i = 0; i < 200; ++i) {
        const QString senha = sortearSenha(20);
        ASSERT_EQ(senha.size(), 20);
        ASSERT_TRUE(facil.match(senha).hasMatch()) << senha.toStdString();
        vistas.insert(senha);
    }
    EXPECT_EQ(vistas.size(), 200);
}

}  // namespace
