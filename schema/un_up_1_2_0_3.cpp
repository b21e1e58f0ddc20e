#include "schema/un_up_1_2_0_3.h"

using namespace Qt::StringLiterals;

// The server keeps the column's collation when only its length grows.
bool TUp_1_2_0_3::execute()
{
    return guarded(u"1.2.0.3"_s, [&] {
        executar(u"ALTER TABLE SEG_USUARIO ALTER DE_SENHA TYPE VARCHAR(128) CHARACTER SET ISO8859_1"_s);
        return true;
    });
}
