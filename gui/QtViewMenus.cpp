// Menus: a form's main menu as its menu bar, pop-up menus, and an action per menu item, with a
// submenu for an item that has items.
#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <iterator>

#include "gui/QtViewImpl.h"
#include "platform/Forms.h"
#include "platform/Menus.h"

namespace xo::gui {

namespace {

// The action is made checkable for radio items, for auto-check items, or when the item is already
// checked, so a checked plain item still shows its mark.
void ApplyItemCheck(TMenuItem& item, QAction& action) {
    action.setCheckable(item.RadioItem() || item.AutoCheck() || item.Checked());
    action.setChecked(item.Checked());
}

} // namespace

void TViewImpl::ApplyMenuBar(TBound& b) {
    auto& form = static_cast<TCustomForm&>(*b.Control);
    auto* layout = static_cast<QVBoxLayout*>(b.Widget->layout());
    // Every FBars entry that points at the old bar is erased before the bar is detached and
    // deleted, so FBars keeps no pointer to a deleted bar.
    if (b.Bar) {
        for (auto it = FBars.begin(); it != FBars.end();) {
            it = it->second == b.Bar ? FBars.erase(it) : std::next(it);
        }
        layout->setMenuBar(nullptr);
        delete b.Bar.data();
    }
    // A form without a menu ends with no bar.
    if (form.Menu() != nullptr) {
        b.Bar = new QMenuBar(b.Widget);
        layout->setMenuBar(b.Bar);
        // The bar is registered under the menu's root item before SyncItems, so that ContainerOf
        // finds the bar as that item's container.
        FBars[form.Menu()->Items()] = b.Bar;
        SyncItems(*form.Menu()->Items());
    }
}

// Where the actions of `parent`'s items go: a menu bar, a pop-up menu or a submenu.
QWidget* TViewImpl::ContainerOf(TMenuItem& parent, bool create) {
    if (auto bar = FBars.find(&parent); bar != FBars.end()) {
        return bar->second;
    }
    if (auto menu = FMenus.find(&parent); menu != FMenus.end()) {
        return menu->second;
    }
    // With `create` false this call only looks up a container. A root item that has no bar or menu
    // yields null.
    if (!create || parent.Parent() == nullptr) {
        return nullptr; // a top item whose menu has no widget
    }
    QAction* action = EnsureAction(parent);
    // The submenu has no parent widget. It lives in FMenus until ForgetItem passes it to
    // DeleteWidget.
    auto* menu = new QMenu;
    FMenus[&parent] = menu;
    action->setMenu(menu);
    // When the user opens a submenu, the parent item's Click runs as it shows.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [this, &parent] {
        if (ByUser()) {
            Act(&parent, [&parent] { parent.Click(); });
        }
    });
    return menu;
}

QAction* TViewImpl::EnsureAction(TMenuItem& item) {
    // An entry whose pointer has become null is treated as missing, and a new action replaces it.
    if (auto found = FActions.find(&item); found != FActions.end() && found->second) {
        return found->second;
    }
    auto* action = new QAction(FRoot.get());
    // Stored before the property updates and SyncItems run. This lets UpdateItem find it, and when
    // ContainerOf calls EnsureAction for this same item, the existing action is returned instead
    // of a second one.
    FActions[&item] = action;
    QObject::connect(action, &QAction::triggered, action, [this, &item, action] {
        // The click may destroy the action or make ForgetItem erase the entry, so the check state
        // is reapplied only when both are still there.
        QPointer<QAction> guard(action);
        Act(&item, [&item] { item.Click(); });
        if (guard && FActions.count(&item) != 0) {
            ApplyItemCheck(item, *action);
        }
    });
    // vpChecked shares its case with vpRadioItem in UpdateItem, so this list also sets the check
    // state.
    for (TViewPropertyId p : {vpCaption, vpHint, vpEnabled, vpVisible, vpRadioItem}) {
        UpdateItem(item, p);
    }
    if (item.Count() > 0) {
        SyncItems(item);
    }
    return action;
}

