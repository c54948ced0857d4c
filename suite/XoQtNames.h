// What the Qt window localizer and the tools that read Qt Designer files must agree on, without Qt:
// the property names handled by default and the tool tip Qt derives for an action.
#pragma once

#include <string>
#include <string_view>

namespace xo {

// The property names a Qt localizer handles unless told otherwise, in this order, ended by null.
// The last four name the lists Qt keeps outside properties (see XoQtLocal.h).
inline constexpr const char* kXoQtDefaultPropNames[] = {
    "text",  "toolTip", "statusTip",    "whatsThis",            "windowTitle", "placeholderText",
    "title", "items",   "headerLabels", "verticalHeaderLabels", "tabTexts",    nullptr};

// The tool tip Qt shows for an action without one of its own, from its UTF-8 text: every "..."
// removed, each "&" dropped (so "&&" leaves one), then blanks trimmed at both ends.
inline std::string XoQtStrippedActionText(std::string_view text) {
    std::string s(text);
    for (size_t at = s.find("..."); at != std::string::npos; at = s.find("...", at)) {
        s.erase(at, 3);
    }
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&') {
            s.erase(i, 1);
        }
    }
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    size_t begin = 0;
    size_t end = s.size();
    while (begin < end && blank(s[begin])) {
        ++begin;
    }
    while (end > begin && blank(s[end - 1])) {
        --end;
    }
    return s.substr(begin, end - begin);
}

} // namespace xo
