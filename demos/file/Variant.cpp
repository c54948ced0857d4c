// XoLocalDemo: its translations in one language file per language (Languages\*.lng).
#include "demos/common/MainF.h"

namespace xo {

const TDemoVariant DemoVariant{"XoLocalDemo", false, false, false, true, nullptr};

} // namespace xo
