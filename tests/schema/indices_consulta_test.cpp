// The indexes of the growing tables' reads: made at every start where missing, never twice,
// and without a version record of their own.

#include "schema/un_indices_consulta.h"
#include "tests/platform/ini/qstring_print.h"
#include "tests/support/schema_fixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class IndicesConsulta : public qv::test::SuiteSobreBancoAtual {
protected:
    static qint64 indicesDe(const QString& tabela)
    {
        return s_db->count(QStringLiteral("select count(*) from RDB$INDICES where RDB$RELATION_NAME = '%1'").arg(tabela));
    }
    static qint64 existe(const QString& nome)
    {
        return s_db->count(QStringLiteral("select count(*) from RDB$INDICES where RDB$INDEX_NAME = '%1'").arg(nome));
    }
};

TEST_F(IndicesConsulta, ANewDatabaseHasEachOneOverItsColumns)
{
    for (const TIndiceConsulta& i : indicesConsulta()) {
        SCOPED_TRACE(i.nome.toStdString());
        const auto colunas = s_db->rows(QStringLiteral("select trim(s.RDB$FIELD_NAME), coalesce(i.RDB$INDEX_TYPE, 0), "
                                                       "trim(i.RDB$RELATION_NAME) from RDB$INDEX_SEGMENTS s "
                                                       "join RDB$INDICES i on i.RDB$INDEX_NAME = s.RDB$INDEX_NAME "
                                                       "where s.RDB$INDEX_NAME = '%1' order by s.RDB$FIELD_POSITION")
                                            .arg(i.nome));
        ASSERT_EQ(colunas.size(), size_t(i.colunas.size()));
        for (size_t c = 0; c < colunas.size(); ++c) {
            EXPECT_EQ(colunas[c][0].asString(), i.colunas[int(c)]);
            EXPECT_EQ(colunas[c][1].asInt64(), i.descendente ? 1 : 0);
            EXPECT_EQ(colunas[c][2].asString(), i.tabela);
        }
    }
    EXPECT_EQ(s_db->count(QStringLiteral("select count(*) from VERSAODB where NU_VERSAODB containing 'IDX'")), 0);
}

// An existing site gets a missing one at its next start; an index of its own over the same
// leading columns (in that order) stands in for it, one over them in another order does not.
TEST_F(IndicesConsulta, NextStartMakesOnlyWhatNoIndexCovers)
{
    struct Caso {
        const char* nome;
        const char* indiceProprio;  // made in place of IDX_QV_ENTIDADE_ID before the start
        bool criado;
    };
    const Caso casos[] = {
        {"missing, nothing else", nullptr, true},
        {"covered by a longer index", "create index IDX_TESTE_PROPRIO on ENTIDADE (ID, NM_ENTIDADE)", false},
        {"not covered: other leading column", "create index IDX_TESTE_PROPRIO on ENTIDADE (NM_ENTIDADE, ID)", true},
        {"not covered: descending", "create descending index IDX_TESTE_PROPRIO on ENTIDADE (ID)", true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        s_db->exec(QStringLiteral("drop index IDX_QV_ENTIDADE_ID"));
        if (caso.indiceProprio) s_db->exec(QString::fromUtf8(caso.indiceProprio));
        const qint64 antes = indicesDe(QStringLiteral("ENTIDADE"));
        s_db->construir();
        EXPECT_EQ(s_db->takeLog(), QStringList());
        EXPECT_EQ(existe(QStringLiteral("IDX_QV_ENTIDADE_ID")), caso.criado ? 1 : 0);
        EXPECT_EQ(indicesDe(QStringLiteral("ENTIDADE")), antes + (caso.criado ? 1 : 0));
        // The start after it makes nothing more.
        s_db->construir();
        EXPECT_EQ(indicesDe(QStringLiteral("ENTIDADE")), antes + (caso.criado ? 1 : 0));
        if (caso.indiceProprio) s_db->exec(QStringLiteral("drop index IDX_TESTE_PROPRIO"));
        if (!caso.criado) s_db->construir();
        ASSERT_EQ(existe(QStringLiteral("IDX_QV_ENTIDADE_ID")), 1);
    }
}

}  // namespace
