// The view's core: the notices, the binding of controls to widgets through their kinds'
// adapters, what every control shares, and the application. Forms, layout, menus and the
// adapters' families have files of their own.
#include "gui/QtView.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QToolTip>

#include <vector>

#include "gui/QtViewImpl.h"
#include "platform/ComCtrls.h"
#include "platform/DBGrids.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/ImgList.h"
#include "platform/Menus.h"
#include "platform/StdCtrls.h"

namespace xo::gui {

namespace {

// The adapter of a control's kind: the first class in this order that the control is of. A form
// met here lies inside another and shows as a plain container.
const TControlAdapter& AdapterOf(TControl& c) {
    // The first match wins, so a class must stay above every class it derives from, or its
    // controls would get the base's adapter.
    if (dynamic_cast<TCustomRadioGroup*>(&c)) return RadioGroupAdapter();
    if (dynamic_cast<TCustomGroupBox*>(&c)) return GroupBoxAdapter();
    if (dynamic_cast<TCustomMemo*>(&c)) return MemoAdapter();
    if (dynamic_cast<TCustomEdit*>(&c)) return EditAdapter();
    if (dynamic_cast<TCustomLabel*>(&c)) return LabelAdapter();
    if (dynamic_cast<TCustomStaticText*>(&c)) return StaticTextAdapter();
    if (dynamic_cast<TCustomPanel*>(&c)) return PanelAdapter();
    if (dynamic_cast<TButton*>(&c)) return ButtonAdapter();
    if (dynamic_cast<TCustomCheckBox*>(&c)) return CheckBoxAdapter();
    if (dynamic_cast<TCustomComboBox*>(&c)) return ComboBoxAdapter();
    if (dynamic_cast<TCustomListBox*>(&c)) return ListBoxAdapter();
    if (dynamic_cast<TCustomTreeView*>(&c)) return TreeViewAdapter();
    if (dynamic_cast<TCustomListView*>(&c)) return ListViewAdapter();
    if (dynamic_cast<TPageControl*>(&c)) return PageControlAdapter();
    if (dynamic_cast<TTabSheet*>(&c)) return TabSheetAdapter();
    if (dynamic_cast<TToolBar*>(&c)) return ToolBarAdapter();
    if (dynamic_cast<TToolButton*>(&c)) return ToolButtonAdapter();
    if (dynamic_cast<TStatusBar*>(&c)) return StatusBarAdapter();
    if (dynamic_cast<TSplitter*>(&c)) return SplitterAdapter();
    if (dynamic_cast<TImage*>(&c)) return ImageAdapter();
    if (dynamic_cast<TCustomDBGrid*>(&c)) return DBGridAdapter();
    return ContainerAdapter();
}

// Any cursor not listed here unsets the widget's own cursor, so Qt shows the cursor of its parent.
void ApplyCursor(const TControl& c, QWidget& w) {
    switch (c.Cursor()) {
    case crArrow:
        w.setCursor(Qt::ArrowCursor);
        break;
    case crIBeam:
        w.setCursor(Qt::IBeamCursor);
        break;
    case crHSplit:
        w.setCursor(Qt::SplitHCursor);
        break;
    case crVSplit:
        w.setCursor(Qt::SplitVCursor);
        break;
    case crHandPoint:
        w.setCursor(Qt::PointingHandCursor);
        break;
    default:
        w.unsetCursor();
        break;
    }
}

} // namespace

// An existing QApplication is reused; only one created here is owned and destroyed with this
// object. The screen size is set only when Qt reports a primary screen.
TViewImpl::TImpl(int& argc, char** argv) {
    if (QApplication::instance() == nullptr) {
        FOwnApplication = std::make_unique<QApplication>(argc, argv);
    }
    FRoot = std::make_unique<QObject>();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        Screen()->SetSize(screen->geometry().width(), screen->geometry().height());
    }
    // The application's posted actions run whenever Qt's loop is about to wait.
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     FRoot.get(), [] { Application()->ProcessMessages(); });
    // Both screen fonts are applied at the start, so tooltips and menus follow Screen before any
    // change notice arrives.
    ApplyScreenFont(vpHintFont);
    ApplyScreenFont(vpMenuFont);
}

