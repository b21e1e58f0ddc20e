#include "services/un_ContadoresPatio.h"

#include "core/un_dbfuncoesFIB.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "services/un_TransacaoLeitura.h"

TContadoresPatio contarPatio(TDBFuncoesFIB& db, const QString& codEmpresa)
{
    qv::fb::Transaction trans(*db.getDatabase(), qv::opcoesLeitura());
    qv::fb::Statement st(
        trans,
        QStringLiteral("select (select count(*) from VORAN_MOVTO where FK_EMPRESA = :fk_empresa "
                       "and FAT_CONTRATO_ID is null and DH_SAIDA is null), "
                       "(select count(*) from VORAN_MOVTO sm "
                       "inner join ACS_CRED_SMARTCARD accs on accs.ID = sm.ACS_CRED_SMARTCARD_ID "
                       "where sm.FK_EMPRESA = :fk_empresa and sm.FAT_CONTRATO_ID is not null "
                       "and accs.GEN_SITUACAO_ID = 1 and sm.DH_SAIDA is null) from RDB$DATABASE"));
    st.setParam(QStringLiteral("fk_empresa"), codEmpresa);
    st.open();
    TContadoresPatio c;
    if (st.fetch()) {
        c.rotativo = st.currentRow()[0].asInt64();
        c.mensalista = st.currentRow()[1].asInt64();
    }
    return c;
}
