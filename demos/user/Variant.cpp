// XoLocalUserDemo: its translations in list files (UserFiles\*.lst) that its main window reads
// through the events of its language source.
#include "demos/common/MainF.h"

namespace xo {

const TDemoVariant DemoVariant{"XoLocalUserDemo", true, true, true, false, nullptr};

} // namespace xo
