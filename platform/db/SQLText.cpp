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
                    String (*placeholder)(size_t), const std::function<String(int)>& compared) {
    if (filter.empty()) {
        return String();
    }
    // Each term is "IN (values)", "IS NULL" or either. The clause is written as an OR of ANDs,
    // one AND per choice of alternatives, so that every branch can use an index on the columns
    // (the engines use none for "a = ? AND (b IS NULL OR b IN (...))").
    std::vector<String> columns;
    for (const TFieldFilter& term : filter) {
        FieldDef(defs, term.FieldName); // raises for an unknown field
        columns.push_back(compared(defs.IndexOf(term.FieldName)));
    }
    std::vector<std::vector<int>> choices{{}};
    for (const TFieldFilter& term : filter) {
        std::vector<std::vector<int>> next;
        for (const auto& choice : choices) {
            if (!term.Values.empty()) {
                next.push_back(choice);
                next.back().push_back(0);
            }
            if (term.OrNull) {
                next.push_back(choice);
                next.back().push_back(1);
            }
        }
        choices = std::move(next);
    }
    if (choices.empty()) {
        return " WHERE 0 = 1";
    }
    String sql;
    for (const auto& choice : choices) {
        String branch;
        for (size_t i = 0; i < filter.size(); ++i) {
            String part;
            if (choice[i] == 1) {
                part = columns[i] + " IS NULL";
            } else {
                String list;
                for (const String& value : filter[i].Values) {
                    params.push_back(value);
                    list += (list.empty() ? "" : ", ") + placeholder(params.size());
                }
                part = columns[i] + " IN (" + list + ")";
            }
            branch += (branch.empty() ? "" : " AND ") + part;
        }
        sql += (sql.empty() ? " WHERE (" : " OR (") + branch + ")";
    }
    return sql;
}

} // namespace xo
