#include "backoffice/framework/cadastro_pesquisa.h"

#include "core/un_dbfuncoesFIB.h"
#include "core/un_falha_banco.h"

#include <algorithm>

TConsultaPesquisa montarConsulta(const TDescricaoPesquisa& descricao, const std::vector<QString>& valores)
{
    TConsultaPesquisa consulta{descricao.sqlBase, {}};
    for (size_t i = 0; i < descricao.filtros.size() && i < valores.size(); ++i) {
        const TFiltroPesquisa& filtro = descricao.filtros[i];
        QString valor = valores[i].trimmed();
        if (valor.isEmpty()) continue;
        if (filtro.maiusculo) valor = valor.toUpper();
        consulta.sql += filtro.fragmento;
        switch (filtro.comparacao) {
        case TFiltroPesquisa::Comparacao::Igual:
            consulta.parametros.emplace_back(filtro.parametro, valor);
            break;
        case TFiltroPesquisa::Comparacao::Prefixo:
            consulta.parametros.emplace_back(filtro.parametro, valor + QLatin1Char('%'));
            break;
        case TFiltroPesquisa::Comparacao::Marcado:
            break;
        }
    }
    consulta.sql += descricao.ordem;
    return consulta;
}

namespace {

std::unique_ptr<qv::fb::Transaction> transacaoDeLeitura(TDBFuncoesFIB& db)
{
    qv::fb::TransactionOptions opcoes;
    opcoes.readOnly = true;
    return std::make_unique<qv::fb::Transaction>(*db.getDatabase(), opcoes);
}

}  // namespace

qv::fb::DisplayFormats formatosPesquisa()
{
    return {QStringLiteral("dd/MM/yyyy hh:mm:ss"), QStringLiteral("dd/MM/yyyy"), QStringLiteral("hh:mm")};
}

TExecutorPesquisa::TExecutorPesquisa(TDBFuncoesFIB& db) : m_transacao(transacaoDeLeitura(db))
{
    m_dataSet = std::make_unique<qv::fb::DataSet>(*m_transacao);
    m_dataSet->setDisplayFormats(formatosPesquisa());
}

TExecutorPesquisa::~TExecutorPesquisa()
{
    m_dataSet.reset();
}

void TExecutorPesquisa::executar(const TConsultaPesquisa& consulta)
{
    m_dataSet->close();
    m_dataSet->setSelectSql(consulta.sql);
    for (const auto& [nome, valor] : consulta.parametros) m_dataSet->setParam(nome, valor);
    try {
        m_dataSet->open();
    } catch (...) {
        if (m_transacao->isActive()) m_transacao->rollback();
        throw;
    }
    m_transacao->commit();
}

TLeituraPaginada::TLeituraPaginada(TDBFuncoesFIB& db, int primeiraPagina, int pagina)
    : m_db(db), m_primeiraPagina(std::max(1, primeiraPagina)), m_pagina(std::max(1, pagina))
{
}

TLeituraPaginada::~TLeituraPaginada() = default;

void TLeituraPaginada::abrir(const TConsultaPesquisa& consulta)
{
    fechar();
    m_transacao = transacaoDeLeitura(m_db);
    m_cursor = std::make_unique<qv::fb::Statement>(*m_transacao, consulta.sql);
    try {
        for (const auto& [nome, valor] : consulta.parametros) m_cursor->setParam(nome, valor);
        m_cursor->open();
        m_colunas = m_cursor->columns();
        ler(m_primeiraPagina, m_linhas);
    } catch (...) {
        fechar();
        throw;
    }
}

void TLeituraPaginada::fechar()
{
    encerrar();
    m_colunas.clear();
    m_linhas.clear();
    m_lidas.clear();
}

void TLeituraPaginada::encerrar()
{
    m_cursor.reset();
    m_transacao.reset();
}

void TLeituraPaginada::ler(int quantas, std::vector<qv::fb::Row>& destino)
{
    try {
        for (int i = 0; i < quantas; ++i) {
            if (!m_cursor->fetch()) {
                // Every row read: the read-only transaction has nothing to keep.
                m_cursor.reset();
                m_transacao->commit();
                m_transacao.reset();
                return;
            }
            destino.push_back(m_cursor->currentRow());
        }
    } catch (...) {
        encerrar();
        throw;
    }
}

int TLeituraPaginada::lerMais()
{
    m_lidas.clear();
    if (!m_cursor) return 0;
    try {
        ler(m_pagina, m_lidas);
    } catch (const std::exception& e) {
        // The rows read before the failure stay.
        if (m_aoFalhar) m_aoFalhar(qv::textoFalha(e));
    }
    return int(m_lidas.size());
}

void TLeituraPaginada::incluirLidas()
{
    std::move(m_lidas.begin(), m_lidas.end(), std::back_inserter(m_linhas));
    m_lidas.clear();
}

QStringList TLeituraPaginada::campos() const
{
    QStringList nomes;
    for (const qv::fb::Column& c : m_colunas) nomes.append(c.name);
    return nomes;
}

int TLeituraPaginada::campo(const QString& nome) const
{
    for (size_t i = 0; i < m_colunas.size(); ++i)
        if (m_colunas[i].name.compare(nome, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

const qv::fb::Value& TLeituraPaginada::valor(int linha, int campo) const
{
    return m_linhas.at(size_t(linha)).at(size_t(campo));
}

QString TLeituraPaginada::texto(int linha, int campo) const
{
    // As the search's dataset shows a field.
    return qv::fb::displayText(valor(linha, campo), m_colunas.at(size_t(campo)), m_formatos);
}
