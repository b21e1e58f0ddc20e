#include "schema/un_indices_consulta.h"

#include "core/un_dbfuncoesFIB.h"
#include "platform/error/error_text.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "schema/un_update.h"

#include <QHash>

namespace {

TIndiceConsulta indice(const char* nome, const char* tabela, QStringList colunas, bool descendente = false)
{
    return {QString::fromLatin1(nome), QString::fromLatin1(tabela), std::move(colunas), descendente};
}

// One index of the catalogue: its columns in order and its direction.
struct TIndiceExistente {
    QStringList colunas;
    bool descendente = false;
};

// The user indexes of every table, by table name.
QHash<QString, std::vector<TIndiceExistente>> indicesExistentes(qv::fb::Database& db)
{
    qv::fb::TransactionOptions leitura;
    leitura.readOnly = true;
    qv::fb::Transaction t(db, leitura);
    qv::fb::Statement st(t, QStringLiteral(
                                "select trim(i.RDB$RELATION_NAME), trim(i.RDB$INDEX_NAME), coalesce(i.RDB$INDEX_TYPE, 0), "
                                "trim(s.RDB$FIELD_NAME) from RDB$INDICES i "
                                "join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
                                "where coalesce(i.RDB$SYSTEM_FLAG, 0) = 0 and coalesce(i.RDB$INDEX_INACTIVE, 0) = 0 "
                                "order by i.RDB$RELATION_NAME, i.RDB$INDEX_NAME, s.RDB$FIELD_POSITION"));
    st.open();
    QHash<QString, std::vector<TIndiceExistente>> porTabela;
    QString tabelaAnterior;
    QString indiceAnterior;
    for (const qv::fb::Row& r : st.fetchAll()) {
        const QString tabela = r[0].asString();
        const QString nome = r[1].asString();
        auto& lista = porTabela[tabela];
        if (tabela != tabelaAnterior || nome != indiceAnterior) lista.push_back({{}, r[2].asInt64() == 1});
        lista.back().colunas << r[3].asString();
        tabelaAnterior = tabela;
        indiceAnterior = nome;
    }
    t.commit();
    return porTabela;
}

bool coberto(const TIndiceConsulta& desejado, const std::vector<TIndiceExistente>& existentes)
{
    for (const TIndiceExistente& e : existentes) {
        if (e.descendente != desejado.descendente || e.colunas.size() < desejado.colunas.size()) continue;
        if (e.colunas.mid(0, desejado.colunas.size()) == desejado.colunas) return true;
    }
    return false;
}

}  // namespace

