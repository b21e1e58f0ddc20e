#pragma once
// The round trip of a registration window: a row of its main table with every column filled
// (its lists' keys pointing at inactive rows, foreign keys at real rows), loaded, put into
// edit, saved unchanged, and compared column by column (audit stamps aside). Shared by the
// screens of both programs.

#include "backoffice/fm_FormBasicoEdicao.h"
#include "core/un_dbfuncoesFIB.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "tests/support/schema_fixture.h"
#include "tests/support/textos_mostrados.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

namespace qv::test {

struct CasoIdaEVolta {
    const char* nome;
    std::function<std::unique_ptr<Tfrm_FormBasicoEdicao>(TAmbienteCadastro&)> criar;
    // Column -> SQL expression, for values the screen's own checks want (a valid CPF).
    std::map<QString, QString> valores = {};
};

class IdaEVolta {
public:
    IdaEVolta(SchemaDatabase& banco, TAmbienteCadastro& ambiente, qv::ui::ScriptedPresenter& presenter)
        : FBanco(banco), FAmbiente(ambiente), FPresenter(presenter)
    {
    }

    void executar(const CasoIdaEVolta& caso)
    {
        SCOPED_TRACE(caso.nome);
        QString tabela;
        QString chaveColuna;
        std::vector<TCampoTela> campos;
        {
            const auto janela = caso.criar(FAmbiente);
            tabela = janela->registro().descricao().nomeTabela.trimmed().toUpper();
            chaveColuna = janela->registro().colunaChave();
            campos = janela->registro().descricao().campos;
            verificarListas(*janela);
        }
        const std::map<QString, QString> tipos = FBanco.colunas(tabela);
        ASSERT_FALSE(tipos.empty()) << tabela.toStdString();
        const QString chave = chaveColuna == QLatin1String("ID")
                                  ? QString::number(FBanco.scalar(QStringLiteral("select coalesce(max(ID), 0) + 1000 from %1")
                                                                      .arg(tabela))->asInt64())
                                  : FBanco.db().getGenerator(tabela);

        // Every list of the main table on a row its list does not offer (made inactive here).
        std::map<QString, QString> valores = caso.valores;
        std::vector<QString> reativar;
        for (const TCampoTela& c : campos) {
            if (c.editor != TTipoEditor::Lista || !c.tabela.isEmpty() || valores.count(c.coluna.toUpper())) continue;
            const QString lookup = tabelaDaLista(c.sqlLista);
            if (lookup.isEmpty()) continue;
            const QString colunaChave = c.chaveLista.toUpper();
            const auto linha = FBanco.scalar(QStringLiteral("select first 1 %1 from %2 order by 1 desc").arg(colunaChave, lookup));
            if (!linha || linha->isNull()) continue;
            const QString literal = QStringLiteral("'") + linha->asString().trimmed() + QStringLiteral("'");
            valores[c.coluna.toUpper()] = literal;
            const std::map<QString, QString> colunasLookup = FBanco.colunas(lookup);
            const QString inativo = colunasLookup.count(QStringLiteral("FL_STATUS")) ? QStringLiteral("FL_STATUS = 1")
                                    : colunasLookup.count(QStringLiteral("GEN_SITUACAO_ID")) ? QStringLiteral("GEN_SITUACAO_ID = 2")
                                                                                             : QString();
            if (inativo.isEmpty()) continue;
            const QString ativo = inativo.startsWith(QLatin1String("FL_")) ? QStringLiteral("FL_STATUS = 0")
                                                                           : QStringLiteral("GEN_SITUACAO_ID = 1");
            FBanco.exec(QStringLiteral("update %1 set %2 where %3 = %4").arg(lookup, inativo, colunaChave, literal));
            reativar.push_back(QStringLiteral("update %1 set %2 where %3 = %4").arg(lookup, ativo, colunaChave, literal));
        }
        for (const auto& [coluna, referida] : chavesEstrangeiras(tabela)) {
            if (valores.count(coluna)) continue;
            valores[coluna] = QStringLiteral("(select first 1 %1 from %2 order by 1)").arg(referida.second, referida.first);
        }

        QStringList nomes;
        QStringList expressoes;
        for (const auto& [coluna, tipo] : tipos) {
            nomes << coluna;
            if (coluna == chaveColuna)
                expressoes << QStringLiteral("'%1'").arg(chave);
            else if (valores.count(coluna))
                expressoes << valores.at(coluna);
            else
                expressoes << valorDoTipo(coluna, tipo);
        }
        FBanco.exec(QStringLiteral("insert into %1 (%2) values (%3)").arg(tabela, nomes.join(QStringLiteral(", ")),
                                                                           expressoes.join(QStringLiteral(", "))));
        const QString ler = QStringLiteral("select %1 from %2 where %3 = '%4'").arg(nomes.join(QStringLiteral(", ")), tabela,
                                                                                   chaveColuna, chave);
        const qv::fb::Row antes = FBanco.rows(ler).at(0);
        for (std::size_t i = 0; i < antes.size(); ++i)
            EXPECT_FALSE(antes[i].isNull()) << "não preenchida: " << nomes[int(i)].toStdString();

        {
            const auto janela = caso.criar(FAmbiente);
            FPresenter.clear();
            ASSERT_TRUE(janela->GetSQL(chave));
            ASSERT_TRUE(janela->alterar()) << textosMostrados(FPresenter).join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(janela->Gravar()) << textosMostrados(FPresenter).join(QLatin1Char('|')).toStdString();
        }
        const qv::fb::Row depois = FBanco.rows(ler).at(0);
        for (std::size_t i = 0; i < antes.size(); ++i) {
            if (auditoria(nomes[int(i)])) continue;
            EXPECT_TRUE(depois[i].matches(antes[i])) << nomes[int(i)].toStdString() << ": " << antes[i].asString().toStdString()
                                                     << " -> " << depois[i].asString().toStdString();
        }
        for (const QString& sql : reativar) FBanco.exec(sql);
    }

