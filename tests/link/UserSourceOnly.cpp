// A program that uses the event-driven source alone, with its strings in a map: the link test
// (check_program_symbols.sh) makes sure it carries none of the file source, the form localizer or
// the form-file reader. Exits with 0 when the strings of the selected language come through.
#include <cstdio>
#include <map>

#include "suite/XoLocalUserSource.h"

using namespace xo;

int main() {
    const std::map<String, std::map<String, String>> texts = {
        {"de", {{"sHello", "Hallo"}}}, {"fr", {{"sHello", "Bonjour"}}}};
    TOwned<TXoUserLanguageSource> source = MakeOwned<TXoUserLanguageSource>(nullptr);
    source->Languages()->SetText("Deutsch=de\r\nFrançais=fr");
    source->OnLoadString = [&](TObject*, const String& name, String& value) {
        // The original language (-1) has no strings of its own: the default stands.
        auto language = texts.find(source->GetLanguageValue(source->ActiveLanguage()));
        if (language == texts.end()) {
            return;
        }
        if (auto it = language->second.find(name); it != language->second.end()) {
            value = it->second;
        }
    };
    String seen;
    for (int language : {0, 1, -1}) {
        source->SetActiveLanguage(language);
        seen += source->LoadString("sHello", "Hello") + " ";
    }
    std::printf("%s\n", seen.c_str());
    return seen == "Hallo Bonjour Hello " ? 0 : 1;
}
