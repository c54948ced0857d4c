// Common controls: tree views, list views, status bars, page controls and tool bars.
#pragma once

#include <vector>

#include "platform/Collections.h"
#include "platform/Controls.h"
#include "platform/ImgList.h"
#include "platform/ListValue.h"
#include "platform/Menus.h"

namespace xo {

class TTreeNodes;
class TCustomTreeView;

// --- tree view ---------------------------------------------------------------------------------

// One node of a tree: a text and the nodes below it. Nodes belong to their TTreeNodes, which
// creates and destroys them; a pointer to a node stays valid until the node is deleted or the
// tree cleared.
class TTreeNode : public TPersistent {
    XO_CLASS(TTreeNode, TPersistent)

    explicit TTreeNode(TTreeNodes* owner);
    ~TTreeNode() override;

    TTreeNodes* Owner() const { return FOwner; }
    const String& Text() const { return FText; }
    void SetText(const String& text);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int index);
    // Application data; not owned.
    void* Data() const { return FData; }
    void SetData(void* data) { FData = data; }

    // The node above, or null for a root node.
    TTreeNode* Parent() const { return FParent; }
    // The nodes directly below.
    int Count() const { return static_cast<int>(FChildren.size()); }
    bool HasChildren() const { return !FChildren.empty(); }
    // The child at index; EListError "List index out of bounds (%d)" otherwise.
    TTreeNode* Item(int index) const;
    // Position among its siblings.
    int Index() const;
    // Depth: 0 for a root node.
    int Level() const;
    // Position in the whole tree (TTreeNodes::Item).
    int AbsoluteIndex() const;
    TTreeNode* GetFirstChild() const { return FChildren.empty() ? nullptr : FChildren.front(); }
    TTreeNode* GetNextSibling() const;

    // Deletes the node and everything below it.
    void Delete();

    // Copies text, image and data (not the position or the children).
    void Assign(TPersistent* source) override;

private:
    friend class TTreeNodes;

    TTreeNodes* FOwner;
    TTreeNode* FParent = nullptr;
    std::vector<TTreeNode*> FChildren;
    String FText;
    void* FData = nullptr;
    int FImageIndex = -1;
    int FAbsoluteIndex = -1; // valid while the owner's flattened order is
};

// The nodes of a tree view. The absolute order lists every node before its children and siblings
// in order; Item and AbsoluteIndex answer from a flattened copy of that order, built on demand in
// one walk and dropped on every structural change, so a whole walk by index stays linear.
//
// The view hears of a change as vcList "Items" of the tree view, once per update bracket.
// Its list value (IListValue) is the texts of all nodes, by absolute index.
class TTreeNodes : public TPersistent, public IListValue {
    XO_CLASS(TTreeNodes, TPersistent)

    explicit TTreeNodes(TCustomTreeView* owner);
    ~TTreeNodes() override;

    String ListValue() const override;
    void SetListValue(std::string_view Value) override;

    TCustomTreeView* Owner() const { return FOwner; }
    TPersistent* GetOwner() const override;

    // All nodes of the tree.
    int Count() const { return FCount; }
    // The node at an absolute index; EListError "List index out of bounds (%d)" otherwise.
    TTreeNode* Item(int absoluteIndex) const;
    // The first root node, or null.
    TTreeNode* GetFirstNode() const { return FRoots.empty() ? nullptr : FRoots.front(); }

    // A new last sibling of `sibling`, or a new last root node when sibling is null.
    TTreeNode* Add(TTreeNode* sibling, const String& text);
    // A new first sibling of `sibling`, or a new first root node when sibling is null.
    TTreeNode* AddFirst(TTreeNode* sibling, const String& text);
    // A new last child of `parent`, or a new last root node when parent is null.
    TTreeNode* AddChild(TTreeNode* parent, const String& text);
    // A new first child of `parent`, or a new first root node when parent is null.
    TTreeNode* AddChildFirst(TTreeNode* parent, const String& text);
    // A new node just before `sibling`, or a new last root node when sibling is null.
    TTreeNode* Insert(TTreeNode* sibling, const String& text);
    // Deletes a node of this tree and everything below it.
    void Delete(TTreeNode* node);
    void Clear();

    // Copies the whole tree of another TTreeNodes; anything else goes to TPersistent.
    void Assign(TPersistent* source) override;
    // Form files store the tree as Nodes: each node's text, followed by the list of its children
    // when it has any (defined with the form files, FormFiles.cpp).
    void DefineProperties(TFiler& filer) override;

    // Changes wait for the outermost EndUpdate to be reported.
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }

private:
    friend class TTreeNode;

    std::vector<TTreeNode*>& Siblings(TTreeNode* parent);
    TTreeNode* InsertNode(TTreeNode* parent, size_t position, const String& text);
    void Flatten() const;
    void StructureChanged();
    void Changed();
    void CopyChildren(const std::vector<TTreeNode*>& from, TTreeNode* to);

    TCustomTreeView* FOwner;
    std::vector<TTreeNode*> FRoots;
    int FCount = 0;
    int FUpdateCount = 0;
    bool FChangedWhileUpdating = false;
    mutable std::vector<TTreeNode*> FFlat;
    mutable bool FFlatValid = true;
};

