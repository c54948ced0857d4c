// XLIFF 1.2 and 2.0 through pugixml.
//
// A section is a group, a string a unit: 1.2 <trans-unit id="Section::Name" resname="Name"> in
// <group id="Section" resname="Section">; 2.0 <unit id=".." name="Name"> in
// <group id=".." name="Section">, whose ids are the same keys made into XML name tokens. The base
// text is the source, the translation the target (no target: untranslated; a target to review:
// fuzzy). Texts keep every character: tabs and line feeds stand as they are (xml:space
// "preserve"), and the characters XML cannot carry as text (carriage return and the other
// control codes, which a reader would change or refuse) become inline codes, 1.2
// <x id="cN" ctype="x-char-13"/> and 2.0 <cp hex="000D"/>.
#include "tools/xolocal/Formats.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

namespace xo::xolocal {

namespace {

constexpr const char* kNamespace12 = "urn:oasis:names:tc:xliff:document:1.2";
constexpr const char* kNamespace20 = "urn:oasis:names:tc:xliff:document:2.0";
constexpr std::string_view kCharType = "x-char-";

bool KeptAsText(unsigned char c) {
    return c >= 32 || c == '\t' || c == '\n';
}

// An XML name token for an id: letters, digits, ".", "-", ":" and non-ASCII bytes stay, every
// other byte (the "_" too, so that different keys stay different) becomes _xHH_.
String NameToken(std::string_view key) {
    String token;
    for (char ch : key) {
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) != 0 || c == '.' || c == '-' || c == ':' || c >= 0x80) {
            token += ch;
        } else {
            token += Format("_x%02X_", static_cast<int>(c));
        }
    }
    return token.empty() ? String("_") : token;
}

// Writes a text as text and inline codes. A text node, empty where need be, stands before and after
// every code, so that the writer indents neither the code nor the closing tag (which would add
// blanks to the text).
void AppendText(pugi::xml_node node, std::string_view text, int version, int& codes) {
    String run;
    auto flush = [&] {
        node.append_child(pugi::node_pcdata).set_value(run.c_str());
        run.clear();
    };
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (KeptAsText(c)) {
            run += ch;
            continue;
        }
        flush();
        if (version == 1) {
            pugi::xml_node x = node.append_child("x");
            x.append_attribute("id") = Format("c%d", ++codes).c_str();
            x.append_attribute("ctype") = (String(kCharType) + IntToStr(c)).c_str();
        } else {
            node.append_child("cp").append_attribute("hex") = Format("%04X", static_cast<int>(c)).c_str();
        }
    }
    if (!run.empty() || node.last_child().type() == pugi::node_element) {
        flush();
    }
}

struct TStringWriter : pugi::xml_writer {
    String Text;
    void write(const void* data, size_t size) override {
        Text.append(static_cast<const char*>(data), size);
    }
};

class TXliffReader {
public:
    TXliffReader(std::string_view text, String sourceName)
        : FText(text)
        , FName(std::move(sourceName)) {}

    TCatalog Read() {
        pugi::xml_document doc;
        const pugi::xml_parse_result result =
            doc.load_buffer(FText.data(), FText.size(),
                            pugi::parse_default | pugi::parse_ws_pcdata, pugi::encoding_utf8);
        if (!result) {
            Fail(static_cast<size_t>(result.offset), result.description());
        }
        pugi::xml_node root = doc.document_element();
        if (String(root.name()) != "xliff") {
            Fail(static_cast<size_t>(root.offset_debug()), "the root element is not <xliff>");
        }
        const String version = root.attribute("version").value();
        if (version == "1.2") {
            FVersion = 1;
        } else if (version.rfind("2.", 0) == 0) {
            FVersion = 2;
        } else {
            Fail(static_cast<size_t>(root.offset_debug()),
                 "XLIFF version '" + version + "' is not read (1.2 and 2.x are)");
        }
        for (pugi::xml_node file : root.children("file")) {
            Walk(FVersion == 1 ? file.child("body") : file, String(), false);
        }
        return std::move(FCatalog);
    }

private:
    [[noreturn]] void Fail(size_t offset, const String& text) const {
        const size_t end = std::min(offset, FText.size());
        const int line = 1 + static_cast<int>(std::count(FText.begin(), FText.begin() +
                                                              static_cast<std::ptrdiff_t>(end), '\n'));
        throw EToolError::At(FName, line, text);
    }
    [[noreturn]] void Fail(pugi::xml_node node, const String& text) const {
        Fail(static_cast<size_t>(node.offset_debug()), text);
    }

