// A Designer file describes the object tree uic builds: <widget> and <action> elements by class and
// name, <layout> elements that own no objects (their widgets belong to the enclosing widget), and
// the texts Qt keeps outside properties as <item>, <column>, <row> and page <attribute> elements.
// The walk below names what it finds exactly as the running localizer names the built objects, and
// meets them in the order uic creates them, which is the order the localizer's Save walks them in.
// A text the file marks notr="true" is not for translators and is left out; a text's comment and
// extracomment are its note for translators.
#include "tools/xolocal/UiExtract.h"

#include <pugixml.hpp>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "suite/XoQtNames.h"
#include "platform/Strings.h"
#include "platform/SysUtils.h"
#include "tools/xolocal/XmlInput.h"

namespace xo::xolocal {

bool IsUiFile(std::string_view file) {
    return file.size() >= 3 && SameText(file.substr(file.size() - 3), ".ui");
}

namespace {

// The items of a "Window:Name" option list that apply to the window, or the defaults.
std::vector<String> OptionList(const std::vector<String>& items, const String& window,
                               const char* const* defaults) {
    std::vector<String> list;
    for (const String& item : items) {
        const size_t colon = item.find(':');
        if (colon == String::npos) {
            list.push_back(item);
        } else if (SameText(item.substr(0, colon), window)) {
            list.push_back(item.substr(colon + 1));
        }
    }
    if (list.empty() && defaults != nullptr) {
        for (const char* const* name = defaults; *name != nullptr; ++name) {
            list.emplace_back(*name);
        }
    }
    return list;
}

String Join(const std::vector<String>& items) {
    TStringList list;
    for (const String& item : items) {
        list.Add(item);
    }
    return list.CommaText();
}

bool Blank(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) > 32) {
            return false;
        }
    }
    return true;
}

class TUiReader {
public:
    TUiReader(const TXmlInput& input, const TLocalizerOptions& options, TCatalog& catalog,
              std::vector<String>* warnings)
        : FInput(input), FFile(input.FileName()), FOptions(options), FCatalog(catalog),
          FWarnings(warnings) {}

    void Read(const pugi::xml_node& ui) {
        for (const pugi::xml_node& custom : ui.child("customwidgets").children("customwidget")) {
            FExtends[custom.child_value("class")] = custom.child_value("extends");
        }
        const pugi::xml_node window = ui.child("widget");
        if (!window) {
            throw EToolError(FFile + ": no top-level <widget>: not a Qt Designer file");
        }
        FSection = window.attribute("name").value();
        if (FSection.empty() && FWarnings != nullptr) {
            FWarnings->push_back(Format("%s:%d: the window has no name: its localizer saves into "
                                        "the section []",
                                        FFile, LineOf(window)));
        }
        FPropNames = OptionList(FOptions.PropNames, FSection, kXoQtDefaultPropNames);
        if (FWindow != nullptr) {
            FWindow->Section = FSection;
            FWindow->PropNames = FPropNames;
        }
        CollectNames(ui);
        FExcluded.clear();
        for (const String& path : OptionList(FOptions.Excluded, FSection, nullptr)) {
            FExcluded.push_back(path);
        }
        Object(window, String());
    }
    void Describe(TUiWindow* window) { FWindow = window; }

private:
    // The Qt class a class name stands for: a promoted widget counts as the class it extends.
    String BaseClass(String cls) const {
        for (int depth = 0; depth < 16; ++depth) {
            const auto it = FExtends.find(cls);
            if (it == FExtends.end() || it->second.empty()) {
                break;
            }
            cls = it->second;
        }
        return cls;
    }

    bool Handles(std::string_view prop) const {
        for (const String& name : FPropNames) {
            if (name == prop) {
                return true;
            }
        }
        return false;
    }

    bool Excluded(const String& path) const {
        for (const String& name : FExcluded) {
            if (SameText(name, path)) {
                return true;
            }
        }
        return false;
    }

    int LineOf(const pugi::xml_node& node) const { return FInput.LineOf(node); }

    // The text of a <property> or <attribute> holding a <string> (or a <stringlist>, as comma text).
    static bool TextOf(const pugi::xml_node& holder, String& text) {
        if (const pugi::xml_node s = holder.child("string")) {
            text = s.text().get();
            return true;
        }
        if (const pugi::xml_node list = holder.child("stringlist")) {
            std::vector<String> items;
            for (const pugi::xml_node& s : list.children("string")) {
                items.emplace_back(s.text().get());
            }
            text = Join(items);
            return true;
        }
        return false;
    }

