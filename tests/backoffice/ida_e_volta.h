#pragma once
// The round trip of a registration window: a row of its main table with every column filled
// (its lists' keys pointing at inactive rows, foreign keys at real rows), loaded, put into
// edit, saved unchanged, and compared column by column (audit stamps aside). Shared by the
// screens of both programs.

#include "backoffice/framework/fm_FormBasicoEdicao.h"
#include "core/un_dbfuncoesFIB.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "tests/backoffice/cadastro_fixture.h"
#include "tests/support/schema_fixture.h"
#include "tests/support/textos_mostrados.h"
#include "tests/support/widget_app.h"

#include <QComboBox>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>

namespace qv::test {

struct CasoIdaEVolta {
    const char* nome;
    std::function<std::unique_ptr<Tfrm_FormBasicoEdicao>(TAmbienteCadastro&)> criar;
    // Column -> SQL expression, for values the screen's own checks want (a valid CPF).
    std::map<QString, QString> valores = {};
    // Rows the main row needs before it is loaded (an entry's apportionment), given its key.
    std::function<void(const QString& chave)> completar = {};
};

// The case of a registration window opened for editing, as its launcher opens it.
template <class J>
CasoIdaEVolta caso(const char* nome, std::map<QString, QString> valores = {})
{
    return {nome, [](TAmbienteCadastro& a) -> std::unique_ptr<Tfrm_FormBasicoEdicao> {
                return std::make_unique<J>(a, tfEdicaoNormal);
            },
            std::move(valores)};
}

class IdaEVolta {
public:
    IdaEVolta(SchemaDatabase& banco, TAmbienteCadastro& ambiente, qv::ui::ScriptedPresenter& presenter)
        : FBanco(banco), FAmbiente(ambiente), FPresenter(presenter)
    {
    }

