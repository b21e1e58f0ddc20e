#include "services/un_TransacaoLeitura.h"

#include "core/un_dbfuncoesFIB.h"

std::unique_ptr<qv::fb::Transaction> qv::novaTransacaoLeitura(TDBFuncoesFIB& db)
{
    auto trans = db.getNovaTransaction();
    trans->setOptions(opcoesLeitura());
    return trans;
}