TViewImpl::~TImpl() {
    // Modal loops are quit first, so that any exec still running returns.
    for (auto& [form, loop] : FModalLoops) {
        loop->quit();
    }
    // Form widgets are gathered into QPointers before FBound is cleared. Deleting a form deletes
    // its child widgets, and a pointer whose widget is already gone becomes null, which makes the
    // delete do nothing.
    std::vector<QPointer<QWidget>> tops;
    for (auto& [object, bound] : FBound) {
        if (bound.Kind == TKind::Form) {
            tops.push_back(bound.Widget);
        }
    }
    FBound.clear();
    for (auto& widget : tops) {
        delete widget.data();
    }
    for (auto& [item, menu] : FMenus) {
        delete menu.data();
    }
    FMenus.clear();
    FActions.clear();
    FRoot.reset(); // the actions and groups
    // Widgets handed to deleteLater are deleted now, while the application they need still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    FOwnApplication.reset();
}

// --- notices -----------------------------------------------------------------------------------

void TViewImpl::Changed(const TViewChange& change) {
    // FWriting counts the notices in progress, so nested notices keep it above zero until the
    // outermost one returns.
    ++FWriting;
    switch (change.Kind) {
    case vcProperty:
    case vcList:
        Update(change);
        break;
    case vcParent:
        Reparent(change.Sender);
        break;
    case vcShow:
        if (auto* form = dynamic_cast<TCustomForm*>(change.Sender)) {
            ShowForm(*form);
        }
        break;
    case vcHide:
        HideForm(change.Sender);
        break;
    case vcPopup:
        if (auto* menu = dynamic_cast<TPopupMenu*>(change.Sender)) {
            PopupMenu(*menu, change.X, change.Y);
        }
        break;
    case vcDestroying:
        Forget(change.Sender);
        break;
    }
    --FWriting;
}

void TViewImpl::Update(const TViewChange& change) {
    if (TBound* bound = Bound(change)) {
        UpdateControl(*bound, change.PropertyId);
        return;
    }
    TObject* sender = change.Sender;
    const TViewPropertyId property = change.PropertyId;
    if (auto* item = dynamic_cast<TMenuItem*>(sender)) {
        UpdateItem(*item, property);
    } else if (sender == Application()) {
        // The title is not made Qt's display name: platforms add that name to every window's
        // title, and a form's caption names the program already.
        if (property == vpTerminated) {
            QCoreApplication::exit(0);
        }
    } else if (sender == Screen()) {
        ApplyScreenFont(property);
    } else if (auto* images = dynamic_cast<TCustomImageList*>(sender)) {
        // Icons cached for this list are dropped, and every tool button applies its icon again,
        // since any of them may draw from the list.
        FIcons.erase(images);
        for (auto& [object, bound] : FBound) {
            if (bound.Kind == TKind::ToolButton) {
                ApplyIcon(bound);
            }
        }
    }
}

void TViewImpl::UpdateControl(TBound& b, TViewPropertyId p) {
    // A widget Qt has already deleted leaves the QPointer null, and the notice is then ignored.
    if (!b.Widget) {
        return;
    }
    if (b.Kind == TKind::Form) {
        ApplyForm(b, p);
        return;
    }
    TControl& c = *b.Control;
    QWidget* w = b.Widget;
    switch (p) {
    case vpCaption:
    case vpText:
        b.Adapter->ApplyText(*this, b);
        break;
    case vpHint:
    case vpShowHint:
        // An empty tooltip removes the hint when ShowHint is off.
        w->setToolTip(c.ShowHint() ? Q(c.Hint()) : QString());
        break;
    case vpBounds: {
        // The old size is kept so that the controls around this one can be realigned against the
        // change.
        const QSize old = w->size();
        Place(b);
        RealignAround(c, old);
        break;
    }
    case vpAlign:
    case vpAnchors:
        if (c.Parent() != nullptr) {
            Realign(*c.Parent());
        }
        break;
    case vpVisible:
        // Visible does not show or hide a tab sheet's widget here. Only an aligned control takes
        // space from its siblings, so only then is the parent realigned.
        if (b.Kind != TKind::TabSheet) {
            w->setVisible(c.Visible());
        }
        if (c.Parent() != nullptr && c.Align() != alNone) {
            Realign(*c.Parent());
        }
        break;
    case vpEnabled:
        w->setEnabled(c.Enabled());
        break;
    case vpFont:
    case vpColor:
        ApplyLook(b);
        break;
    case vpBiDiMode: {
        // After the direction changes, the children of a windowed control are placed again.
        const Qt::LayoutDirection direction = IsMirrored(&c) ? Qt::RightToLeft : Qt::LeftToRight;
        w->setLayoutDirection(direction);
        b.Adapter->ApplyDirection(b, direction);
        if (auto* win = dynamic_cast<TWinControl*>(&c)) {
            PlaceChildren(*win);
        }
        break;
    }
    case vpCursor:
        ApplyCursor(c, *w);
        break;
    default:
        // Every property without a shared meaning is left to the adapter of the control's kind.
        b.Adapter->Update(*this, b, p);
        break;
    }
}