    void executar(const CasoIdaEVolta& caso)
    {
        SCOPED_TRACE(caso.nome);
        TDescricaoCadastro descricao;
        QString chaveColuna;
        {
            const auto janela = caso.criar(FAmbiente);
            descricao = janela->registro().descricao();
            chaveColuna = janela->registro().colunaChave();
            verificarListas(*janela);
        }
        const QString tabela = descricao.nomeTabela.trimmed().toUpper();

        // Values given by the case ("COLUNA" of the main table, "TABELA.COLUNA" of a dependent),
        // then every list on a row its list does not offer (made inactive here).
        std::map<QString, QString> valores;
        for (const auto& [coluna, valor] : caso.valores)
            valores[coluna.contains(QLatin1Char('.')) ? coluna : tabela + QLatin1Char('.') + coluna] = valor;
        std::vector<QString> reativar;
        std::vector<TCampoTela> inativas;  // lists whose row's choice is inactive
        for (const TCampoTela& c : descricao.campos) {
            if (c.editor != TTipoEditor::Lista) continue;
            const QString destino = (c.tabela.isEmpty() ? tabela : tabelaDoDependente(descricao, c.tabela)) + QLatin1Char('.')
                                    + c.coluna.toUpper();
            const QString lookup = tabelaDaLista(c.sqlLista);
            if (valores.count(destino) || lookup.isEmpty()) continue;
            const QString colunaChave = c.chaveLista.toUpper();
            // One of the rows the list offers, where it waits for nothing of the row.
            const QString origem = comParametro(c.sqlLista)
                                       ? lookup
                                       : QStringLiteral("(") + QString(c.sqlLista).replace(QStringLiteral(":ATUAL"), QStringLiteral("null"), Qt::CaseInsensitive)
                                             + QStringLiteral(")");
            const auto linha = FBanco.scalar(QStringLiteral("select first 1 %1 from %2 order by 1 desc").arg(colunaChave, origem));
            if (!linha || linha->isNull()) continue;
            const QString literal = QStringLiteral("'") + linha->asString().trimmed() + QStringLiteral("'");
            valores[destino] = literal;
            const std::map<QString, QString> colunasLookup = FBanco.colunas(lookup);
            const bool flStatus = colunasLookup.count(QStringLiteral("FL_STATUS")) > 0;
            if (!flStatus && !colunasLookup.count(QStringLiteral("GEN_SITUACAO_ID"))) continue;
            const QString onde = QStringLiteral(" where %1 = %2").arg(colunaChave, literal);
            FBanco.exec(QStringLiteral("update %1 set %2").arg(lookup, flStatus ? QStringLiteral("FL_STATUS = 1") : QStringLiteral("GEN_SITUACAO_ID = 2")) + onde);
            reativar.push_back(QStringLiteral("update %1 set %2").arg(lookup, flStatus ? QStringLiteral("FL_STATUS = 0") : QStringLiteral("GEN_SITUACAO_ID = 1")) + onde);
            if (!comParametro(c.sqlLista)) inativas.push_back(c);
        }

        // The main row, loaded by the column its SELECT names, and its dependents' rows.
        const auto porCod = QRegularExpression(QStringLiteral("(\\w+)\\s*=\\s*:COD"), QRegularExpression::CaseInsensitiveOption)
                                .match(descricao.sqlRegistro);
        const QString colunaCarga = porCod.hasMatch() ? porCod.captured(1).toUpper() : chaveColuna;
        const Chaves principal = inserir(tabela, valores, {});
        const QString carga = colunaCarga == QLatin1String("ID") ? principal.id : principal.handle25;
        const QString ligacao = chaveColuna == QLatin1String("ID") ? principal.id : principal.handle25;
        std::vector<std::pair<QString, Chaves>> linhas{{tabela, principal}};
        for (const TAcaoDataSet& d : descricao.dependentes) {
            if (d.Table.isEmpty() || d.ForeingKey.isEmpty() || d.OpenAll) continue;
            linhas.emplace_back(d.Table.toUpper(), inserir(d.Table.toUpper(), valores, {d.ForeingKey.toUpper(), ligacao}));
        }
        if (caso.completar) caso.completar(ligacao);
        struct Retrato {
            QString tabela;
            QString sql;
            qv::fb::Row linha;
        };
        std::vector<Retrato> antes;
        for (const auto& [t, chaves] : linhas) {
            antes.push_back({t, leitura(t, chaves), {}});
            antes.back().linha = FBanco.rows(antes.back().sql).at(0);
            const QStringList nomes = nomesDe(t);
            for (std::size_t i = 0; i < antes.back().linha.size(); ++i) {
                const QString coluna = t + QLatin1Char('.') + nomes[int(i)];
                if (!FSemReferencia.count(coluna)) {
                    EXPECT_FALSE(antes.back().linha[i].isNull()) << "não preenchida: " << coluna.toStdString();
                }
            }
        }

        {
            const auto janela = caso.criar(FAmbiente);
            FPresenter.clear();
            ASSERT_TRUE(janela->GetSQL(carga));
            // A list shows the row's choice, also an inactive one.
            for (const TCampoTela& c : inativas) {
                const auto* combo = qobject_cast<const QComboBox*>(janela->campos().editor(c.objeto));
                EXPECT_TRUE(combo && combo->currentIndex() > 0) << "escolha não mostrada: " << c.objeto.toStdString();
            }
            ASSERT_TRUE(janela->alterar()) << textosMostrados(FPresenter).join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(janela->Gravar()) << textosMostrados(FPresenter).join(QLatin1Char('|')).toStdString();
        }
        for (const Retrato& r : antes) {
            const qv::fb::Row depois = FBanco.rows(r.sql).at(0);
            const QStringList nomes = nomesDe(r.tabela);
            for (std::size_t i = 0; i < r.linha.size(); ++i) {
                if (auditoria(nomes[int(i)])) continue;
                EXPECT_TRUE(depois[i].matches(r.linha[i]))
                    << (r.tabela + QLatin1Char('.') + nomes[int(i)]).toStdString() << ": " << r.linha[i].asString().toStdString()
                    << " -> " << depois[i].asString().toStdString();
            }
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
            if (!tabela.isEmpty() && !comParametro(c.sqlLista) && FBanco.count(QStringLiteral("select count(*) from %1").arg(tabela)) > 0) {
                EXPECT_GT(opcoes, 0) << c.sqlLista.toStdString();
            }
        }
    }

private:
    struct Chaves {
        QString id;        // empty when the table has no ID
        QString handle25;  // empty when it has no HANDLE25
    };

    // A SELECT that waits for a value of the row besides its own key.
    static bool comParametro(const QString& sql)
    {
        return QString(sql).remove(QStringLiteral(":ATUAL"), Qt::CaseInsensitive).contains(QLatin1Char(':'));
    }

