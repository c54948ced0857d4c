// The original language of Qt Designer windows (.ui files), read without running the program: the
// entries the Qt window localizer saves for the window uic builds from the file.
#pragma once

#include <vector>

#include "tools/xolocal/Catalog.h"
#include "tools/xolocal/Extract.h"

namespace xo::xolocal {

// Whether a file is a Qt Designer file (by its extension, ".ui" in any letter case).
bool IsUiFile(std::string_view file);

// Adds the entries of each file's window to catalog, in the order of the files: the section is the
// top-level widget's name, paths and values as the localizer names them. The options apply as to
// forms ("Window:Name" items for one window), in the order the localizer's Save writes them. A
// text marked notr="true" is left out; an entry's note is its text's comment and extracomment,
// its file and line where its text stands. EToolError naming the file (and the line where it can)
// for a file that cannot be read or is no Designer file (see TXmlInput for what XML is refused).
// When `warnings` is not null, "file:line: text" is added to it for each unnamed object that
// holds texts and each text the window localizer does not switch (table cells, tree items, the
// tool tips of list items and of pages).
void ExtractUiFiles(const std::vector<String>& files, const TLocalizerOptions& options,
                    TCatalog& catalog, std::vector<String>* warnings = nullptr);
// The same for the text of one file, named file in messages; `window` (when not null) receives
// what the localizer addresses in the window.
struct TUiWindow;
void ExtractUiText(const String& file, const String& text, const TLocalizerOptions& options,
                   TCatalog& catalog, std::vector<String>* warnings = nullptr,
                   TUiWindow* window = nullptr);

// A Designer window as its localizer addresses it: its section, the property names it handles (the
// options applied) and each object, by path ("" for the window itself, names as uic gives them)
// with its Qt class (a promoted widget's base class), in the order of the file.
struct TUiWindow {
    String Section;
    std::vector<String> PropNames;
    std::vector<std::pair<String, String>> Objects; // path, class
};

} // namespace xo::xolocal
