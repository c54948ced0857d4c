// A form localizer's buffer of originals read from a form file: arbitrary lines (the input split
// at LF) are written into the buffer of a form, the form is written to text and read back. The
// buffer must come back line for line; returning to the original language must then restore the
// lines of the properties the localizer handles, delete exactly those lines and keep the others in
// order, and write each string property named once with its decoded value.
#include <cstdint>
#include <map>
#include <utility>

#include "fuzz/FuzzSupport.h"
#include "fuzz/LocalizedForm.h"
#include "platform/FormFiles.h"
#include "platform/Forms.h"
#include "platform/TypInfo.h"
#include "suite/XoFormLocal.h"
#include "suite/XoLocalUserSource.h"
#include "suite/XoLocalUtils.h"

namespace {

using namespace xo;

void Check(bool condition, const char* what) {
    fuzz::Check(condition, "LocalizerOriginals_fuzz", what);
}

std::vector<String> SplitAtLF(std::string_view input) {
    std::vector<String> lines;
    size_t start = 0;
    for (size_t i = 0; i <= input.size(); ++i) {
        if (i == input.size() || input[i] == '\n') {
            if (i > start || i < input.size()) {
                lines.emplace_back(input.substr(start, i - start));
            }
            start = i + 1;
        }
    }
    return lines;
}

TXoFormLocalizer* LocalizerOf(TComponent* form) {
    return static_cast<TXoFormLocalizer*>(form->FindComponent("Localizer"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = (RegisterControlClasses(), RegisterXoLocalClasses(), true);
    (void)registered;
    const std::vector<String> input =
        SplitAtLF(std::string_view(reinterpret_cast<const char*>(data), size));

    // Written into a form file and read back.
    String text;
    {
        TOwned<TComponent> designed(
            ReadComponentFromText(nullptr, fuzz::kLocalizedForm, "Originals.xfm"));
        for (const String& line : input) {
            LocalizerOf(designed.get())->Originals()->Add(line);
        }
        text = WriteComponentToText(designed.get());
    }
    TOwned<TComponent> form(ReadComponentFromText(nullptr, text, "Originals.xfm"));
    TXoFormLocalizer* localizer = LocalizerOf(form.get());
    Check(fuzz::Lines(*localizer->Originals()) == input,
          "the buffer does not read back from the form file");

    // What returning should do, line by line, with the form still as designed.
    std::vector<String> kept;
    struct TTarget {
        TPersistent* Object;
        String Property;
        String Value;
        int Lines = 0;
    };
    std::map<std::pair<TPersistent*, String>, TTarget> targets;
    for (const String& line : input) {
        const size_t equals = line.find('=');
        String name = equals == String::npos ? String() : line.substr(0, equals);
        TPersistent* object = localizer->GetObject(name);
        if (localizer->PropNames()->IndexOf(name) < 0) {
            kept.push_back(line);
            continue;
        }
        const TPropInfo* prop = object == nullptr ? nullptr : GetPropInfo(*object, name);
        if (prop != nullptr && IsStringKind(prop->Kind)) {
            TTarget& target = targets[{object, AnsiFoldCase(name)}];
            target.Object = object;
            target.Property = name;
            target.Value = GetDecodedString(std::string_view(line).substr(equals + 1), '"', '#');
            ++target.Lines;
        }
    }
    std::vector<std::pair<TTarget, String>> expected; // a target and its designed text
    for (const auto& [key, target] : targets) {
        const String designedText =
            GetStrProp(*target.Object, *GetPropInfo(*target.Object, target.Property));
        expected.emplace_back(target, designedText);
    }

    // An empty language: the first switch of a source read with the form is silent and keeps
    // the buffer; returning restores it.
    TOwned<TXoUserLanguageSource> source = MakeOwned<TXoUserLanguageSource>(nullptr);
    source->Languages()->Add("Empty=E");
    localizer->SetSource(source.get());
    source->SetActiveLanguage(0);
    Check(fuzz::Lines(*localizer->Originals()) == input, "an empty language changed the buffer");
    try {
        source->SetActiveLanguage(-1);
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", e.Message().c_str());
        Check(false, "restoring the buffer raised");
    }
    Check(fuzz::Lines(*localizer->Originals()) == kept,
          "restoring did not delete exactly the lines of handled properties");
    for (const auto& [target, designedText] : expected) {
        // An empty text is written only with soSaveEmpty, and never into one; a column's caption
        // is also written by its list view's line of column captions, in buffer order.
        if (target.Lines != 1 || target.Value.empty() || designedText.empty() ||
            dynamic_cast<TComponent*>(target.Object) == nullptr) {
            continue;
        }
        Check(GetStrProp(*target.Object, *GetPropInfo(*target.Object, target.Property)) ==
                  target.Value,
              "a restored text is not the buffered value");
    }
    localizer->SetSource(nullptr);
    return 0;
}