const std::vector<TIndiceConsulta>& indicesConsulta()
{
    static const std::vector<TIndiceConsulta> indices = {
        // Contracts, card holders and the patio name people by ID; the table is keyed by HANDLE25.
        indice("IDX_QV_ENTIDADE_ID", "ENTIDADE", {QStringLiteral("ID")}),
        // A register's parking figures; the step's key on it never came into being.
        indice("IDX_QV_VORAN_MOVTO_CXOPER", "VORAN_MOVTO", {QStringLiteral("FIN_CAIXAOPERADOR_ID")}),
        // The open stay of a card or plate: a monthly customer's card and plate come back every
        // day, so the key alone would read the whole history of each.
        indice("IDX_QV_VORAN_MOVTO_CARTAO_SAIDA", "VORAN_MOVTO", {QStringLiteral("NU_SMARTCARD"), QStringLiteral("DH_SAIDA")}),
        indice("IDX_QV_VORAN_MOVTO_PLACA_SAIDA", "VORAN_MOVTO", {QStringLiteral("DE_PLACA"), QStringLiteral("DH_SAIDA")}),
        // Cash entries by date: their search opens on the last days.
        indice("IDX_QV_FIN_MOVTO_DH_MOVTO", "FIN_MOVTO", {QStringLiteral("DH_MOVTO")}),
        // Billing movements of a period.
        indice("IDX_QV_FAT_MOVTO_DH_MOVTO", "FAT_MOVTO", {QStringLiteral("DH_MOVTO")}),
        // A stay's agreement receivable, and the receivables of a period.
        indice("IDX_QV_CONVRECEBER_MOVTO", "VORAN_CONVENIORECEBER", {QStringLiteral("FK_MOVTO")}),
        indice("IDX_QV_CONVRECEBER_DH_LANC", "VORAN_CONVENIORECEBER", {QStringLiteral("DH_LANC")}),
        // A person's documents, phones and addresses, read by the person's key.
        indice("IDX_QV_ENTFISICA_ENTIDADE", "ENTIDADEFISICA", {QStringLiteral("FK_ENTIDADE")}),
        indice("IDX_QV_ENTJURIDICA_ENTIDADE", "ENTIDADEJURIDICA", {QStringLiteral("FK_ENTIDADE")}),
        indice("IDX_QV_TELEFONE_ENTIDADE", "TELEFONEENTIDADE", {QStringLiteral("FK_ENTIDADE")}),
        indice("IDX_QV_ENDERECO_ENTIDADE", "ENTIDADEENDERECO", {QStringLiteral("FK_ENTIDADE")}),
        // People by name: the name search is a prefix search, and the lists come in name order.
        indice("IDX_QV_ENTIDADE_NOME", "ENTIDADE", {QStringLiteral("NM_ENTIDADE")}),
        // A person's contracts; a contract vehicle by its text key (stays point at it) and by plate.
        indice("IDX_QV_FAT_CONTRATO_PESSOA", "FAT_CONTRATO", {QStringLiteral("PES_PESSOA_ID")}),
        indice("IDX_QV_CONTRATO_VEIC_HANDLE", "VORAN_CONTRATO_VEICULO", {QStringLiteral("HANDLE25")}),
        indice("IDX_QV_CONTRATO_VEIC_PLACA", "VORAN_CONTRATO_VEICULO", {QStringLiteral("DE_PLACA")}),
        // Cards by number, and the holders of a card, at every passage.
        indice("IDX_QV_SMARTCARD_NUMERO", "ACS_SMARTCARD", {QStringLiteral("NU_SMARTCARD")}),
        indice("IDX_QV_CRED_SMARTCARD_CARTAO", "ACS_CRED_SMARTCARD", {QStringLiteral("ACS_SMARTCARD_ID")}),
        indice("IDX_QV_CRED_SMARTCARD_CRED", "ACS_CRED_SMARTCARD", {QStringLiteral("ACS_CREDENCIADO_ID")}),
    };
    return indices;
}

void criarIndicesConsulta(TSchemaContext& ctx)
{
    TDBFuncoesFIB& db = ctx.db;
    QHash<QString, std::vector<TIndiceExistente>> existentes;
    try {
        existentes = indicesExistentes(*db.getDatabase());
    } catch (const std::exception& e) {
        ctx.addLog(QStringLiteral("Índices de consulta não verificados: ") + qv::errorText(e));
        return;
    }
    for (const TIndiceConsulta& i : indicesConsulta()) {
        if (coberto(i, existentes.value(i.tabela))) continue;
        bool colunasExistem = db.tableExist(i.tabela);
        for (const QString& coluna : i.colunas) colunasExistem = colunasExistem && db.fieldExist(i.tabela, coluna);
        if (!colunasExistem) continue;
        if (ctx.progresso) ctx.progresso(QStringLiteral("Criando índice ") + i.nome);
        const QString sql = QStringLiteral("create ") + (i.descendente ? QStringLiteral("descending ") : QString()) +
                            QStringLiteral("index ") + i.nome + QStringLiteral(" on ") + i.tabela + QStringLiteral(" (") +
                            i.colunas.join(QStringLiteral(", ")) + QStringLiteral(")");
        executarSQL(db, ctx.addLog, sql);
    }
}
