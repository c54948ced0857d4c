// Bars: tool bars with their buttons and images, and status bars with their panels.
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QToolBar>
#include <QToolButton>

#include <functional>
#include <vector>

#include "gui/QtViewImpl.h"
#include "platform/ComCtrls.h"
#include "platform/ImgList.h"
#include "platform/Menus.h"

namespace xo::gui {

namespace {

// Makes the tool bar fixed in place: it can neither be dragged along its area nor torn off as a
// floating window.
class TToolBarAdapter final : public TControlAdapter {
public:
    TToolBarAdapter() : TControlAdapter(TKind::ToolBar) {}

    QWidget* Create(TViewImpl&, TBound&, QWidget* parent) const override {
        auto* bar = new QToolBar(parent);
        bar->setMovable(false);
        bar->setFloatable(false);
        return bar;
    }
    // What the bar says of every button.
    void Update(TViewImpl& view, TBound& b, TViewPropertyId p) const override {
        // Only the bar's Flat, ShowCaptions and Images settings change how its buttons look, so
        // any other property is ignored here.
        if (p != vpFlat && p != vpShowCaptions && p != vpImages) {
            return;
        }
        auto& bar = static_cast<TToolBar&>(*b.Control);
        // Each button is reapplied in full by ApplyToolButton; a button for which Find returns
        // null has no bound widget and is skipped.
        for (int i = 0; i < bar.ButtonCount(); ++i) {
            if (TBound* button = view.Find(bar.Buttons(i))) {
                view.ApplyToolButton(*button);
            }
        }
    }
};

// A tool button whose drop-down arrow asks the model (OnPopup, then the menu) instead of opening
// its menu by itself.
class TToolButtonWidget : public QToolButton {
public:
    std::function<void()> OnArrow;

    // Asks the current style where it draws the menu arrow part of the button, so the hit test
    // below matches whatever the style paints.
    QRect ArrowRect() const {
        QStyleOptionToolButton option;
        initStyleOption(&option);
        return style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu,
                                       this);
    }

protected:
    // Only a left press on the arrow of a button in MenuButtonPopup mode, with OnArrow set, goes
    // to OnArrow. The event is accepted and never reaches QToolButton, so Qt does not open the
    // menu by itself. Every other press, including one on the button's main part, is handled by
    // QToolButton as usual.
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

class TToolButtonAdapter final : public TControlAdapter {
public:
    TToolButtonAdapter() : TControlAdapter(TKind::ToolButton) {}

    QWidget* Create(TViewImpl& view, TBound& b, QWidget* parent) const override {
        auto* button = new TToolButtonWidget;
        button->setParent(parent);
        auto* model = static_cast<TToolButton*>(b.Control);
        // A checkable QToolButton toggles itself on a click, so after the model's Click the
        // checked state is set again from the model's Down, and the widget shows the model's
        // state. The QPointer guard and the Find check skip that step when the button or its
        // control no longer exists after the handler has run.
        QObject::connect(button, &QToolButton::clicked, button, [&view, model, button] {
            QPointer<QToolButton> guard(button);
            view.Act(model, [model] { model->Click(); });
            if (guard && view.Find(model) != nullptr) {
                button->setChecked(model->Down());
            }
        });
        // FDropButton names the pressed button only while CheckMenuDropdown runs, and it is reset
        // to null when that call returns.
        button->OnArrow = [&view, model, button] {
            view.FDropButton = button;
            view.Act(model, [model] { model->CheckMenuDropdown(); });
            view.FDropButton = nullptr;
        };
        return button;
    }
    void ApplyText(TViewImpl&, TBound& b) const override {
        static_cast<QToolButton*>(b.Widget.data())->setText(Q(b.Control->Caption()));
    }
    void Update(TViewImpl& view, TBound& b, TViewPropertyId p) const override {
        // Any of these four properties reapplies the whole button, because ApplyToolButton derives
        // checked state, menu, popup mode and icon together.
        if (p == vpImageIndex || p == vpStyle || p == vpDropdownMenu || p == vpDown) {
            view.ApplyToolButton(b);
        }
    }
};

class TStatusBarAdapter final : public TControlAdapter {
public:
    TStatusBarAdapter() : TControlAdapter(TKind::StatusBar) {}

