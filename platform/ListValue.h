// A list-like object whose items travel as one text: the comma text of the items' texts (a string
// list's lines, a tree's node texts, a list view's column captions, a data grid's column titles).
// The control model's list classes offer it, so that code reading or writing such values (a
// localizer) names none of them.
#pragma once

#include <string_view>

#include "platform/SysUtils.h"

namespace xo {

class IListValue {
public:
    // The comma text of the items' texts, in order.
    virtual String ListValue() const = 0;
    // Gives the items the texts of the comma text Value, inside one update bracket (one redraw),
    // item i text i. A string list then holds exactly those lines: surplus lines are deleted from
    // the end, missing ones added, the others rewritten in place. Other lists keep their items:
    // texts beyond the last item are ignored, items beyond the last text keep theirs.
    virtual void SetListValue(std::string_view Value) = 0;

protected:
    IListValue() = default;
    IListValue(const IListValue&) = default;
    IListValue& operator=(const IListValue&) = default;
    ~IListValue() = default;
};

} // namespace xo
