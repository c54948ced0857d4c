// Controls that hold others: plain containers (and forms inside forms), group boxes, page
// controls and their pages; and splitters, which resize their neighbours.
#include <QFrame>
#include <QGroupBox>
#include <QMouseEvent>
#include <QTabWidget>

#include <functional>

#include "gui/QtViewImpl.h"
#include "platform/ComCtrls.h"
#include "platform/ExtCtrls.h"
#include "platform/StdCtrls.h"

namespace xo::gui {

namespace {

// Adapter for a plain container, including a form placed inside another form. It uses a bare
// QWidget and keeps the default HoldsControls, so the model's children are created inside that
// widget.
class TContainerAdapter final : public TControlAdapter {
public:
    TContainerAdapter() : TControlAdapter(TKind::Container) {}

    QWidget* Create(TViewImpl&, TBound&, QWidget* parent) const override {
        return new QWidget(parent);
    }
};

class TGroupBoxAdapter final : public TControlAdapter {
public:
    TGroupBoxAdapter() : TControlAdapter(TKind::GroupBox) {}

    QWidget* Create(TViewImpl&, TBound&, QWidget* parent) const override {
        return new QGroupBox(parent);
    }
    // The group box shows the control's Caption as its frame title. Every other look comes from
    // the view's shared handling.
    void ApplyText(TViewImpl&, TBound& b) const override {
        static_cast<QGroupBox*>(b.Widget.data())->setTitle(Q(b.Control->Caption()));
    }
};

class TPageControlAdapter final : public TControlAdapter {
public:
    TPageControlAdapter() : TControlAdapter(TKind::PageControl) {}

    // Creates the tab widget and forwards tab changes to the model. The lambda captures the view
    // by reference and the model by pointer, so both must outlive the widget.
    QWidget* Create(TViewImpl& view, TBound& b, QWidget* parent) const override {
        auto* tabs = new QTabWidget(parent);
        // Tabs as wide as their captions: a page control's tabs are designed to fit its width,
        // and the wider padding of Qt's styles would push the last ones behind scroll buttons.
        tabs->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 3px 5px; }"));
        auto* model = static_cast<TPageControl*>(b.Control);
        QObject::connect(tabs, &QTabWidget::currentChanged, tabs, [&view, model](int index) {
            // ByUser drops the changes the view makes itself. The range check skips indexes with
            // no page, such as the -1 that QTabWidget reports when it is left without a current
            // tab.
            if (view.ByUser() && index >= 0 && index < model->PageCount()) {
                // Act routes an exception thrown by SetActivePageIndex to the application's
                // handler instead of letting it pass through Qt's signal.
                view.Act(model, [&] { model->SetActivePageIndex(index); });
            }
        });
        return tabs;
    }
    // Only the active page is this adapter's concern. The tab widget is given the model's
    // ActivePageIndex as its current index.
    void Update(TViewImpl&, TBound& b, TViewPropertyId p) const override {
        if (p == vpActivePage) {
            auto& model = static_cast<TPageControl&>(*b.Control);
            static_cast<QTabWidget*>(b.Widget.data())->setCurrentIndex(model.ActivePageIndex());
        }
    }
};

// The tab widget that shows the pages of `sheet`'s page control, or null.
QTabWidget* TabsOf(TViewImpl& view, const TTabSheet& sheet) {
    // Null when the page control has no bound widget yet, for example while it is still being
    // bound.
    TBound* owner = view.Find(sheet.PageControl());
    return owner != nullptr ? static_cast<QTabWidget*>(owner->Widget.data()) : nullptr;
}

class TTabSheetAdapter final : public TControlAdapter {
public:
    TTabSheetAdapter() : TControlAdapter(TKind::TabSheet) {}