    static QString tabelaDaLista(const QString& sql)
    {
        const auto m = QRegularExpression(QStringLiteral("\\bfrom\\s+([\\w$]+)"), QRegularExpression::CaseInsensitiveOption).match(sql);
        return m.hasMatch() && !m.captured(1).startsWith(QLatin1String("RDB$"), Qt::CaseInsensitive) ? m.captured(1).toUpper()
                                                                                                      : QString();
    }

    QStringList nomesDe(const QString& tabela)
    {
        QStringList nomes;
        for (const auto& coluna : FBanco.colunas(tabela)) nomes << coluna.first;
        return nomes;
    }

    static QString tabelaDoDependente(const TDescricaoCadastro& d, const QString& nome)
    {
        for (const TAcaoDataSet& a : d.dependentes)
            if ((a.Nome.isEmpty() ? a.Table : a.Nome).compare(nome, Qt::CaseInsensitive) == 0) return a.Table.toUpper();
        return nome.toUpper();
    }

    // The SELECT of the row of those keys, every column in the catalogue's order.
    QString leitura(const QString& tabela, const Chaves& chaves)
    {
        return QStringLiteral("select %1 from %2 where ").arg(nomesDe(tabela).join(QStringLiteral(", ")), tabela)
               + (chaves.id.isEmpty() ? QStringLiteral("HANDLE25 = '%1'").arg(chaves.handle25)
                                      : QStringLiteral("ID = %1").arg(chaves.id));
    }

    // A row of the table with every column filled: new keys, active, `ligacao` (column, key) to
    // its main row, the given values, real rows for its foreign keys, the rest by type.
    Chaves inserir(const QString& tabela, const std::map<QString, QString>& valores, const std::pair<QString, QString>& ligacao)
    {
        const std::map<QString, QString> tipos = FBanco.colunas(tabela);
        EXPECT_FALSE(tipos.empty()) << tabela.toStdString();
        Chaves chaves;
        if (tipos.count(QStringLiteral("ID")))
            chaves.id = QString::number(
                FBanco.scalar(QStringLiteral("select coalesce(max(ID), 0) + 1000 from %1").arg(tabela))->asInt64());
        if (tipos.count(QStringLiteral("HANDLE25"))) chaves.handle25 = FBanco.db().getGenerator(tabela);
        const auto fks = chavesEstrangeiras(tabela);
        QStringList nomes;
        QStringList expressoes;
        for (const auto& [coluna, tipo] : tipos) {
            nomes << coluna;
            const auto dado = valores.find(tabela + QLatin1Char('.') + coluna);
            const auto fk = fks.find(coluna);
            if (coluna == QLatin1String("ID"))
                expressoes << chaves.id;
            else if (coluna == QLatin1String("HANDLE25"))
                expressoes << QStringLiteral("'%1'").arg(chaves.handle25);
            else if (coluna == ligacao.first)
                expressoes << QStringLiteral("'%1'").arg(ligacao.second);
            else if (dado != valores.end())
                expressoes << dado->second;
            else if (fk != fks.end()) {
                expressoes << QStringLiteral("(select first 1 %1 from %2 order by 1)").arg(fk->second.second, fk->second.first);
                // A key to a table with no rows stays empty.
                if (FBanco.count(QStringLiteral("select count(*) from %1").arg(fk->second.first)) == 0)
                    FSemReferencia.insert(tabela + QLatin1Char('.') + coluna);
            }
            else
                expressoes << valorDoTipo(coluna, tipo);
        }
        FBanco.exec(QStringLiteral("insert into %1 (%2) values (%3)").arg(tabela, nomes.join(QStringLiteral(", ")),
                                                                           expressoes.join(QStringLiteral(", "))));
        return chaves;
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
    std::set<QString> FSemReferencia;  // "TABELA.COLUNA" of foreign keys with nothing to refer to
    TAmbienteCadastro& FAmbiente;
    qv::ui::ScriptedPresenter& FPresenter;
};

// The back-office round trips: the screens' fixture, with the logged user's registers open.
class IdaEVoltaTest : public CadastroTest {
protected:
    IdaEVoltaTest()
    {
        widgetApp();
        abrirCaixas(idLogado.toLongLong());
    }
};

}  // namespace qv::test
