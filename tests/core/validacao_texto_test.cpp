#include "core/un_validacao_texto.h"

#include "core/un_falha_banco.h"
#include "platform/fb/error.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "tests/platform/ini/qstring_print.h"
#include "tests/support/schema_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A column as the schema makes them (ISO8859_1), one required, and a screen that knows them.
class ValidacaoTextoTest : public ::testing::Test {
protected:
    ValidacaoTextoTest()
    {
        banco.exec(QStringLiteral("create table CLIENTE_T (ID integer not null primary key, "
                                  "NOME varchar(40) character set ISO8859_1 not null collate PT_BR, "
                                  "PLACA varchar(8) character set ISO8859_1 collate PT_BR)"));
    }

    // What the operator reads when an insert of these values fails; empty when it works.
    QString falhaAoGravar(const qv::fb::Value& nome, const qv::fb::Value& placa, const qv::TContextoFalha& contexto)
    {
        qv::fb::Transaction t(*banco.db().getDatabase());
        try {
            qv::fb::Statement st(t, QStringLiteral("insert into CLIENTE_T (ID, NOME, PLACA) values (1, :NOME, :PLACA)"));
            st.setParams({{QStringLiteral("NOME"), nome}, {QStringLiteral("PLACA"), placa}});
            st.execute();
            t.rollback();
            return {};
        } catch (const std::exception& erro) {
            return qv::textoFalha(erro, contexto);
        }
    }

    qsizetype linhasDoLog(const QString& trecho) const
    {
        return std::count_if(log.begin(), log.end(), [&](const QString& l) { return l.contains(trecho); });
    }

    qv::test::SchemaDatabase banco;
    QStringList log;
    qv::TFalhaBancoEmVigor emVigor{
        std::make_shared<TFalhaBanco>(banco.conn(), [this](const QString& texto) { log.append(texto); })};
};

TEST_F(ValidacaoTextoTest, TextsTheColumnCannotHoldAreRefusedNamingTheField)
{
    qv::TColunasBanco colunas(banco.db());
    const struct {
        const char* caso;
        QString texto;
        QString aviso;
    } casos[] = {
        {"emoji", QStringLiteral("AB🚗C"), QStringLiteral("O campo \"Placa\" contém o caractere \"🚗\", que o banco de dados não aceita.")},
        {"euro sign", QStringLiteral("A€B"), QStringLiteral("O campo \"Placa\" contém o caractere \"€\", que o banco de dados não aceita.")},
        {"t with stroke", QStringLiteral("ŧ"), QStringLiteral("O campo \"Placa\" contém o caractere \"ŧ\", que o banco de dados não aceita.")},
        {"300 characters", QString(300, QLatin1Char('A')), QStringLiteral("O campo \"Placa\" aceita no máximo 8 caracteres.")},
        {"nine characters", QStringLiteral("ABC1D234X"), QStringLiteral("O campo \"Placa\" aceita no máximo 8 caracteres.")},
        // A control character pasted in would be stored unseen: refused like the others, shown
        // by its picture.
        {"start of heading", QStringLiteral("AB\x01") + QStringLiteral("C"),
         QStringLiteral("O campo \"Placa\" contém o caractere \"\u2401\", que o banco de dados não aceita.")},
        {"delete", QStringLiteral("AB\x7f") + QStringLiteral("C"),
         QStringLiteral("O campo \"Placa\" contém o caractere \"\u2421\", que o banco de dados não aceita.")},
        {"line break in one line", QStringLiteral("AB\nC"),
         QStringLiteral("O campo \"Placa\" contém o caractere \"\u240a\", que o banco de dados não aceita.")},
        {"next line", QStringLiteral("A\u0085B"),
         QStringLiteral("O campo \"Placa\" contém o caractere \"U+0085\", que o banco de dados não aceita.")},
        {"control before the length", QString(300, QLatin1Char('\x02')),
         QStringLiteral("O campo \"Placa\" contém o caractere \"\u2402\", que o banco de dados não aceita.")},
        {"Latin-1 letters", QStringLiteral("ÇÃÉ"), QString()},
        {"as long as the column", QStringLiteral("ABC1D234"), QString()},
        {"empty", QString(), QString()},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        EXPECT_EQ(colunas.verificar(QStringLiteral("Placa"), c.texto, QStringLiteral("cliente_t"), QStringLiteral("placa")),
                  c.aviso);
    }
    // A text of several lines keeps its line breaks and tabs, and no other control character.
    const qv::fb::ColumnRule& nome = *colunas.regra(QStringLiteral("CLIENTE_T"), QStringLiteral("NOME"));
    EXPECT_EQ(qv::verificarTexto(QStringLiteral("Obs"), QStringLiteral("A\r\nB\tC"), nome, true), QString());
    EXPECT_EQ(qv::verificarTexto(QStringLiteral("Obs"), QStringLiteral("A\r\nB\x1b"), nome, true),
              QStringLiteral("O campo \"Obs\" contém o caractere \"\u241b\", que o banco de dados não aceita."));
    // A column the catalogue does not have is the server's to judge.
    EXPECT_EQ(colunas.verificar(QStringLiteral("Outro"), QStringLiteral("€"), QStringLiteral("CLIENTE_T"),
                                QStringLiteral("NAO_EXISTE")),
              QString());
    EXPECT_EQ(colunas.regra(QStringLiteral("CLIENTE_T"), QStringLiteral("NOME"))->notNull, true);
}

