// XLIFF 1.2 and 2.0 through pugixml.
//
// A section is a group, a string a unit: 1.2 <trans-unit id="Section::Name" resname="Name"> in
// <group id="Section" resname="Section">; 2.0 <unit id=".." name="Name"> in
// <group id=".." name="Section">, whose ids are the same keys made into XML name tokens. The base
// text is the source, the translation the target (no target: untranslated; a target to review:
// fuzzy). Texts keep every character: tabs and line feeds stand as they are (xml:space
// "preserve"), and the characters XML cannot carry as text (carriage return and the other
// control codes, which a reader would change or refuse, and U+FFFE, U+FFFF) become inline codes,
// 1.2 <x id="cN" ctype="x-char-13"/> and 2.0 <cp hex="000D"/>. A 1.2 target without a state counts
// as translated when its unit is approved or the target is not empty; a developer's note on the
// string is a <note>.
#include "tools/xolocal/Formats.h"
#include "tools/xolocal/XmlInput.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

namespace xo::xolocal {

namespace {

constexpr const char* kNamespace12 = "urn:oasis:names:tc:xliff:document:1.2";
constexpr const char* kNamespace20 = "urn:oasis:names:tc:xliff:document:2.0";
constexpr std::string_view kCharType = "x-char-";

// The characters XML carries as text (and a reader keeps as they are): all but the control codes
// other than tab and line feed, and the noncharacters U+FFFE and U+FFFF. `at` starts a character of
// valid UTF-8; `length` is its length in bytes.
bool KeptAsText(std::string_view text, size_t at, size_t& length, unsigned long& code) {
    const auto c = static_cast<unsigned char>(text[at]);
    length = 1;
    code = c;
    if (c < 0x80) {
        return c >= 32 || c == '\t' || c == '\n';
    }
    length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    if (c == 0xEF && text[at + 1] == '\xBF' && (text[at + 2] == '\xBE' || text[at + 2] == '\xBF')) {
        code = text[at + 2] == '\xBE' ? 0xFFFE : 0xFFFF;
        return false;
    }
    return true;
}

// Whether a name can stand in an attribute: every character kept as text, or CR (escaped).
bool NameCharacters(std::string_view name) {
    size_t length = 0;
    unsigned long code = 0;
    for (size_t at = 0; at < name.size(); at += length) {
        if (!KeptAsText(name, at, length, code) && code != '\r') {
            return false;
        }
    }
    return true;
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
    size_t length = 0;
    unsigned long code = 0;
    for (size_t at = 0; at < text.size(); at += length) {
        if (KeptAsText(text, at, length, code)) {
            run.append(text.substr(at, length));
            continue;
        }
        flush();
        if (version == 1) {
            pugi::xml_node x = node.append_child("x");
            x.append_attribute("id") = Format("c%d", ++codes).c_str();
            x.append_attribute("ctype") = (String(kCharType) + IntToStr(static_cast<int>(code))).c_str();
        } else {
            node.append_child("cp").append_attribute("hex") =
                Format("%04X", static_cast<int>(code)).c_str();
        }
    }
    if (!run.empty() || node.last_child().type() == pugi::node_element) {
        flush();
    }
}

// What an XLIFF file cannot hold is refused before anything is written: texts that are not UTF-8
// (8-bit text of another code page), and names with characters an attribute cannot carry.
void CheckWritable(const TEntry& e, const String& fileName) {
    const auto fail = [&](const char* what) {
        throw EToolError(Format("%s: %s%s%s %s, which an XLIFF file cannot hold", fileName,
                                e.Section, kKeySeparator, e.Name, what));
    };
    const String& source = e.Source ? *e.Source : e.Value;
    if (!IsUtf8(e.Section) || !IsUtf8(e.Name) || !IsUtf8(source) || !IsUtf8(e.Value) ||
        !IsUtf8(e.Note)) {
        fail("is not UTF-8 text");
    }
    if (!NameCharacters(e.Section) || !NameCharacters(e.Name)) {
        fail("is named with control characters");
    }
    if (!NameCharacters(e.Note)) {
        fail("has a note with control characters");
    }
}

struct TStringWriter : pugi::xml_writer {
    String Text;
    void write(const void* data, size_t size) override {
        Text.append(static_cast<const char*>(data), size);
    }
};

// Appends the UTF-8 form of a code point.
void AppendCodePoint(String& out, unsigned long cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool IsCodePoint(long value) {
    return value >= 0 && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
}

// The language code a file gives, "und" (undetermined) being none.
String LanguageCode(const char* code) {
    const String language = code;
    return language == "und" ? String() : language;
}

// One segment or ignorable part of an XLIFF 2.0 unit.
struct TPart {
    String Source;
    std::optional<String> Target;
    bool Segment = true;
    bool Initial = false; // a segment in the state "initial"
    size_t Order = 0;     // where its target goes, from 1
};

class TXliffReader {
public:
    TXliffReader(String text, const String& sourceName)
        : FInput(std::move(text), sourceName, pugi::parse_default | pugi::parse_ws_pcdata) {}

    TCatalog Read() {
        const pugi::xml_node root = FInput.Document().document_element();
        const String rootName = root.name();
        const size_t colon = rootName.find(':');
        if (colon != String::npos) {
            FPrefix = rootName.substr(0, colon + 1);
        }
        FXmlns = colon == String::npos ? String("xmlns") : "xmlns:" + rootName.substr(0, colon);
        if (rootName.substr(FPrefix.size()) != "xliff") {
            FInput.Fail(root, "the root element is not <xliff>");
        }
        const String version = root.attribute("version").value();
        if (version == "1.2") {
            FVersion = 1;
        } else if (version.rfind("2.", 0) == 0) {
            FVersion = 2;
        } else {
            FInput.Fail(root, "XLIFF version '" + version + "' is not read (1.2 and 2.x are)");
        }
        FNamespace = root.attribute(FXmlns.c_str()).value();
        const char* expected = FVersion == 1 ? kNamespace12 : kNamespace20;
        if (!FPrefix.empty() && FNamespace.empty()) {
            FInput.Fail(root, "the prefix of <" + rootName + "> is not declared");
        }
        if (!FNamespace.empty() && FNamespace != expected) {
            FInput.Fail(root, "the root element is in the namespace '" + FNamespace +
                                  "', not in XLIFF " + version + "'s (" + expected + ")");
        }
        if (FVersion == 2) {
            FCatalog.SetLanguage(LanguageCode(root.attribute("trgLang").value()));
        }
        for (const pugi::xml_node& file : root.children()) {
            if (Local(file) != "file") {
                continue;
            }
            if (FVersion == 1 && FCatalog.Language().empty()) {
                FCatalog.SetLanguage(LanguageCode(file.attribute("target-language").value()));
            }
            if (FCatalog.Origin().empty()) {
                FCatalog.SetOrigin(file.attribute("original").value());
            }
            // As for the names of units: what XML does not allow, no XLIFF file could carry on.
            for (const String* name : {&FCatalog.Origin(), &FCatalog.Language()}) {
                if (!IsUtf8(*name) || !NameCharacters(*name)) {
                    FInput.Fail(file, "the file's original name or language holds control "
                                      "characters");
                }
            }
            Walk(FVersion == 1 ? Child(file, "body") : file, String(), false);
        }
        return std::move(FCatalog);
    }

private:
    // The local name of an element in XLIFF's namespace (the root's); empty for other nodes. An
    // element that binds the root's prefix anew is in another namespace.
    std::string_view Local(const pugi::xml_node& node) const {
        if (node.type() != pugi::node_element) {
            return {};
        }
        const std::string_view name = node.name();
        if (name.substr(0, FPrefix.size()) != FPrefix ||
            name.find(':', FPrefix.size()) != std::string_view::npos) {
            return {};
        }
        if (const pugi::xml_attribute binding = node.attribute(FXmlns.c_str());
            binding && FNamespace != binding.value()) {
            return {};
        }
        return name.substr(FPrefix.size());
    }

    pugi::xml_node Child(const pugi::xml_node& parent, std::string_view local) const {
        for (const pugi::xml_node& child : parent.children()) {
            if (Local(child) == local) {
                return child;
            }
        }
        return pugi::xml_node();
    }

    // Groups nest no deeper than the input allows elements to.
    void Walk(const pugi::xml_node& parent, const String& section, bool inGroup) {
        for (const pugi::xml_node& node : parent.children()) {
            const std::string_view local = Local(node);
            if (local == "group") {
                const char* nameAttr = FVersion == 1 ? "resname" : "name";
                Walk(node, node.attribute(nameAttr).as_string(node.attribute("id").value()), true);
            } else if (local == (FVersion == 1 ? "trans-unit" : "unit")) {
                ReadUnit(node, section, inGroup);
            }
        }
    }

    // The key of a unit outside a group: its id ("Section::Name"), or the message context a PO
    // file's message had (lconvert keeps it in a context group, and numbers the ids).
    String UnitKey(const pugi::xml_node& unit) const {
        const String id = unit.attribute("id").value();
        if (id.find(kKeySeparator) != String::npos || FVersion != 1) {
            return id;
        }
        for (const pugi::xml_node& group : unit.children()) {
            if (Local(group) != "context-group") {
                continue;
            }
            for (const pugi::xml_node& context : group.children()) {
                if (Local(context) == "context" &&
                    std::string_view(context.attribute("context-type").value()) ==
                        "x-gettext-msgctxt") {
                    return Text(context);
                }
            }
        }
        return id;
    }

    void ReadUnit(const pugi::xml_node& unit, const String& section, bool inGroup) {
        TEntry entry;
        const char* nameAttr = FVersion == 1 ? "resname" : "name";
        if (inGroup && unit.attribute(nameAttr)) {
            entry.Section = section;
            entry.Name = unit.attribute(nameAttr).value();
        } else {
            const String key = UnitKey(unit);
            const size_t sep = key.find(kKeySeparator);
            if (sep == String::npos) {
                FInput.Fail(unit, "the unit '" + String(unit.attribute("id").value()) +
                                      "' names no section (id \"Section::Name\")");
            }
            entry.Section = key.substr(0, sep);
            entry.Name = key.substr(sep + kKeySeparator.size());
        }
        if (FVersion == 1) {
            ReadTexts12(unit, entry);
        } else {
            ReadTexts20(unit, entry);
        }
        entry.Note = Notes(unit);
        // What came through character references that XML does not allow, and that no XLIFF
        // file could carry on.
        if (!NameCharacters(entry.Section) || !NameCharacters(entry.Name)) {
            FInput.Fail(unit, "the unit's name holds control characters");
        }
        if (!NameCharacters(entry.Note)) {
            FInput.Fail(unit, "a note of the unit holds control characters");
        }
        if (!IsUtf8(entry.Section) || !IsUtf8(entry.Name) || !IsUtf8(*entry.Source) ||
            !IsUtf8(entry.Value) || !IsUtf8(entry.Note)) {
            FInput.Fail(unit, "a character reference of the unit names no character");
        }
        entry.Line = FInput.LineOf(unit);
        if (FCatalog.Find(entry.Section, entry.Name) != nullptr) {
            FInput.Fail(unit, "the string " + entry.Section + String(kKeySeparator) + entry.Name +
                                  " occurs twice");
        }
        FCatalog.Put(entry);
    }

    void ReadTexts12(const pugi::xml_node& unit, TEntry& entry) const {
        const pugi::xml_node source = Child(unit, "source");
        if (!source) {
            FInput.Fail(unit, "the unit '" + String(unit.attribute("id").value()) +
                                  "' has no source");
        }
        entry.Source = Text(source);
        const pugi::xml_node target = Child(unit, "target");
        if (!target) {
            entry.Translated = false;
            return;
        }
        entry.Value = Text(target);
        const String state = target.attribute("state").value();
        const String approved = unit.attribute("approved").value();
        if (!state.empty()) {
            entry.Fuzzy = state.rfind("needs-", 0) == 0 || state == "new";
            entry.Translated =
                !(state == "new" || state == "needs-translation") || !entry.Value.empty();
        } else if (approved != "yes") {
            // Without a state, approval tells: an empty target nobody approved is a translation
            // not made yet (Qt's tools write one for every unfinished message).
            entry.Translated = !entry.Value.empty();
            entry.Fuzzy = entry.Translated && approved == "no";
        }
    }

    // The segments and ignorable parts of a unit, joined in order: sources as they stand,
    // targets in the order their `order` gives. A segment without a target while others have one
    // lends its source, and the translation is to be reviewed.
    void ReadTexts20(const pugi::xml_node& unit, TEntry& entry) const {
        std::vector<TPart> parts;
        for (const pugi::xml_node& node : unit.children()) {
            const std::string_view local = Local(node);
            if (local != "segment" && local != "ignorable") {
                continue;
            }
            TPart part;
            part.Segment = local == "segment";
            const pugi::xml_node source = Child(node, "source");
            if (!source) {
                FInput.Fail(node, "a part of the unit '" + String(unit.attribute("id").value()) +
                                      "' has no source");
            }
            part.Source = Text(source);
            if (const pugi::xml_node target = Child(node, "target")) {
                part.Target = Text(target);
                part.Order = target.attribute("order").as_uint(0);
                part.Initial = std::string_view(node.attribute("state").value()) == "initial";
            }
            parts.push_back(std::move(part));
        }
        if (parts.empty()) {
            FInput.Fail(unit, "the unit '" + String(unit.attribute("id").value()) +
                                  "' has no segment");
        }
        String source;
        std::vector<const TPart*> placed(parts.size(), nullptr);
        bool anyTarget = false;
        for (size_t i = 0; i < parts.size(); ++i) {
            source += parts[i].Source;
            anyTarget = anyTarget || parts[i].Target.has_value();
            const size_t at = parts[i].Order == 0 ? i : parts[i].Order - 1;
            if (at >= parts.size() || placed[at] != nullptr) {
                FInput.Fail(unit, "the targets of the unit '" +
                                      String(unit.attribute("id").value()) +
                                      "' give an order that is out of range or repeated");
            }
            placed[at] = &parts[i];
        }
        entry.Source = source;
        entry.Translated = anyTarget;
        if (!anyTarget) {
            return;
        }
        for (const TPart* part : placed) {
            if (part->Target) {
                entry.Value += *part->Target;
                entry.Fuzzy = entry.Fuzzy || part->Initial;
            } else {
                entry.Value += part->Source;
                entry.Fuzzy = entry.Fuzzy || part->Segment;
            }
        }
    }

    // The notes of a unit, one a line, their line ends line feeds.
    String Notes(const pugi::xml_node& unit) const {
        String notes;
        const auto add = [&](const pugi::xml_node& holder) {
            for (const pugi::xml_node& note : holder.children()) {
                if (Local(note) == "note") {
                    notes += (notes.empty() ? "" : "\n") + Text(note);
                }
            }
        };
        if (FVersion == 1) {
            add(unit);
        } else if (const pugi::xml_node notesNode = Child(unit, "notes")) {
            add(notesNode);
        }
        // Line ends as XML keeps them in text (a note that came with CR LF would not come back so).
        String lines;
        for (size_t i = 0; i < notes.size(); ++i) {
            if (notes[i] != '\r') {
                lines += notes[i];
            } else if (i + 1 == notes.size() || notes[i + 1] != '\n') {
                lines += '\n';
            }
        }
        return lines;
    }

    String Text(const pugi::xml_node& node) const {
        String text;
        for (const pugi::xml_node& child : node.children()) {
            switch (child.type()) {
            case pugi::node_pcdata:
            case pugi::node_cdata:
                text += child.value();
                break;
            case pugi::node_element:
                Inline(child, text);
                break;
            default:
                break;
            }
        }
        return text;
    }

    void Inline(const pugi::xml_node& code, String& text) const {
        const std::string_view local = Local(code);
        if (FVersion == 1 && local == "x") {
            const String type = code.attribute("ctype").value();
            int value = 0;
            if (type.rfind(kCharType, 0) == 0 &&
                TryStrToInt(type.substr(kCharType.size()), value) && IsCodePoint(value)) {
                AppendCodePoint(text, static_cast<unsigned long>(value));
                return;
            }
        } else if (FVersion == 2 && local == "cp") {
            const String hex = code.attribute("hex").value();
            char* end = nullptr;
            const long value = std::strtol(hex.c_str(), &end, 16);
            if (!hex.empty() && hex.size() <= 6 && *end == '\0' && IsCodePoint(value)) {
                AppendCodePoint(text, static_cast<unsigned long>(value));
                return;
            }
        } else if (local == "g" || local == "mrk" || local == "pc" || local == "sm" ||
                   local == "em") {
            text += Text(code); // markup around text: the text counts
            return;
        }
        FInput.Fail(code, "the inline element <" + String(code.name()) +
                              "> cannot be turned into text");
    }

    TXmlInput FInput;
    String FPrefix; // the root's prefix with its colon ("x:"), or empty
    String FXmlns;  // the attribute that binds it
    String FNamespace;
    int FVersion = 1;
    TCatalog FCatalog;
};

// One string as a unit: 1.2 marks a finished translation approved (Qt's tools count every other
// one as unfinished); notes are the developer's.
void AppendUnit(pugi::xml_node group, const TEntry& e, int version) {
    const String key = e.Section + String(kKeySeparator) + e.Name;
    const String& source = e.Source ? *e.Source : e.Value;
    int codes = 0;
    pugi::xml_node holder;
    pugi::xml_node unit;
    if (version == 1) {
        unit = group.append_child("trans-unit");
        unit.append_attribute("id") = key.c_str();
        unit.append_attribute("resname") = e.Name.c_str();
        unit.append_attribute("xml:space") = "preserve";
        if (e.Translated && !e.Fuzzy) {
            unit.append_attribute("approved") = "yes";
        }
        holder = unit;
    } else {
        unit = group.append_child("unit");
        unit.append_attribute("id") = NameToken(key).c_str();
        unit.append_attribute("name") = e.Name.c_str();
        if (!e.Note.empty()) {
            pugi::xml_node note = unit.append_child("notes").append_child("note");
            note.append_attribute("category") = "developer";
            note.text().set(e.Note.c_str());
        }
        holder = unit.append_child("segment");
        holder.append_attribute("state") = e.Translated && !e.Fuzzy ? "translated" : "initial";
    }
    pugi::xml_node src = holder.append_child("source");
    if (version == 2) {
        src.append_attribute("xml:space") = "preserve";
    }
    AppendText(src, source, version, codes);
    if (e.Translated) {
        pugi::xml_node tgt = holder.append_child("target");
        if (version == 1) {
            tgt.append_attribute("state") = e.Fuzzy ? "needs-review-translation" : "translated";
        } else {
            tgt.append_attribute("xml:space") = "preserve";
        }
        AppendText(tgt, e.Value, version, codes);
    }
    if (version == 1 && !e.Note.empty()) {
        pugi::xml_node note = unit.append_child("note");
        note.append_attribute("from") = "developer";
        note.text().set(e.Note.c_str());
    }
}

} // namespace

String XliffText(const TCatalog& catalog, int version, const TWriteOptions& options,
                 const String& fileName) {
    const std::vector<const TEntry*> entries = catalog.Entries();
    bool anyTarget = false;
    for (const TEntry* e : entries) {
        CheckWritable(*e, fileName);
        anyTarget = anyTarget || e->Translated;
    }
    // 2.0 requires the target language where there are targets: "und" (undetermined) when
    // nothing names it.
    String targetLanguage = options.TargetLanguage;
    if (targetLanguage.empty() && version == 2 && anyTarget) {
        targetLanguage = "und";
    }
    const String original =
        catalog.Origin().empty()
            ? std::filesystem::path(NormalizePath(fileName)).filename().string()
            : catalog.Origin();
    if (!IsUtf8(original) || !NameCharacters(original) || !IsUtf8(targetLanguage) ||
        !NameCharacters(targetLanguage)) {
        throw EToolError(fileName + ": the file or language names hold characters an XLIFF file "
                                    "cannot hold");
    }
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("xliff");
    pugi::xml_node file;
    if (version == 1) {
        root.append_attribute("version") = "1.2";
        root.append_attribute("xmlns") = kNamespace12;
        file = root.append_child("file");
        file.append_attribute("original") = original.c_str();
        file.append_attribute("source-language") = options.SourceLanguage.c_str();
        if (!targetLanguage.empty()) {
            file.append_attribute("target-language") = targetLanguage.c_str();
        }
        file.append_attribute("datatype") = "plaintext";
        file = file.append_child("body");
    } else {
        root.append_attribute("version") = "2.0";
        root.append_attribute("xmlns") = kNamespace20;
        root.append_attribute("srcLang") = options.SourceLanguage.c_str();
        if (!targetLanguage.empty()) {
            root.append_attribute("trgLang") = targetLanguage.c_str();
        }
        file = root.append_child("file");
        file.append_attribute("id") = "f1";
        file.append_attribute("original") = original.c_str();
    }
    pugi::xml_node group;
    String groupSection;
    for (const TEntry* e : entries) {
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
        AppendUnit(group, *e, version);
    }
    pugi::xml_node declaration = doc.prepend_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    TStringWriter out;
    doc.save(out, "  ", pugi::format_default | pugi::format_no_declaration, pugi::encoding_utf8);
    return std::move(out.Text);
}

TCatalog ReadXliffText(std::string_view text, const String& sourceName) {
    return TXliffReader(String(text), sourceName).Read();
}

TCatalog ReadXliffFile(const String& fileName) {
    String text;
    try {
        text = ReadFileBytes(fileName);
    } catch (const Exception& e) {
        throw EToolError(e.Message());
    }
    return TXliffReader(std::move(text), fileName).Read();
}

} // namespace xo::xolocal
