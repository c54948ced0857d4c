// Controls that show or edit text: labels, static texts, panels, edits and memos; and images,
// which are labels that show a picture.
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTextDocument>

#include <functional>
#include <utility>

#include "gui/QtViewImpl.h"
#include "platform/ExtCtrls.h"
#include "platform/StdCtrls.h"

namespace xo::gui {

namespace {

// Turns a left click on a widget that has no click of its own (a label) into a call, as the
// control's OnClick expects.
class TClickFilter : public QObject {
public:
    // The filter is parented to the widget, so it goes when the widget does, and it watches only
    // that widget.
    TClickFilter(QWidget* widget, std::function<void()> click)
        : QObject(widget), FClick(std::move(click)) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The click fires on a left-button release inside the widget's rect. A press that is
        // dragged outside before release does not click.
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton &&
                static_cast<QWidget*>(watched)->rect().contains(mouse->position().toPoint())) {
                FClick();
            }
        }
        // Returning false lets the label handle every event as usual.
        return false;
    }

private:
    std::function<void()> FClick;
};

// Only valid for adapters whose Create returns a QLabel: the label, static text, panel and image
// adapters here.
QLabel* LabelOf(TBound& b) {
    return static_cast<QLabel*>(b.Widget.data());
}

class TLabelAdapter final : public TControlAdapter {
public:
    TLabelAdapter() : TControlAdapter(TKind::Label) {}

    QWidget* Create(TViewImpl& view, TBound& b, QWidget* parent) const override {
        auto* label = new QLabel(parent);
        TControl* c = b.Control;
        // `c` is captured by value and `view` by reference, so `view` must outlive the label.
        new TClickFilter(label, [&view, c] { view.Act(c, [c] { c->Click(); }); });
        return label;
    }
    void ApplyText(TViewImpl& view, TBound& b) const override {
        // The label is resized after its text changes, so its size follows the new caption.
        LabelOf(b)->setText(WithoutAccelerator(b.Control->Caption()));
        view.AutoSizeLabel(b);
    }
    // Resized again when LookApplied is called, because the look can change the space the text
    // needs.
    void LookApplied(TViewImpl& view, TBound& b) const override { view.AutoSizeLabel(b); }
    void Update(TViewImpl& view, TBound& b, TViewPropertyId p) const override {
        auto& model = static_cast<TCustomLabel&>(*b.Control);
        QLabel* label = LabelOf(b);
        switch (p) {
        case vpAlignment:
        case vpLayout: {
            // Layout sets the vertical part: tlCenter gives AlignVCenter, tlBottom gives
            // AlignBottom, and anything else gives AlignTop. It is combined with the horizontal
            // part, so a right alignment with tlBottom gives right|bottom.
            const Qt::Alignment vertical = model.Layout() == tlCenter   ? Qt::AlignVCenter
                                           : model.Layout() == tlBottom ? Qt::AlignBottom
                                                                        : Qt::AlignTop;
            label->setAlignment(ToQAlignment(model.Alignment()) | vertical);
            break;
        }
        case vpWordWrap:
            label->setWordWrap(model.WordWrap());
            break;
        case vpAutoSize:
            view.AutoSizeLabel(b);
            break;
        default:
            break;
        }
    }
};

class TStaticTextAdapter final : public TControlAdapter {
public:
    TStaticTextAdapter() : TControlAdapter(TKind::StaticText) {}

    QWidget* Create(TViewImpl&, TBound&, QWidget* parent) const override {
        return new QLabel(parent);
    }
    void ApplyText(TViewImpl& view, TBound& b) const override {
        LabelOf(b)->setText(WithoutAccelerator(b.Control->Caption()));
        view.AutoSizeLabel(b);
    }
    void LookApplied(TViewImpl& view, TBound& b) const override { view.AutoSizeLabel(b); }
    void Update(TViewImpl& view, TBound& b, TViewPropertyId p) const override {
        auto& model = static_cast<TCustomStaticText&>(*b.Control);
        QLabel* label = LabelOf(b);
        if (p == vpAlignment) {
            // Static text is always top-aligned vertically.
            label->setAlignment(ToQAlignment(model.Alignment()) | Qt::AlignTop);
        } else if (p == vpBorderStyle) {
            // sbsSunken gives a sunken panel, sbsSingle a plain box, and any other style no frame.
            label->setFrameStyle(model.BorderStyle() == sbsSunken  ? QFrame::Panel | QFrame::Sunken
                                 : model.BorderStyle() == sbsSingle ? QFrame::Box | QFrame::Plain
                                                                    : QFrame::NoFrame);
        } else if (p == vpAutoSize) {
            view.AutoSizeLabel(b);
        }
    }
};

