// For the classes that offer IListValue (ListValue.h), in their source files: the value of Count
// items whose texts Text(i) gives, and the writing of the first items of Target (Count(),
// BeginUpdate, EndUpdate) through SetText(i, text).
#pragma once

#include <algorithm>

#include "platform/Strings.h"

namespace xo {

template <class F>
String ItemTextsValue(int Count, F Text) {
    TStringList texts;
    for (int i = 0; i < Count; ++i) {
        texts.Add(Text(i));
    }
    return texts.CommaText();
}

template <class T, class F>
void SetItemTexts(T& Target, std::string_view Value, F SetText) {
    TStringList items;
    items.SetCommaText(Value);
    TUpdateBracket bracket(Target);
    const int count = std::min(items.Count(), Target.Count());
    for (int i = 0; i < count; ++i) {
        SetText(i, items.Get(i));
    }
    bracket.Close();
}

} // namespace xo
