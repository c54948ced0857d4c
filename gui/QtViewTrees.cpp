// Trees and tables: tree views, list views and data grids.
#include <QHeaderView>
#include <QTableWidget>
#include <QTreeWidget>

#include <algorithm>
#include <vector>

#include "gui/QtViewImpl.h"
#include "platform/ComCtrls.h"
#include "platform/DBGrids.h"

namespace xo::gui {

namespace {

// Brings the items under `parent` (the top level when null) to the nodes from `first` on, and
// their children likewise: rewrites the texts that differ, adds or removes at the end.
void SyncNodes(QTreeWidget& tree, QTreeWidgetItem* parent, TTreeNode* first) {
    // `i` counts the nodes handled at this level. After the loop it equals the number of siblings
    // from `first` on.
    int i = 0;
    for (TTreeNode* node = first; node != nullptr; node = node->GetNextSibling(), ++i) {
        // Recomputed on each pass because appending an item raises the count.
        const int shown = parent != nullptr ? parent->childCount() : tree.topLevelItemCount();
        QTreeWidgetItem* item = nullptr;
        if (i < shown) {
            item = parent != nullptr ? parent->child(i) : tree.topLevelItem(i);
        } else {
            // An item is appended only when `i` equals the shown count, so it lands at index `i`,
            // matching its node.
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
        // A node with no children passes null, which removes all of this item's children.
        SyncNodes(tree, item, node->GetFirstChild());
    }
    // Rows at index `i` and beyond have no node and are deleted from last to first. For example,
    // with 4 shown and 2 nodes, rows 3 and then 2 go. The take calls detach each item and hand it
    // over, so delete frees it along with its children.
    for (int k = (parent != nullptr ? parent->childCount() : tree.topLevelItemCount()) - 1; k >= i;
         --k) {
        delete (parent != nullptr ? parent->takeChild(k) : tree.takeTopLevelItem(k));
    }
}

class TTreeViewAdapter final : public TControlAdapter {
public:
    TTreeViewAdapter() : TControlAdapter(TKind::TreeView) {}

    bool HoldsControls() const override { return false; }
    QWidget* Create(TViewImpl&, TBound& b, QWidget* parent) const override {
        auto* tree = new QTreeWidget(parent);
        tree->setHeaderHidden(true);
        auto* model = static_cast<TCustomTreeView*>(b.Control);
        // With AutoExpand, the newly current item is expanded. `current` is null when no item is
        // current.
        QObject::connect(tree, &QTreeWidget::currentItemChanged, tree,
                         [model](QTreeWidgetItem* current) {
                             if (current != nullptr && model->AutoExpand()) {
                                 current->setExpanded(true);
                             }
                         });
        return tree;
    }
    void Update(TViewImpl&, TBound& b, TViewPropertyId p) const override {
        auto& model = static_cast<TCustomTreeView&>(*b.Control);
        auto* tree = static_cast<QTreeWidget*>(b.Widget.data());
        if (p == vpItems) {
            // Syncs the whole tree from the first root node. A null first node empties the tree.
            SyncNodes(*tree, nullptr, model.Items()->GetFirstNode());
        } else if (p == vpIndent) {
            tree->setIndentation(model.Indent());
        }
    }
};

class TListViewAdapter final : public TControlAdapter {
public:
    TListViewAdapter() : TControlAdapter(TKind::ListView) {}

    bool HoldsControls() const override { return false; }
    QWidget* Create(TViewImpl&, TBound&, QWidget* parent) const override {
        auto* tree = new QTreeWidget(parent);
        // List view rows are flat, so the root shows no expand decorations.
        tree->setRootIsDecorated(false);
        tree->header()->setStretchLastSection(false); // the columns keep their widths
        return tree;
    }
    void Update(TViewImpl&, TBound& b, TViewPropertyId p) const override {
        auto& model = static_cast<TCustomListView&>(*b.Control);
        auto* tree = static_cast<QTreeWidget*>(b.Widget.data());
        if (p == vpColumns) {
            TListColumns& columns = *model.Columns();
            // Keeps at least one column even when the model has none.
            tree->setColumnCount(std::max(1, columns.Count()));
            for (int i = 0; i < columns.Count(); ++i) {
                const QString caption = Q(columns.Items(i)->Caption());
                // A caption or width is written only where it differs from what the header already
                // shows.
                if (tree->headerItem()->text(i) != caption) {
                    tree->headerItem()->setText(i, caption);
                }
                if (tree->columnWidth(i) != columns.Items(i)->Width()) {
                    tree->setColumnWidth(i, columns.Items(i)->Width());
                }
            }
        } else if (p == vpViewStyle) {
            // The header is shown only in vsReport style.
            tree->setHeaderHidden(model.ViewStyle() != vsReport);
        }
    }
};

class TDBGridAdapter final : public TControlAdapter {
public:
    TDBGridAdapter() : TControlAdapter(TKind::DBGrid) {}

    bool HoldsControls() const override { return false; }
    QWidget* Create(TViewImpl&, TBound&, QWidget* parent) const override {
        return new QTableWidget(parent);
    }
    void Update(TViewImpl&, TBound& b, TViewPropertyId p) const override {
        auto& model = static_cast<TCustomDBGrid&>(*b.Control);
        auto* grid = static_cast<QTableWidget*>(b.Widget.data());
        if (p == vpColumns) {
            SyncColumns(model, *grid);
        } else if (p == vpReadOnly) {
            // ReadOnly disables editing. Otherwise a double click starts an edit.
            grid->setEditTriggers(model.ReadOnly() ? QAbstractItemView::NoEditTriggers
                                                   : QAbstractItemView::DoubleClicked);
        }
    }

private:
    // The visible columns, with their titles and widths.
    static void SyncColumns(TCustomDBGrid& model, QTableWidget& grid) {
        // Hidden columns are skipped, so grid column i is the i-th visible column. For example,
        // model columns A (hidden), B, C show as B at 0 and C at 1.
        std::vector<TColumn*> shown;
        for (int i = 0; i < model.Columns()->Count(); ++i) {
            if (model.Columns()->Items(i)->Visible()) {
                shown.push_back(model.Columns()->Items(i));
            }
        }
        // Lowering the count drops the extra columns along with their headers.
        grid.setColumnCount(static_cast<int>(shown.size()));
        for (int i = 0; i < static_cast<int>(shown.size()); ++i) {
            const QString caption = Q(shown[i]->Title()->Caption());
            QTableWidgetItem* header = grid.horizontalHeaderItem(i);
            // A header item is created where none exists yet, and the grid takes ownership of it.
            if (header == nullptr) {
                grid.setHorizontalHeaderItem(i, new QTableWidgetItem(caption));
            } else if (header->text() != caption) {
                header->setText(caption);
            }
            // The width is set on every sync, whether or not it changed.
            grid.setColumnWidth(i, shown[i]->Width());
        }
    }
};

} // namespace

const TControlAdapter& TreeViewAdapter() {
    return TheAdapter<TTreeViewAdapter>();
}

const TControlAdapter& ListViewAdapter() {
    return TheAdapter<TListViewAdapter>();
}

const TControlAdapter& DBGridAdapter() {
    return TheAdapter<TDBGridAdapter>();
}

} // namespace xo::gui
