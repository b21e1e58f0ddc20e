#include "schema/un_up_1_2_2_1.h"

#include "core/un_dbfuncoesFIB.h"
#include "schema/un_up_comum.h"

using namespace Qt::StringLiterals;

// Only a database whose financial tables are still keyed by HANDLE25 has the columns these
// keys join; elsewhere they are passed over.
bool TUp_1_2_2_1::execute()
{
    return guarded(u"1.2.2.1"_s, [&] {
        const TUpComandos sql(ctx());
        db().addForeignKey(u"FK_FIN_MVT_RAT_FIN_PLCONTA"_s, u"FIN_MOVTO_RATEIO"_s, u"FK_PLCONTA"_s, u"FIN_PLCONTA"_s,
                           u"HANDLE25"_s);
        // The helper's primary key is always on ID; this one is on the text key.
        if (db().fieldExist(u"FIN_CAIXAOPERADOR"_s, u"HANDLE25"_s)) {
            sql.executar(u"ALTER TABLE FIN_CAIXAOPERADOR ADD CONSTRAINT PK_FIN_CAIXAOPERADOR PRIMARY KEY (HANDLE25)"_s);
        }
        db().addForeignKey(u"FK_FIN_MVT_FIN_CX_OPERADOR"_s, u"FIN_MOVTO"_s, u"FK_FINCAIXA"_s, u"FIN_CAIXAOPERADOR"_s,
                           u"HANDLE25"_s);
        if (db().fieldExist(u"FIN_MOVTO_RATEIO"_s, u"FK_FINMOVTO"_s)) {
            sql.executar(u"CREATE INDEX IDX_FIN_MOVTO_RATEIO1 ON FIN_MOVTO_RATEIO (FL_STATUS, FK_FINMOVTO, FK_PLCONTA)"_s);
        }
        if (db().fieldExist(u"FIN_CAIXAOPERADOR"_s, u"HANDLE25"_s)) {
            db().dropForeignKey(u"FK_CAIXA_VORAN_MOVTO"_s, u"VORAN_MOVTO"_s);
            db().addForeignKey(u"FK_CAIXA_VORAN_MOVTO"_s, u"VORAN_MOVTO"_s, u"FK_CAIXA"_s, u"FIN_CAIXAOPERADOR"_s,
                               u"HANDLE25"_s);
        }
        return true;
    });
}
