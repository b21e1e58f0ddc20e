// What the catalogue tells of a table's columns, which characters a set holds, and the
// server's refusals of a text or a NULL read by their codes.

#include "platform/fb/column_rules.h"
#include "platform/fb/error.h"
#include "platform/fb/script.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "tests/support/test_database.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

namespace {

using qv::fb::Error;
using qv::fb::Statement;
using qv::fb::Transaction;
using qv::fb::Value;

// GoogleTest builds a new fixture object for each test, so one test's tables and rows do not
// depend on another's.
class ColumnRules : public ::testing::Test {
protected:
    // The columns differ in where a rule comes from: NOME declares its own character set and NOT
    // NULL, APELIDO takes both from its domain, and DOBRO is computed. Nothing is dropped first,
    // so tmp must start without D_NOME and R.
    void SetUp() override
    {
        qv::fb::Script(tmp.database()).executeText(QStringLiteral(
            "create domain D_NOME as varchar(12) character set ISO8859_1 not null;\n"
            "create table R (ID integer not null primary key, NOME varchar(10) character set ISO8859_1 not null,\n"
            "  APELIDO D_NOME, OBS blob sub_type 1 character set ISO8859_1, LIVRE varchar(5) character set UTF8,\n"
            "  SIGLA char(2) character set ASCII, VALOR numeric(12,2), DOBRO computed by (ID * 2));\n"));
    }

    // The failure of one insert into R, or none.
    std::optional<Error> falhaAoInserir(const QString& nome, const QString& apelido = QStringLiteral("X"))
    {
        // A successful insert is rolled back, so each call can use ID 1 again without meeting a
        // duplicate key.
        Transaction t(tmp.database());
        try {
            Statement st(t, QStringLiteral("insert into R (ID, NOME, APELIDO) values (1, :NOME, :APELIDO)"));
            // A null QString stands for NULL; an empty one that is not null would be sent as text.
            // The default "X" for APELIDO leaves NOME as the only possible cause of a refusal.
            st.setParam(QStringLiteral("NOME"), nome.isNull() ? Value() : Value(nome));
            st.setParam(QStringLiteral("APELIDO"), apelido.isNull() ? Value() : Value(apelido));
            st.execute();
            t.rollback();
            return std::nullopt;
        } catch (const Error& e) {
            // Returned by value, so the caller can still read the error after the statement and
            // the transaction are gone.
            return e;
        }
    }

