#pragma once
// Timestamps are read and written as local time. Without TZ in the environment, the C
// library looks at /etc/localtime again at every local-time conversion; naming that file
// in TZ once lets it load the zone a single time. Call at the start of main(), before any
// thread runs: it changes the environment. A TZ already set is left as it is.

namespace qv::fb {

void pinLocalTimeZone();

}  // namespace qv::fb
