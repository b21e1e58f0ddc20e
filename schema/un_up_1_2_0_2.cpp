#include "schema/un_up_1_2_0_2.h"

#include "core/un_dbfuncoesFIB.h"

using namespace Qt::StringLiterals;

bool TUp_1_2_0_2::execute()
{
    return guarded(u"1.2.0.2"_s, [&] {
        db().dropField(u"VORAN_CONTRATO_SMARTCARD"_s, u"FK_SMARTCARD"_s);
        return true;
    });
}
