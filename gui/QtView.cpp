#include "gui/QtView.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyleOptionToolButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/ComCtrls.h"
#include "platform/DBGrids.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/ImgList.h"
#include "platform/Menus.h"
#include "platform/StdCtrls.h"

namespace xo::gui {

namespace {

QString Q(const String& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Line breaks of the model (CR LF, or a lone CR in captions) as Qt writes them.
QString QLines(const String& text) {
    QString result = Q(text);
    if (result.contains(QLatin1Char('\r'))) {
        result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    return result;
}

// A caption without its accelerator marks, for widgets that show "&" literally: "&&" is one "&".
QString WithoutAccelerator(const String& caption) {
    QString text = QLines(caption);
    if (!text.contains(QLatin1Char('&'))) {
        return text;
    }
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
            ++i;
        }
        result += text[i];
    }
    return result;
}

String FromQ(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return String(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// The colours of the system colour indexes, as a classic desktop theme shows them.
QColor ToQColor(TColor color) {
    static const QRgb kSystem[] = {
        qRgb(212, 208, 200), qRgb(0, 78, 152),    qRgb(0, 84, 227),    qRgb(122, 150, 223),
        qRgb(255, 255, 255), qRgb(255, 255, 255), qRgb(0, 0, 0),       qRgb(0, 0, 0),
        qRgb(0, 0, 0),       qRgb(255, 255, 255), qRgb(212, 208, 200), qRgb(212, 208, 200),
        qRgb(128, 128, 128), qRgb(49, 106, 197),  qRgb(255, 255, 255), qRgb(236, 233, 216),
        qRgb(172, 168, 153), qRgb(172, 168, 153), qRgb(0, 0, 0),       qRgb(216, 228, 248),
        qRgb(255, 255, 255), qRgb(113, 111, 100), qRgb(241, 239, 226), qRgb(0, 0, 0),
        qRgb(255, 255, 225)};
    const auto bits = static_cast<std::uint32_t>(color);
    if ((bits & 0x80000000u) != 0) {
        const std::uint32_t index = bits & 0xFFu;
        return index < std::size(kSystem) ? QColor(kSystem[index]) : QColor(Qt::black);
    }
    return QColor(static_cast<int>(bits & 0xFF), static_cast<int>((bits >> 8) & 0xFF),
                  static_cast<int>((bits >> 16) & 0xFF));
}

QFont ToQFont(const TFont& font) {
    QFont result = QApplication::font();
    result.setFamilies({Q(font.Name())});
    // A negative height is the character height; a positive one includes the internal leading.
    const int height = font.Height();
    result.setPixelSize(std::max(1, height < 0 ? -height : height * 4 / 5));
    const TFontStyles style = font.Style();
    result.setBold((style & (1u << fsBold)) != 0);
    result.setItalic((style & (1u << fsItalic)) != 0);
    result.setUnderline((style & (1u << fsUnderline)) != 0);
    result.setStrikeOut((style & (1u << fsStrikeOut)) != 0);
    return result;
}

// Turns a left click on a widget that has no click of its own (a label) into a call, as the
// control's OnClick expects.
class TClickFilter : public QObject {
public:
    TClickFilter(QWidget* widget, std::function<void()> click)
        : QObject(widget), FClick(std::move(click)) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton &&
                static_cast<QWidget*>(watched)->rect().contains(mouse->position().toPoint())) {
                FClick();
            }
        }
        return false;
    }

private:
    std::function<void()> FClick;
};

Qt::Alignment ToQAlignment(TAlignment alignment) {
    switch (alignment) {
    case taRightJustify:
        return Qt::AlignRight;
    case taCenter:
        return Qt::AlignHCenter;
    default:
        return Qt::AlignLeft;
    }
}

bool IsMirrored(const TControl* control) {
    return control != nullptr &&
           (control->BiDiMode() == bdRightToLeft || control->BiDiMode() == bdRightToLeftNoAlign);
}

// The top-level window of a form: closing it asks the form, Enter and Escape press the form's
// default and cancel buttons.
class TFormWidget : public QWidget {
public:
    std::function<void()> OnCloseRequest;
    std::function<bool(QKeyEvent*)> OnKey;

protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore(); // the model decides, and hides the form through the view
        if (OnCloseRequest) {
            OnCloseRequest();
        }
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (!OnKey || !OnKey(event)) {
            QWidget::keyPressEvent(event);
        }
    }
};

// A splitter bar: dragging it reports the distance moved since the press.
class TSplitterWidget : public QFrame {
public:
    std::function<void()> OnPress;
    std::function<void(int dx, int dy)> OnDrag;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        FStart = event->globalPosition().toPoint();
        if (OnPress) {
            OnPress();
        }
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if ((event->buttons() & Qt::LeftButton) != 0 && OnDrag) {
            const QPoint delta = event->globalPosition().toPoint() - FStart;
            OnDrag(delta.x(), delta.y());
        }
    }

private:
    QPoint FStart;
};

// A tool button whose drop-down arrow asks the model (OnPopup, then the menu) instead of opening
// its menu by itself.
class TToolButtonWidget : public QToolButton {
public:
    std::function<void()> OnArrow;

    QRect ArrowRect() const {
        QStyleOptionToolButton option;
        initStyleOption(&option);
        return style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu,
                                       this);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (popupMode() == QToolButton::MenuButtonPopup && event->button() == Qt::LeftButton &&
            ArrowRect().contains(event->position().toPoint()) && OnArrow) {
            event->accept();
            OnArrow();
            return;
        }
        QToolButton::mousePressEvent(event);
    }
};

enum class TKind : std::uint8_t {
    Form,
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

struct TBound {
    TControl* Control = nullptr;
    TKind Kind = TKind::Container;
    QPointer<QWidget> Widget; // the control's widget; a form's top-level window
    QPointer<QWidget> Client; // where the children go
    QPointer<QMenuBar> Bar;   // a form's menu bar
    QPointer<QButtonGroup> Radios;
    std::uint32_t Slot = 0; // the control's ViewSlot: 1 + its index in the view's slot table
};

} // namespace