class TCustomTreeView : public TWinControl {
    XO_CLASS(TCustomTreeView, TWinControl)

    explicit TCustomTreeView(TComponent* owner);
    ~TCustomTreeView() override;

    // Owned, never null; SetItems copies.
    TTreeNodes* Items() const { return FItems; }
    void SetItems(TTreeNodes* items);
    bool AutoExpand() const { return FAutoExpand; }
    void SetAutoExpand(bool autoExpand);
    int Indent() const { return FIndent; }
    void SetIndent(int indent);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool readOnly);
    // The image list of the node images; a reference.
    TCustomImageList* Images() const { return FImages.Get(); }
    void SetImages(TCustomImageList* images);

    void Notification(TComponent* component, TOperation operation) override;

private:
    TTreeNodes* FItems;
    TComponentRef<TCustomImageList> FImages{this};
    int FIndent = 19;
    bool FAutoExpand = false;
    bool FReadOnly = false;
};

class TTreeView : public TCustomTreeView {
    XO_CLASS(TTreeView, TCustomTreeView)
    explicit TTreeView(TComponent* owner) : TCustomTreeView(owner) {}
};

// --- list view ---------------------------------------------------------------------------------

// A collection item with a caption, a width and an alignment: the columns of a list view and the
// panels of a status bar, which publish the caption under their own names (Caption, Text).
class TCaptionedItem : public TCollectionItem {
    XO_CLASS(TCaptionedItem, TCollectionItem)

    explicit TCaptionedItem(TCollection* collection) : TCollectionItem(collection) {}

    int Width() const { return FWidth; }
    void SetWidth(int width);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment alignment);

    // Copies from an item of this item's class (or a descendant); anything else goes to
    // TCollectionItem::Assign.
    void Assign(TPersistent* source) override;

protected:
    const String& ItemCaption() const { return FCaption; }
    void SetItemCaption(const String& caption);

private:
    String FCaption;
    int FWidth = 50;
    TAlignment FAlignment = taLeftJustify;
};

class TListColumn : public TCaptionedItem {
    XO_CLASS(TListColumn, TCaptionedItem)

    explicit TListColumn(TCollection* collection) : TCaptionedItem(collection) {}

    const String& Caption() const { return ItemCaption(); }
    void SetCaption(const String& caption) { SetItemCaption(caption); }
};

// The view hears of a change as vcList "Columns" of the list view. Its list value (IListValue) is
// the columns' captions.
class TListColumns : public TControlCollection<TListColumn>, public IListValue {
    XO_CLASS(TListColumns, TCollection)

    explicit TListColumns(TControl* owner) : TControlCollection(owner, "Columns") {}

    String ListValue() const override;
    void SetListValue(std::string_view Value) override;
};

enum TViewStyle : std::uint8_t { vsIcon, vsSmallIcon, vsList, vsReport };
const TEnumInfo& ViewStyleEnum();

class TCustomListView : public TWinControl {
    XO_CLASS(TCustomListView, TWinControl)

    explicit TCustomListView(TComponent* owner);
    ~TCustomListView() override;

    // Owned, never null; SetColumns copies.
    TListColumns* Columns() const { return FColumns; }
    void SetColumns(TListColumns* columns);
    TViewStyle ViewStyle() const { return FViewStyle; }
    void SetViewStyle(TViewStyle style);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool readOnly);
    bool RowSelect() const { return FRowSelect; }
    void SetRowSelect(bool rowSelect);

private:
    TListColumns* FColumns;
    TViewStyle FViewStyle = vsIcon;
    bool FReadOnly = false;
    bool FRowSelect = false;
};

class TListView : public TCustomListView {
    XO_CLASS(TListView, TCustomListView)
    explicit TListView(TComponent* owner) : TCustomListView(owner) {}
};

// --- status bar --------------------------------------------------------------------------------

class TStatusPanel : public TCaptionedItem {
    XO_CLASS(TStatusPanel, TCaptionedItem)

    explicit TStatusPanel(TCollection* collection) : TCaptionedItem(collection) {}

    const String& Text() const { return ItemCaption(); }
    void SetText(const String& text) { SetItemCaption(text); }
};

// The view hears of a change as vcList "Panels" of the status bar.
class TStatusPanels : public TControlCollection<TStatusPanel> {
    XO_CLASS(TStatusPanels, TCollection)

    explicit TStatusPanels(TControl* owner) : TControlCollection(owner, "Panels") {}
};

class TStatusBar : public TWinControl {
    XO_CLASS(TStatusBar, TWinControl)

    explicit TStatusBar(TComponent* owner);
    ~TStatusBar() override;

