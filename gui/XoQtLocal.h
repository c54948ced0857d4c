// The localizer of one Qt Widgets window: it saves the texts of the window's named objects into
// the active language of a language source, writes a language's texts back when the application
// switches, and gives the window its designed texts back at the original language, the way the
// form localizer does for the control model's forms. A program needs no tr(), no .qm files and no
// retranslateUi: it names its objects (as Qt Designer does) and binds the window.
//
// Values are named by paths relative to the window; the window's objectName is the section:
//     windowTitle                          a property of the window itself
//     okButton.text                        a property of a named object below the window
//     centralwidget.nameEdit.placeholderText   objectNames joined along the parent chain
//     menubar.menuFile.title               a menu of the menu bar
//     actionOpen.text                      an action (its parent is the window)
// Objects without a name cannot be addressed: they and everything below them are skipped. Qt's own
// helper objects (names starting with "qt_", such as a tab widget's stacked widget) are passed
// through: their children are named as children of the object that holds them, so paths are the
// ones a Designer file shows.
//
// PropNames lists what is handled. A name is a QString or QStringList property, read and written
// through QMetaProperty (a list as one comma text); the property must be readable and writable.
// Four names stand for the lists Qt keeps outside properties, each as one comma text:
//     items                  the item texts of a QComboBox or a QListWidget
//     headerLabels           the header texts of a QTreeWidget or the column headers of a
//                            QTableWidget
//     verticalHeaderLabels   the row headers of a QTableWidget
//     tabTexts               the tab texts of a QTabWidget, the page texts of a QToolBox
// Writing such a list changes the texts of the items there are, item i taking value i; nothing is
// added or removed. An action's toolTip that Qt derives from its text is not saved, so that a
// translated text shows in the tool tip too.
//
// Saving leaves out empty and blank texts unless SaveOptions holds soSaveEmpty; localizing writes
// into a text that is empty only with soSaveEmpty or when a language emptied it (the buffer holds
// its original). Excluded holds object paths left out of saving (with everything below them) and
// value paths not localized.
//
// What a language lacks shows its designed text, whichever language was shown before: a pass of
// a language that follows another one (also the same one again, as a reload of its file does)
// gives every path in the buffer of originals that its section does not supply (no line, or an
// excluded one) its buffered value back, once the section is applied; the lines stay in the
// buffer. Those writes raise PropertyLocalizing and PropertyLocalized as any other write does,
// with the designed text as the value (a handler may change or refuse it). A value a handler
// refuses while the section is applied counts as supplied and keeps its text.
//
// The restore at the original language and the report of a value that could not be written work
// as in the form localizer (see XoFormLocal.h and XoLocalPass.h), with two differences:
// - Leaving the original language does not copy every text of the window into the buffer of
//   originals; a value enters it just before a language first overwrites it. So a switch reads
//   only what it is about to overwrite, and the original language gives back exactly what
//   languages changed: a text no language named keeps whatever the program set meanwhile.
// - A buffered value goes back to the object the last localizing pass found at its path, even if
//   that object was renamed or moved since; only a path that pass did not meet, or whose object
//   is gone, is looked up in the window as it is then.
// - A pass that no property event handler watches (see Watched) reads and buffers every value
//   before it sets any text, then sets them in one run in its order; with a handler, each value
//   is written between its two events, as there. What a slot connected to a text raises in the
//   one run passes through to the caller once every other value of the pass is written (the
//   first such error; when the pass ends early by another error, that one goes on instead).
// The reading order of the active language mirrors the window (bdRightToLeft and
// bdRightToLeftNoAlign give Qt::RightToLeft); the original language gives the window the direction
// it had before the localizer first changed it.
//
// A window bound while a language is active, or built after its localizer was bound, is localized
// when it is first shown (and at once when it is registered with a source showing a language).
//
// Ownership: the localizer owns its string lists (never replaced) and watches the window without
// owning it; a window destroyed first simply unbinds. Everything runs on the GUI thread.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "suite/XoFormLocal.h"
#include "suite/XoQtNames.h"
#include "suite/XoLocal.h"
#include "suite/XoNamedLocal.h"

class QObject;

namespace xo {

using TXoQtPropProcessingEvent = TXoPropertyEvents<QObject>::TProcessing;
using TXoQtPropProcessedEvent = TXoPropertyEvents<QObject>::TProcessed;

// The buffer policy is AtFirstOverwrite (see TXoNamedLocalizer); the property events
// (TXoPropertyEvents) name the QObject.
class TXoQtLocalizer : public TXoNamedLocalizer, public TXoPropertyEvents<QObject> {
    XO_CLASS(TXoQtLocalizer, TXoNamedLocalizer)

