// Statement text shared by the engine tables: quoted identifiers and the WHERE clause of a row
// filter, whose values become bound parameters.
#pragma once

#include <functional>

#include "platform/DB.h"

namespace xo {

// The name in double quotes, inner double quotes doubled. A name that is empty or holds a NUL
// character raises EDatabaseError: no engine can name it, and it must not be cut short.
String QuoteIdentifier(std::string_view name);

// " WHERE ..." for a row filter (empty text for an empty filter): each field, found in `defs`
// (raising "Field '%s' not found"), is written as compared(its index), an expression that
// compares its text exactly, letter case included; every value is appended to `params` and
// written as placeholder(params.size()).
String FilterClause(const TRowFilter& filter, const TFieldDefs& defs, std::vector<String>& params,
                    String (*placeholder)(size_t), const std::function<String(int)>& compared);

// The definition of that field name, or "Field '%s' not found".
const TFieldDef& FieldDef(const TFieldDefs& defs, std::string_view name);

} // namespace xo
