/*
 * Records the rows a save wrote or deleted, then reads them back by key to tell whether the commit
 * took effect. gravada and excluida collect the entries and conferem compares them in a
 * transaction of its own, stopping at the first difference.
 */
#include "backoffice/framework/escritas_conferidas.h"

#include "core/un_falha_banco.h"
#include "platform/fb/dataset.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"

#include <QStringList>

void TEscritasConferidas::gravada(const qv::fb::DataSet& ds, const QString& tabela, const QString& colunaChave)
{
    if (tabela.trimmed().isEmpty() || !ds.hasField(colunaChave)) return;
    // Copies the key and values now, so later moves or edits of the dataset do not alter what is
    // compared.
    Linha l{tabela.trimmed(), colunaChave, ds.fieldByName(colunaChave), false, {}};
    const auto& colunas = ds.columns();
    for (int i = 0; i < int(colunas.size()); ++i) {
        const qv::fb::Column& c = colunas[size_t(i)];
        // Columns of other tables (a joined description) and expressions are not written.
        if (c.field.isEmpty() || c.relation.compare(l.tabela, Qt::CaseInsensitive) != 0) continue;
        l.colunas.emplace_back(c.field, ds.field(i));
    }
    m_linhas.push_back(std::move(l));
}

void TEscritasConferidas::excluida(const QString& tabela, const QString& colunaChave, const qv::fb::Value& chave)
{
    if (tabela.trimmed().isEmpty()) return;
    m_linhas.push_back({tabela.trimmed(), colunaChave, chave, true, {}});
}

bool TEscritasConferidas::conferem(qv::fb::Database& db) const
{
    if (m_linhas.empty()) return false;
    qv::fb::Transaction trans(db, qv::fb::TransactionOptions::readCommittedSettled(qv::kEsperaLinhaGravadaSegundos));
    for (const Linha& l : m_linhas) {
        // The leading constant keeps the select valid for a deleted row, which lists no columns,
        // and shifts the others by one: l.colunas[0] is compared with field 1 of the row read.
        QStringList nomes{QStringLiteral("1")};
        for (const auto& [coluna, valor] : l.colunas) nomes << coluna;
        const auto lida = qv::fb::firstRow(trans,
                                           QStringLiteral("select ") + nomes.join(QStringLiteral(", ")) + QStringLiteral(" from ")
                                               + l.tabela + QStringLiteral(" where ") + l.colunaChave + QStringLiteral(" = :CHAVE"),
                                           {{QStringLiteral("CHAVE"), l.chave}});
        if (l.excluida) {
            // For a deletion, finding the row means the commit did not happen.
            if (lida) return false;
            continue;
        }
        if (!lida) return false;
        for (size_t i = 0; i < l.colunas.size(); ++i)
            if (!(*lida)[i + 1].matches(l.colunas[i].second)) return false;
    }
    trans.rollback();
    return true;
}
