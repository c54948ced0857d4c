// The custom properties that form files read and write besides the published ones. The reader
// (FormReader.cpp), the writer (FormWriter.cpp) and the registry of live roots and embedded texts
// (FormRoots.cpp) are units of their own.
#include "platform/FormFilesDetail.h"

#include "platform/Strings.h"

namespace xo {

namespace {

// A string list's lines are its custom property Strings.
void ReadStrings(TStrings& strings, const TFormValue& value) {
    if (value.Kind != TValueKind::List) {
        value.Fail(Format("Property Strings expects a list, not %s", ValueKindName(value.Kind)));
    }
    for (const TFormValue& line : value.Items) {
        if (line.Kind != TValueKind::String) {
            line.Fail(Format("Property Strings expects strings, not %s", ValueKindName(line.Kind)));
        }
    }
    InUpdate(strings, [&] {
        strings.Clear();
        for (const TFormValue& line : value.Items) {
            strings.Add(line.Text);
        }
    });
}

TFormValue WriteStrings(const TStrings& strings) {
    std::vector<TFormValue> lines;
    lines.reserve(static_cast<size_t>(strings.Count()));
    for (int i = 0; i < strings.Count(); ++i) {
        lines.push_back(TFormValue::OfString(strings.Get(i)));
    }
    return TFormValue::OfList(std::move(lines));
}

} // namespace

namespace form_detail {

void DefineAllProperties(TPersistent& object, TFiler& filer) {
    if (auto* strings = dynamic_cast<TStrings*>(&object)) {
        filer.DefineProperty(
            "Strings", [strings](const TFormValue& value) { ReadStrings(*strings, value); },
            [strings] { return WriteStrings(*strings); }, strings->Count() > 0);
    }
    object.DefineProperties(filer);
}

} // namespace form_detail

} // namespace xo