    qv::test::TempDatabase tmp;
};

TEST_F(ColumnRules, CatalogueGivesCharacterSetLengthAndNotNullOfStoredColumns)
{
    Transaction t(tmp.database());
    // The table was created as R and is asked for as "r": the case of the name must not matter.
    // The rules are read after the commit, so they cannot lean on the open transaction.
    const auto regras = qv::fb::readColumnRules(t, QStringLiteral("r"));
    t.commit();
    // Character sets are the server's numbers: 21 for ISO8859_1, 4 for UTF8, 2 for ASCII. Lengths
    // count characters, not bytes, so LIVRE gives 5 although UTF8 may need more bytes. A text blob
    // has a set but length 0, and columns that are not text give 0 for both.
    const struct {
        const char* nome;
        bool texto;
        int charSet;
        int comprimento;
        bool notNull;
    } esperadas[] = {
        {"ID", false, 0, 0, true},          {"NOME", true, 21, 10, true},   {"APELIDO", true, 21, 12, true},
        {"OBS", true, 21, 0, false},        {"LIVRE", true, 4, 5, false},   {"SIGLA", true, 2, 2, false},
        {"VALOR", false, 0, 0, false},
    };
    // The computed column is no place to write.
    ASSERT_EQ(regras.size(), std::size(esperadas));
    // Compared by position: the rules must come in the order in which the table declares its
    // columns.
    for (size_t i = 0; i < regras.size(); ++i) {
        SCOPED_TRACE(esperadas[i].nome);
        EXPECT_EQ(regras[i].name, QLatin1String(esperadas[i].nome));
        EXPECT_EQ(regras[i].text, esperadas[i].texto);
        EXPECT_EQ(regras[i].charSet, esperadas[i].charSet);
        EXPECT_EQ(regras[i].charLength, esperadas[i].comprimento);
        EXPECT_EQ(regras[i].notNull, esperadas[i].notNull);
    }
    Transaction outra(tmp.database());
    // An unknown table gives an empty list, not an error, so a caller has to tell the two apart by
    // itself.
    EXPECT_TRUE(qv::fb::readColumnRules(outra, QStringLiteral("NAO_EXISTE")).empty());
}

// The server stores into a NUMERIC(12,2) any amount its 64-bit storage holds: the declared
// precision is what a caller has to hold values to.
TEST_F(ColumnRules, ExactNumbersGiveTheirScaleAndTheRangeTheirPrecisionAllows)
{
    qv::fb::Script(tmp.database()).executeText(QStringLiteral(
        "create table N (S smallint, I integer, B bigint, V numeric(12,2), D decimal(4,1), F double precision,\n"
        "  T varchar(3));\n"));
    Transaction t(tmp.database());
    const auto regras = qv::fb::readColumnRules(t, QStringLiteral("N"));
    t.commit();
    // The smallest 64-bit value is written as -i64max - 1 because its digits without the sign do
    // not fit the type.
    constexpr std::int64_t i64max = std::numeric_limits<std::int64_t>::max();
    // Limits are whole units of the last decimal place. V, numeric(12,2), allows twelve nines,
    // which is 9999999999.99; D, decimal(4,1), allows 9999 units, which is 999.9. Plain integers
    // have scale 0 and the full range of their type. For F and T, which are not exact, the other
    // fields stay 0.
    const struct {
        const char* nome;
        bool exato;
        int escala;
        std::int64_t menor;
        std::int64_t maior;
    } esperadas[] = {
        {"S", true, 0, -32768, 32767},
        {"I", true, 0, -2147483648LL, 2147483647},
        {"B", true, 0, -i64max - 1, i64max},
        {"V", true, 2, -999999999999LL, 999999999999LL},
        {"D", true, 1, -9999, 9999},
        {"F", false, 0, 0, 0},
        {"T", false, 0, 0, 0},
    };
    ASSERT_EQ(regras.size(), std::size(esperadas));
    for (size_t i = 0; i < regras.size(); ++i) {
        SCOPED_TRACE(esperadas[i].nome);
        EXPECT_EQ(regras[i].exact, esperadas[i].exato);
        EXPECT_EQ(regras[i].scale, esperadas[i].escala);
        EXPECT_EQ(regras[i].minUnits, esperadas[i].menor);
        EXPECT_EQ(regras[i].maxUnits, esperadas[i].maior);
    }
}

TEST(ColumnCharacters, CharactersOutsideASetAreFoundAndCountedAsTheServerCounts)
{
    // The character found is a whole code point, and nullopt means that everything fits. The euro
    // sign shows that the answer depends on the set: it is outside 21 but inside 53.
    const struct {
        const char* caso;
        const char* texto;
        int charSet;
        std::optional<char32_t> fora;
        int caracteres;
    } casos[] = {
        {"Latin-1 letters", "ÇÃÉ", 21, std::nullopt, 3},
        {"euro sign", "A€B", 21, U'€', 3},
        {"t with stroke", "ŧ", 21, U'ŧ', 1},
        {"emoji: one character, two UTF-16 units", "AB🚗C", 21, U'🚗', 4},
        {"euro in Windows-1252", "A€B", 53, std::nullopt, 3},
        {"UTF8 holds anything", "AB🚗C", 4, std::nullopt, 4},
        {"accent is not ASCII", "É", 2, U'É', 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const QString texto = QString::fromUtf8(c.texto);
        EXPECT_EQ(qv::fb::firstCharOutside(texto, c.charSet), c.fora);
        // Counted in code points: "AB🚗C" has five UTF-16 units but four characters, so
        // QString::size() would give too much.
        EXPECT_EQ(qv::fb::characterCount(texto), c.caracteres);
    }
}

TEST_F(ColumnRules, ServerRefusalsOfTextsAndNullsReadByTheirCodes)
{
    // One character more than NOME's varchar(10) holds.
    const QString longo(11, QLatin1Char('A'));
    const struct {
        const char* caso;
        QString nome;
        QString apelido;
        bool translit;
        bool truncado;
        bool nulo;
        const char* coluna;
    } casos[] = {
        {"euro sign", QStringLiteral("A€B"), QStringLiteral("X"), true, false, false, ""},
        {"emoji", QStringLiteral("AB🚗C"), QStringLiteral("X"), true, false, false, ""},
        {"one character too many, refused by the server", longo, QStringLiteral("X"), false, true, false, ""},
        // More bytes than the parameter's buffer: refused before it leaves, with the same codes.
        {"far too long, refused by this layer", QString(300, QLatin1Char('A')), QStringLiteral("X"), false, true, false,
         ""},
        {"NULL into a NOT NULL column", QString(), QStringLiteral("X"), false, false, true, "NOME"},
        {"NULL into a NOT NULL domain", QStringLiteral("X"), QString(), false, false, true, "APELIDO"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const auto erro = falhaAoInserir(c.nome, c.apelido);
        ASSERT_TRUE(erro.has_value());
        // All three questions are put to every error, so a code that answers to two kinds of
        // refusal would show up here.
        EXPECT_EQ(erro->isTransliterationFailure(), c.translit) << erro->text().toStdString();
        EXPECT_EQ(erro->isStringTruncation(), c.truncado) << erro->text().toStdString();
        EXPECT_EQ(erro->isNotNullViolation(), c.nulo) << erro->text().toStdString();
        // Only a NOT NULL violation names a column and its table; for the other refusals both
        // names must be empty.
        EXPECT_EQ(erro->violatedColumn().field, QLatin1String(c.coluna));
        EXPECT_EQ(erro->violatedColumn().relation, c.nulo ? QStringLiteral("R") : QString());
    }
    // The counterpart: accented letters that Latin-1 holds go in, so the refusals above come from
    // the values and not from the insert itself.
    EXPECT_FALSE(falhaAoInserir(QStringLiteral("ÇÃÉ")).has_value());
}

}  // namespace
