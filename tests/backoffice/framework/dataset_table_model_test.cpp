#include "backoffice/framework/dataset_table_model.h"
#include "tests/support/widget_app.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using qv::fb::Row;
using qv::fb::Value;

// Rows (ID, NOME) held in memory; with `pagina` they become rows a page at a time, as a search
// read from its cursor does.
class LinhasDeTeste final : public TFonteLinhas {
public:
    explicit LinhasDeTeste(std::vector<Row> todas, int pagina = 0)
        : m_todas(std::move(todas)), m_pagina(pagina), m_visiveis(int(m_todas.size()))
    {
        if (pagina > 0) m_visiveis = std::min(pagina, m_visiveis);
    }

    int linhas() const override { return m_visiveis; }
    QStringList campos() const override { return {QStringLiteral("ID"), QStringLiteral("NOME")}; }
    int campo(const QString& nome) const override { return int(campos().indexOf(nome.toUpper())); }
    const Value& valor(int linha, int campo) const override { return m_todas.at(size_t(linha)).at(size_t(campo)); }
    QString texto(int linha, int campo) const override { return valor(linha, campo).asString(); }
    bool temMais() const override { return m_visiveis < int(m_todas.size()); }
    int lerMais() override
    {
        m_lidas = std::min(m_pagina, int(m_todas.size()) - m_visiveis);
        return m_lidas;
    }
    void incluirLidas() override
    {
        m_visiveis += m_lidas;
        m_lidas = 0;
    }

private:
    std::vector<Row> m_todas;
    int m_pagina;
    int m_visiveis;
    int m_lidas = 0;
};

std::vector<Row> pessoas(int quantas)
{
    static const char* const kNomes[] = {"ANA", "BRUNO", "CARLA", "DANIEL", "EVA"};
    std::vector<Row> linhas;
    for (int i = 0; i < quantas; ++i) {
        const QString nome = QStringLiteral("%1 %2").arg(QLatin1String(kNomes[i % 5])).arg(i);
        linhas.push_back({Value(std::int64_t(100 + i)), Value(nome)});
    }
    return linhas;
}

class ModeloTest : public ::testing::Test {
protected:
    ModeloTest() { qv::test::widgetApp(); }
};

// A list of choices: an empty first row (no choice), each row's key as its user data, found by
// typing the start of its text, and as wide as its longest text without measuring the rows.
TEST_F(ModeloTest, ListLeadsWithNoChoiceAndIsFoundByTyping)
{
    QComboBox lista;
    TDataSetTableModel modelo(&lista);
    QAbstractItemModelTester verificador(&modelo, QAbstractItemModelTester::FailureReportingMode::Fatal);
    modelo.setLinhaVazia(true);
    modelo.setCampoChave(QStringLiteral("ID"));
    modelo.setFonte(std::make_shared<LinhasDeTeste>(pessoas(20)), {{QStringLiteral("NOME"), {}, {}}});
    lista.setModel(&modelo);
    ajustarLista(lista, modelo);

    ASSERT_EQ(lista.count(), 21);
    EXPECT_EQ(lista.currentIndex(), 0);
    EXPECT_EQ(lista.currentText(), QString());
    EXPECT_FALSE(lista.currentData().isValid());
    EXPECT_EQ(modelo.linhaDaFonte(0), -1);
    EXPECT_EQ(modelo.linhaDaFonte(3), 2);
    EXPECT_EQ(lista.itemText(3), QStringLiteral("CARLA 2"));
    EXPECT_EQ(lista.itemData(3).userType(), QMetaType::LongLong);
    EXPECT_EQ(lista.itemData(3).toLongLong(), 102);
    EXPECT_EQ(lista.minimumContentsLength(), QStringLiteral("DANIEL 13").size());

    lista.show();
    lista.setFocus();
    QTest::keyClicks(&lista, QStringLiteral("EV"));
    EXPECT_EQ(lista.currentText(), QStringLiteral("EVA 4"));
    EXPECT_EQ(lista.currentData().toLongLong(), 104);
}

// A grid over a source read as it scrolls: only what is shown is there at first, and each
// scroll to the end brings the next page in, announced to the view, until every row is in.
TEST_F(ModeloTest, GridReadsTheNextPagesAsItScrollsToTheEnd)
{
    QTableView grade;
    TDataSetTableModel modelo(&grade);
    modelo.setFonte(std::make_shared<LinhasDeTeste>(pessoas(95), 30));
    grade.setModel(&modelo);
    QSignalSpy inseridas(&modelo, &QAbstractItemModel::rowsInserted);
    grade.resize(300, 200);
    grade.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(modelo.rowCount(), 30);
    EXPECT_EQ(modelo.columnCount(), 2);
    EXPECT_EQ(modelo.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("NOME"));

    for (int vez = 0; vez < 10 && modelo.canFetchMore({}); ++vez) {
        grade.verticalScrollBar()->setValue(grade.verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(modelo.canFetchMore({}));
    ASSERT_EQ(modelo.rowCount(), 95);
    EXPECT_EQ(modelo.index(94, 1).data().toString(), QStringLiteral("EVA 94"));
    ASSERT_EQ(inseridas.size(), 3);
    int proxima = 30;
    for (const QList<QVariant>& sinal : inseridas) {
        EXPECT_EQ(sinal.at(1).toInt(), proxima);
        proxima = sinal.at(2).toInt() + 1;
    }
    EXPECT_EQ(proxima, 95);
}

// A filter list's clear() empties it; a list with the no-choice row keeps it.
TEST_F(ModeloTest, ClearEmptiesAListWithoutTheNoChoiceRow)
{
    for (const bool vazia : {false, true}) {
        SCOPED_TRACE(vazia ? "with the empty row" : "without");
        QComboBox lista;
        TDataSetTableModel modelo(&lista);
        modelo.setLinhaVazia(vazia);
        modelo.setFonte(std::make_shared<LinhasDeTeste>(pessoas(4)), {{QStringLiteral("NOME"), {}, {}}});
        lista.setModel(&modelo);
        lista.clear();
        EXPECT_EQ(lista.count(), vazia ? 5 : 0);
        EXPECT_EQ(modelo.maiorTexto(0), vazia ? 8 : 0);
    }
}

}  // namespace