class TPanelAdapter final : public TControlAdapter {
public:
    TPanelAdapter() : TControlAdapter(TKind::Panel) {}

    QWidget* Create(TViewImpl&, TBound&, QWidget* parent) const override {
        return new QLabel(parent);
    }
    void ApplyText(TViewImpl&, TBound& b) const override {
        LabelOf(b)->setText(WithoutAccelerator(b.Control->Caption()));
    }
    void Update(TViewImpl& view, TBound& b, TViewPropertyId p) const override {
        auto& model = static_cast<TCustomPanel&>(*b.Control);
        QLabel* label = LabelOf(b);
        switch (p) {
        case vpAlignment:
            // A panel caption is always centred vertically.
            label->setAlignment(ToQAlignment(model.Alignment()) | Qt::AlignVCenter);
            break;
        case vpBevelOuter:
        case vpBevelInner:
        case vpBevelWidth:
        // All four properties lead to the same recompute. Only BevelOuter picks the frame and
        // BevelWidth the line width, and the panel then goes through view.Realign.
        case vpBorderWidth: {
            const TBevelCut bevel = model.BevelOuter();
            label->setFrameStyle(bevel == bvRaised    ? QFrame::Panel | QFrame::Raised
                                 : bevel == bvLowered ? QFrame::Panel | QFrame::Sunken
                                                      : QFrame::NoFrame);
            label->setLineWidth(model.BevelWidth());
            view.Realign(model);
            break;
        }
        default:
            break;
        }
    }
};

class TEditAdapter final : public TControlAdapter {
public:
    TEditAdapter() : TControlAdapter(TKind::Edit) {}

    bool HoldsControls() const override { return false; }
    QWidget* Create(TViewImpl& view, TBound& b, QWidget* parent) const override {
        auto* edit = new QLineEdit(parent);
        auto* model = static_cast<TCustomEdit*>(b.Control);
        // QLineEdit::textEdited is emitted for user edits and not for setText, so ApplyText does
        // not feed back into the model.
        QObject::connect(edit, &QLineEdit::textEdited, edit, [&view, model](const QString& t) {
            view.Act(model, [&] { model->SetText(FromQ(t)); });
        });
        return edit;
    }
    void ApplyText(TViewImpl&, TBound& b) const override {
        auto* edit = static_cast<QLineEdit*>(b.Widget.data());
        const QString text = Q(b.Control->Text());
        // Compared first because setText on a QLineEdit resets the cursor, selection and undo
        // history even when the text is the same.
        if (edit->text() != text) {
            edit->setText(text);
        }
    }
    void Update(TViewImpl&, TBound& b, TViewPropertyId p) const override {
        auto& model = static_cast<TCustomEdit&>(*b.Control);
        auto* edit = static_cast<QLineEdit*>(b.Widget.data());
        if (p == vpReadOnly) {
            edit->setReadOnly(model.ReadOnly());
        } else if (p == vpMaxLength) {
            // A MaxLength of 0 or less means no model limit here, and maps to 32767, QLineEdit's
            // default maximum.
            edit->setMaxLength(model.MaxLength() > 0 ? model.MaxLength() : 32767);
        }
    }
};

class TMemoAdapter final : public TControlAdapter {
public:
    TMemoAdapter() : TControlAdapter(TKind::Memo) {}

