#include "backoffice/framework/cadastro_pesquisa.h"

#include "core/un_dbfuncoesFIB.h"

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

TExecutorPesquisa::TExecutorPesquisa(TDBFuncoesFIB& db)
{
    qv::fb::TransactionOptions opcoes;
    opcoes.readOnly = true;
    m_transacao = std::make_unique<qv::fb::Transaction>(*db.getDatabase(), opcoes);
    m_dataSet = std::make_unique<qv::fb::DataSet>(*m_transacao);
    m_dataSet->setDisplayFormats({QStringLiteral("dd/MM/yyyy hh:mm:ss"), QStringLiteral("dd/MM/yyyy"),
                                  QStringLiteral("hh:mm")});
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