    // Where a text of a <property> or <attribute> stands, and what the file says of it.
    struct TOrigin {
        pugi::xml_node At; // the <string> or <stringlist>; null when none
        bool NotTranslated = false;
        String Note;
        std::unordered_set<String> Said; // the lines of Note
    };

    // The developer's words on a text: its comment (which tells one use of a text from another)
    // and its extracomment, one a line, each once.
    static void AddNote(const pugi::xml_node& text, TOrigin& origin) {
        for (const char* attribute : {"comment", "extracomment"}) {
            String said = text.attribute(attribute).value();
            if (!said.empty() && origin.Said.insert(said).second) {
                origin.Note += (origin.Note.empty() ? "" : "\n") + said;
            }
        }
    }

    static void AddOrigin(const pugi::xml_node& holder, TOrigin& origin) {
        pugi::xml_node text = holder.child("string");
        if (!text) {
            text = holder.child("stringlist");
        }
        if (!text) {
            return;
        }
        const bool notr = text.attribute("notr").as_bool(false);
        origin.NotTranslated = origin.At ? origin.NotTranslated && notr : notr;
        if (!origin.At) {
            origin.At = text;
        }
        AddNote(text, origin);
    }

    static String PropertyText(const pugi::xml_node& node, const char* name) {
        String text;
        for (const pugi::xml_node& p : node.children("property")) {
            if (std::string_view(p.attribute("name").value()) == name && TextOf(p, text)) {
                return text;
            }
        }
        return String();
    }

    void Add(const String& path, const String& prop, const String& value, const TOrigin& origin) {
        if (Blank(value) || origin.NotTranslated) {
            return;
        }
        TEntry& entry = FCatalog.Set(FSection, path.empty() ? prop : path + "." + prop, value);
        entry.Note = origin.Note;
        entry.File = FFile;
        entry.Line = origin.At ? LineOf(origin.At) : 0;
    }

    // One widget, action, action group or menu: its texts, in the order of PropNames, as the
    // running localizer reads them; then the objects below it.
    void Object(const pugi::xml_node& node, const String& path) {
        const String cls = BaseClass(node.attribute("class").value());
        const bool action = std::string_view(node.name()) == "action";
        if (FWindow != nullptr) {
            FWindow->Objects.emplace_back(path, cls);
        }
        // Properties come first, in PropNames order; the lists Qt keeps outside properties take
        // their place in that order too.
        for (const String& prop : FPropNames) {
            String value;
            TOrigin origin;
            if (ListText(node, cls, prop, value, origin)) {
                Add(path, prop, value, origin);
                continue;
            }
            for (const pugi::xml_node& p : node.children("property")) {
                // Qt looks properties up by their exact name, as the localizer does.
                if (p.attribute("name").value() != prop || !TextOf(p, value)) {
                    continue;
                }
                // A tool tip equal to the one Qt derives from the text is none of the action's own.
                if (action && prop == "toolTip" &&
                    value == XoQtStrippedActionText(PropertyText(node, "text"))) {
                    break;
                }
                AddOrigin(p, origin);
                Add(path, prop, value, origin);
                break;
            }
        }
        ReportUnswitched(node, cls, path);
        Children(node, cls, path);
    }

    // Texts Qt keeps in items and pages beyond those the localizer switches (table cells, tree
    // items, the tips of list items and of pages): the program would show them untranslated.
    void ReportUnswitched(const pugi::xml_node& node, const String& cls, const String& path) {
        if (FWarnings == nullptr) {
            return;
        }
        const String object = path.empty() ? String("the window") : path;
        const auto report = [&](const pugi::xml_node& at, const String& what) {
            FWarnings->push_back(Format("%s:%d: %s of %s holds a text, which the window localizer "
                                        "does not switch",
                                        FFile, LineOf(at), what, object));
        };
        const bool cells = cls == "QTableWidget" || cls == "QTreeWidget";
        std::vector<pugi::xml_node> items;
        for (const pugi::xml_node& item : node.children("item")) {
            items.push_back(item);
        }
        // Tree items hold their children; each is looked at once.
        for (size_t i = 0; i < items.size(); ++i) {
            for (const pugi::xml_node& child : items[i].children("item")) {
                items.push_back(child);
            }
            for (const pugi::xml_node& p : items[i].children("property")) {
                const String name = p.attribute("name").value();
                String text;
                TOrigin origin;
                AddOrigin(p, origin);
                if ((cells || name != "text") && TextOf(p, text) && !Blank(text) &&
                    !origin.NotTranslated) {
                    report(p, "the " + name + " of an item");
                    break;
                }
            }
        }
        if (cls != "QTabWidget" && cls != "QToolBox") {
            return;
        }
        for (const pugi::xml_node& page : node.children("widget")) {
            for (const pugi::xml_node& a : page.children("attribute")) {
                const String name = a.attribute("name").value();
                String text;
                if ((name == "toolTip" || name == "whatsThis") && TextOf(a, text) && !Blank(text)) {
                    report(a, "the page " + name);
                }
            }
        }
    }

