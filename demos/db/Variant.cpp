// XoLocalDBDemo: its translations in one table of an SQLite database (LangDatabase\languages.db).
#include "demos/common/MainF.h"
#include "platform/db/DBTables.h"

namespace xo {

const TDemoVariant DemoVariant{"XoLocalDBDemo", false, false, false, true, RegisterDBTableClasses};

} // namespace xo
