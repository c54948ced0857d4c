// The engine tables, and their registration for form files.
#pragma once

#include "platform/db/PgTable.h"
#include "platform/db/SQLiteTable.h"

namespace xo {

// Registers TSQLiteTable and TPgTable for form files. Idempotent.
void RegisterDBTableClasses();

} // namespace xo
