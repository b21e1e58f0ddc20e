#include "services/un_TransacaoLeitura.h"

#include "core/un_dbfuncoesFIB.h"

std::unique_ptr<qv::fb::Transaction> qv::novaTransacaoLeitura(TDBFuncoesFIB& db)
{
    auto trans = db.getNovaTransaction();
    trans->setOptions(opcoesLeitura());
    return trans;
}

std::optional<qv::fb::Row> qv::lerPrimeiraLinha(TDBFuncoesFIB& db, const QString& sql, const fb::Params& params)
{
    const auto trans = novaTransacaoLeitura(db);
    auto linha = fb::firstRow(*trans, sql, params);
    trans->commit();
    return linha;
}

std::vector<qv::fb::Row> qv::lerLinhas(TDBFuncoesFIB& db, const QString& sql, const fb::Params& params)
{
    const auto trans = novaTransacaoLeitura(db);
    std::vector<fb::Row> linhas;
    {
        fb::Statement st(*trans, sql);
        st.setParams(params);
        st.open();
        linhas = st.fetchAll();
    }
    trans->commit();
    return linhas;
}