    // Every list of the window was read; one over a table with rows offers some (unless its
    // SELECT waits for a value of the row).
    void verificarListas(Tfrm_FormBasicoEdicao& janela)
    {
        for (const TCampoTela& c : janela.registro().descricao().campos) {
            if (c.editor != TTipoEditor::Lista) continue;
            SCOPED_TRACE(c.objeto.toStdString());
            const int opcoes = janela.campos().opcoesLista(c.objeto);
            EXPECT_GE(opcoes, 0) << janela.campos().erroLista(c.objeto).toStdString();
            const QString tabela = tabelaDaLista(c.sqlLista);
            const bool comParametro =
                QString(c.sqlLista).remove(QStringLiteral(":ATUAL"), Qt::CaseInsensitive).contains(QLatin1Char(':'));
            if (!tabela.isEmpty() && !comParametro && FBanco.count(QStringLiteral("select count(*) from %1").arg(tabela)) > 0) {
                EXPECT_GT(opcoes, 0) << c.sqlLista.toStdString();
            }
        }
    }

private:
    static QString tabelaDaLista(const QString& sql)
    {
        const auto m = QRegularExpression(QStringLiteral("\\bfrom\\s+(\\w+)"), QRegularExpression::CaseInsensitiveOption).match(sql);
        return m.hasMatch() ? m.captured(1).toUpper() : QString();
    }

    static bool auditoria(const QString& coluna)
    {
        return coluna == QLatin1String("COD_USUARIO_ALTEROU") || coluna == QLatin1String("DT_ALTEROU")
               || coluna == QLatin1String("COD_USUARIO_INCLUIU") || coluna == QLatin1String("DT_INCLUIU");
    }

    // A value of the column's type as SQL: texts as long as they may be (up to 20), numbers with
    // every decimal their scale has, times with seconds.
    static QString valorDoTipo(const QString& coluna, const QString& tipo)
    {
        const auto numero = [&tipo](int posicao) {
            const auto m = QRegularExpression(QStringLiteral("\\((\\d+)(?:,(\\d+))?\\)")).match(tipo);
            return m.hasMatch() ? m.captured(posicao).toInt() : 0;
        };
        if (coluna == QLatin1String("FL_STATUS")) return QStringLiteral("0");
        if (coluna == QLatin1String("GEN_SITUACAO_ID")) return QStringLiteral("1");
        if (tipo.startsWith(QLatin1String("VARCHAR")) || tipo.startsWith(QLatin1String("CHAR"))) {
            const int tamanho = numero(1);
            if (tamanho <= 2) return QStringLiteral("'1'");
            return QStringLiteral("'") + (QStringLiteral("V") + coluna).left(std::min(tamanho, 20)) + QStringLiteral("'");
        }
        if (tipo.startsWith(QLatin1String("NUMERIC")) || tipo.startsWith(QLatin1String("DECIMAL"))) {
            const int escala = numero(2);
            return escala == 0 ? QStringLiteral("12") : QStringLiteral("12.") + QStringLiteral("3456").left(escala);
        }
        if (tipo.startsWith(QLatin1String("SMALLINT")) || tipo.startsWith(QLatin1String("INTEGER"))
            || tipo.startsWith(QLatin1String("BIGINT")))
            return QStringLiteral("1");
        if (tipo.startsWith(QLatin1String("DOUBLE")) || tipo.startsWith(QLatin1String("FLOAT"))) return QStringLiteral("1.5");
        if (tipo.startsWith(QLatin1String("TIMESTAMP"))) return QStringLiteral("'2026-03-04 10:11:12'");
        if (tipo.startsWith(QLatin1String("DATE"))) return QStringLiteral("'2026-03-04'");
        if (tipo.startsWith(QLatin1String("TIME"))) return QStringLiteral("'10:11:12'");
        if (tipo.startsWith(QLatin1String("BLOB TEXT"))) return QStringLiteral("'Texto de ") + coluna + QStringLiteral("'");
        if (tipo.startsWith(QLatin1String("BLOB"))) return QStringLiteral("x'0102'");
        return QStringLiteral("'1'");
    }

    // Column -> (referred table, referred column) of the table's foreign keys.
    std::map<QString, std::pair<QString, QString>> chavesEstrangeiras(const QString& tabela)
    {
        std::map<QString, std::pair<QString, QString>> fks;
        const auto linhas = FBanco.rows(QStringLiteral(
            "select trim(s.RDB$FIELD_NAME), trim(rc2.RDB$RELATION_NAME), trim(s2.RDB$FIELD_NAME) "
            "from RDB$RELATION_CONSTRAINTS rc "
            "join RDB$REF_CONSTRAINTS r on r.RDB$CONSTRAINT_NAME = rc.RDB$CONSTRAINT_NAME "
            "join RDB$RELATION_CONSTRAINTS rc2 on rc2.RDB$CONSTRAINT_NAME = r.RDB$CONST_NAME_UQ "
            "join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = rc.RDB$INDEX_NAME "
            "join RDB$INDEX_SEGMENTS s2 on s2.RDB$INDEX_NAME = rc2.RDB$INDEX_NAME "
            "where rc.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY' and rc.RDB$RELATION_NAME = '%1'").arg(tabela));
        for (const qv::fb::Row& l : linhas) fks[l[0].asString()] = {l[1].asString(), l[2].asString()};
        return fks;
    }

    SchemaDatabase& FBanco;
    TAmbienteCadastro& FAmbiente;
    qv::ui::ScriptedPresenter& FPresenter;
};

}  // namespace qv::test
