// The suite's exception class, value encoding, and component naming and list helpers.
#pragma once

#include "platform/SysUtils.h"

namespace xo {

// The one exception class of the suite: a message text, built from a text or from a format and
// its arguments (the texts are in XoLocalRConsts).
XO_DECLARE_EXCEPTION(EXoLocalError, Exception);

} // namespace xo