    bool HoldsControls() const override { return false; }
    QWidget* Create(TViewImpl& view, TBound& b, QWidget* parent) const override {
        auto* memo = new QPlainTextEdit(parent);
        auto* model = static_cast<TCustomMemo*>(b.Control);
        // textChanged is also emitted by setPlainText in Update, so the model is written only when
        // view.ByUser() holds. The text is read before Act runs.
        QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [&view, model, memo] {
            if (view.ByUser()) {
                String text = FromQ(memo->toPlainText());
                view.Act(model, [&] { model->SetText(text); });
            }
        });
        return memo;
    }
    // A document's lines take their direction from their text unless told.
    void ApplyDirection(TBound& b, Qt::LayoutDirection direction) const override {
        // AlignAbsolute makes AlignLeft and AlignRight mean the physical sides, so right-to-left
        // text sits at the right edge instead of having the sides swapped.
        QTextDocument* document = static_cast<QPlainTextEdit*>(b.Widget.data())->document();
        QTextOption option = document->defaultTextOption();
        option.setTextDirection(direction);
        option.setAlignment(Qt::AlignAbsolute |
                            (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
        document->setDefaultTextOption(option);
    }
    void Update(TViewImpl&, TBound& b, TViewPropertyId p) const override {
        auto& model = static_cast<TCustomMemo&>(*b.Control);
        auto* memo = static_cast<QPlainTextEdit*>(b.Widget.data());
        switch (p) {
        case vpLines: {
            // One trailing newline is chopped: "a\nb\n" shows as "a\nb", while "a\n\n" keeps one
            // empty last line.
            QString shown = QLines(model.Lines()->Text());
            if (shown.endsWith(QLatin1Char('\n'))) {
                shown.chop(1);
            }
            // Compared first because setPlainText clears the undo history and emits textChanged.
            if (memo->toPlainText() != shown) {
                memo->setPlainText(shown);
            }
            break;
        }
        case vpReadOnly:
            memo->setReadOnly(model.ReadOnly());
            break;
        case vpWordWrap:
            memo->setLineWrapMode(model.WordWrap() ? QPlainTextEdit::WidgetWidth
                                                   : QPlainTextEdit::NoWrap);
            break;
        case vpScrollBars: {
            // Only ssHorizontal/ssBoth and ssVertical/ssBoth force a bar on. Every other style,
            // ssNone included, still shows bars as needed.
            const TScrollStyle s = model.ScrollBars();
            memo->setHorizontalScrollBarPolicy(
                s == ssHorizontal || s == ssBoth ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
            memo->setVerticalScrollBarPolicy(
                s == ssVertical || s == ssBoth ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
            break;
        }
        default:
            break;
        }
    }
};

class TImageAdapter final : public TControlAdapter {
public:
    TImageAdapter() : TControlAdapter(TKind::Image) {}

    QWidget* Create(TViewImpl&, TBound&, QWidget* parent) const override {
        return new QLabel(parent);
    }
    void Update(TViewImpl&, TBound& b, TViewPropertyId p) const override {
        // Only these three properties matter, and each rebuilds the pixmap, scaling and alignment
        // together.
        if (p != vpPicture && p != vpCenter && p != vpStretch) {
            return;
        }
        auto& image = static_cast<TImage&>(*b.Control);
        QLabel* label = LabelOf(b);
        // Empty data leaves a null pixmap, which clears the label's picture.
        QPixmap pixmap;
        const String& data = image.Picture()->Icon()->Data();
        if (!data.empty()) {
            pixmap.loadFromData(reinterpret_cast<const uchar*>(data.data()),
                                static_cast<uint>(data.size()));
        }
        label->setPixmap(pixmap);
        // Stretch scales the picture to fill the label. Center centres it, and otherwise it sits
        // at the top left.
        label->setScaledContents(image.Stretch());
        label->setAlignment(image.Center() ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
    }
};

} // namespace

const TControlAdapter& LabelAdapter() {
    return TheAdapter<TLabelAdapter>();
}

const TControlAdapter& StaticTextAdapter() {
    return TheAdapter<TStaticTextAdapter>();
}

const TControlAdapter& PanelAdapter() {
    return TheAdapter<TPanelAdapter>();
}

const TControlAdapter& EditAdapter() {
    return TheAdapter<TEditAdapter>();
}

const TControlAdapter& MemoAdapter() {
    return TheAdapter<TMemoAdapter>();
}

const TControlAdapter& ImageAdapter() {
    return TheAdapter<TImageAdapter>();
}

} // namespace xo::gui
