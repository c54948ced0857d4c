// The main window and the About box that the three demonstration programs share.
//
// Each program embeds the shared form texts (MainF.xfm, AboutF.xfm) with its own language source
// added to the main window (its LangSource.xfm: the source, its settings, the form localizer and,
// for the dataset demo, the table), and defines DemoVariant, the few settings in which the
// programs differ beyond their source. The windows read their data from the relative folders
// their sources name ("Languages", "LangDatabase", "UserFiles"), resolved against the working
// directory: run a program from its data folder.
#pragma once

#include <functional>

#include "demos/common/ListFileStore.h"
#include "platform/ComCtrls.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/Menus.h"
#include "platform/StdCtrls.h"
#include "suite/XoFormLocal.h"
#include "suite/XoLocal.h"

namespace xo {

// The program's own title, its string resource.
inline constexpr const char* sDemoTitle = "Vardel Xomira demo application";

// What sets one program apart, defined once by each program.
struct TDemoVariant {
    const char* ProgramName;
    // Both forms in "Tahoma" set on every control, left-to-right reading set explicitly on the
    // main window and its controls (not inherited).
    bool OwnFonts;
    bool ReadOnlyMemo;
    // The first combo item selected at start-up; the localizer's events keep the selection
    // across a language switch.
    bool SelectFirstComboItem;
    // The character set of the About box's title: Cyrillic, or the default.
    bool CyrillicAboutTitle;
    // Registers the classes of the program's own components beyond the suite's (its dataset).
    void (*RegisterClasses)();
};
extern const TDemoVariant DemoVariant;

// The program's icon and the tool-bar images (language, About): the bytes of ICO files built
// into the program.
String MainIcon();
String LanguageImage();
String AboutImage();

// Opens a web address with the desktop's default handler. Replaceable, so that tests see the
// address instead of starting a browser.
extern std::function<void(const String& address)> OpenURL;

class TfmMain : public TForm {
    XO_CLASS(TfmMain, TForm)

    explicit TfmMain(TComponent* owner);
    ~TfmMain() override;

    // The components the form text names.
    TXoCustomLanguageSource* LangSource() const;
    TXoFormLocalizer* Localizer() const;

    // Handlers of every program.
    void FormCreate(TObject* Sender);
    void LanguageItemClick(TObject* Sender);
    void pmLanguagesPopup(TObject* Sender);
    void LangSourceLanguageChanged(TObject* Sender);
    void miAboutClick(TObject* Sender);
    void miExitClick(TObject* Sender);

    // XoLocalUserDemo: the combo selection kept across a language switch.
    void LocalizerLanguageChanging(TObject* Sender, int LanguageIndex, bool& AllowChange);
    void LocalizerLanguageChanged(TObject* Sender);

    // XoLocalUserDemo: the store of its TXoUserLanguageSource, the list file of the open language.
    void LangSourceLanguageOpen(TObject* Sender);
    void LangSourceLanguageClose(TObject* Sender);
    void LangSourceLoadString(TObject* Sender, const String& StringName, String& Value);
    void LangSourceLoadStrings(TObject* Sender, TStrings* Strings);
    void LangSourceClear(TObject* Sender);
    void LangSourceClearAll(TObject* Sender);

    // The selection saved while a language change is under way.
    int FComboIndex = 0;
    // The lines of the open language's list file; null while no language is open.
    TOwned<TListFileStore> FLanguageLines;

private:
    TMenuItem* NewLanguageItem(int index);
    static void CheckTag(TMenuItem* menu, int tag);
    String ActiveListFile() const;
};

class TfmAbout : public TForm {
    XO_CLASS(TfmAbout, TForm)

    explicit TfmAbout(TComponent* owner);

    void FormCreate(TObject* Sender);
    void laURLClick(TObject* Sender);
};

// The About box while it is shown; null otherwise.
extern TfmAbout* fmAbout;

// Registers the demo forms' classes and the component classes their texts name.
void RegisterDemoClasses();

// The programs' look beyond their forms (a style sheet for the application: the selected tab stands
// out). Qt's view must exist (gui::TQtView).
void ApplyDemoStyle();

// The program entry: initializes the application, sets its title, creates the main window and
// runs the event loop until the main window closes. Qt's view must exist (gui::TQtView).
void RunDemo();

} // namespace xo