// --- controls ----------------------------------------------------------------------------------

TBound* TViewImpl::Find(const TObject* object) {
    auto found = FBound.find(object);
    return found == FBound.end() ? nullptr : &found->second;
}

// Its slot leads there straight: a language switch sends a notice per changed text, and a look-up
// in a table of every control would cost each of them a cache miss. A slot that is not this
// control's own is looked up instead.
TBound* TViewImpl::Bound(const TViewChange& change) {
    // For example, slot 3 leads to FSlots[2]. Slot 0 becomes 4294967295, fails the size test and
    // falls back to the map.
    const std::uint32_t index = change.ViewSlot - 1; // 0, no slot, wraps to the largest
    if (index < FSlots.size()) {
        TBound* bound = FSlots[index];
        // A slot may have been freed and given to another control, so the entry must belong to
        // this sender before it is trusted.
        if (bound != nullptr && bound->Control == change.Sender) {
            return bound;
        }
    }
    return Find(change.Sender);
}

// Gives a control that has just been bound its slot.
void TViewImpl::TakeSlot(TBound& b) {
    // Slots are numbered from 1, and the last freed slot is handed out first. With no free slots,
    // the first bound control gets slot 1 and FSlots[0].
    if (FFreeSlots.empty()) {
        FSlots.push_back(&b);
        b.Slot = static_cast<std::uint32_t>(FSlots.size());
    } else {
        b.Slot = FFreeSlots.back();
        FFreeSlots.pop_back();
        FSlots[b.Slot - 1] = &b;
    }
    b.Control->SetViewSlot(b.Slot);
}

// Frees the slot of a control that is about to be unbound; the control is still whole.
void TViewImpl::ReleaseSlot(TBound& b) {
    if (b.Slot == 0) {
        return;
    }
    FSlots[b.Slot - 1] = nullptr;
    FFreeSlots.push_back(b.Slot);
    // The control's slot is cleared only if it still holds this one.
    if (b.Control->ViewSlot() == b.Slot) {
        b.Control->SetViewSlot(0);
    }
    b.Slot = 0;
}

void TViewImpl::Bind(TControl& c, QWidget* parentClient) {
    // A control that is already bound, or one with no parent widget to hold it, is left as it is.
    if (Find(&c) != nullptr || parentClient == nullptr) {
        return;
    }
    TBound& bound = FBound[&c];
    bound.Control = &c;
    TakeSlot(bound);
    const TControlAdapter& adapter = AdapterOf(c);
    bound.Adapter = &adapter;
    bound.Kind = adapter.Kind;
    QWidget* widget = adapter.Create(*this, bound, parentClient);
    widget->setObjectName(Q(c.Name()));
    bound.Widget = widget;
    // Only adapters that hold controls get a client. The children are bound into it, recursively,
    // after this widget has all its properties.
    bound.Client = adapter.HoldsControls() ? widget : nullptr;
    ApplyAll(bound);
    if (auto* win = dynamic_cast<TWinControl*>(&c); win != nullptr && bound.Client) {
        for (int i = 0; i < win->ControlCount(); ++i) {
            Bind(*win->Controls(i), bound.Client);
        }
    }
    // A tab sheet is attached as a page of its page control. Every other widget takes its
    // visibility from Visible.
    if (bound.Kind == TKind::TabSheet) {
        AttachPage(bound);
    } else if (bound.Widget) {
        bound.Widget->setVisible(c.Visible());
    }
}

// Every property of a new widget.
void TViewImpl::ApplyAll(TBound& b) {
    // Each property of a new widget goes through UpdateControl. Bounds are not in the list; Place
    // sets them at the end.
    static constexpr TViewPropertyId kProperties[] = {
        vpCaption,    vpHint,       vpFont,       vpColor,      vpBiDiMode,   vpEnabled,
        vpCursor,     vpItems,      vpLines,      vpColumns,    vpPanels,     vpStyle,
        vpReadOnly,   vpAlignment,  vpLayout,     vpWordWrap,   vpBevelOuter, vpBorderStyle,
        vpItemIndex,  vpState,      vpDefault,    vpIndent,     vpViewStyle,  vpSimplePanel,
        vpSizeGrip,   vpFlat,       vpPicture,    vpMaxLength,  vpScrollBars, vpImageIndex,
        vpDropdownMenu, vpDown,     vpTabVisible, vpActivePage, vpAutoSize};
    for (TViewPropertyId property : kProperties) {
        UpdateControl(b, property);
    }
    Place(b);
}