    void Walk(pugi::xml_node parent, const String& section, bool inGroup) {
        for (pugi::xml_node node : parent.children()) {
            const String name = node.name();
            if (name == "group") {
                String groupSection =
                    FVersion == 1 ? String(node.attribute("resname").as_string(node.attribute("id").value()))
                                  : String(node.attribute("name").as_string(node.attribute("id").value()));
                Walk(node, groupSection, true);
            } else if ((FVersion == 1 && name == "trans-unit") || (FVersion == 2 && name == "unit")) {
                ReadUnit(node, section, inGroup);
            }
        }
    }

    void ReadUnit(pugi::xml_node unit, const String& section, bool inGroup) {
        TEntry entry;
        const String id = unit.attribute("id").value();
        const char* nameAttr = FVersion == 1 ? "resname" : "name";
        if (inGroup && unit.attribute(nameAttr)) {
            entry.Section = section;
            entry.Name = unit.attribute(nameAttr).value();
        } else {
            // A unit outside a group names both in its id.
            const size_t sep = id.find(kKeySeparator);
            if (sep == String::npos) {
                Fail(unit, "the unit '" + id + "' names no section (id \"Section::Name\")");
            }
            entry.Section = id.substr(0, sep);
            entry.Name = id.substr(sep + kKeySeparator.size());
        }
        pugi::xml_node holder = FVersion == 1 ? unit : unit.child("segment");
        if (!holder) {
            Fail(unit, "the unit '" + id + "' has no segment");
        }
        pugi::xml_node source = holder.child("source");
        if (!source) {
            Fail(unit, "the unit '" + id + "' has no source");
        }
        entry.Source = Text(source);
        pugi::xml_node target = holder.child("target");
        if (target) {
            entry.Value = Text(target);
            const String state = FVersion == 1 ? target.attribute("state").value()
                                               : holder.attribute("state").value();
            if (FVersion == 1) {
                entry.Fuzzy = state.rfind("needs-", 0) == 0 || state == "new";
                entry.Translated = !(state == "new" || state == "needs-translation") ||
                                   !entry.Value.empty();
            } else {
                entry.Fuzzy = state == "initial";
            }
        } else {
            entry.Translated = false;
        }
        entry.Line = 1 + static_cast<int>(std::count(
                             FText.begin(),
                             FText.begin() + std::min<std::ptrdiff_t>(unit.offset_debug(),
                                                                      static_cast<std::ptrdiff_t>(FText.size())),
                             '\n'));
        if (FCatalog.Find(entry.Section, entry.Name) != nullptr) {
            Fail(unit, "the string " + entry.Section + String(kKeySeparator) + entry.Name +
                           " occurs twice");
        }
        FCatalog.Put(entry);
    }

    String Text(pugi::xml_node node) const {
        String text;
        for (pugi::xml_node child : node.children()) {
            switch (child.type()) {
            case pugi::node_pcdata:
            case pugi::node_cdata:
                text += child.value();
                break;
            case pugi::node_element:
                text += Inline(child);
                break;
            default:
                break;
            }
        }
        return text;
    }

    String Inline(pugi::xml_node code) const {
        const String name = code.name();
        if (FVersion == 1 && name == "x") {
            const String type = code.attribute("ctype").value();
            int value = 0;
            if (type.rfind(kCharType, 0) == 0 &&
                TryStrToInt(type.substr(kCharType.size()), value) && value >= 0 && value < 32) {
                return String(1, static_cast<char>(value));
            }
        } else if (FVersion == 2 && name == "cp") {
            const String hex = code.attribute("hex").value();
            char* end = nullptr;
            const long value = std::strtol(hex.c_str(), &end, 16);
            if (!hex.empty() && *end == '\0' && value >= 0 && value < 32) {
                return String(1, static_cast<char>(value));
            }
        } else if (name == "g" || name == "mrk" || name == "pc" || name == "sm") {
            return Text(code); // markup around text: the text counts
        }
        Fail(code, "the inline element <" + name + "> cannot be turned into text");
    }