    bool HoldsControls() const override { return false; }
    QWidget* Create(TViewImpl&, TBound&, QWidget* parent) const override {
        return new QStatusBar(parent);
    }
    void Update(TViewImpl&, TBound& b, TViewPropertyId p) const override {
        if (p == vpPanels || p == vpSimplePanel || p == vpSimpleText) {
            SyncPanels(b);
        } else if (p == vpSizeGrip) {
            static_cast<QStatusBar*>(b.Widget.data())
                ->setSizeGripEnabled(static_cast<TStatusBar&>(*b.Control).SizeGrip());
        }
    }

private:
    // A label per panel, the last one stretched; or the simple text alone.
    static void SyncPanels(TBound& b) {
        auto& model = static_cast<TStatusBar&>(*b.Control);
        auto* bar = static_cast<QStatusBar*>(b.Widget.data());
        // The bar's direct QLabel children serve as the panels. Labels past the model's panel
        // count are deleted from the end: with 5 labels and 3 panels, the labels at indexes 4 and
        // 3 go.
        QList<QLabel*> labels = bar->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
        const int count = model.Panels()->Count();
        for (int i = static_cast<int>(labels.size()) - 1; i >= count; --i) {
            delete labels[i];
        }
        for (int i = 0; i < count; ++i) {
            TStatusPanel* panel = model.Panels()->Items(i);
            QLabel* label = i < labels.size() ? labels[i] : nullptr;
            // A new label gets stretch factor 1 when it is the last panel and 0 otherwise.
            if (label == nullptr) {
                label = new QLabel(bar);
                label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
                bar->addWidget(label, i == count - 1 ? 1 : 0);
            }
            const QString text = Q(panel->Text());
            // The text is set only when it differs, so a panel whose text is unchanged is left
            // alone.
            if (label->text() != text) {
                label->setText(text);
            }
            label->setAlignment(ToQAlignment(panel->Alignment()) | Qt::AlignVCenter);
            // Every panel but the last gets the model's fixed width; the last one is left to fill
            // the remaining space.
            if (i < count - 1) {
                label->setFixedWidth(panel->Width());
            }
            // In simple mode the panel labels are hidden, and the simple text is shown as the
            // bar's temporary message instead.
            label->setVisible(!model.SimplePanel());
        }
        if (model.SimplePanel()) {
            bar->showMessage(Q(model.SimpleText()));
        } else {
            bar->clearMessage();
        }
    }
};

} // namespace

// Decoded icons are cached in FIcons under the image list's pointer. The first call decodes each
// image's bytes with QPixmap::loadFromData, and later calls return the cached vector. Bytes that
// fail to load give a null pixmap and so a null icon, which keeps the vector's indexes equal to
// the list's.
const std::vector<QIcon>& TViewImpl::IconsOf(TCustomImageList* images) {
    auto found = FIcons.find(images);
    if (found != FIcons.end()) {
        return found->second;
    }
    // operator[] inserts an empty vector, which is filled in place and returned by reference.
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

// The icon comes only from the image list of a TToolBar parent, and only when ImageIndex is in
// range. With 3 icons, index 2 picks the third one, while -1 or 3 leaves the icon null. The icon
// size follows the list's Width and Height.
void TViewImpl::ApplyIcon(TBound& b) {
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
    button->setToolButtonStyle(icon.isNull()                           ? Qt::ToolButtonTextOnly
                               : bar != nullptr && bar->ShowCaptions() ? Qt::ToolButtonTextUnderIcon
                                                                       : Qt::ToolButtonIconOnly);
}

// Auto-raise gives the flat look when the button has no tool bar parent or its bar is Flat.
// Separators and dividers are always disabled.
void TViewImpl::ApplyToolButton(TBound& b) {
    auto& model = static_cast<TToolButton&>(*b.Control);
    auto* button = static_cast<QToolButton*>(b.Widget.data());
    auto* bar = dynamic_cast<TToolBar*>(model.Parent());
    button->setAutoRaise(bar == nullptr || bar->Flat());
    const TToolButtonStyle style = model.Style();
    button->setCheckable(style == tbsCheck);
    button->setChecked(model.Down());
    button->setEnabled(model.Enabled() && style != tbsSeparator && style != tbsDivider);
    // Only a drop-down button that has a menu gets MenuButtonPopup, which is the mode in which
    // TToolButtonWidget routes arrow presses to OnArrow. Any other button has its menu removed and
    // gets DelayedPopup.
    if (style == tbsDropDown && model.DropdownMenu() != nullptr) {
        button->setMenu(EnsurePopup(*model.DropdownMenu()));
        button->setPopupMode(QToolButton::MenuButtonPopup);
    } else {
        button->setMenu(nullptr);
        button->setPopupMode(QToolButton::DelayedPopup);
    }
    ApplyIcon(b);
}

const TControlAdapter& ToolBarAdapter() {
    return TheAdapter<TToolBarAdapter>();
}

const TControlAdapter& ToolButtonAdapter() {
    return TheAdapter<TToolButtonAdapter>();
}

const TControlAdapter& StatusBarAdapter() {
    return TheAdapter<TStatusBarAdapter>();
}

} // namespace xo::gui