    // Owned, never null; SetPanels copies.
    TStatusPanels* Panels() const { return FPanels; }
    void SetPanels(TStatusPanels* panels);
    // Shows SimpleText across the whole bar instead of the panels.
    bool SimplePanel() const { return FSimplePanel; }
    void SetSimplePanel(bool simplePanel);
    const String& SimpleText() const { return FSimpleText; }
    void SetSimpleText(const String& text);
    bool SizeGrip() const { return FSizeGrip; }
    void SetSizeGrip(bool sizeGrip);

private:
    TStatusPanels* FPanels;
    String FSimpleText;
    bool FSimplePanel = false;
    bool FSizeGrip = true;
};

// --- page control ------------------------------------------------------------------------------

class TPageControl;

// A page of a page control; its parent is the page control.
class TTabSheet : public TWinControl {
    XO_CLASS(TTabSheet, TWinControl)

    explicit TTabSheet(TComponent* owner);
    ~TTabSheet() override;

    TPageControl* PageControl() const { return FPageControl; }
    // Moves the page to another page control (its parent), or out of any with null.
    void SetPageControl(TPageControl* pageControl);
    // Position among the pages of its page control; -1 without one.
    int PageIndex() const;
    bool TabVisible() const { return FTabVisible; }
    void SetTabVisible(bool visible);

    void SetParent(TWinControl* parent) override;

private:
    friend class TPageControl;
    TPageControl* FPageControl = nullptr;
    bool FTabVisible = true;
};

class TPageControl : public TWinControl {
    XO_CLASS(TPageControl, TWinControl)

    explicit TPageControl(TComponent* owner);
    ~TPageControl() override;

    int PageCount() const { return static_cast<int>(FPages.size()); }
    // The page at index; EListError "List index out of bounds (%d)" otherwise.
    TTabSheet* Pages(int index) const;
    // The page shown; null only without pages. Setting a page of another page control raises
    // EInvalidOperation. When the active page goes, the next page (or the previous) takes over.
    TTabSheet* ActivePage() const { return FActivePage; }
    void SetActivePage(TTabSheet* page);
    // -1 without pages; EListError for an index out of range.
    int ActivePageIndex() const;
    void SetActivePageIndex(int index);

private:
    friend class TTabSheet;
    void InsertPage(TTabSheet* page);
    void RemovePage(TTabSheet* page);

    std::vector<TTabSheet*> FPages;
    TTabSheet* FActivePage = nullptr;
};

// --- tool bar ----------------------------------------------------------------------------------

enum TToolButtonStyle : std::uint8_t {
    tbsButton,
    tbsCheck,
    tbsDropDown,
    tbsSeparator,
    tbsDivider,
};
const TEnumInfo& ToolButtonStyleEnum();

class TToolButton : public TGraphicControl {
    XO_CLASS(TToolButton, TGraphicControl)

    explicit TToolButton(TComponent* owner);

    TToolButtonStyle Style() const { return FStyle; }
    void SetStyle(TToolButtonStyle style);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int index);
    // The menu a drop-down button opens; a reference.
    TPopupMenu* DropdownMenu() const { return FDropdownMenu.Get(); }
    void SetDropdownMenu(TPopupMenu* menu);
    // The pressed state of a check button.
    bool Down() const { return FDown; }
    void SetDown(bool down);

    // Opens the drop-down menu below the button (its OnPopup first), as the button's arrow does;
    // false when there is none.
    bool CheckMenuDropdown();

    void Click() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    TComponentRef<TPopupMenu> FDropdownMenu{this};
    int FImageIndex = -1;
    TToolButtonStyle FStyle = tbsButton;
    bool FDown = false;
};

enum TEdgeBorder : std::uint8_t { ebLeft, ebTop, ebRight, ebBottom };
// A set of edges: bit n for the edge of ordinal n.
using TEdgeBorders = std::uint8_t;
const TEnumInfo& EdgeBorderEnum();

class TToolBar : public TWinControl {
    XO_CLASS(TToolBar, TWinControl)

    explicit TToolBar(TComponent* owner);

    // The tool buttons among the children, in order.
    int ButtonCount() const;
    TToolButton* Buttons(int index) const;

    bool Flat() const { return FFlat; }
    void SetFlat(bool flat);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool autoSize);
    bool ShowCaptions() const { return FShowCaptions; }
    void SetShowCaptions(bool showCaptions);
    TEdgeBorders EdgeBorders() const { return FEdgeBorders; }
    void SetEdgeBorders(TEdgeBorders borders);
    int ButtonWidth() const { return FButtonWidth; }
    void SetButtonWidth(int width);
    int ButtonHeight() const { return FButtonHeight; }
    void SetButtonHeight(int height);
    // The images of the buttons; a reference.
    TCustomImageList* Images() const { return FImages.Get(); }
    void SetImages(TCustomImageList* images);

    void Notification(TComponent* component, TOperation operation) override;

private:
    TComponentRef<TCustomImageList> FImages{this};
    int FButtonWidth = 23;
    int FButtonHeight = 22;
    TEdgeBorders FEdgeBorders = 1u << ebTop;
    bool FFlat = false;
    bool FAutoSize = false;
    bool FShowCaptions = false;
};

} // namespace xo