void TViewImpl::ApplyLook(TBound& b) {
    TControl& c = *b.Control;
    QWidget* w = b.Widget;
    w->setFont(ToQFont(*c.Font()));
    QPalette palette = QApplication::palette(w);
    const TColor fontColor = c.Font()->Color();
    // The two default text colours leave the palette's own colours in place.
    if (fontColor != clWindowText && fontColor != clBtnText) {
        const QColor color = ToQColor(fontColor);
        palette.setColor(QPalette::WindowText, color);
        palette.setColor(QPalette::ButtonText, color);
        palette.setColor(QPalette::Text, color);
    }
    // Only a colour that is not inherited and is not one of the two default faces fills the
    // background. Every other colour leaves the widget to draw as its parent does.
    const bool ownColor = !c.ParentColor() && c.Color() != clBtnFace && c.Color() != clWindow;
    if (ownColor) {
        palette.setColor(QPalette::Window, ToQColor(c.Color()));
        palette.setColor(QPalette::Base, ToQColor(c.Color()));
    }
    w->setAutoFillBackground(ownColor);
    w->setPalette(palette);
    b.Adapter->LookApplied(*this, b);
}

void TViewImpl::AutoSizeLabel(TBound& b) {
    bool autoSize = false;
    if (auto* label = dynamic_cast<TCustomLabel*>(b.Control)) {
        // A word-wrapped label is never auto-sized, since its width would follow its text.
        autoSize = label->AutoSize() && !label->WordWrap();
    } else if (auto* text = dynamic_cast<TCustomStaticText*>(b.Control)) {
        autoSize = text->AutoSize();
    }
    // FSizing keeps this method from sizing again while the SetBounds below is still running.
    if (!autoSize || FSizing) {
        return;
    }
    const QSize hint = b.Widget->sizeHint();
    TControl& c = *b.Control;
    if (hint.width() != c.Width() || hint.height() != c.Height()) {
        FSizing = true;
        c.SetBounds(c.Left(), c.Top(), hint.width(), hint.height());
        FSizing = false;
    }
}

void TViewImpl::Reparent(TObject* sender) {
    // Menu items take their own path.
    if (auto* item = dynamic_cast<TMenuItem*>(sender)) {
        ReparentItem(*item);
        return;
    }
    auto* control = dynamic_cast<TControl*>(sender);
    if (control == nullptr) {
        return;
    }
    TBound* parent = control->Parent() != nullptr ? Find(control->Parent()) : nullptr;
    TBound* bound = Find(control);
    // A form keeps its widget. Any other control is unbound, with its children, and bound again
    // under its new parent.
    if (bound != nullptr && bound->Kind != TKind::Form) {
        Unbind(*control); // a new parent gets a new widget; a page a new tab
    }
    // A page control's own widget takes the new page. Other parents need a client, or the control
    // stays unbound.
    if (parent != nullptr && (parent->Client || parent->Kind == TKind::PageControl)) {
        Bind(*control, parent->Kind == TKind::PageControl ? parent->Widget.data()
                                                          : parent->Client.data());
        if (auto* win = dynamic_cast<TWinControl*>(control)) {
            RealignTree(*win);
        }
        Realign(*control->Parent());
    }
}

// --- forgetting --------------------------------------------------------------------------------

void TViewImpl::DeleteWidget(QWidget* widget) {
    if (widget == nullptr) {
        return;
    }
    // Hiding comes first, so that a widget whose deletion is deferred disappears at once.
    widget->hide();
    // While FActing is nonzero a Qt signal is running, so the deletion is left to the event loop.
    if (FActing != 0) {
        widget->deleteLater(); // it may be the one whose signal runs now
    } else {
        delete widget;
    }
}

void TViewImpl::Unbind(TControl& control) {
    // Children are unbound first, so their slots and map entries are freed before they go with the
    // parent's widget.
    if (auto* win = dynamic_cast<TWinControl*>(&control)) {
        for (int i = 0; i < win->ControlCount(); ++i) {
            Unbind(*win->Controls(i));
        }
    }
    auto found = FBound.find(&control);
    if (found == FBound.end()) {
        return;
    }
    // The widget is held in a QPointer before the entry is erased, because the erase destroys the
    // entry's copy.
    QPointer<QWidget> widget = found->second.Widget;
    if (found->second.Bar) {
        // Every menu-bar entry that points to this control's bar is dropped.
        for (auto it = FBars.begin(); it != FBars.end();) {
            it = it->second == found->second.Bar ? FBars.erase(it) : std::next(it);
        }
    }
    ReleaseSlot(found->second);
    FBound.erase(found);
    DeleteWidget(widget);
}

