// Buttons: push buttons, check boxes and radio groups.
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

#include "gui/QtViewImpl.h"
#include "platform/ExtCtrls.h"
#include "platform/StdCtrls.h"

namespace xo::gui {

namespace {

class TButtonAdapter final : public TControlAdapter {
public:
    TButtonAdapter() : TControlAdapter(TKind::Button) {}

    bool HoldsControls() const override { return false; }

    QWidget* Create(TViewImpl& view, TBound& b, QWidget* parent) const override {
        auto* button = new QPushButton(parent);
        // Without auto-default a push button does not become a dialog's default button just
        // because it has focus; only the model's Default, applied in Update, makes it one.
        button->setAutoDefault(false);
        TControl* c = b.Control;
        QObject::connect(button, &QPushButton::clicked, button,
                         [&view, c] { view.Act(c, [c] { c->Click(); }); });
        return button;
    }
    void ApplyText(TViewImpl&, TBound& b) const override {
        static_cast<QPushButton*>(b.Widget.data())->setText(Q(b.Control->Caption()));
    }
    void Update(TViewImpl&, TBound& b, TViewPropertyId p) const override {
        if (p == vpDefault) {
            static_cast<QPushButton*>(b.Widget.data())
                ->setDefault(static_cast<TButton&>(*b.Control).Default());
        }
    }
};

// Maps cbChecked to Qt::Checked and cbGrayed to Qt::PartiallyChecked; any other state gives
// Qt::Unchecked.
void ApplyCheckState(const TCustomCheckBox& model, QCheckBox& box) {
    box.setCheckState(model.State() == cbChecked   ? Qt::Checked
                      : model.State() == cbGrayed ? Qt::PartiallyChecked
                                                  : Qt::Unchecked);
}

class TCheckBoxAdapter final : public TControlAdapter {
public:
    TCheckBoxAdapter() : TControlAdapter(TKind::CheckBox) {}

    bool HoldsControls() const override { return false; }

    QWidget* Create(TViewImpl& view, TBound& b, QWidget* parent) const override {
        auto* box = new QCheckBox(parent);
        auto* model = static_cast<TCustomCheckBox*>(b.Control);
        // AllowGrayed is read once, when the widget is made.
        box->setTristate(model->AllowGrayed());
        // QCheckBox moves to its next state by itself on a click, so after the model's Toggle the
        // widget is set again from the model's State, and both agree even where the model's order
        // of states differs from Qt's. The guard and the Find check skip this when the box or its
        // control is gone after the handler.
        QObject::connect(box, &QCheckBox::clicked, box, [&view, model, box] {
            QPointer<QCheckBox> guard(box);
            view.Act(model, [model] { model->Toggle(); });
            if (guard && view.Find(model) != nullptr) {
                ApplyCheckState(*model, *box);
            }
        });
        return box;
    }
    void ApplyText(TViewImpl&, TBound& b) const override {
        static_cast<QCheckBox*>(b.Widget.data())->setText(Q(b.Control->Caption()));
    }
    void Update(TViewImpl&, TBound& b, TViewPropertyId p) const override {
        if (p == vpState || p == vpChecked) {
            ApplyCheckState(static_cast<TCustomCheckBox&>(*b.Control),
                            *static_cast<QCheckBox*>(b.Widget.data()));
        }
    }
};

class TRadioGroupAdapter final : public TControlAdapter {
public:
    TRadioGroupAdapter() : TControlAdapter(TKind::RadioGroup) {}

    bool HoldsControls() const override { return false; }

    QWidget* Create(TViewImpl& view, TBound& b, QWidget* parent) const override {
        auto* group = new QGroupBox(parent);
        // The grid becomes the group box's layout and is read back through layout() in
        // SyncButtons.
        new QGridLayout(group);
        b.Radios = new QButtonGroup(group);
        // The group is non-exclusive and each radio is non-auto-exclusive, so Qt never checks or
        // unchecks a radio by itself. ApplyChecks checks exactly the button whose id equals
        // ItemIndex, and none when ItemIndex matches no id, for example -1.
        b.Radios->setExclusive(false);
        auto* model = static_cast<TCustomRadioGroup*>(b.Control);
        QObject::connect(b.Radios.data(), &QButtonGroup::idClicked, group,
                         [&view, model](int id) {
                             // A button's id is its item index, so the click selects that item in
                             // the model. The checks are then read back from the model, but only
                             // when the control is still bound.
                             view.Act(model, [&] { model->SetItemIndex(id); });
                             if (TBound* bound = view.Find(model)) {
                                 ApplyChecks(*bound);
                             }
                         });
        return group;
    }
    void ApplyText(TViewImpl&, TBound& b) const override {
        static_cast<QGroupBox*>(b.Widget.data())->setTitle(Q(b.Control->Caption()));
    }
    void Update(TViewImpl&, TBound& b, TViewPropertyId p) const override {
        if (p == vpItems || p == vpColumns) {
            SyncButtons(b);
        } else if (p == vpItemIndex) {
            ApplyChecks(b);
        }
    }

private:
    static void SyncButtons(TBound& b) {
        auto& model = static_cast<TCustomRadioGroup&>(*b.Control);
        auto* group = static_cast<QGroupBox*>(b.Widget.data());
        auto* grid = static_cast<QGridLayout*>(group->layout());
        QList<QAbstractButton*> buttons = b.Radios->buttons();
        const int count = model.Items()->Count();
        // Surplus buttons are deleted from the end, so the remaining ids stay 0 to count-1.
        for (int i = static_cast<int>(buttons.size()) - 1; i >= count; --i) {
            delete buttons[i];
        }
        // Columns is at least 1, and rows is count divided by columns, rounded up. Items fill each
        // column downward: with 7 items in 3 columns, rows is 3 and item 4 goes to row 4%3=1,
        // column 4/3=1.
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
        // New radios start unchecked, so the checks are applied again after every rebuild.
        ApplyChecks(b);
    }

    static void ApplyChecks(TBound& b) {
        auto& model = static_cast<TCustomRadioGroup&>(*b.Control);
        const QList<QAbstractButton*> buttons = b.Radios->buttons();
        for (QAbstractButton* button : buttons) {
            button->setChecked(b.Radios->id(button) == model.ItemIndex());
        }
    }
};

} // namespace

const TControlAdapter& ButtonAdapter() {
    return TheAdapter<TButtonAdapter>();
}

const TControlAdapter& CheckBoxAdapter() {
    return TheAdapter<TCheckBoxAdapter>();
}

const TControlAdapter& RadioGroupAdapter() {
    return TheAdapter<TRadioGroupAdapter>();
}

} // namespace xo::gui
