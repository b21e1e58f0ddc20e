#include "core/un_transacao_operacao.h"

#include "core/un_dbfuncoesFIB.h"
#include "core/un_falha_banco.h"
#include "platform/fb/statement.h"

TTransacaoOperacao::TTransacaoOperacao(TDBFuncoesFIB& prDB, qv::fb::Transaction* prTransCaller)
    : m_propria(prTransCaller ? nullptr : prDB.getNovaTransaction()),
      m_atual(prTransCaller ? prTransCaller : m_propria.get())
{
}

void TTransacaoOperacao::concluir()
{
    if (m_propria) m_propria->commit();
}

bool TTransacaoOperacao::concluirVerificado(const std::function<bool()>& gravada)
{
    return m_propria && qv::commitVerificado(*m_propria, gravada);
}

std::int64_t TTransacaoOperacao::executar(const QString& prSql, const Params& prParams)
{
    qv::fb::Statement st(*m_atual, prSql);
    st.setParams(prParams);
    return st.execute();
}

std::int64_t TTransacaoOperacao::inserir(const QString& prSql, const Params& prParams)
{
    qv::fb::Statement st(*m_atual, prSql);
    st.setParams(prParams);
    st.execute();
    return st.field(0).asInt64();
}
