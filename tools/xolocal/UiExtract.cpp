// A Designer file describes the object tree uic builds: <widget> and <action> elements by class and
// name, <layout> elements that own no objects (their widgets belong to the enclosing widget), and
// the texts Qt keeps outside properties as <item>, <column>, <row> and page <attribute> elements.
// The walk below names what it finds exactly as the running localizer names the built objects.
#include "tools/xolocal/UiExtract.h"

#include <pugixml.hpp>

#include <map>
#include <set>

#include "suite/XoQtNames.h"
#include "platform/Strings.h"
#include "platform/SysUtils.h"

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
    TUiReader(const String& file, const String& text, const TLocalizerOptions& options,
              TCatalog& catalog, std::vector<String>* unnamed)
        : FFile(file), FText(text), FOptions(options), FCatalog(catalog), FUnnamed(unnamed) {}

    void Read(const pugi::xml_node& ui) {
        for (const pugi::xml_node& custom : ui.child("customwidgets").children("customwidget")) {
            FExtends[custom.child_value("class")] = custom.child_value("extends");
        }
        const pugi::xml_node window = ui.child("widget");
        if (!window) {
            throw EToolError(FFile + ": no top-level <widget>: not a Qt Designer file");
        }
        FSection = window.attribute("name").value();
        if (FSection.empty() && FUnnamed != nullptr) {
            FUnnamed->push_back(Format("%s:%d: the window has no name: its localizer saves into "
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

    int LineOf(const pugi::xml_node& node) const {
        const ptrdiff_t offset = node.offset_debug();
        int line = 1;
        for (ptrdiff_t i = 0; i < offset && i < static_cast<ptrdiff_t>(FText.size()); ++i) {
            line += FText[static_cast<size_t>(i)] == '\n' ? 1 : 0;
        }
        return line;
    }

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

    static String PropertyText(const pugi::xml_node& node, const char* name) {
        String text;
        for (const pugi::xml_node& p : node.children("property")) {
            if (std::string_view(p.attribute("name").value()) == name && TextOf(p, text)) {
                return text;
            }
        }
        return String();
    }

    void Add(const String& path, const String& prop, const String& value) {
        if (!Blank(value)) {
            FCatalog.Set(FSection, path.empty() ? prop : path + "." + prop, value);
        }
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
            if (ListText(node, cls, prop, value)) {
                Add(path, prop, value);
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
                Add(path, prop, value);
                break;
            }
        }
        Children(node, path);
    }

    // The texts of the lists Qt keeps outside properties; false when the class keeps none of
    // that name. Counts follow what uic builds: a tree widget without columns has one, headed "1".
    bool ListText(const pugi::xml_node& node, const String& cls, const String& prop,
                  String& value) const {
        std::vector<String> items;
        const auto texts = [&](const char* element) {
            for (const pugi::xml_node& e : node.children(element)) {
                items.push_back(PropertyText(e, "text"));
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

    // The objects whose parent is this one: child widgets (also those placed by layouts, which
    // own nothing), actions and action groups.
    void Children(const pugi::xml_node& node, const String& path) {
        for (const pugi::xml_node& child : node.children()) {
            const std::string_view element = child.name();
            if (element == "layout" || element == "item") {
                Children(child, path);
            } else if (element == "widget" || element == "action" || element == "actiongroup") {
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
        String name = base;
        for (int id = 1; FNames.count(name) != 0; ++id) {
            name = base + "_" + IntToStr(id);
        }
        FNames.insert(name);
        return name;
    }

    // An unnamed object with texts gets a name from uic that changes whenever another object of
    // its class is added: translations made for it are lost then.
    void ReportUnnamed(const pugi::xml_node& node, const String& generated) {
        if (FUnnamed == nullptr) {
            return;
        }
        for (const pugi::xml_node& p : node.children("property")) {
            String text;
            if (Handles(p.attribute("name").value()) && TextOf(p, text) && !Blank(text)) {
                FUnnamed->push_back(Format("%s:%d: an unnamed %s holds %s, saved under the name "
                                           "%s that uic makes up: give the object a name",
                                           FFile, LineOf(node), node.attribute("class").value(),
                                           p.attribute("name").value(), generated));
                return;
            }
        }
    }

    const String& FFile;
    const String& FText;
    const TLocalizerOptions& FOptions;
    TCatalog& FCatalog;
    std::vector<String>* FUnnamed;
    std::map<String, String> FExtends;
    std::set<String> FNames;
    String FSection;
    std::vector<String> FPropNames;
    std::vector<String> FExcluded;
    TUiWindow* FWindow = nullptr;
};

} // namespace

void ExtractUiFiles(const std::vector<String>& files, const TLocalizerOptions& options,
                    TCatalog& catalog, std::vector<String>* unnamed) {
    for (const String& file : files) {
        ExtractUiText(file, ReadFileBytes(file), options, catalog, unnamed);
    }
}

void ExtractUiText(const String& file, const String& text, const TLocalizerOptions& options,
                   TCatalog& catalog, std::vector<String>* unnamed, TUiWindow* window) {
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
    if (!parsed) {
        int line = 1;
        for (ptrdiff_t i = 0; i < parsed.offset && i < static_cast<ptrdiff_t>(text.size()); ++i) {
            line += text[static_cast<size_t>(i)] == '\n' ? 1 : 0;
        }
        throw EToolError::At(file, line, parsed.description());
    }
    const pugi::xml_node ui = doc.child("ui");
    if (!ui) {
        throw EToolError(file + ": no <ui> element: not a Qt Designer file");
    }
    TUiReader reader(file, text, options, catalog, unnamed);
    reader.Describe(window);
    reader.Read(ui);
}

} // namespace xo::xolocal