TEST_F(ValidacaoTextoTest, ServerRefusalsReadInPortugueseWithTheServerTextInTheLog)
{
    qv::TContextoFalha comCampo{QStringLiteral("Placa/Ticket"), {}};
    qv::TContextoFalha comTela;
    comTela.rotulo = [](const QString& tabela, const QString& coluna) {
        return tabela == QLatin1String("CLIENTE_T") && coluna == QLatin1String("NOME") ? QStringLiteral("Nome do cliente")
                                                                                       : QString();
    };
    const QString nome = QStringLiteral("JOSÉ");
    const struct {
        const char* caso;
        qv::fb::Value nome;
        qv::fb::Value placa;
        qv::TContextoFalha contexto;
        QString texto;
    } casos[] = {
        {"character of no place, field known", nome, QStringLiteral("A€B"), comCampo,
         QStringLiteral("O campo \"Placa/Ticket\" contém caracteres que o banco de dados não aceita.")},
        {"character of no place, field unknown", nome, QStringLiteral("AB🚗C"), {},
         QStringLiteral("Um texto informado contém caracteres que o banco de dados não aceita.")},
        {"too long, field known", nome, QStringLiteral("ABCDEFGHI"), comCampo,
         QStringLiteral("O texto do campo \"Placa/Ticket\" é maior do que o banco de dados aceita.")},
        {"too long, field unknown", nome, QString(300, QLatin1Char('A')), {},
         QStringLiteral("Um texto informado é maior do que o banco de dados aceita.")},
        {"required column left empty, named by the screen", {}, QStringLiteral("ABC"), comTela,
         QStringLiteral("É necessário preencher o campo \"Nome do cliente\".")},
        {"required column left empty, screen without it", {}, QStringLiteral("ABC"), {},
         QStringLiteral("É necessário preencher o campo \"NOME\".")},
        {"Latin-1 letters are written", QStringLiteral("ÇÃÉ"), QStringLiteral("ÇÃÉ"), comCampo, QString()},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        log.clear();
        EXPECT_EQ(falhaAoGravar(c.nome, c.placa, c.contexto), c.texto);
        if (c.texto.isEmpty()) continue;
        // The server's own words are kept for support.
        EXPECT_EQ(linhasDoLog(c.texto + QLatin1Char(' ')), 1) << log.join(QLatin1Char('|')).toStdString();
    }
}

TEST(FalhaDadosSemPrograma, WithoutTheProgramsReadingTheRefusalStillReadsInPortuguese)
{
    const qv::fb::Error nulo(QStringLiteral("validation error for column \"T\".\"NOME\", value \"*** null ***\""), -625,
                             {335544347, 335544880}, {QStringLiteral("\"T\".\"NOME\""), QStringLiteral("*** null ***")});
    EXPECT_EQ(qv::textoFalha(nulo), QStringLiteral("É necessário preencher o campo \"NOME\"."));
    EXPECT_FALSE(qv::textoFalhaDados(std::runtime_error("outra")).has_value());
}

}  // namespace
