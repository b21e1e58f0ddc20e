#include "platform/fb/local_zone.h"

#include <cstdlib>
#include <ctime>

namespace qv::fb {

void pinLocalTimeZone()
{
    if (std::getenv("TZ") == nullptr)
        ::setenv("TZ", ":/etc/localtime", 0);
    ::tzset();
}

}  // namespace qv::fb