    // The texts of the lists Qt keeps outside properties; false when the class keeps none of
    // that name. Counts follow what uic builds: a tree widget without columns has one, headed "1".
    // A list is left out only when every text in it is marked notr.
    bool ListText(const pugi::xml_node& node, const String& cls, const String& prop,
                  String& value, TOrigin& origin) const {
        std::vector<String> items;
        const auto texts = [&](const char* element) {
            for (const pugi::xml_node& e : node.children(element)) {
                items.push_back(PropertyText(e, "text"));
                for (const pugi::xml_node& p : e.children("property")) {
                    if (std::string_view(p.attribute("name").value()) == "text") {
                        AddOrigin(p, origin);
                        break;
                    }
                }
            }
        };
        if (prop == "items" &&
            (cls == "QComboBox" || cls == "QFontComboBox" || cls == "QListWidget")) {
            texts("item");
        } else if (prop == "headerLabels" && cls == "QTreeWidget") {
            texts("column");
            if (items.empty()) {
                items.emplace_back("1");
            }
        } else if (prop == "headerLabels" && cls == "QTableWidget") {
            texts("column");
        } else if (prop == "verticalHeaderLabels" && cls == "QTableWidget") {
            texts("row");
        } else if (prop == "tabTexts" && (cls == "QTabWidget" || cls == "QToolBox")) {
            const char* attribute = cls == "QTabWidget" ? "title" : "label";
            for (const pugi::xml_node& page : node.children("widget")) {
                String text;
                for (const pugi::xml_node& a : page.children("attribute")) {
                    if (std::string_view(a.attribute("name").value()) == attribute) {
                        TextOf(a, text);
                        AddOrigin(a, origin);
                    }
                }
                items.push_back(text);
            }
        } else {
            return false;
        }
        value = Join(items);
        return true;
    }

    // The objects whose parent is this one, in the order uic creates them: the actions, the
    // action groups (each with its actions, then its groups), the child widgets, then the widgets
    // its layout places (layouts own nothing: their widgets belong to this one).
    void Children(const pugi::xml_node& node, const String& cls, const String& path) {
        for (const char* element : {"action", "actiongroup"}) {
            for (const pugi::xml_node& child : node.children(element)) {
                ChildObject(child, path);
            }
        }
        std::vector<pugi::xml_node> widgets;
        for (const pugi::xml_node& child : node.children("widget")) {
            widgets.push_back(child);
        }
        if (cls == "QTabWidget" || cls == "QStackedWidget") {
            StackOrder(node, widgets);
        }
        for (const pugi::xml_node& child : widgets) {
            ChildObject(child, path);
        }
        if (const pugi::xml_node layout = node.child("layout")) {
            LayoutItems(layout, path);
        }
    }

    // A stacked widget (and a tab widget's stack) lowers each page it adds below the others and
    // raises the page it makes current: its pages stand in reverse, the current one last.
    static void StackOrder(const pugi::xml_node& node, std::vector<pugi::xml_node>& pages) {
        std::reverse(pages.begin(), pages.end());
        long current = 0;
        for (const pugi::xml_node& p : node.children("property")) {
            if (std::string_view(p.attribute("name").value()) == "currentIndex") {
                current = p.child("number").text().as_int(0);
            }
        }
        const auto count = static_cast<long>(pages.size());
        if (current > 0 && current < count) {
            const auto at = pages.begin() + (count - 1 - current);
            std::rotate(at, at + 1, pages.end());
        }
    }