void TViewImpl::Forget(TObject* sender) {
    // A form that is destroyed while shown modally ends its loop, so RunModalLoop returns.
    if (auto found = FModalLoops.find(sender); found != FModalLoops.end()) {
        found->second->quit();
    }
    if (auto* control = dynamic_cast<TControl*>(sender)) {
        Unbind(*control);
    } else if (auto* item = dynamic_cast<TMenuItem*>(sender)) {
        ForgetItem(*item);
    } else if (auto* menu = dynamic_cast<TMenu*>(sender)) {
        // A menu is forgotten through the tree of its Items root.
        ForgetItem(*menu->Items());
    } else if (auto* images = dynamic_cast<TCustomImageList*>(sender)) {
        FIcons.erase(images);
    }
}

// --- application -------------------------------------------------------------------------------

void TViewImpl::ApplyScreenFont(TViewPropertyId property) {
    if (property == vpHintFont) {
        QToolTip::setFont(ToQFont(*Screen()->HintFont()));
    } else if (property == vpMenuFont) {
        const QFont font = ToQFont(*Screen()->MenuFont());
        QApplication::setFont(font, "QMenu");
        QApplication::setFont(font, "QMenuBar");
    }
}

void TViewImpl::RunLoop() {
    // Qt ignores an exit asked for before exec runs, so an application that is already terminated
    // must not enter the loop.
    if (!Application()->Terminated()) {
        QApplication::exec();
    }
}

void TViewImpl::RunModalLoop(TCustomForm& form) {
    // A form whose result is already set returns at once.
    if (form.ModalResult() != mrNone) {
        return;
    }
    QEventLoop loop;
    // The loop is registered under its form, so that Forget and the destructor can quit it. It is
    // removed once exec returns.
    FModalLoops[&form] = &loop;
    loop.exec();
    FModalLoops.erase(&form);
}

bool TViewImpl::ShowError(const String& message) {
    const String& title = Application()->Title();
    // An empty application title falls back to "Error".
    QMessageBox box(QMessageBox::Critical, title.empty() ? QStringLiteral("Error") : Q(title),
                    Q(message), QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
    return true;
}

// --- the view ----------------------------------------------------------------------------------

TQtView::TQtView(int& argc, char** argv) : FImpl(std::make_unique<TImpl>(argc, argv)) {
    AttachView(this);
}

TQtView::~TQtView() {
    // The view is detached only if it is still the attached one, so a view attached later stays
    // attached.
    if (AttachedView() == this) {
        AttachView(nullptr);
    }
}

void TQtView::Changed(const TViewChange& change) {
    FImpl->Changed(change);
}

void TQtView::RunLoop() {
    FImpl->RunLoop();
}

void TQtView::RunModalLoop(TCustomForm& form) {
    FImpl->RunModalLoop(form);
}

bool TQtView::ShowError(const String& message) {
    return FImpl->ShowError(message);
}

QWidget* TQtView::Widget(const TObject* control) const {
    const TBound* bound = FImpl->Find(control);
    return bound != nullptr ? bound->Widget.data() : nullptr;
}

QMenuBar* TQtView::MenuBar(const TObject* form) const {
    const TBound* bound = FImpl->Find(form);
    return bound != nullptr ? bound->Bar.data() : nullptr;
}

QAction* TQtView::Action(const TMenuItem* item) const {
    auto found = FImpl->FActions.find(item);
    return found != FImpl->FActions.end() ? found->second.data() : nullptr;
}

QMenu* TQtView::Menu(const TObject* menuOrItem) const {
    const TMenuItem* item = nullptr;
    // A menu is looked up by its Items root, and anything else is taken as an item. Neither case
    // being found gives null.
    if (auto* menu = dynamic_cast<const TMenu*>(menuOrItem)) {
        item = menu->Items();
    } else {
        item = dynamic_cast<const TMenuItem*>(menuOrItem);
    }
    auto found = FImpl->FMenus.find(item);
    return found != FImpl->FMenus.end() ? found->second.data() : nullptr;
}

} // namespace xo::gui