    std::string_view FText;
    String FName;
    int FVersion = 1;
    TCatalog FCatalog;
};

} // namespace

String XliffText(const TCatalog& catalog, int version, const TWriteOptions& options,
                 const String& originalName) {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("xliff");
    pugi::xml_node file;
    const String original = std::filesystem::path(NormalizePath(originalName)).filename().string();
    if (version == 1) {
        root.append_attribute("version") = "1.2";
        root.append_attribute("xmlns") = kNamespace12;
        file = root.append_child("file");
        file.append_attribute("original") = original.c_str();
        file.append_attribute("source-language") = options.SourceLanguage.c_str();
        if (!options.TargetLanguage.empty()) {
            file.append_attribute("target-language") = options.TargetLanguage.c_str();
        }
        file.append_attribute("datatype") = "plaintext";
        file = file.append_child("body");
    } else {
        root.append_attribute("version") = "2.0";
        root.append_attribute("xmlns") = kNamespace20;
        root.append_attribute("srcLang") = options.SourceLanguage.c_str();
        if (!options.TargetLanguage.empty()) {
            root.append_attribute("trgLang") = options.TargetLanguage.c_str();
        }
        file = root.append_child("file");
        file.append_attribute("id") = "f1";
        file.append_attribute("original") = original.c_str();
    }
    pugi::xml_node group;
    String groupSection;
    for (const TEntry* e : catalog.Entries()) {
        if (!group || e->Section != groupSection) {
            groupSection = e->Section;
            group = file.append_child("group");
            if (version == 1) {
                group.append_attribute("id") = e->Section.c_str();
                group.append_attribute("resname") = e->Section.c_str();
            } else {
                group.append_attribute("id") = NameToken(e->Section).c_str();
                group.append_attribute("name") = e->Section.c_str();
            }
        }
        const String key = e->Section + String(kKeySeparator) + e->Name;
        const String& source = e->Source ? *e->Source : e->Value;
        int codes = 0;
        pugi::xml_node holder;
        pugi::xml_node unit;
        if (version == 1) {
            unit = group.append_child("trans-unit");
            unit.append_attribute("id") = key.c_str();
            unit.append_attribute("resname") = e->Name.c_str();
            unit.append_attribute("xml:space") = "preserve";
            holder = unit;
        } else {
            unit = group.append_child("unit");
            unit.append_attribute("id") = NameToken(key).c_str();
            unit.append_attribute("name") = e->Name.c_str();
            holder = unit.append_child("segment");
            holder.append_attribute("state") = e->Translated && !e->Fuzzy ? "translated" : "initial";
        }
        pugi::xml_node src = holder.append_child("source");
        if (version == 2) {
            src.append_attribute("xml:space") = "preserve";
        }
        AppendText(src, source, version, codes);
        if (e->Translated) {
            pugi::xml_node tgt = holder.append_child("target");
            if (version == 1) {
                tgt.append_attribute("state") = e->Fuzzy ? "needs-review-translation" : "translated";
            } else {
                tgt.append_attribute("xml:space") = "preserve";
            }
            AppendText(tgt, e->Value, version, codes);
        }
    }
    TStringWriter out;
    doc.save(out, "  ", pugi::format_default | pugi::format_no_declaration, pugi::encoding_utf8);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + out.Text;
}

TCatalog ReadXliffText(std::string_view text, const String& sourceName) {
    return TXliffReader(text, sourceName).Read();
}

TCatalog ReadXliffFile(const String& fileName) {
    String text;
    try {
        text = ReadFileBytes(fileName);
    } catch (const Exception& e) {
        throw EToolError(e.Message());
    }
    return ReadXliffText(text, fileName);
}

} // namespace xo::xolocal
