#include "platform/db/SQLText.h"

namespace xo {

String QuoteIdentifier(std::string_view name) {
    if (name.empty() || name.find('\0') != std::string_view::npos) {
        throw EDatabaseError("Invalid name '%s'", String(name.substr(0, name.find('\0'))));
    }
    String result = "\"";
    for (char c : name) {
        result += c;
        if (c == '"') {
            result += '"';
        }
    }
    return result + "\"";
}

const TFieldDef& FieldDef(const TFieldDefs& defs, std::string_view name) {
    const TFieldDef* def = defs.Find(name);
    if (def == nullptr) {
        throw EDatabaseError(SFieldNotFound, String(name));
    }
    return *def;
}

String FilterClause(const TRowFilter& filter, const TFieldDefs& defs, std::vector<String>& params,
                    String (*placeholder)(size_t), String (*asText)(const String&)) {
    String sql;
    for (const TFieldFilter& term : filter) {
        const String column = asText(QuoteIdentifier(FieldDef(defs, term.FieldName).Name()));
        String parts;
        if (term.OrNull) {
            parts = column + " IS NULL";
        }
        if (!term.Values.empty()) {
            String list;
            for (const String& value : term.Values) {
                params.push_back(value);
                list += (list.empty() ? "" : ", ") + placeholder(params.size());
            }
            parts += (parts.empty() ? "" : " OR ") + column + " IN (" + list + ")";
        }
        if (parts.empty()) {
            parts = "0 = 1";
        }
        sql += (sql.empty() ? " WHERE (" : " AND (") + parts + ")";
    }
    return sql;
}

} // namespace xo