    void LayoutItems(const pugi::xml_node& layout, const String& path) {
        for (const pugi::xml_node& item : layout.children("item")) {
            for (const pugi::xml_node& placed : item.children()) {
                const std::string_view element = placed.name();
                if (element == "widget") {
                    ChildObject(placed, path);
                } else if (element == "layout") {
                    LayoutItems(placed, path);
                }
            }
        }
    }

    void ChildObject(const pugi::xml_node& child, const String& path) {
        String name = child.attribute("name").value();
        if (name.empty()) {
            name = UicName(child);
            ReportUnnamed(child, name);
        }
        const String childPath = path.empty() ? name : path + "." + name;
        if (!Excluded(childPath)) {
            Object(child, childPath);
        }
    }

    // uic names every object the file leaves unnamed after its class (QLabel: label, label_1,
    // ...), so the running program has a name for it. The names given in the file are taken first.
    void CollectNames(const pugi::xml_node& node) {
        for (const pugi::xml_node& child : node.children()) {
            const std::string_view element = child.name();
            const bool object = element == "widget" || element == "layout" ||
                                element == "action" || element == "actiongroup" ||
                                element == "spacer";
            if (const char* name = child.attribute("name").value(); object && *name != '\0') {
                FNames.emplace(name);
            }
            CollectNames(child);
        }
    }

    String UicName(const pugi::xml_node& node) {
        String base = node.attribute("class").value();
        if (!base.empty() && (base[0] == 'Q' || base[0] == 'K')) {
            base.erase(0, 1);
        }
        for (char& c : base) {
            if (c < 'A' || c > 'Z') {
                break;
            }
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (base.empty()) {
            base = "var";
        }
        // The names tried before stay taken: the next try of a class goes on where its last
        // one ended.
        int& id = FNextId[base];
        String name = id == 0 ? base : base + "_" + IntToStr(id);
        while (FNames.count(name) != 0) {
            name = base + "_" + IntToStr(++id);
        }
        ++id;
        FNames.insert(name);
        return name;
    }

    // An unnamed object with texts gets a name from uic that changes whenever another object of
    // its class is added: translations made for it are lost then.
    void ReportUnnamed(const pugi::xml_node& node, const String& generated) {
        if (FWarnings == nullptr) {
            return;
        }
        for (const pugi::xml_node& p : node.children("property")) {
            String text;
            if (Handles(p.attribute("name").value()) && TextOf(p, text) && !Blank(text) &&
                !p.child("string").attribute("notr").as_bool(false)) {
                FWarnings->push_back(Format("%s:%d: an unnamed %s holds %s, saved under the name "
                                            "%s that uic makes up: give the object a name",
                                            FFile, LineOf(node), node.attribute("class").value(),
                                            p.attribute("name").value(), generated));
                return;
            }
        }
    }

    const TXmlInput& FInput;
    const String& FFile;
    const TLocalizerOptions& FOptions;
    TCatalog& FCatalog;
    std::vector<String>* FWarnings;
    std::map<String, String> FExtends;
    std::set<String> FNames;
    std::unordered_map<String, int> FNextId; // by base name: the suffix to try next
    String FSection;
    std::vector<String> FPropNames;
    std::vector<String> FExcluded;
    TUiWindow* FWindow = nullptr;
};

} // namespace

void ExtractUiFiles(const std::vector<String>& files, const TLocalizerOptions& options,
                    TCatalog& catalog, std::vector<String>* warnings) {
    String origin = catalog.Origin();
    for (const String& file : files) {
        ExtractUiText(file, ReadFileBytes(file), options, catalog, warnings);
        origin += (origin.empty() ? "" : ", ") +
                  std::filesystem::path(NormalizePath(file)).filename().string();
    }
    catalog.SetOrigin(origin);
}

void ExtractUiText(const String& file, const String& text, const TLocalizerOptions& options,
                   TCatalog& catalog, std::vector<String>* warnings, TUiWindow* window) {
    const TXmlInput input(text, file, pugi::parse_default);
    const pugi::xml_node ui = input.Document().child("ui");
    if (!ui) {
        throw EToolError(file + ": no <ui> element: not a Qt Designer file");
    }
    TUiReader reader(input, options, catalog, warnings);
    reader.Describe(window);
    reader.Read(ui);
}

} // namespace xo::xolocal
