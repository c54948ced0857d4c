// Lists of lines: combo boxes and list boxes.
#include <QComboBox>
#include <QListWidget>

#include "gui/QtViewImpl.h"
#include "platform/StdCtrls.h"

namespace xo::gui {

namespace {

// Brings a widget's lines to the model's: rewrites the lines that differ, adds or removes at the
// end. A single changed line costs one text.
template <class Get, class Set, class Add, class Remove>
void SyncStrings(const TStrings& lines, int shown, Get get, Set set, Add add, Remove remove) {
    const int count = lines.Count();
    for (int i = 0; i < count; ++i) {
        const QString text = Q(lines.Strings(i));
        // Indices below `shown` line up with rows the widget already has and are compared and
        // rewritten in place; every later model line is appended, so the appended lines keep the
        // model's order after the existing rows.
        if (i < shown) {
            if (get(i) != text) {
                set(i, text);
            }
        } else {
            add(text);
        }
    }
    // Removes from the last shown row down to `count`, so each removal leaves the indices still to
    // be removed unchanged. For example, the model has ["a","b"] and the widget shows
    // ["a","x","c"]: row 1 becomes "b" and row 2 is removed. When `count >= shown` this loop does
    // nothing.
    for (int i = shown - 1; i >= count; --i) {
        remove(i);
    }
}

class TComboBoxAdapter final : public TControlAdapter {
public:
    TComboBoxAdapter() : TControlAdapter(TKind::ComboBox) {}

    bool HoldsControls() const override { return false; }
    QWidget* Create(TViewImpl& view, TBound& b, QWidget* parent) const override {
        auto* combo = new QComboBox(parent);
        auto* model = static_cast<TCustomComboBox*>(b.Control);
        // QComboBox::activated is emitted for the user's choice and not for setCurrentIndex, so no
        // ByUser() check is made here. `view` is captured by reference and must outlive the combo.
        QObject::connect(combo, &QComboBox::activated, combo, [&view, model](int index) {
            view.Act(model, [&] { model->SelectItem(index); });
        });
        return combo;
    }
    void ApplyText(TViewImpl&, TBound& b) const override {
        auto* combo = static_cast<QComboBox*>(b.Widget.data());
        const String& text = b.Control->Text();
        // Only an editable combo shows an edit text. Comparing first leaves an already matching
        // text untouched.
        if (combo->isEditable() && combo->currentText() != Q(text)) {
            combo->setEditText(Q(text));
        }
    }
    void Update(TViewImpl& view, TBound& b, TViewPropertyId p) const override {
        auto& model = static_cast<TCustomComboBox&>(*b.Control);
        auto* combo = static_cast<QComboBox*>(b.Widget.data());
        switch (p) {
        case vpItems:
            SyncStrings(*model.Items(), combo->count(),
                        [combo](int i) { return combo->itemText(i); },
                        [combo](int i, const QString& t) { combo->setItemText(i, t); },
                        [combo](const QString& t) { combo->addItem(t); },
                        [combo](int i) { combo->removeItem(i); });
            break;
        // Has no work of its own and reaches the shared selection update after the switch.
        case vpItemIndex:
            break;
        case vpStyle:
            // Owner-drawn lists show their lines as plain items.
            combo->setEditable(model.Style() == csDropDown || model.Style() == csSimple);
            break;
        // Other properties return before the selection and text are touched.
        default:
            return;
        }
        // Reapplied after an items, index or style change, because editability and the item list
        // both bear on what is current. An ItemIndex of -1 leaves no item current.
        combo->setCurrentIndex(model.ItemIndex());
        ApplyText(view, b);
    }
};

class TListBoxAdapter final : public TControlAdapter {
public:
    TListBoxAdapter() : TControlAdapter(TKind::ListBox) {}

    bool HoldsControls() const override { return false; }
    QWidget* Create(TViewImpl& view, TBound& b, QWidget* parent) const override {
        auto* list = new QListWidget(parent);
        auto* model = static_cast<TCustomListBox*>(b.Control);
        // currentRowChanged is also emitted by setCurrentRow in Update and by removing rows, so
        // the model is changed and clicked only when view.ByUser() holds.
        QObject::connect(list, &QListWidget::currentRowChanged, list, [&view, model](int row) {
            if (view.ByUser()) {
                view.Act(model, [&] {
                    model->SetItemIndex(row);
                    model->Click();
                });
            }
        });
        return list;
    }
    void Update(TViewImpl&, TBound& b, TViewPropertyId p) const override {
        auto& model = static_cast<TCustomListBox&>(*b.Control);
        auto* list = static_cast<QListWidget*>(b.Widget.data());
        if (p == vpItems) {
            // takeItem detaches the row and hands it to the caller, which is why the remove lambda
            // deletes it.
            SyncStrings(*model.Items(), list->count(),
                        [list](int i) { return list->item(i)->text(); },
                        [list](int i, const QString& t) { list->item(i)->setText(t); },
                        [list](const QString& t) { list->addItem(t); },
                        [list](int i) { delete list->takeItem(i); });
            // Set again after syncing, because removing rows can move the current row.
            list->setCurrentRow(model.ItemIndex());
        } else if (p == vpItemIndex) {
            list->setCurrentRow(model.ItemIndex());
        }
    }
};

} // namespace

const TControlAdapter& ComboBoxAdapter() {
    return TheAdapter<TComboBoxAdapter>();
}

const TControlAdapter& ListBoxAdapter() {
    return TheAdapter<TListBoxAdapter>();
}

} // namespace xo::gui
