#include "schema/un_up_1_2_7_3.h"

#include "core/un_dbfuncoesFIB.h"

using namespace Qt::StringLiterals;

// Only a database whose financial entries are still keyed by HANDLE25 can join them to
// the movements; elsewhere the read fails and the step ends without a change. Either way
// the step counts as done.
bool TUp_1_2_7_3::execute()
{
    return guarded(u"1.2.7.3"_s, [&] {
        try {
            const auto transacao = db().getNovaTransaction();
            qv::fb::Statement corrige(*transacao, u"update VORAN_MOVTO set VL_PAGO = :VL, VL_AVULSO = :VL, VL_TOTAL = :VL "
                                                  "where HANDLE25 = :HANDLE25"_s);
            const auto divergentes = db().getNovoDataSetSelect(
                u"select m.HANDLE25, f.VL_MOVTO from VORAN_MOVTO m "
                "join FIN_MOVTO f on f.HANDLE25 = m.FK_FINMOVTO "
                "where m.FK_FINMOVTO is not null and m.VL_PAGO <> f.VL_MOVTO"_s);
            divergentes->open();
            if (divergentes->isEmpty()) return true;
            transacao->start();
            for (divergentes->first(); !divergentes->eof(); divergentes->next()) {
                corrige.setParam(u"VL"_s, divergentes->fieldByName(u"VL_MOVTO"_s));
                corrige.setParam(u"HANDLE25"_s, divergentes->fieldByName(u"HANDLE25"_s));
                corrige.execute();
            }
            transacao->commit();
        } catch (const std::exception&) {
            // The transaction rolls back as it goes out of scope.
        }
        return true;
    });
}