    explicit TXoQtLocalizer(TComponent* AOwner);
    ~TXoQtLocalizer() override;

    QWidget* Window() const { return FWindow.data(); }
    // Binds a top-level window (a null one unbinds). The old window gets its originals back first;
    // the new one is localized at once when the source shows a language, again when it is first
    // shown (so that what setupUi built after binding is reached), and whenever it is shown while
    // a language it was not localized in is active.
    void SetWindow(QWidget* Value);
    // The window's objectName; empty without a window.
    String GetFormSection() const override;

    // --- the localizer protocol ---

    // Localize, Save and LanguageChanging: see TXoNamedLocalizer. Back at the original language
    // the window also gets its original direction, then TXoNamedLocalizer restores the buffer
    // and raises the notice.
    void LanguageChanged() override;

    // With a source showing a language: the reading order, then every line of Section applied
    // (excluded paths and unknown paths skipped, the first line of a name winning), each value
    // buffered at its first overwrite; then, after another language, the buffered paths the
    // section lacks get their designed text back (see above). Otherwise: the original direction
    // and LoadAllFromBuffer.
    // Raises EXoPropertyWriteError for the first value that could not be written, after all others.
    void LocalizeAs(const String& Section) override;
    // With a source at a language and a window: every value into Section (the window's section when
    // empty), through PropertySaving and PropertySaved.
    void SaveAs(const String& Section) override;

    // --- configuration ---

    // PropNames, Excluded, Originals, SaveOptions and what a switch does with the buffer: see
    // TXoNamedLocalizer.

    // Clears Originals, then buffers the window's current values of PropNames.
    void SaveAllToBuffer() override;
    // Buffers the window's current values of the properties in PropList (paths already buffered
    // keep their line).
    void SaveToBuffer(TStrings* PropList) override;
    // Restores the buffered values of the properties in PropList, as the form localizer does.
    void LoadFromBuffer(TStrings* PropList) override;
    void LoadAllFromBuffer() override;

private:
    class TShowWatch;
    class TObjectIndex;
    struct TWriteContext;

    bool SaveEmpty() const { return HasSaveOption(soSaveEmpty); }
    // FirstOfPath: the first line of its path in the section being localized.
    bool ApplyValue(QObject* Obj, std::string_view PropName, std::string_view Value,
                    std::string_view Path, bool FirstOfPath, TWriteContext& Context);
    void Restore(TStrings* PropList);
    // After a pass of a language that followed another: the buffered originals of the paths
    // Pass's section did not supply are written back; their lines stay in the buffer. A value
    // that could not be written is remembered in Pass.
    void RestoreUnsupplied(TWriteContext& Pass);
    // Whether anything may watch a pass value by value: a handler of a property event, or a
    // descendant class, which may have events of its own.
    bool Watched() const;
    void ApplyDirection(bool Mirrored);
    void WindowShown();

    QPointer<QWidget> FWindow;
    TShowWatch* FWatch = nullptr; // a QObject child of the window, or null
    // What the last passes met: the size of the section (room the next ones make at once) and
    // the window's objects as the last walk found them, which a pass uses again as long as a
    // walk would find the same.
    struct TPassMemo {
        int Lines = 0;
        std::shared_ptr<TObjectIndex> Walk;
    };
    TPassMemo FMemo;
    // The objects the last localizing pass found by path, while the buffer holds originals: a
    // restore gives each value back to the object it was taken from.
    std::shared_ptr<TObjectIndex> FApplied;
    // The ASCII texts lines of the buffer were made from, by line, as localizing passes read them:
    // a restore writes such a text back as it stands (no conversion, no new memory) when its line
    // still holds that text. Emptied by every restore.
    std::vector<QString> FKeptTexts;
    // The lines of the buffer the last localizing passes made from plain texts, by the order in
    // which a pass made them, with the texts they were made from: a pass that is to buffer the
    // very same text (the same shared QString, not only an equal one) under the same path at the
    // same place in that order adds the line as it stands instead of converting and encoding the
    // text again. What a text is cannot change while it is held here, so a line found here is
    // always the one the text would give.
    struct TMadeLine {
        QString Text;
        String Line; // "path=encoded text" (a path holds no "=")
        bool Ascii = false;
    };
    std::vector<TMadeLine> FMadeLines;
    // The language last applied to the window (-2: none since binding).
    int FLocalizedLanguage = -2;
    // Whether the window was shown since it was bound.
    bool FShown = false;
    bool FDirectionChanged = false;
    Qt::LayoutDirection FOriginalDirection = Qt::LeftToRight;
};

} // namespace xo
