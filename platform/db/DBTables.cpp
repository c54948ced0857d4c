/*
 * Registers TSQLiteTable and TPgTable in the class registry by name.
 */
#include "platform/db/DBTables.h"

namespace xo {

void RegisterDBTableClasses() {
    RegisterClasses({&TSQLiteTable::StaticClass(), &TPgTable::StaticClass()});
}

} // namespace xo