class TQtView::TImpl {
public:
    TImpl(TQtView& view, int& argc, char** argv) : FView(view) {
        if (QApplication::instance() == nullptr) {
            FOwnApplication = std::make_unique<QApplication>(argc, argv);
        }
        FRoot = std::make_unique<QObject>();
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            Screen()->SetSize(screen->geometry().width(), screen->geometry().height());
        }
        // The application's posted actions run whenever Qt's loop is about to wait.
        QObject::connect(QAbstractEventDispatcher::instance(),
                         &QAbstractEventDispatcher::aboutToBlock, FRoot.get(),
                         [] { Application()->ProcessMessages(); });
        ApplyTitle();
        ApplyScreenFont("HintFont");
        ApplyScreenFont("MenuFont");
    }

    ~TImpl() {
        for (auto& [form, loop] : FModalLoops) {
            loop->quit();
        }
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
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FOwnApplication.reset();
    }

    // --- notices ---------------------------------------------------------------------------

    void Changed(const TViewChange& change) {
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

    void Update(const TViewChange& change) {
        if (TBound* bound = Bound(change)) {
            UpdateControl(*bound, change.Property);
            return;
        }
        TObject* sender = change.Sender;
        const std::string_view property = change.Property;
        if (auto* item = dynamic_cast<TMenuItem*>(sender)) {
            UpdateItem(*item, property);
        } else if (sender == Application()) {
            if (property == "Title") {
                ApplyTitle();
            } else if (property == "Terminated") {
                QCoreApplication::exit(0);
            }
        } else if (sender == Screen()) {
            ApplyScreenFont(property);
        } else if (auto* images = dynamic_cast<TCustomImageList*>(sender)) {
            FIcons.erase(images);
            for (auto& [object, bound] : FBound) {
                if (bound.Kind == TKind::ToolButton) {
                    ApplyIcon(bound);
                }
            }
        }
    }

    // --- controls --------------------------------------------------------------------------

    TBound* Find(const TObject* object) {
        auto found = FBound.find(object);
        return found == FBound.end() ? nullptr : &found->second;
    }

    // The bound control a notice is about. Its slot leads there straight: a language switch
    // sends a notice per changed text, and a look-up in a table of every control would cost
    // each of them a cache miss. A slot that is not this control's own is looked up instead.
    TBound* Bound(const TViewChange& change) {
        const std::uint32_t index = change.ViewSlot - 1; // 0, no slot, wraps to the largest
        if (index < FSlots.size()) {
            TBound* bound = FSlots[index];
            if (bound != nullptr && bound->Control == change.Sender) {
                return bound;
            }
        }
        return Find(change.Sender);
    }

    // Gives a control that has just been bound its slot.
    void TakeSlot(TBound& b) {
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
    void ReleaseSlot(TBound& b) {
        if (b.Slot == 0) {
            return;
        }
        FSlots[b.Slot - 1] = nullptr;
        FFreeSlots.push_back(b.Slot);
        if (b.Control->ViewSlot() == b.Slot) {
            b.Control->SetViewSlot(0);
        }
        b.Slot = 0;
    }

    static TKind KindOf(TControl& c) {
        if (auto* form = dynamic_cast<TCustomForm*>(&c); form != nullptr && form->Parent() == nullptr) return TKind::Form;
        if (dynamic_cast<TCustomRadioGroup*>(&c)) return TKind::RadioGroup;
        if (dynamic_cast<TCustomGroupBox*>(&c)) return TKind::GroupBox;
        if (dynamic_cast<TCustomMemo*>(&c)) return TKind::Memo;
        if (dynamic_cast<TCustomEdit*>(&c)) return TKind::Edit;
        if (dynamic_cast<TCustomLabel*>(&c)) return TKind::Label;
        if (dynamic_cast<TCustomStaticText*>(&c)) return TKind::StaticText;
        if (dynamic_cast<TCustomPanel*>(&c)) return TKind::Panel;
        if (dynamic_cast<TButton*>(&c)) return TKind::Button;
        if (dynamic_cast<TCustomCheckBox*>(&c)) return TKind::CheckBox;
        if (dynamic_cast<TCustomComboBox*>(&c)) return TKind::ComboBox;
        if (dynamic_cast<TCustomListBox*>(&c)) return TKind::ListBox;
        if (dynamic_cast<TCustomTreeView*>(&c)) return TKind::TreeView;
        if (dynamic_cast<TCustomListView*>(&c)) return TKind::ListView;
        if (dynamic_cast<TPageControl*>(&c)) return TKind::PageControl;
        if (dynamic_cast<TTabSheet*>(&c)) return TKind::TabSheet;
        if (dynamic_cast<TToolBar*>(&c)) return TKind::ToolBar;
        if (dynamic_cast<TToolButton*>(&c)) return TKind::ToolButton;
        if (dynamic_cast<TStatusBar*>(&c)) return TKind::StatusBar;
        if (dynamic_cast<TSplitter*>(&c)) return TKind::Splitter;
        if (dynamic_cast<TImage*>(&c)) return TKind::Image;
        if (dynamic_cast<TCustomDBGrid*>(&c)) return TKind::DBGrid;
        return TKind::Container;
    }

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

    void ShowForm(TCustomForm& form) {
        TBound* bound = Find(&form);
        if (bound == nullptr) {
            bound = &BindForm(form);
        }
        QWidget* top = bound->Widget;
        top->setWindowModality(form.Modal() ? Qt::ApplicationModal : Qt::NonModal);
        top->show();
        top->activateWindow();
    }

    void HideForm(TObject* form) {
        if (auto found = FModalLoops.find(form); found != FModalLoops.end()) {
            found->second->quit();
        }
        if (TBound* bound = Find(form); bound != nullptr && bound->Widget) {
            bound->Widget->hide();
        }
    }

    TBound& BindForm(TCustomForm& form) {
        auto* top = new TFormWidget;
        top->setAttribute(Qt::WA_DeleteOnClose, false);
        auto* layout = new QVBoxLayout(top);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* client = new QWidget(top);
        layout->addWidget(client);
        TBound& bound = FBound[&form];
        bound.Control = &form;
        TakeSlot(bound);
        bound.Kind = TKind::Form;
        bound.Widget = top;
        bound.Client = client;
        top->OnCloseRequest = [this, &form] { Act(&form, [&form] { form.Close(); }); };
        top->OnKey = [this, &form](QKeyEvent* event) { return FormKey(form, event); };
        client->installEventFilter(&FResizeFilter);
        FResizeFilter.OnResize = [this](QObject* watched) { ClientResized(watched); };
        ApplyForm(bound, {});
        ApplyMenuBar(bound);
        for (int i = 0; i < form.ControlCount(); ++i) {
            Bind(*form.Controls(i), client);
        }
        RealignTree(form);
        return bound;
    }

    void Bind(TControl& c, QWidget* parentClient) {
        if (Find(&c) != nullptr || parentClient == nullptr) {
            return;
        }
        TBound& bound = FBound[&c];
        bound.Control = &c;
        TakeSlot(bound);
        bound.Kind = KindOf(c);
        CreateWidget(bound, parentClient);
        ApplyAll(bound);
        if (auto* win = dynamic_cast<TWinControl*>(&c); win != nullptr && bound.Client) {
            for (int i = 0; i < win->ControlCount(); ++i) {
                Bind(*win->Controls(i), bound.Client);
            }
        }
        if (bound.Kind == TKind::TabSheet) {
            AttachPage(bound);
        } else if (bound.Widget) {
            bound.Widget->setVisible(c.Visible());
        }
    }

    void CreateWidget(TBound& b, QWidget* parent) {
        TControl& c = *b.Control;
        QWidget* w = nullptr;
        switch (b.Kind) {
        case TKind::Form: // a form inside another: shown as a plain container
        case TKind::Container:
            w = new QWidget(parent);
            break;
        case TKind::Panel:
        case TKind::StaticText:
            w = new QLabel(parent);
            break;
        case TKind::Label:
            w = new QLabel(parent);
            new TClickFilter(w, [this, &c] { Act(&c, [&c] { c.Click(); }); });
            break;
        case TKind::Image: {
            auto* label = new QLabel(parent);
            w = label;
            break;
        }
        case TKind::Edit: {
            auto* edit = new QLineEdit(parent);
            auto* model = static_cast<TCustomEdit*>(&c);
            QObject::connect(edit, &QLineEdit::textEdited, edit, [this, model](const QString& t) {
                Act(model, [&] { model->SetText(FromQ(t)); });
            });
            w = edit;
            break;
        }
        case TKind::Memo: {
            auto* memo = new QPlainTextEdit(parent);
            auto* model = static_cast<TCustomMemo*>(&c);
            QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [this, model, memo] {
                if (ByUser()) {
                    String text = FromQ(memo->toPlainText());
                    Act(model, [&] { model->SetText(text); });
                }
            });
            w = memo;
            break;
        }
        case TKind::Button: {
            auto* button = new QPushButton(parent);
            button->setAutoDefault(false);
            QObject::connect(button, &QPushButton::clicked, button,
                             [this, &c] { Act(&c, [&c] { c.Click(); }); });
            w = button;
            break;
        }
        case TKind::CheckBox: {
            auto* box = new QCheckBox(parent);
            auto* model = static_cast<TCustomCheckBox*>(&c);
            box->setTristate(model->AllowGrayed());
            QObject::connect(box, &QCheckBox::clicked, box, [this, model, box] {
                QPointer<QCheckBox> guard(box);
                Act(model, [model] { model->Toggle(); });
                if (guard && Find(model) != nullptr) {
                    ApplyCheckState(*model, *box);
                }
            });
            w = box;
            break;
        }
        case TKind::RadioGroup: {
            auto* group = new QGroupBox(parent);
            new QGridLayout(group);
            b.Radios = new QButtonGroup(group);
            b.Radios->setExclusive(false);
            auto* model = static_cast<TCustomRadioGroup*>(&c);
            QObject::connect(b.Radios.data(), &QButtonGroup::idClicked, group,
                             [this, model](int id) {
                                 Act(model, [&] { model->SetItemIndex(id); });
                                 if (TBound* bound = Find(model)) {
                                     ApplyRadioChecks(*bound);
                                 }
                             });
            w = group;
            break;
        }
        case TKind::GroupBox:
            w = new QGroupBox(parent);
            break;
        case TKind::ComboBox: {
            auto* combo = new QComboBox(parent);
            auto* model = static_cast<TCustomComboBox*>(&c);
            QObject::connect(combo, &QComboBox::activated, combo, [this, model](int index) {
                Act(model, [&] { model->SelectItem(index); });
            });
            w = combo;
            break;
        }
        case TKind::ListBox: {
            auto* list = new QListWidget(parent);
            auto* model = static_cast<TCustomListBox*>(&c);
            QObject::connect(list, &QListWidget::currentRowChanged, list, [this, model](int row) {
                if (ByUser()) {
                    Act(model, [&] {
                        model->SetItemIndex(row);
                        model->Click();
                    });
                }
            });
            w = list;
            break;
        }
        case TKind::TreeView: {
            auto* tree = new QTreeWidget(parent);
            tree->setHeaderHidden(true);
            auto* model = static_cast<TCustomTreeView*>(&c);
            QObject::connect(tree, &QTreeWidget::currentItemChanged, tree,
                             [model](QTreeWidgetItem* current) {
                                 if (current != nullptr && model->AutoExpand()) {
                                     current->setExpanded(true);
                                 }
                             });
            w = tree;
            break;
        }
        case TKind::ListView: {
            auto* tree = new QTreeWidget(parent);
            tree->setRootIsDecorated(false);
            tree->header()->setStretchLastSection(false); // the columns keep their widths
            w = tree;
            break;
        }
        case TKind::DBGrid:
            w = new QTableWidget(parent);
            break;
        case TKind::PageControl: {
            auto* tabs = new QTabWidget(parent);
            // Tabs as wide as their captions: a page control's tabs are designed to fit its
            // width, and the wider padding of Qt's styles would push the last ones behind
            // scroll buttons.
            tabs->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 3px 5px; }"));
            auto* model = static_cast<TPageControl*>(&c);
            QObject::connect(tabs, &QTabWidget::currentChanged, tabs, [this, model](int index) {
                if (ByUser() && index >= 0 && index < model->PageCount()) {
                    Act(model, [&] { model->SetActivePageIndex(index); });
                }
            });
            w = tabs;
            break;
        }
        case TKind::TabSheet:
            w = new QWidget(); // a page: the tab widget takes it over
            break;
        case TKind::ToolBar: {
            auto* bar = new QToolBar(parent);
            bar->setMovable(false);
            bar->setFloatable(false);
            w = bar;
            break;
        }
        case TKind::ToolButton: {
            auto* button = new TToolButtonWidget;
            button->setParent(parent);
            auto* model = static_cast<TToolButton*>(&c);
            QObject::connect(button, &QToolButton::clicked, button, [this, model, button] {
                QPointer<QToolButton> guard(button);
                Act(model, [model] { model->Click(); });
                if (guard && Find(model) != nullptr) {
                    button->setChecked(model->Down());
                }
            });
            button->OnArrow = [this, model, button] {
                FDropButton = button;
                Act(model, [model] { model->CheckMenuDropdown(); });
                FDropButton = nullptr;
            };
            w = button;
            break;
        }
        case TKind::StatusBar:
            w = new QStatusBar(parent);
            break;
        case TKind::Splitter: {
            auto* bar = new TSplitterWidget;
            bar->setParent(parent);
            auto* model = static_cast<TSplitter*>(&c);
            bar->OnPress = [this, model] { SplitterPressed(*model); };
            bar->OnDrag = [this, model](int dx, int dy) { SplitterDragged(*model, dx, dy); };
            w = bar;
            break;
        }
        }
        b.Widget = w;
        b.Client = w;
        if (b.Kind == TKind::RadioGroup || b.Kind == TKind::Edit || b.Kind == TKind::Memo ||
            b.Kind == TKind::ComboBox || b.Kind == TKind::ListBox || b.Kind == TKind::TreeView ||
            b.Kind == TKind::ListView || b.Kind == TKind::DBGrid ||
            b.Kind == TKind::CheckBox ||
            b.Kind == TKind::Button || b.Kind == TKind::StatusBar) {
            b.Client = nullptr; // holds no controls of the model
        }
        w->setObjectName(Q(c.Name()));
    }

    void AttachPage(TBound& page) {
        auto* sheet = static_cast<TTabSheet*>(page.Control);
        TBound* owner = Find(sheet->PageControl());
        if (owner == nullptr) {
            return;
        }
        auto* tabs = static_cast<QTabWidget*>(owner->Widget.data());
        tabs->insertTab(sheet->PageIndex(), page.Widget, Q(sheet->Caption()));
        tabs->setTabVisible(sheet->PageIndex(), sheet->TabVisible());
        if (sheet->PageControl()->ActivePage() == sheet) {
            tabs->setCurrentIndex(sheet->PageIndex());
        }
    }

    // Every property of a new widget.
    void ApplyAll(TBound& b) {
        static const char* const kProperties[] = {
            "Caption", "Hint",   "Font",     "Color",   "BiDiMode", "Enabled",  "Cursor",
            "Items",   "Lines",  "Columns",  "Panels",  "Style",    "ReadOnly", "Alignment",
            "Layout",  "WordWrap", "BevelOuter", "BorderStyle", "ItemIndex", "State",
            "Default", "Indent", "ViewStyle", "SimplePanel", "SizeGrip", "Flat", "Picture",
            "MaxLength", "ScrollBars", "ImageIndex", "DropdownMenu", "Down", "TabVisible",
            "ActivePage", "AutoSize"};
        for (const char* property : kProperties) {
            UpdateControl(b, property);
        }
        Place(b);
    }

    void UpdateControl(TBound& b, std::string_view p) {
        if (!b.Widget) {
            return;
        }
        TControl& c = *b.Control;
        QWidget* w = b.Widget;
        if (b.Kind == TKind::Form) {
            ApplyForm(b, p);
            return;
        }
        if (p == "Caption" || p == "Text") {
            ApplyText(b);
        } else if (p == "Hint" || p == "ShowHint") {
            w->setToolTip(c.ShowHint() ? Q(c.Hint()) : QString());
        } else if (p == "Bounds") {
            const QSize old = w->size();
            Place(b);
            RealignAround(c, old);
        } else if (p == "Align" || p == "Anchors") {
            if (c.Parent() != nullptr) {
                Realign(*c.Parent());
            }
        } else if (p == "Visible") {
            if (b.Kind != TKind::TabSheet) {
                w->setVisible(c.Visible());
            }
            if (c.Parent() != nullptr && c.Align() != alNone) {
                Realign(*c.Parent());
            }
        } else if (p == "Enabled") {
            w->setEnabled(c.Enabled());
        } else if (p == "Font" || p == "Color") {
            ApplyLook(b);
        } else if (p == "BiDiMode") {
            const Qt::LayoutDirection direction =
                IsMirrored(&c) ? Qt::RightToLeft : Qt::LeftToRight;
            w->setLayoutDirection(direction);
            if (b.Kind == TKind::Memo) {
                // A document's lines take their direction from their text unless told.
                auto* document = static_cast<QPlainTextEdit*>(w)->document();
                QTextOption option = document->defaultTextOption();
                option.setTextDirection(direction);
                option.setAlignment(Qt::AlignAbsolute | (direction == Qt::RightToLeft
                                                             ? Qt::AlignRight
                                                             : Qt::AlignLeft));
                document->setDefaultTextOption(option);
            }
            if (auto* win = dynamic_cast<TWinControl*>(&c)) {
                PlaceChildren(*win);
            }
        } else if (p == "Cursor") {
            ApplyCursor(c, *w);
        } else {
            UpdateKind(b, p);
        }
    }

    void ApplyText(TBound& b) {
        TControl& c = *b.Control;
        switch (b.Kind) {
        case TKind::Label: {
            auto* label = static_cast<QLabel*>(b.Widget.data());
            label->setText(WithoutAccelerator(c.Caption()));
            AutoSizeLabel(b);
            break;
        }
        case TKind::Panel:
        case TKind::StaticText:
            static_cast<QLabel*>(b.Widget.data())->setText(WithoutAccelerator(c.Caption()));
            if (b.Kind == TKind::StaticText) {
                AutoSizeLabel(b);
            }
            break;
        case TKind::Edit: {
            auto* edit = static_cast<QLineEdit*>(b.Widget.data());
            const QString text = Q(c.Text());
            if (edit->text() != text) {
                edit->setText(text);
            }
            break;
        }
        case TKind::Button:
            static_cast<QPushButton*>(b.Widget.data())->setText(Q(c.Caption()));
            break;
        case TKind::CheckBox:
            static_cast<QCheckBox*>(b.Widget.data())->setText(Q(c.Caption()));
            break;
        case TKind::RadioGroup:
        case TKind::GroupBox:
            static_cast<QGroupBox*>(b.Widget.data())->setTitle(Q(c.Caption()));
            break;
        case TKind::ComboBox: {
            auto* combo = static_cast<QComboBox*>(b.Widget.data());
            if (combo->isEditable() && combo->currentText() != Q(c.Text())) {
                combo->setEditText(Q(c.Text()));
            }
            break;
        }
        case TKind::TabSheet: {
            auto* sheet = static_cast<TTabSheet*>(&c);
            if (TBound* owner = Find(sheet->PageControl()); owner != nullptr && owner->Widget) {
                static_cast<QTabWidget*>(owner->Widget.data())
                    ->setTabText(sheet->PageIndex(), Q(c.Caption()));
            }
            break;
        }
        case TKind::ToolButton:
            static_cast<QToolButton*>(b.Widget.data())->setText(Q(c.Caption()));
            break;
        default:
            break;
        }
    }

    // A label that sizes itself to its text: the view measures, the model keeps the size.
    void AutoSizeLabel(TBound& b) {
        bool autoSize = false;
        if (auto* label = dynamic_cast<TCustomLabel*>(b.Control)) {
            autoSize = label->AutoSize() && !label->WordWrap();
        } else if (auto* text = dynamic_cast<TCustomStaticText*>(b.Control)) {
            autoSize = text->AutoSize();
        }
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

    void ApplyLook(TBound& b) {
        TControl& c = *b.Control;
        QWidget* w = b.Widget;
        w->setFont(ToQFont(*c.Font()));
        QPalette palette = QApplication::palette(w);
        const TColor fontColor = c.Font()->Color();
        if (fontColor != clWindowText && fontColor != clBtnText) {
            const QColor color = ToQColor(fontColor);
            palette.setColor(QPalette::WindowText, color);
            palette.setColor(QPalette::ButtonText, color);
            palette.setColor(QPalette::Text, color);
        }
        const bool ownColor = !c.ParentColor() && c.Color() != clBtnFace && c.Color() != clWindow;
        if (ownColor) {
            palette.setColor(QPalette::Window, ToQColor(c.Color()));
            palette.setColor(QPalette::Base, ToQColor(c.Color()));
        }
        w->setAutoFillBackground(ownColor);
        w->setPalette(palette);
        if (b.Kind == TKind::Label || b.Kind == TKind::StaticText) {
            AutoSizeLabel(b);
        }
    }

    static void ApplyCursor(const TControl& c, QWidget& w) {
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

    // What only some kinds have.
    void UpdateKind(TBound& b, std::string_view p) {
        TControl& c = *b.Control;
        switch (b.Kind) {
        case TKind::Label: {
            auto& model = static_cast<TCustomLabel&>(c);
            auto* label = static_cast<QLabel*>(b.Widget.data());
            if (p == "Alignment" || p == "Layout") {
                const Qt::Alignment vertical = model.Layout() == tlCenter   ? Qt::AlignVCenter
                                               : model.Layout() == tlBottom ? Qt::AlignBottom
                                                                            : Qt::AlignTop;
                label->setAlignment(ToQAlignment(model.Alignment()) | vertical);
            } else if (p == "WordWrap") {
                label->setWordWrap(model.WordWrap());
            } else if (p == "AutoSize") {
                AutoSizeLabel(b);
            }
            break;
        }
        case TKind::StaticText: {
            auto& model = static_cast<TCustomStaticText&>(c);
            auto* label = static_cast<QLabel*>(b.Widget.data());
            if (p == "Alignment") {
                label->setAlignment(ToQAlignment(model.Alignment()) | Qt::AlignTop);
            } else if (p == "BorderStyle") {
                label->setFrameStyle(model.BorderStyle() == sbsSunken  ? QFrame::Panel | QFrame::Sunken
                                     : model.BorderStyle() == sbsSingle ? QFrame::Box | QFrame::Plain
                                                                        : QFrame::NoFrame);
            } else if (p == "AutoSize") {
                AutoSizeLabel(b);
            }
            break;
        }
        case TKind::Panel: {
            auto& model = static_cast<TCustomPanel&>(c);
            auto* label = static_cast<QLabel*>(b.Widget.data());
            if (p == "Alignment") {
                label->setAlignment(ToQAlignment(model.Alignment()) | Qt::AlignVCenter);
            } else if (p == "BevelOuter" || p == "BevelInner" || p == "BevelWidth" ||
                       p == "BorderWidth") {
                const TBevelCut bevel = model.BevelOuter();
                label->setFrameStyle(bevel == bvRaised    ? QFrame::Panel | QFrame::Raised
                                     : bevel == bvLowered ? QFrame::Panel | QFrame::Sunken
                                                          : QFrame::NoFrame);
                label->setLineWidth(model.BevelWidth());
                Realign(model);
            }
            break;
        }
        case TKind::Edit:
        case TKind::Memo: {
            auto& model = static_cast<TCustomEdit&>(c);
            if (b.Kind == TKind::Edit) {
                auto* edit = static_cast<QLineEdit*>(b.Widget.data());
                if (p == "ReadOnly") {
                    edit->setReadOnly(model.ReadOnly());
                } else if (p == "MaxLength") {
                    edit->setMaxLength(model.MaxLength() > 0 ? model.MaxLength() : 32767);
                }
                break;
            }
            auto& memoModel = static_cast<TCustomMemo&>(c);
            auto* memo = static_cast<QPlainTextEdit*>(b.Widget.data());
            if (p == "Lines") {
                const QString text = QLines(memoModel.Lines()->Text());
                QString shown = text;
                if (shown.endsWith(QLatin1Char('\n'))) {
                    shown.chop(1);
                }
                if (memo->toPlainText() != shown) {
                    memo->setPlainText(shown);
                }
            } else if (p == "ReadOnly") {
                memo->setReadOnly(model.ReadOnly());
            } else if (p == "WordWrap") {
                memo->setLineWrapMode(memoModel.WordWrap() ? QPlainTextEdit::WidgetWidth
                                                           : QPlainTextEdit::NoWrap);
            } else if (p == "ScrollBars") {
                const TScrollStyle s = memoModel.ScrollBars();
                memo->setHorizontalScrollBarPolicy(s == ssHorizontal || s == ssBoth
                                                       ? Qt::ScrollBarAlwaysOn
                                                       : Qt::ScrollBarAsNeeded);
                memo->setVerticalScrollBarPolicy(s == ssVertical || s == ssBoth
                                                     ? Qt::ScrollBarAlwaysOn
                                                     : Qt::ScrollBarAsNeeded);
            }
            break;
        }
        case TKind::Button:
            if (p == "Default") {
                static_cast<QPushButton*>(b.Widget.data())
                    ->setDefault(static_cast<TButton&>(c).Default());
            }
            break;
        case TKind::CheckBox:
            if (p == "State" || p == "Checked") {
                ApplyCheckState(static_cast<TCustomCheckBox&>(c),
                                *static_cast<QCheckBox*>(b.Widget.data()));
            }
            break;
        case TKind::RadioGroup:
            if (p == "Items" || p == "Columns") {
                SyncRadios(b);
            } else if (p == "ItemIndex") {
                ApplyRadioChecks(b);
            }
            break;
        case TKind::ComboBox: {
            auto& model = static_cast<TCustomComboBox&>(c);
            auto* combo = static_cast<QComboBox*>(b.Widget.data());
            if (p == "Items") {
                SyncStrings(*model.Items(), combo->count(),
                            [combo](int i) { return combo->itemText(i); },
                            [combo](int i, const QString& t) { combo->setItemText(i, t); },
                            [combo](const QString& t) { combo->addItem(t); },
                            [combo](int i) { combo->removeItem(i); });
                combo->setCurrentIndex(model.ItemIndex());
                ApplyText(b);
            } else if (p == "ItemIndex") {
                combo->setCurrentIndex(model.ItemIndex());
                ApplyText(b);
            } else if (p == "Style") {
                // Owner-drawn lists show their lines as plain items.
                combo->setEditable(model.Style() == csDropDown || model.Style() == csSimple);
                combo->setCurrentIndex(model.ItemIndex());
                ApplyText(b);
            }
            break;
        }
        case TKind::ListBox: {
            auto& model = static_cast<TCustomListBox&>(c);
            auto* list = static_cast<QListWidget*>(b.Widget.data());
            if (p == "Items") {
                SyncStrings(*model.Items(), list->count(),
                            [list](int i) { return list->item(i)->text(); },
                            [list](int i, const QString& t) { list->item(i)->setText(t); },
                            [list](const QString& t) { list->addItem(t); },
                            [list](int i) { delete list->takeItem(i); });
                list->setCurrentRow(model.ItemIndex());
            } else if (p == "ItemIndex") {
                list->setCurrentRow(model.ItemIndex());
            }
            break;
        }
        case TKind::TreeView: {
            auto& model = static_cast<TCustomTreeView&>(c);
            auto* tree = static_cast<QTreeWidget*>(b.Widget.data());
            if (p == "Items") {
                SyncNodes(*tree, nullptr, model.Items()->GetFirstNode());
            } else if (p == "Indent") {
                tree->setIndentation(model.Indent());
            }
            break;
        }
        case TKind::ListView: {
            auto& model = static_cast<TCustomListView&>(c);
            auto* tree = static_cast<QTreeWidget*>(b.Widget.data());
            if (p == "Columns") {
                TListColumns& columns = *model.Columns();
                tree->setColumnCount(std::max(1, columns.Count()));
                for (int i = 0; i < columns.Count(); ++i) {
                    const QString caption = Q(columns.Items(i)->Caption());
                    if (tree->headerItem()->text(i) != caption) {
                        tree->headerItem()->setText(i, caption);
                    }
                    if (tree->columnWidth(i) != columns.Items(i)->Width()) {
                        tree->setColumnWidth(i, columns.Items(i)->Width());
                    }
                }
            } else if (p == "ViewStyle") {
                tree->setHeaderHidden(model.ViewStyle() != vsReport);
            }
            break;
        }
        case TKind::DBGrid: {
            auto& model = static_cast<TCustomDBGrid&>(c);
            auto* grid = static_cast<QTableWidget*>(b.Widget.data());
            if (p == "Columns") {
                std::vector<TColumn*> shown;
                for (int i = 0; i < model.Columns()->Count(); ++i) {
                    if (model.Columns()->Items(i)->Visible()) {
                        shown.push_back(model.Columns()->Items(i));
                    }
                }
                grid->setColumnCount(static_cast<int>(shown.size()));
                for (int i = 0; i < static_cast<int>(shown.size()); ++i) {
                    const QString caption = Q(shown[i]->Title()->Caption());
                    QTableWidgetItem* header = grid->horizontalHeaderItem(i);
                    if (header == nullptr) {
                        grid->setHorizontalHeaderItem(i, new QTableWidgetItem(caption));
                    } else if (header->text() != caption) {
                        header->setText(caption);
                    }
                    grid->setColumnWidth(i, shown[i]->Width());
                }
            } else if (p == "ReadOnly") {
                grid->setEditTriggers(model.ReadOnly() ? QAbstractItemView::NoEditTriggers
                                                       : QAbstractItemView::DoubleClicked);
            }
            break;
        }
        case TKind::PageControl:
            if (p == "ActivePage") {
                auto& model = static_cast<TPageControl&>(c);
                static_cast<QTabWidget*>(b.Widget.data())->setCurrentIndex(model.ActivePageIndex());
            }
            break;
        case TKind::TabSheet:
            if (p == "TabVisible") {
                auto& sheet = static_cast<TTabSheet&>(c);
                if (TBound* owner = Find(sheet.PageControl()); owner != nullptr && owner->Widget) {
                    static_cast<QTabWidget*>(owner->Widget.data())
                        ->setTabVisible(sheet.PageIndex(), sheet.TabVisible());
                }
            }
            break;
        case TKind::ToolBar:
            if (p == "Flat" || p == "ShowCaptions" || p == "Images") {
                auto& bar = static_cast<TToolBar&>(c);
                for (int i = 0; i < bar.ButtonCount(); ++i) {
                    if (TBound* button = Find(bar.Buttons(i))) {
                        ApplyToolButton(*button);
                    }
                }
            }
            break;
        case TKind::ToolButton:
            if (p == "ImageIndex" || p == "Style" || p == "DropdownMenu" || p == "Down") {
                ApplyToolButton(b);
            }
            break;
        case TKind::StatusBar:
            if (p == "Panels" || p == "SimplePanel" || p == "SimpleText") {
                SyncPanels(b);
            } else if (p == "SizeGrip") {
                static_cast<QStatusBar*>(b.Widget.data())
                    ->setSizeGripEnabled(static_cast<TStatusBar&>(c).SizeGrip());
            }
            break;
        case TKind::Splitter:
            static_cast<QFrame*>(b.Widget.data())->setCursor(
                c.Align() == alTop || c.Align() == alBottom ? Qt::SplitVCursor
                                                            : Qt::SplitHCursor);
            break;
        case TKind::Image:
            if (p == "Picture" || p == "Center" || p == "Stretch") {
                auto& image = static_cast<TImage&>(c);
                auto* label = static_cast<QLabel*>(b.Widget.data());
                QPixmap pixmap;
                const String& data = image.Picture()->Icon()->Data();
                if (!data.empty()) {
                    pixmap.loadFromData(reinterpret_cast<const uchar*>(data.data()),
                                        static_cast<uint>(data.size()));
                }
                label->setPixmap(pixmap);
                label->setScaledContents(image.Stretch());
                label->setAlignment(image.Center() ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
            }
            break;
        default:
            break;
        }
    }

    static void ApplyCheckState(const TCustomCheckBox& model, QCheckBox& box) {
        box.setCheckState(model.State() == cbChecked   ? Qt::Checked
                          : model.State() == cbGrayed ? Qt::PartiallyChecked
                                                      : Qt::Unchecked);
    }

    // Brings a widget's lines to the model's: rewrites the lines that differ, adds or removes at
    // the end. A single changed line costs one text.
    template <class Get, class Set, class Add, class Remove>
    static void SyncStrings(const TStrings& lines, int shown, Get get, Set set, Add add,
                            Remove remove) {
        const int count = lines.Count();
        for (int i = 0; i < count; ++i) {
            const QString text = Q(lines.Strings(i));
            if (i < shown) {
                if (get(i) != text) {
                    set(i, text);
                }
            } else {
                add(text);
            }
        }
        for (int i = shown - 1; i >= count; --i) {
            remove(i);
        }
    }

    void SyncRadios(TBound& b) {
        auto& model = static_cast<TCustomRadioGroup&>(*b.Control);
        auto* group = static_cast<QGroupBox*>(b.Widget.data());
        auto* grid = static_cast<QGridLayout*>(group->layout());
        QList<QAbstractButton*> buttons = b.Radios->buttons();
        const int count = model.Items()->Count();
        for (int i = static_cast<int>(buttons.size()) - 1; i >= count; --i) {
            delete buttons[i];
        }
        const int columns = std::max(1, model.Columns());
        const int rows = (count + columns - 1) / columns;
        for (int i = 0; i < count; ++i) {
            QAbstractButton* button = i < buttons.size() ? buttons[i] : nullptr;
            if (button == nullptr) {
                button = new QRadioButton(group);
                button->setAutoExclusive(false);
                b.Radios->addButton(button, i);
                grid->addWidget(button, i % std::max(1, rows), i / std::max(1, rows));
            }
            const QString text = Q(model.Items()->Strings(i));
            if (button->text() != text) {
                button->setText(text);
            }
        }
        ApplyRadioChecks(b);
    }

    static void ApplyRadioChecks(TBound& b) {
        auto& model = static_cast<TCustomRadioGroup&>(*b.Control);
        const QList<QAbstractButton*> buttons = b.Radios->buttons();
        for (QAbstractButton* button : buttons) {
            button->setChecked(b.Radios->id(button) == model.ItemIndex());
        }
    }

    static void SyncNodes(QTreeWidget& tree, QTreeWidgetItem* parent, TTreeNode* first) {
        int i = 0;
        for (TTreeNode* node = first; node != nullptr; node = node->GetNextSibling(), ++i) {
            const int shown = parent != nullptr ? parent->childCount() : tree.topLevelItemCount();
            QTreeWidgetItem* item = nullptr;
            if (i < shown) {
                item = parent != nullptr ? parent->child(i) : tree.topLevelItem(i);
            } else {
                item = new QTreeWidgetItem;
                if (parent != nullptr) {
                    parent->addChild(item);
                } else {
                    tree.addTopLevelItem(item);
                }
            }
            const QString text = Q(node->Text());
            if (item->text(0) != text) {
                item->setText(0, text);
            }
            SyncNodes(tree, item, node->GetFirstChild());
        }
        for (int k = (parent != nullptr ? parent->childCount() : tree.topLevelItemCount()) - 1;
             k >= i; --k) {
            delete (parent != nullptr ? parent->takeChild(k) : tree.takeTopLevelItem(k));
        }
    }

    void SyncPanels(TBound& b) {
        auto& model = static_cast<TStatusBar&>(*b.Control);
        auto* bar = static_cast<QStatusBar*>(b.Widget.data());
        QList<QLabel*> labels = bar->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
        const int count = model.Panels()->Count();
        for (int i = static_cast<int>(labels.size()) - 1; i >= count; --i) {
            delete labels[i];
        }
        for (int i = 0; i < count; ++i) {
            TStatusPanel* panel = model.Panels()->Items(i);
            QLabel* label = i < labels.size() ? labels[i] : nullptr;
            if (label == nullptr) {
                label = new QLabel(bar);
                label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
                bar->addWidget(label, i == count - 1 ? 1 : 0);
            }
            const QString text = Q(panel->Text());
            if (label->text() != text) {
                label->setText(text);
            }
            label->setAlignment(ToQAlignment(panel->Alignment()) | Qt::AlignVCenter);
            if (i < count - 1) {
                label->setFixedWidth(panel->Width());
            }
            label->setVisible(!model.SimplePanel());
        }
        if (model.SimplePanel()) {
            bar->showMessage(Q(model.SimpleText()));
        } else {
            bar->clearMessage();
        }
    }

    // --- tool buttons and images ---------------------------------------------------------------

    const std::vector<QIcon>& IconsOf(TCustomImageList* images) {
        auto found = FIcons.find(images);
        if (found != FIcons.end()) {
            return found->second;
        }
        std::vector<QIcon>& icons = FIcons[images];
        for (int i = 0; i < images->Count(); ++i) {
            QPixmap pixmap;
            const String& data = images->Images(i);
            pixmap.loadFromData(reinterpret_cast<const uchar*>(data.data()),
                                static_cast<uint>(data.size()));
            icons.emplace_back(pixmap);
        }
        return icons;
    }

    void ApplyIcon(TBound& b) {
        auto& model = static_cast<TToolButton&>(*b.Control);
        auto* button = static_cast<QToolButton*>(b.Widget.data());
        auto* bar = dynamic_cast<TToolBar*>(model.Parent());
        QIcon icon;
        if (bar != nullptr && bar->Images() != nullptr) {
            const std::vector<QIcon>& icons = IconsOf(bar->Images());
            if (model.ImageIndex() >= 0 && model.ImageIndex() < static_cast<int>(icons.size())) {
                icon = icons[static_cast<size_t>(model.ImageIndex())];
                button->setIconSize(QSize(bar->Images()->Width(), bar->Images()->Height()));
            }
        }
        button->setIcon(icon);
        // Without an image the caption shows, so that no button is blank.
        button->setToolButtonStyle(icon.isNull()                               ? Qt::ToolButtonTextOnly
                                   : bar != nullptr && bar->ShowCaptions() ? Qt::ToolButtonTextUnderIcon
                                                                           : Qt::ToolButtonIconOnly);
    }

    void ApplyToolButton(TBound& b) {
        auto& model = static_cast<TToolButton&>(*b.Control);
        auto* button = static_cast<QToolButton*>(b.Widget.data());
        auto* bar = dynamic_cast<TToolBar*>(model.Parent());
        button->setAutoRaise(bar == nullptr || bar->Flat());
        const TToolButtonStyle style = model.Style();
        button->setCheckable(style == tbsCheck);
        button->setChecked(model.Down());
        button->setEnabled(model.Enabled() && style != tbsSeparator && style != tbsDivider);
        if (style == tbsDropDown && model.DropdownMenu() != nullptr) {
            button->setMenu(EnsurePopup(*model.DropdownMenu()));
            button->setPopupMode(QToolButton::MenuButtonPopup);
        } else {
            button->setMenu(nullptr);
            button->setPopupMode(QToolButton::DelayedPopup);
        }
        ApplyIcon(b);
    }

    // --- places ------------------------------------------------------------------------------

    // The inner width and height in which a control's children lie.
    static QSize ClientSize(const TControl& c) { return {c.ClientWidth(), c.ClientHeight()}; }

    // Puts a widget where the model says, mirrored inside a right-to-left parent.
    void Place(TBound& b) {
        if (b.Kind == TKind::Form || b.Kind == TKind::TabSheet || !b.Widget) {
            if (b.Kind == TKind::Form) {
                ApplyForm(b, "Bounds");
            }
            return;
        }
        TControl& c = *b.Control;
        int x = c.Left();
        if (IsMirrored(c.Parent())) {
            x = ClientSize(*c.Parent()).width() - c.Left() - c.Width();
        }
        const QRect rect(x, c.Top(), std::max(0, c.Width()), std::max(0, c.Height()));
        if (b.Widget->geometry() != rect) {
            b.Widget->setGeometry(rect);
        }
    }

    void PlaceChildren(TWinControl& parent) {
        for (int i = 0; i < parent.ControlCount(); ++i) {
            if (TBound* child = Find(parent.Controls(i))) {
                Place(*child);
            }
        }
    }

    // After a control's bounds changed: its aligned siblings and its own children follow.
    void RealignAround(TControl& c, QSize old) {
        if (c.Parent() != nullptr && c.Align() != alNone && FAligning.count(c.Parent()) == 0) {
            Realign(*c.Parent());
        }
        if (auto* win = dynamic_cast<TWinControl*>(&c)) {
            const QSize now(c.Width(), c.Height());
            if (now != old) {
                Realign(*win, now.width() - old.width(), now.height() - old.height());
            }
        }
    }

    void RealignTree(TWinControl& parent) {
        Realign(parent);
        for (int i = 0; i < parent.ControlCount(); ++i) {
            if (auto* win = dynamic_cast<TWinControl*>(parent.Controls(i))) {
                RealignTree(*win);
            }
        }
    }

    // Lays out the children of `parent` by Align (top, bottom, left, right, then client, each in
    // the order of their places) and Anchors (when the parent grew by dw, dh), and writes the
    // bounds into the model; the widgets follow on the model's notices.
    void Realign(TWinControl& parent, int dw = 0, int dh = 0) {
        if (Find(&parent) == nullptr || FAligning.count(&parent) != 0) {
            return;
        }
        FAligning.insert(&parent);
        const QSize size = ClientSize(parent);
        int inset = 0;
        if (auto* panel = dynamic_cast<TCustomPanel*>(&parent)) {
            inset = panel->BorderWidth() + (panel->BevelOuter() != bvNone ? panel->BevelWidth() : 0) +
                    (panel->BevelInner() != bvNone ? panel->BevelWidth() : 0);
        }
        QRect room(inset, inset, size.width() - 2 * inset, size.height() - 2 * inset);
        std::vector<TControl*> children;
        for (int i = 0; i < parent.ControlCount(); ++i) {
            children.push_back(parent.Controls(i));
        }
        auto set = [](TControl* c, int l, int t, int w, int h) {
            if (c->Left() != l || c->Top() != t || c->Width() != w || c->Height() != h) {
                c->SetBounds(l, t, std::max(0, w), std::max(0, h));
            }
        };
        if (dw != 0 || dh != 0) {
            for (TControl* c : children) {
                if (c->Align() != alNone) {
                    continue;
                }
                const TAnchors a = c->Anchors();
                int l = c->Left(), t = c->Top(), w = c->Width(), h = c->Height();
                if ((a & (1u << akRight)) != 0) {
                    ((a & (1u << akLeft)) != 0 ? w : l) += dw;
                }
                if ((a & (1u << akBottom)) != 0) {
                    ((a & (1u << akTop)) != 0 ? h : t) += dh;
                }
                set(c, l, t, w, h);
            }
        }
        for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) {
            std::vector<TControl*> aligned;
            for (TControl* c : children) {
                if (c->Align() == align && c->Visible() &&
                    dynamic_cast<TTabSheet*>(c) == nullptr) {
                    aligned.push_back(c);
                }
            }
            std::stable_sort(aligned.begin(), aligned.end(), [align](TControl* a, TControl* b) {
                switch (align) {
                case alTop:
                    return a->Top() < b->Top();
                case alBottom:
                    return a->Top() + a->Height() > b->Top() + b->Height();
                case alLeft:
                    return a->Left() < b->Left();
                case alRight:
                    return a->Left() + a->Width() > b->Left() + b->Width();
                default:
                    return false;
                }
            });
            for (TControl* c : aligned) {
                switch (align) {
                case alTop:
                    set(c, room.left(), room.top(), room.width(), c->Height());
                    room.setTop(room.top() + c->Height());
                    break;
                case alBottom:
                    set(c, room.left(), room.bottom() + 1 - c->Height(), room.width(), c->Height());
                    room.setBottom(room.bottom() - c->Height());
                    break;
                case alLeft:
                    set(c, room.left(), room.top(), c->Width(), room.height());
                    room.setLeft(room.left() + c->Width());
                    break;
                case alRight:
                    set(c, room.right() + 1 - c->Width(), room.top(), c->Width(), room.height());
                    room.setRight(room.right() - c->Width());
                    break;
                default:
                    set(c, room.left(), room.top(), room.width(), room.height());
                    break;
                }
            }
        }
        FAligning.erase(&parent);
        PlaceChildren(parent);
    }

    // The control a splitter resizes: the one aligned to the same side just before it.
    TControl* SplitTarget(TSplitter& splitter) {
        TWinControl* parent = splitter.Parent();
        if (parent == nullptr) {
            return nullptr;
        }
        const TAlign align = splitter.Align();
        for (int i = 0; i < parent->ControlCount(); ++i) {
            TControl* c = parent->Controls(i);
            if (c == &splitter || c->Align() != align || !c->Visible()) {
                continue;
            }
            const bool touches =
                align == alLeft     ? c->Left() + c->Width() == splitter.Left()
                : align == alRight  ? splitter.Left() + splitter.Width() == c->Left()
                : align == alTop    ? c->Top() + c->Height() == splitter.Top()
                : align == alBottom ? splitter.Top() + splitter.Height() == c->Top()
                                    : false;
            if (touches) {
                return c;
            }
        }
        return nullptr;
    }

    void SplitterPressed(TSplitter& splitter) {
        FSplitStart = 0;
        if (TControl* target = SplitTarget(splitter)) {
            const bool across = splitter.Align() == alLeft || splitter.Align() == alRight;
            FSplitStart = across ? target->Width() : target->Height();
        }
    }

    void SplitterDragged(TSplitter& splitter, int dx, int dy) {
        TControl* target = SplitTarget(splitter);
        if (target == nullptr) {
            return;
        }
        if (IsMirrored(splitter.Parent())) {
            dx = -dx;
        }
        int delta = 0;
        switch (splitter.Align()) {
        case alLeft:
            delta = dx;
            break;
        case alRight:
            delta = -dx;
            break;
        case alTop:
            delta = dy;
            break;
        case alBottom:
            delta = -dy;
            break;
        default:
            return;
        }
        const int size = std::max(splitter.MinSize(), FSplitStart + delta);
        Act(&splitter, [&] {
            if (splitter.Align() == alLeft || splitter.Align() == alRight) {
                target->SetWidth(size);
            } else {
                target->SetHeight(size);
            }
        });
    }

    // --- forms -------------------------------------------------------------------------------

    void ApplyForm(TBound& b, std::string_view p) {
        auto& form = static_cast<TCustomForm&>(*b.Control);
        auto* top = static_cast<QWidget*>(b.Widget.data());
        const bool all = p.empty();
        if (all || p == "Caption") {
            top->setWindowTitle(Q(form.Caption()));
        }
        if (all || p == "BorderStyle" || p == "BorderIcons") {
            ApplyBorder(form, *top);
        }
        if (all || p == "Bounds" || p == "BorderStyle" || p == "Menu") {
            const QSize old = b.Client->size();
            const QSize client(form.ClientWidth(), form.ClientHeight());
            const bool fixed = form.BorderStyle() != bsSizeable && form.BorderStyle() != bsSizeToolWin;
            ++FResizing;
            if (fixed) {
                b.Client->setFixedSize(client);
                top->layout()->setSizeConstraint(QLayout::SetFixedSize);
            } else {
                b.Client->setMinimumSize(0, 0);
                b.Client->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
                top->layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
                const int bar = b.Bar ? b.Bar->sizeHint().height() : 0;
                top->resize(client.width(), client.height() + bar);
                b.Client->resize(client);
            }
            top->move(form.Left(), form.Top());
            --FResizing;
            if (!all && old != client) {
                Realign(form, client.width() - old.width(), client.height() - old.height());
            }
        }
        if (all || p == "Font" || p == "Color") {
            top->setFont(ToQFont(*form.Font()));
            QPalette palette = QApplication::palette(top);
            if (form.Color() != clBtnFace) {
                palette.setColor(QPalette::Window, ToQColor(form.Color()));
            }
            top->setPalette(palette);
        }
        if (all || p == "BiDiMode") {
            top->setLayoutDirection(IsMirrored(&form) ? Qt::RightToLeft : Qt::LeftToRight);
            if (!all) {
                PlaceChildren(form);
            }
        }
        if (all || p == "Enabled") {
            top->setEnabled(form.Enabled());
        }
        if (p == "Menu") {
            ApplyMenuBar(b);
        } else if (p == "ModalResult") {
            if (form.ModalResult() != mrNone) {
                if (auto found = FModalLoops.find(&form); found != FModalLoops.end()) {
                    found->second->quit();
                }
            }
        }
    }

    static void ApplyBorder(const TCustomForm& form, QWidget& top) {
        Qt::WindowFlags flags = Qt::Window;
        switch (form.BorderStyle()) {
        case bsNone:
            flags |= Qt::FramelessWindowHint;
            break;
        case bsDialog:
            flags = Qt::Dialog;
            break;
        case bsToolWindow:
        case bsSizeToolWin:
            flags = Qt::Tool;
            break;
        default:
            break;
        }
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        const TBorderIcons icons = form.BorderIcons();
        if ((icons & (1u << biSystemMenu)) != 0) {
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            if (form.BorderStyle() != bsDialog) {
                if ((icons & (1u << biMinimize)) != 0) {
                    flags |= Qt::WindowMinimizeButtonHint;
                }
                if ((icons & (1u << biMaximize)) != 0 && form.BorderStyle() == bsSizeable) {
                    flags |= Qt::WindowMaximizeButtonHint;
                }
            }
            if ((icons & (1u << biHelp)) != 0) {
                flags |= Qt::WindowContextHelpButtonHint;
            }
        }
        if (top.windowFlags() != flags) {
            const bool visible = top.isVisible();
            top.setWindowFlags(flags);
            if (visible) {
                top.show();
            }
        }
    }

    // The user resized a form's window.
    void ClientResized(QObject* watched) {
        if (FResizing != 0) {
            return;
        }
        for (auto& [object, bound] : FBound) {
            if (bound.Kind == TKind::Form && bound.Client == watched) {
                auto& form = static_cast<TCustomForm&>(*bound.Control);
                const QSize size = bound.Client->size();
                if (size.width() != form.ClientWidth() || size.height() != form.ClientHeight()) {
                    Act(&form, [&] {
                        form.SetClientWidth(size.width());
                        form.SetClientHeight(size.height());
                    });
                }
                return;
            }
        }
    }

    bool FormKey(TCustomForm& form, QKeyEvent* event) {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        const bool escape = event->key() == Qt::Key_Escape;
        if (!enter && !escape) {
            return false;
        }
        TButton* target = nullptr;
        if (enter) {
            // A focused button is the one Enter presses; otherwise the form's default button.
            for (auto& [object, bound] : FBound) {
                if (bound.Kind == TKind::Button && bound.Widget && bound.Widget->hasFocus()) {
                    target = static_cast<TButton*>(bound.Control);
                }
            }
        }
        if (target == nullptr) {
            target = FindButton(form, enter);
        }
        if (target == nullptr) {
            return false;
        }
        Act(target, [target] { target->Click(); });
        return true;
    }

    static TButton* FindButton(TWinControl& parent, bool isDefault) {
        for (int i = 0; i < parent.ControlCount(); ++i) {
            TControl* c = parent.Controls(i);
            if (auto* button = dynamic_cast<TButton*>(c); button != nullptr && button->Visible() &&
                                                          button->Enabled() &&
                                                          (isDefault ? button->Default()
                                                                     : button->Cancel())) {
                return button;
            }
            if (auto* win = dynamic_cast<TWinControl*>(c); win != nullptr && win->Visible()) {
                if (TButton* found = FindButton(*win, isDefault)) {
                    return found;
                }
            }
        }
        return nullptr;
    }

    // --- menus -------------------------------------------------------------------------------

    void ApplyMenuBar(TBound& b) {
        auto& form = static_cast<TCustomForm&>(*b.Control);
        auto* layout = static_cast<QVBoxLayout*>(b.Widget->layout());
        if (b.Bar) {
            for (auto it = FBars.begin(); it != FBars.end();) {
                it = it->second == b.Bar ? FBars.erase(it) : std::next(it);
            }
            layout->setMenuBar(nullptr);
            delete b.Bar.data();
        }
        if (form.Menu() != nullptr) {
            b.Bar = new QMenuBar(b.Widget);
            layout->setMenuBar(b.Bar);
            FBars[form.Menu()->Items()] = b.Bar;
            SyncItems(*form.Menu()->Items());
        }
    }

    // Where the actions of `parent`'s items go: a menu bar, a pop-up menu or a submenu.
    QWidget* ContainerOf(TMenuItem& parent, bool create) {
        if (auto bar = FBars.find(&parent); bar != FBars.end()) {
            return bar->second;
        }
        if (auto menu = FMenus.find(&parent); menu != FMenus.end()) {
            return menu->second;
        }
        if (!create || parent.Parent() == nullptr) {
            return nullptr; // a top item whose menu has no widget
        }
        QAction* action = EnsureAction(parent);
        auto* menu = new QMenu;
        FMenus[&parent] = menu;
        action->setMenu(menu);
        QObject::connect(menu, &QMenu::aboutToShow, menu, [this, &parent] {
            if (ByUser()) {
                Act(&parent, [&parent] { parent.Click(); });
            }
        });
        return menu;
    }

    QAction* EnsureAction(TMenuItem& item) {
        if (auto found = FActions.find(&item); found != FActions.end() && found->second) {
            return found->second;
        }
        auto* action = new QAction(FRoot.get());
        FActions[&item] = action;
        QObject::connect(action, &QAction::triggered, action, [this, &item, action] {
            QPointer<QAction> guard(action);
            Act(&item, [&item] { item.Click(); });
            if (guard && FActions.count(&item) != 0) {
                ApplyItemCheck(item, *action);
            }
        });
        for (const char* p : {"Caption", "Hint", "Enabled", "Visible", "RadioItem"}) {
            UpdateItem(item, p);
        }
        if (item.Count() > 0) {
            SyncItems(item);
        }
        return action;
    }

    void SyncItems(TMenuItem& parent) {
        QWidget* container = ContainerOf(parent, parent.Count() > 0);
        if (container == nullptr) {
            return;
        }
        QList<QAction*> wanted;
        for (int i = 0; i < parent.Count(); ++i) {
            wanted.push_back(EnsureAction(*parent.Items(i)));
        }
        if (container->actions() != wanted) {
            for (QAction* action : container->actions()) {
                container->removeAction(action);
            }
            container->addActions(wanted);
        }
    }

    void ApplyItemCheck(TMenuItem& item, QAction& action) {
        action.setCheckable(item.RadioItem() || item.AutoCheck() || item.Checked());
        action.setChecked(item.Checked());
    }

    void UpdateItem(TMenuItem& item, std::string_view p) {
        auto found = FActions.find(&item);
        if (found == FActions.end() || !found->second) {
            return;
        }
        QAction& action = *found->second;
        if (p == "Caption") {
            action.setSeparator(item.Caption() == "-");
            action.setText(Q(item.Caption()));
        } else if (p == "Hint") {
            action.setToolTip(Q(item.Hint()));
            action.setStatusTip(Q(item.Hint()));
        } else if (p == "Enabled") {
            action.setEnabled(item.Enabled());
        } else if (p == "Visible") {
            action.setVisible(item.Visible());
        } else if (p == "Checked" || p == "RadioItem" || p == "GroupIndex" || p == "AutoCheck") {
            // Radio items show as such when grouped, per parent item and group index.
            QActionGroup* group = nullptr;
            if (item.RadioItem()) {
                auto& slot = FGroups[{item.Parent(), item.GroupIndex()}];
                if (!slot) {
                    slot = new QActionGroup(FRoot.get());
                    slot->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
                }
                group = slot;
            }
            if (action.actionGroup() != group) {
                action.setActionGroup(group);
            }
            ApplyItemCheck(item, action);
        }
    }

    QMenu* EnsurePopup(TPopupMenu& popup) {
        if (auto found = FMenus.find(popup.Items()); found != FMenus.end()) {
            return found->second;
        }
        auto* menu = new QMenu;
        FMenus[popup.Items()] = menu;
        SyncItems(*popup.Items());
        return menu;
    }

    void PopupMenu(TPopupMenu& popup, int x, int y) {
        QMenu* menu = EnsurePopup(popup);
        SyncItems(*popup.Items());
        const QPoint at = FDropButton != nullptr
                              ? FDropButton->mapToGlobal(QPoint(0, FDropButton->height()))
                              : QPoint(x, y);
        menu->popup(at);
    }

    void Reparent(TObject* sender) {
        if (auto* item = dynamic_cast<TMenuItem*>(sender)) {
            if (auto found = FActions.find(item); found != FActions.end() && found->second) {
                for (QObject* holder : found->second->associatedObjects()) {
                    if (auto* widget = qobject_cast<QWidget*>(holder)) {
                        widget->removeAction(found->second);
                    }
                }
            }
            if (item->Parent() != nullptr &&
                (ContainerOf(*item->Parent(), false) != nullptr ||
                 FActions.count(item->Parent()) != 0)) {
                SyncItems(*item->Parent());
            }
            return;
        }
        auto* control = dynamic_cast<TControl*>(sender);
        if (control == nullptr) {
            return;
        }
        TBound* parent = control->Parent() != nullptr ? Find(control->Parent()) : nullptr;
        TBound* bound = Find(control);
        if (bound != nullptr && bound->Kind != TKind::Form) {
            Unbind(*control); // a new parent gets a new widget; a page a new tab
        }
        if (parent != nullptr && (parent->Client || parent->Kind == TKind::PageControl)) {
            Bind(*control, parent->Kind == TKind::PageControl ? parent->Widget.data()
                                                              : parent->Client.data());
            if (auto* win = dynamic_cast<TWinControl*>(control)) {
                RealignTree(*win);
            }
            Realign(*control->Parent());
        }
    }

    // --- forgetting ------------------------------------------------------------------------------

    void DeleteWidget(QWidget* widget) {
        if (widget == nullptr) {
            return;
        }
        widget->hide();
        if (FActing != 0) {
            widget->deleteLater(); // it may be the one whose signal runs now
        } else {
            delete widget;
        }
    }

    void Unbind(TControl& control) {
        if (auto* win = dynamic_cast<TWinControl*>(&control)) {
            for (int i = 0; i < win->ControlCount(); ++i) {
                Unbind(*win->Controls(i));
            }
        }
        auto found = FBound.find(&control);
        if (found == FBound.end()) {
            return;
        }
        QPointer<QWidget> widget = found->second.Widget;
        if (found->second.Bar) {
            for (auto it = FBars.begin(); it != FBars.end();) {
                it = it->second == found->second.Bar ? FBars.erase(it) : std::next(it);
            }
        }
        ReleaseSlot(found->second);
        FBound.erase(found);
        DeleteWidget(widget);
    }

    void ForgetItem(TMenuItem& item) {
        for (int i = 0; i < item.Count(); ++i) {
            ForgetItem(*item.Items(i));
        }
        if (auto menu = FMenus.find(&item); menu != FMenus.end()) {
            DeleteWidget(menu->second);
            FMenus.erase(menu);
        }
        FBars.erase(&item);
        if (auto found = FActions.find(&item); found != FActions.end()) {
            if (found->second) {
                if (FActing != 0) {
                    found->second->deleteLater();
                } else {
                    delete found->second.data();
                }
            }
            FActions.erase(found);
        }
        for (auto it = FGroups.begin(); it != FGroups.end();) {
            it = it->first.first == &item ? FGroups.erase(it) : std::next(it);
        }
    }

    void Forget(TObject* sender) {
        if (auto found = FModalLoops.find(sender); found != FModalLoops.end()) {
            found->second->quit();
        }
        if (auto* control = dynamic_cast<TControl*>(sender)) {
            Unbind(*control);
        } else if (auto* item = dynamic_cast<TMenuItem*>(sender)) {
            ForgetItem(*item);
        } else if (auto* menu = dynamic_cast<TMenu*>(sender)) {
            ForgetItem(*menu->Items());
        } else if (auto* images = dynamic_cast<TCustomImageList*>(sender)) {
            FIcons.erase(images);
        }
    }

    // --- application ---------------------------------------------------------------------------

    static void ApplyTitle() {
        QGuiApplication::setApplicationDisplayName(Q(Application()->Title()));
    }

    static void ApplyScreenFont(std::string_view property) {
        if (property == "HintFont") {
            QToolTip::setFont(ToQFont(*Screen()->HintFont()));
        } else if (property == "MenuFont") {
            const QFont font = ToQFont(*Screen()->MenuFont());
            QApplication::setFont(font, "QMenu");
            QApplication::setFont(font, "QMenuBar");
        }
    }

    void RunLoop() {
        if (!Application()->Terminated()) {
            QApplication::exec();
        }
    }

    void RunModalLoop(TCustomForm& form) {
        if (form.ModalResult() != mrNone) {
            return;
        }
        QEventLoop loop;
        FModalLoops[&form] = &loop;
        loop.exec();
        FModalLoops.erase(&form);
    }

    bool ShowError(const String& message) {
        const String& title = Application()->Title();
        QMessageBox box(QMessageBox::Critical, title.empty() ? QStringLiteral("Error") : Q(title),
                        Q(message), QMessageBox::Ok, QApplication::activeWindow());
        box.exec();
        return true;
    }

    // Tells the view of resizes of a form's client area.
    class TResizeFilter : public QObject {
    public:
        std::function<void(QObject*)> OnResize;

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Resize && OnResize) {
                OnResize(watched);
            }
            return false;
        }
    };

    TQtView& FView;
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

    friend class TQtView;
};

TQtView::TQtView(int& argc, char** argv) : FImpl(std::make_unique<TImpl>(*this, argc, argv)) {
    AttachView(this);
}

TQtView::~TQtView() {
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
    if (auto* menu = dynamic_cast<const TMenu*>(menuOrItem)) {
        item = menu->Items();
    } else {
        item = dynamic_cast<const TMenuItem*>(menuOrItem);
    }
    auto found = FImpl->FMenus.find(item);
    return found != FImpl->FMenus.end() ? found->second.data() : nullptr;
}

} // namespace xo::gui
