// Menus: TMenuItem (an entry, itself holding entries), TMainMenu (a form's menu bar) and
// TPopupMenu (a menu raised on demand).
//
// As with controls, the owner of a menu item (usually the form) and the item that holds it are
// distinct. An item destroys the items it holds unless their owner is being destroyed (which frees
// them), and an item that is destroyed leaves the item that holds it.
//
// Radio items: checking an item whose RadioItem is set unchecks the other radio items of the same
// GroupIndex held by the same parent item, so that at most one of them is checked.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/Classes.h"
#include "platform/View.h"

namespace xo {

// Misuse of menus: an item inserted twice, an index out of range.
XO_DECLARE_EXCEPTION(EMenuError, Exception);

class TMenu;

class TMenuItem : public TComponent {
    XO_CLASS(TMenuItem, TComponent)

    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;
    void BeforeDestruction() override;

    const String& Caption() const { return FCaption; }
    void SetCaption(const String& caption);
    const String& Hint() const { return FHint; }
    void SetHint(const String& hint);
    bool Checked() const { return FChecked; }
    void SetChecked(bool checked);
    bool RadioItem() const { return FRadioItem; }
    void SetRadioItem(bool radioItem);
    std::uint8_t GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(std::uint8_t groupIndex);
    // Toggles Checked on every click.
    bool AutoCheck() const { return FAutoCheck; }
    void SetAutoCheck(bool autoCheck);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool enabled);
    bool Visible() const { return FVisible; }
    void SetVisible(bool visible);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int imageIndex);

    // --- the items this one holds ---
    int Count() const { return static_cast<int>(FItems.size()); }
    // The held item at index; EListError "List index out of bounds (%d)" otherwise.
    TMenuItem* Items(int index) const;
    int IndexOf(const TMenuItem* item) const;
    // Appends an item; EMenuError when it is null or already held by an item.
    void Add(TMenuItem* item);
    // Inserts an item before position index (0 to Count); EMenuError "Menu index out of range (%d)"
    // for another index, and as Add for the item.
    void Insert(int index, TMenuItem* item);
    // Takes an item out without destroying it; nothing when this one does not hold it.
    void Remove(TMenuItem* item);
    // Destroys the held item at index.
    void Delete(int index);
    // Destroys every held item.
    void Clear();

    // The item that holds this one, or null.
    TMenuItem* Parent() const { return FParent; }
    // The menu at the top of this item's chain of parents, or null.
    TMenu* GetParentMenu() const;
    // Position in the parent item; -1 without parent.
    int MenuIndex() const;

    bool HasParent() const override { return true; }
    // The parent item, or the menu for an item at the top of a menu.
    TComponent* GetParentComponent() const override;
    // A menu (the item joins its top level) or a menu item; anything else raises EMenuError.
    void SetParentComponent(TComponent* parent) override;
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;

    TNotifyEvent OnClick;
    // Toggles an AutoCheck item, then raises OnClick.
    virtual void Click();

    // Reports a change to the attached view; nothing while the item is being destroyed.
    void Notify(TViewChangeKind kind, TViewProperty property = {});

private:
    friend class TMenu;
    void TurnSiblingsOff();

    TMenuItem* FParent = nullptr;
    TMenu* FMenu = nullptr; // set on the top item of a menu only
    std::vector<TMenuItem*> FItems;
    String FCaption;
    String FHint;
    int FImageIndex = -1;
    std::uint8_t FGroupIndex = 0;
    bool FChecked = false;
    bool FRadioItem = false;
    bool FAutoCheck = false;
    bool FEnabled = true;
    bool FVisible = true;
};

class TMenu : public TComponent {
    XO_CLASS(TMenu, TComponent)

    explicit TMenu(TComponent* owner);
    ~TMenu() override;
    void BeforeDestruction() override;

    // The invisible top item whose entries are the menu's entries: owned by the menu, never null.
    TMenuItem* Items() const { return FItems; }

    // The menu's top items that `root` owns: what a form file nests in the menu.
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;

private:
    TMenuItem* FItems;
};

class TMainMenu : public TMenu {
    XO_CLASS(TMainMenu, TMenu)
    explicit TMainMenu(TComponent* owner) : TMenu(owner) {}
};

class TPopupMenu : public TMenu {
    XO_CLASS(TPopupMenu, TMenu)

    explicit TPopupMenu(TComponent* owner) : TMenu(owner) {}

    // Raised each time the menu is about to open, before the view shows it.
    TNotifyEvent OnPopup;
    // Raises OnPopup, then asks the view to show the menu at the screen position (x, y).
    virtual void Popup(int x = 0, int y = 0);
};

} // namespace xo