void TViewImpl::SyncItems(TMenuItem& parent) {
    // A container is created only when the parent has items. An empty parent without an existing
    // container returns early.
    QWidget* container = ContainerOf(parent, parent.Count() > 0);
    if (container == nullptr) {
        return;
    }
    QList<QAction*> wanted;
    for (int i = 0; i < parent.Count(); ++i) {
        wanted.push_back(EnsureAction(*parent.Items(i)));
    }
    // The actions are rebuilt only when their order or membership differs. For example, a
    // container holding [A,B] with wanted [B,A] has both removed and then re-added as B, A.
    if (container->actions() != wanted) {
        for (QAction* action : container->actions()) {
            container->removeAction(action);
        }
        container->addActions(wanted);
    }
}

void TViewImpl::UpdateItem(TMenuItem& item, TViewPropertyId p) {
    auto found = FActions.find(&item);
    if (found == FActions.end() || !found->second) {
        return;
    }
    QAction& action = *found->second;
    switch (p) {
    case vpCaption:
        // A caption of "-" turns the action into a separator.
        action.setSeparator(item.Caption() == "-");
        action.setText(Q(item.Caption()));
        break;
    case vpHint:
        action.setToolTip(Q(item.Hint()));
        action.setStatusTip(Q(item.Hint()));
        break;
    case vpEnabled:
        action.setEnabled(item.Enabled());
        break;
    case vpVisible:
        action.setVisible(item.Visible());
        break;
    case vpChecked:
    case vpRadioItem:
    case vpGroupIndex: {
        // Radio items show as such when grouped, per parent item and group index.
        QActionGroup* group = nullptr;
        if (item.RadioItem()) {
            // Groups are keyed by (parent, group index). Radio items under one parent that share
            // an index share one group, while the same index under different parents gives
            // separate groups. ExclusiveOptional allows every item to be unchecked.
            auto& slot = FGroups[{item.Parent(), item.GroupIndex()}];
            if (!slot) {
                slot = new QActionGroup(FRoot.get());
                slot->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
            }
            group = slot;
        }
        // A non-radio item gets a null group, which takes it out of any group it was in.
        if (action.actionGroup() != group) {
            action.setActionGroup(group);
        }
        ApplyItemCheck(item, action);
        break;
    }
    default:
        break;
    }
}

QMenu* TViewImpl::EnsurePopup(TPopupMenu& popup) {
    // Keyed by the popup's root item, so ContainerOf finds this menu as that root's container.
    if (auto found = FMenus.find(popup.Items()); found != FMenus.end()) {
        return found->second;
    }
    auto* menu = new QMenu;
    FMenus[popup.Items()] = menu;
    SyncItems(*popup.Items());
    return menu;
}

void TViewImpl::PopupMenu(TPopupMenu& popup, int x, int y) {
    QMenu* menu = EnsurePopup(popup);
    // Synced on every popup, so changes made since creation are shown.
    SyncItems(*popup.Items());
    // When FDropButton is set, the menu opens at that button's bottom-left corner in global
    // coordinates, and `x`, `y` are ignored.
    const QPoint at = FDropButton != nullptr
                          ? FDropButton->mapToGlobal(QPoint(0, FDropButton->height()))
                          : QPoint(x, y);
    menu->popup(at);
}

// The item's action leaves the menus it was in and joins its new parent's, when that has a menu.
void TViewImpl::ReparentItem(TMenuItem& item) {
    if (auto found = FActions.find(&item); found != FActions.end() && found->second) {
        // The action is removed from every widget that holds it, bars and menus alike.
        for (QObject* holder : found->second->associatedObjects()) {
            if (auto* widget = qobject_cast<QWidget*>(holder)) {
                widget->removeAction(found->second);
            }
        }
    }
    // The new parent is synced only if it already has a container or an action, so moving an item
    // under one that was never shown creates no widgets.
    if (item.Parent() != nullptr &&
        (ContainerOf(*item.Parent(), false) != nullptr || FActions.count(item.Parent()) != 0)) {
        SyncItems(*item.Parent());
    }
}

void TViewImpl::ForgetItem(TMenuItem& item) {
    // Children are forgotten first, so their actions and submenus go before the item's own.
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
            // While FActing is nonzero, deletion is deferred with deleteLater. This covers an item
            // forgotten inside its own triggered handler, while its action is still running.
            if (FActing != 0) {
                found->second->deleteLater();
            } else {
                delete found->second.data();
            }
        }
        FActions.erase(found);
    }
    // Groups whose parent key is this item are dropped from FGroups.
    for (auto it = FGroups.begin(); it != FGroups.end();) {
        it = it->first.first == &item ? FGroups.erase(it) : std::next(it);
    }
}

} // namespace xo::gui