    // The parent is ignored. The page stays parentless until AttachPage inserts it into its page
    // control's tab widget at the sheet's PageIndex.
    QWidget* Create(TViewImpl&, TBound&, QWidget*) const override {
        return new QWidget(); // a page: the tab widget takes it over (AttachPage)
    }
    void ApplyText(TViewImpl& view, TBound& b) const override {
        auto& sheet = static_cast<TTabSheet&>(*b.Control);
        if (QTabWidget* tabs = TabsOf(view, sheet)) {
            // Tab positions are taken to equal the sheets' PageIndex values, as AttachPage inserts
            // them.
            tabs->setTabText(sheet.PageIndex(), Q(sheet.Caption()));
        }
    }
    void Update(TViewImpl& view, TBound& b, TViewPropertyId p) const override {
        if (p == vpTabVisible) {
            auto& sheet = static_cast<TTabSheet&>(*b.Control);
            if (QTabWidget* tabs = TabsOf(view, sheet)) {
                // setTabVisible hides only the tab and leaves the page in the tab widget, so later
                // tabs keep indexes that match PageIndex.
                tabs->setTabVisible(sheet.PageIndex(), sheet.TabVisible());
            }
        }
    }
};

// A splitter bar: dragging it reports the distance moved since the press.
class TSplitterWidget : public QFrame {
public:
    // Called on every press, before any drag, so the view can record the starting size of the
    // control being resized.
    std::function<void()> OnPress;
    // Receives the total offset from the press point, not the step since the previous move.
    std::function<void(int dx, int dy)> OnDrag;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // Global coordinates are used because the bar itself moves while its neighbour resizes, so
        // local positions would drift. Example: a press at x=100 and moves to 110 and 130 report
        // dx=10 and then dx=30.
        FStart = event->globalPosition().toPoint();
        if (OnPress) {
            OnPress();
        }
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        // Movement without the left button held, such as hovering, is ignored.
        if ((event->buttons() & Qt::LeftButton) != 0 && OnDrag) {
            const QPoint delta = event->globalPosition().toPoint() - FStart;
            OnDrag(delta.x(), delta.y());
        }
    }

private:
    QPoint FStart;
};

class TSplitterAdapter final : public TControlAdapter {
public:
    TSplitterAdapter() : TControlAdapter(TKind::Splitter) {}

    QWidget* Create(TViewImpl& view, TBound& b, QWidget* parent) const override {
        auto* bar = new TSplitterWidget;
        bar->setParent(parent);
        auto* model = static_cast<TSplitter*>(b.Control);
        // SplitterPressed stores the target's starting size in the view, and each later drag adds
        // the offset to that stored size.
        bar->OnPress = [&view, model] { view.SplitterPressed(*model); };
        bar->OnDrag = [&view, model](int dx, int dy) { view.SplitterDragged(*model, dx, dy); };
        return bar;
    }
    // The cursor follows the side the splitter is aligned to.
    void Update(TViewImpl&, TBound& b, TViewPropertyId) const override {
        // Any property notice resets the cursor, because the parameter is ignored. A splitter
        // aligned top or bottom gets the vertical split cursor; any other alignment gets the
        // horizontal one.
        const TAlign align = b.Control->Align();
        b.Widget->setCursor(align == alTop || align == alBottom ? Qt::SplitVCursor
                                                                : Qt::SplitHCursor);
    }
};

} // namespace

// Puts a sheet's page widget into its page control's tab widget. It does nothing when that tab
// widget does not exist yet.
void TViewImpl::AttachPage(TBound& page) {
    auto& sheet = static_cast<TTabSheet&>(*page.Control);
    QTabWidget* tabs = TabsOf(*this, sheet);
    if (tabs == nullptr) {
        return;
    }
    tabs->insertTab(sheet.PageIndex(), page.Widget, Q(sheet.Caption()));
    // Visibility can only be set after insertTab, because until then the tab at that index does
    // not exist.
    tabs->setTabVisible(sheet.PageIndex(), sheet.TabVisible());
    // The current tab changes only when this sheet is the model's active page.
    if (sheet.PageControl()->ActivePage() == &sheet) {
        tabs->setCurrentIndex(sheet.PageIndex());
    }
}

// Each accessor returns the single stateless instance that TheAdapter keeps for that adapter
// class.
const TControlAdapter& ContainerAdapter() {
    return TheAdapter<TContainerAdapter>();
}

const TControlAdapter& GroupBoxAdapter() {
    return TheAdapter<TGroupBoxAdapter>();
}

const TControlAdapter& PageControlAdapter() {
    return TheAdapter<TPageControlAdapter>();
}

const TControlAdapter& TabSheetAdapter() {
    return TheAdapter<TTabSheetAdapter>();
}

const TControlAdapter& SplitterAdapter() {
    return TheAdapter<TSplitterAdapter>();
}

} // namespace xo::gui

