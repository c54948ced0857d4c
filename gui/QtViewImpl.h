// The inside of the Qt view, shared by its source files; not for applications.
//
// The view keeps one TBound per control that has a widget. What differs between kinds of
// controls lives in one adapter per kind (TControlAdapter), which makes the widget, connects its
// signals to the model's calls and keeps it equal to the control on the notices only that kind
// shows; the adapters are grouped in files by family (buttons, text, lists, trees, containers,
// bars). What every control shares (texts of hints, bounds, visibility, fonts, colours, direction)
// stays with the view, as do the layout, the forms and the menus, each in a file of its own.
#pragma once

#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "gui/QtView.h"
#include "platform/Controls.h"
#include "platform/Forms.h"

class QEventLoop;
class QKeyEvent;
class QToolButton;

namespace xo {
class TCustomImageList;
class TPopupMenu;
class TSplitter;
} // namespace xo

namespace xo::gui {

// --- the model's values as Qt's ----------------------------------------------------------------

inline QString Q(const String& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
String FromQ(const QString& text);
// Line breaks of the model (CR LF, or a lone CR in captions) as Qt writes them.
QString QLines(const String& text);
// A caption without its accelerator marks, for widgets that show "&" literally: "&&" is one "&".
QString WithoutAccelerator(const String& caption);
// The colours of the system colour indexes as a classic desktop theme shows them; others as
// they are.
QColor ToQColor(TColor color);
QFont ToQFont(const TFont& font);
Qt::Alignment ToQAlignment(TAlignment alignment);
// Whether the control's effective direction is right to left (false for null).
bool IsMirrored(const TControl* control);

// --- bound controls ----------------------------------------------------------------------------

enum class TKind : std::uint8_t {
    Form, // a top-level form; a form inside another is a Container
    Container,
    Panel,
    Label,
    StaticText,
    Edit,
    Memo,
    Button,
    CheckBox,
    RadioGroup,
    GroupBox,
    ComboBox,
    ListBox,
    TreeView,
    ListView,
    PageControl,
    TabSheet,
    ToolBar,
    ToolButton,
    StatusBar,
    Splitter,
    Image,
    DBGrid,
};

class TControlAdapter;

struct TBound {
    TControl* Control = nullptr;
    TKind Kind = TKind::Container;
    const TControlAdapter* Adapter = nullptr; // null for a top-level form
    QPointer<QWidget> Widget; // the control's widget; a form's top-level window
    QPointer<QWidget> Client; // where the children go; null for a widget that holds none
    QPointer<QMenuBar> Bar;   // a form's menu bar
    QPointer<QButtonGroup> Radios;
    std::uint32_t Slot = 0; // the control's ViewSlot: 1 + its index in the view's slot table
};

using TViewImpl = TQtView::TImpl;

// How the view shows one kind of control. Adapters hold no state: one instance serves every
// control of its kind, and the widget and the model are read back on every call.
class TControlAdapter {
public:
    explicit TControlAdapter(TKind kind) : Kind(kind) {}
    TControlAdapter(const TControlAdapter&) = delete;
    TControlAdapter& operator=(const TControlAdapter&) = delete;
    virtual ~TControlAdapter() = default;

    const TKind Kind;

    // Makes the widget of b.Control in `parent` and connects its signals to the model's calls
    // (through view.Act, so that exceptions reach the application). Returns the widget; b.Radios
    // may be set on the way.
    virtual QWidget* Create(TViewImpl& view, TBound& b, QWidget* parent) const = 0;
    // Whether the model's child controls go inside the widget (b.Client is the widget, else
    // null).
    virtual bool HoldsControls() const { return true; }
    // The control's text (its Caption, or its Text) changed.
    virtual void ApplyText(TViewImpl& view, TBound& b) const {
        (void)view;
        (void)b;
    }
    // The widget has just taken the layout direction of its control.
    virtual void ApplyDirection(TBound& b, Qt::LayoutDirection direction) const {
        (void)b;
        (void)direction;
    }
    // The widget has just taken the font and the colours of its control.
    virtual void LookApplied(TViewImpl& view, TBound& b) const {
        (void)view;
        (void)b;
    }
    // Property `p`, which the view does not handle for every control, changed.
    virtual void Update(TViewImpl& view, TBound& b, TViewPropertyId p) const {
        (void)view;
        (void)b;
        (void)p;
    }
};

// The one instance of adapter class T.
template <class T>
const TControlAdapter& TheAdapter() {
    static const T adapter;
    return adapter;
}

// The adapter of each kind, defined in the file of its family; AdapterOf picks the one for a
// control.
const TControlAdapter& ButtonAdapter();
const TControlAdapter& CheckBoxAdapter();
const TControlAdapter& RadioGroupAdapter();
const TControlAdapter& LabelAdapter();
const TControlAdapter& StaticTextAdapter();
const TControlAdapter& PanelAdapter();
const TControlAdapter& EditAdapter();
const TControlAdapter& MemoAdapter();
const TControlAdapter& ImageAdapter();
const TControlAdapter& ComboBoxAdapter();
const TControlAdapter& ListBoxAdapter();
const TControlAdapter& TreeViewAdapter();
const TControlAdapter& ListViewAdapter();
const TControlAdapter& DBGridAdapter();
const TControlAdapter& ContainerAdapter();
const TControlAdapter& GroupBoxAdapter();
const TControlAdapter& PageControlAdapter();
const TControlAdapter& TabSheetAdapter();
const TControlAdapter& SplitterAdapter();
const TControlAdapter& ToolBarAdapter();
const TControlAdapter& ToolButtonAdapter();
const TControlAdapter& StatusBarAdapter();

// Tells the view of resizes of a form's client area.
class TResizeFilter : public QObject {
public:
    std::function<void(QObject*)> OnResize;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// --- the view ----------------------------------------------------------------------------------

class TQtView::TImpl {
public:
    TImpl(int& argc, char** argv);
    ~TImpl();
    TImpl(const TImpl&) = delete;
    TImpl& operator=(const TImpl&) = delete;

    // Notices (QtView.cpp).
    void Changed(const TViewChange& change);
    void Update(const TViewChange& change);
    void UpdateControl(TBound& b, TViewPropertyId p);

    // Controls (QtView.cpp; pages in QtViewContainers.cpp).
    TBound* Find(const TObject* object);
    // The bound control a notice is about.
    TBound* Bound(const TViewChange& change);
    void TakeSlot(TBound& b);
    void ReleaseSlot(TBound& b);
    void Bind(TControl& c, QWidget* parentClient);
    void AttachPage(TBound& page);
    void ApplyAll(TBound& b);
    void ApplyLook(TBound& b);
    void Reparent(TObject* sender);
    void Unbind(TControl& control);
    void DeleteWidget(QWidget* widget);
    void Forget(TObject* sender);
    // A label that sizes itself to its text: the view measures, the model keeps the size.
    void AutoSizeLabel(TBound& b);

    // Runs a user's action on the model: its exceptions go to the application's handler, never
    // through Qt.
    template <class F>
    void Act(TObject* sender, F&& action) {
        ++FActing;
        const int writing = FWriting;
        FWriting = 0;
        try {
            action();
        } catch (...) {
            Application()->HandleException(sender);
        }
        FWriting = writing;
        --FActing;
    }
    // Signals of widgets that the view itself changes are not the user's.
    bool ByUser() const { return FWriting == 0; }

    // Forms (QtViewForms.cpp). ApplyForm with vpNone applies every property.
    void ShowForm(TCustomForm& form);
    void HideForm(TObject* form);
    TBound& BindForm(TCustomForm& form);
    void ApplyForm(TBound& b, TViewPropertyId p);
    void ClientResized(QObject* watched);
    bool FormKey(TCustomForm& form, QKeyEvent* event);

    // Layout (QtViewLayout.cpp).
    void Place(TBound& b);
    void PlaceChildren(TWinControl& parent);
    void RealignAround(TControl& c, QSize old);
    void RealignTree(TWinControl& parent);
    void Realign(TWinControl& parent, int dw = 0, int dh = 0);
    void SplitterPressed(TSplitter& splitter);
    void SplitterDragged(TSplitter& splitter, int dx, int dy);

    // Menus (QtViewMenus.cpp).
    void ApplyMenuBar(TBound& b);
    QWidget* ContainerOf(TMenuItem& parent, bool create);
    QAction* EnsureAction(TMenuItem& item);
    void SyncItems(TMenuItem& parent);
    void UpdateItem(TMenuItem& item, TViewPropertyId p);
    QMenu* EnsurePopup(TPopupMenu& popup);
    void PopupMenu(TPopupMenu& popup, int x, int y);
    void ReparentItem(TMenuItem& item);
    void ForgetItem(TMenuItem& item);

    // Tool buttons and their images (QtViewBars.cpp).
    const std::vector<QIcon>& IconsOf(TCustomImageList* images);
    void ApplyIcon(TBound& b);
    void ApplyToolButton(TBound& b);

    // The application (QtView.cpp).
    static void ApplyScreenFont(TViewPropertyId property);
    void RunLoop();
    void RunModalLoop(TCustomForm& form);
    bool ShowError(const String& message);

    std::unique_ptr<QApplication> FOwnApplication;
    std::unique_ptr<QObject> FRoot; // owns actions and action groups
    TResizeFilter FResizeFilter;
    std::unordered_map<const TObject*, TBound> FBound; // the nodes stay put: slots point there
    std::vector<TBound*> FSlots;                       // by slot - 1; null where freed
    std::vector<std::uint32_t> FFreeSlots;
    std::unordered_map<const TMenuItem*, QPointer<QAction>> FActions;
    std::unordered_map<const TMenuItem*, QPointer<QMenu>> FMenus;   // submenus and pop-ups
    std::unordered_map<const TMenuItem*, QPointer<QMenuBar>> FBars; // top items of main menus
    std::map<std::pair<const TMenuItem*, int>, QPointer<QActionGroup>> FGroups;
    std::unordered_map<const TCustomImageList*, std::vector<QIcon>> FIcons;
    std::unordered_map<const TObject*, QEventLoop*> FModalLoops;
    std::unordered_set<const TControl*> FAligning;
    QToolButton* FDropButton = nullptr; // the button whose arrow opens a menu now
    int FWriting = 0;                   // the view is changing widgets
    int FActing = 0;                    // a user's action runs
    int FResizing = 0;                  // the view resizes a form
    int FSplitStart = 0;
    bool FSizing = false;
};

} // namespace xo::gui
