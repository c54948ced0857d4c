/*
 * Implements the tree view and its node store, list view columns, a status bar with panels, a page
 * control with tab sheets, and a tool bar with buttons. TTreeNodes owns every TTreeNode: it keeps
 * the root vector plus one child vector per node, and it answers absolute indexes from a preorder
 * array that is rebuilt only when needed. Node and structure edits all go through Changed, and an
 * update bracket turns them into one vcList "Items" notification of the view. Tab sheets and their
 * page control keep each other's pointers in step through SetParent, InsertPage and RemovePage.
 * The non-empty XO_PUBLISH blocks list each class's published properties with the defaults its
 * fields start with.
 */
#include "platform/ComCtrls.h"

#include <algorithm>

#include "platform/FormFiles.h"
#include "platform/ListValueImpl.h"

namespace xo {

using namespace controls_detail;

// The names are listed in TViewStyle ordinal order, so name i stands for value i. The
// function-local static is built once, on the first call.
const TEnumInfo& ViewStyleEnum() {
    static const TEnumInfo info("TViewStyle", {"vsIcon", "vsSmallIcon", "vsList", "vsReport"});
    return info;
}

// Names follow TToolButtonStyle ordinal order, tbsButton first.
const TEnumInfo& ToolButtonStyleEnum() {
    static const TEnumInfo info("TToolButtonStyle",
                                {"tbsButton", "tbsCheck", "tbsDropDown", "tbsSeparator",
                                 "tbsDivider"});
    return info;
}

// Names follow TEdgeBorder ordinal order, which is also the bit order of TEdgeBorders.
const TEnumInfo& EdgeBorderEnum() {
    static const TEnumInfo info("TEdgeBorder", {"ebLeft", "ebTop", "ebRight", "ebBottom"});
    return info;
}

namespace {

// Frees a node and everything below it without recursion, so that a deep tree cannot exhaust the
// stack. Returns the number of nodes freed.
int FreeSubtree(TTreeNode* node, std::vector<TTreeNode*>& stack) {
    int freed = 0;
    // The caller's stack is reused across calls so its capacity carries over, and clearing it
    // first makes any leftovers harmless.
    stack.clear();
    stack.push_back(node);
    while (!stack.empty()) {
        TTreeNode* current = stack.back();
        stack.pop_back();
        // Children are pushed before the node is freed, because its child list cannot be read
        // afterwards. The freeing order does not matter, since no node's destructor touches its
        // children.
        for (int i = 0; i < current->Count(); ++i) {
            stack.push_back(current->Item(i));
        }
        current->Free();
        ++freed;
    }
    return freed;
}

} // namespace

// --- TTreeNode ---------------------------------------------------------------------------------

XO_PUBLISH(TTreeNode) {}

TTreeNode::TTreeNode(TTreeNodes* owner) : FOwner(owner) {}

// Children are freed by the tree (FreeSubtree), never by a node's destructor.
TTreeNode::~TTreeNode() = default;

void TTreeNode::SetText(const String& text) {
    // The owner is told only when ChangeValue reports a real change. A text edit leaves the order
    // alone, so Changed is used rather than StructureChanged, and the flattened order stays valid.
    if (ChangeValue(FText, text)) {
        FOwner->Changed();
    }
}

void TTreeNode::SetImageIndex(int index) {
    if (ChangeValue(FImageIndex, index)) {
        FOwner->Changed();
    }
}

TTreeNode* TTreeNode::Item(int index) const {
    if (index < 0 || index >= Count()) {
        throw EListError("List index out of bounds (%d)", index);
    }
    return FChildren[static_cast<size_t>(index)];
}

int TTreeNode::Index() const {
    // This is a linear search in the sibling vector (the roots for a root node), so Index costs
    // O(siblings).
    const std::vector<TTreeNode*>& siblings = FOwner->Siblings(FParent);
    auto it = std::find(siblings.begin(), siblings.end(), this);
    return static_cast<int>(it - siblings.begin());
}

int TTreeNode::Level() const {
    int level = 0;
    // Counts the steps up the parent chain; a child of a root gives 1.
    for (const TTreeNode* p = FParent; p != nullptr; p = p->FParent) {
        ++level;
    }
    return level;
}

int TTreeNode::AbsoluteIndex() const {
    // Flatten rebuilds the preorder array only after a structural change has dropped it. It also
    // rewrites FAbsoluteIndex of every node, which is why the field is read only after this call.
    FOwner->Flatten();
    return FAbsoluteIndex;
}

TTreeNode* TTreeNode::GetNextSibling() const {
    const std::vector<TTreeNode*>& siblings = FOwner->Siblings(FParent);
    auto it = std::find(siblings.begin(), siblings.end(), this);
    // For the last sibling the advanced iterator reaches end, so the result is null.
    if (it == siblings.end() || ++it == siblings.end()) {
        return nullptr;
    }
    return *it;
}

void TTreeNode::Delete() {
    FOwner->Delete(this);
}

void TTreeNode::Assign(TPersistent* source) {
    // Only data fields are copied; the node keeps its place and its own children. The change is
    // reported to this node's owner even when source belongs to another tree.
    if (auto* node = dynamic_cast<TTreeNode*>(source)) {
        FData = node->FData;
        FImageIndex = node->FImageIndex;
        FText = node->FText;
        FOwner->Changed();
        return;
    }
    TPersistent::Assign(source);
}

// --- TTreeNodes --------------------------------------------------------------------------------

XO_PUBLISH(TTreeNodes) {}

TTreeNodes::TTreeNodes(TCustomTreeView* owner) : FOwner(owner) {}

// Destruction frees every node but sends no notification; one stack serves all roots.
TTreeNodes::~TTreeNodes() {
    std::vector<TTreeNode*> stack;
    for (TTreeNode* root : FRoots) {
        FreeSubtree(root, stack);
    }
}

TPersistent* TTreeNodes::GetOwner() const {
    return FOwner;
}

std::vector<TTreeNode*>& TTreeNodes::Siblings(TTreeNode* parent) {
    // A null parent stands for the top level, so root and child insertion share one path.
    return parent != nullptr ? parent->FChildren : FRoots;
}

void TTreeNodes::Flatten() const {
    // The array is rebuilt when it has been invalidated or its size no longer matches FCount.
    // Otherwise the cached order and every node's FAbsoluteIndex are still current.
    if (FFlatValid && FFlat.size() == static_cast<size_t>(FCount)) {
        return;
    }
    FFlat.clear();
    FFlat.reserve(static_cast<size_t>(FCount));
    // Roots go on the stack reversed so the first root is popped first, and each node's children
    // are pushed the same way, which gives preorder. Example: roots R1 and R2, with R1 having
    // children a and b, give R1=0, a=1, b=2, R2=3.
    std::vector<TTreeNode*> stack(FRoots.rbegin(), FRoots.rend());
    while (!stack.empty()) {
        TTreeNode* node = stack.back();
        stack.pop_back();
        node->FAbsoluteIndex = static_cast<int>(FFlat.size());
        FFlat.push_back(node);
        stack.insert(stack.end(), node->FChildren.rbegin(), node->FChildren.rend());
    }
    FFlatValid = true;
}

TTreeNode* TTreeNodes::Item(int absoluteIndex) const {
    // The bound is checked against FCount before Flatten, so a bad index never triggers a rebuild.
    if (absoluteIndex < 0 || absoluteIndex >= FCount) {
        throw EListError("List index out of bounds (%d)", absoluteIndex);
    }
    Flatten();
    return FFlat[static_cast<size_t>(absoluteIndex)];
}

TTreeNode* TTreeNodes::InsertNode(TTreeNode* parent, size_t position, const String& text) {
    // A node of another tree cannot be a parent here: the new node would be counted in this tree
    // while living in the other tree's child vectors.
    if (parent != nullptr && parent->FOwner != this) {
        throw EInvalidOperation("Node '%s' belongs to another tree", parent->FText);
    }
    auto* node = new TTreeNode(this);
    node->FText = text;
    node->FParent = parent;
    std::vector<TTreeNode*>& siblings = Siblings(parent);
    // position must not exceed the sibling count. The public adders pass 0, the current size, or
    // an existing sibling's index.
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(position), node);
    ++FCount;
    // StructureChanged drops the flattened order, because the absolute indexes after the new node
    // all shift by one.
    StructureChanged();
    return node;
}

TTreeNode* TTreeNodes::Add(TTreeNode* sibling, const String& text) {
    TTreeNode* parent = sibling != nullptr ? sibling->FParent : nullptr;
    if (sibling != nullptr && sibling->FOwner != this) {
        throw EInvalidOperation("Node '%s' belongs to another tree", sibling->FText);
    }
    // Passing the sibling count as the position appends after the last sibling.
    return InsertNode(parent, Siblings(parent).size(), text);
}

TTreeNode* TTreeNodes::AddFirst(TTreeNode* sibling, const String& text) {
    if (sibling != nullptr && sibling->FOwner != this) {
        throw EInvalidOperation("Node '%s' belongs to another tree", sibling->FText);
    }
    // Position 0 puts the new node before every sibling of `sibling`, including sibling itself.
    return InsertNode(sibling != nullptr ? sibling->FParent : nullptr, 0, text);
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const String& text) {
    // There is no owner check here, because InsertNode rejects a parent from another tree.
    return InsertNode(parent, parent != nullptr ? parent->FChildren.size() : FRoots.size(), text);
}

TTreeNode* TTreeNodes::AddChildFirst(TTreeNode* parent, const String& text) {
    return InsertNode(parent, 0, text);
}

TTreeNode* TTreeNodes::Insert(TTreeNode* sibling, const String& text) {
    if (sibling == nullptr) {
        // With no sibling the node is appended as the last root, as Add(nullptr) does.
        return InsertNode(nullptr, FRoots.size(), text);
    }
    if (sibling->FOwner != this) {
        throw EInvalidOperation("Node '%s' belongs to another tree", sibling->FText);
    }
    // Inserting at the sibling's own index puts the new node in front and shifts the sibling one
    // place later. Example: siblings [a, b] and Insert(b) give [a, new, b].
    return InsertNode(sibling->FParent, static_cast<size_t>(sibling->Index()), text);
}

void TTreeNodes::Delete(TTreeNode* node) {
    // Deleting null does nothing and sends no notification.
    if (node == nullptr) {
        return;
    }
    if (node->FOwner != this) {
        throw EInvalidOperation("Node '%s' belongs to another tree", node->FText);
    }
    std::vector<TTreeNode*>& siblings = Siblings(node->FParent);
    // The node is unhooked from its sibling vector before FreeSubtree frees it. FCount then drops
    // by the size of the whole subtree, not by one.
    siblings.erase(std::find(siblings.begin(), siblings.end(), node));
    std::vector<TTreeNode*> stack;
    FCount -= FreeSubtree(node, stack);
    StructureChanged();
}

void TTreeNodes::Clear() {
    // An empty tree returns at once, so clearing it sends no notification.
    if (FRoots.empty()) {
        return;
    }
    std::vector<TTreeNode*> stack;
    for (TTreeNode* root : FRoots) {
        FreeSubtree(root, stack);
    }
    // Roots are cleared once all subtrees are freed, so the vector holds no freed pointers after
    // Clear returns.
    FRoots.clear();
    FCount = 0;
    StructureChanged();
}

void TTreeNodes::Assign(TPersistent* source) {
    auto* other = dynamic_cast<TTreeNodes*>(source);
    if (other == nullptr) {
        TPersistent::Assign(source);
        return;
    }
    // Self-assignment must return before Clear, which would otherwise free the very nodes being
    // copied.
    if (other == this) {
        return;
    }
    // The bracket gathers the Clear and every AddChild into one notification at EndUpdate.
    BeginUpdate();
    try {
        Clear();
        // The absolute order lists a parent before its children and siblings in order, so
        // appending each node to its parent's copy rebuilds the tree in one pass.
        std::vector<TTreeNode*> copies(static_cast<size_t>(other->Count()));
        for (int i = 0; i < other->Count(); ++i) {
            // other->Item runs Flatten on the source, which sets FAbsoluteIndex on every source
            // node, so the parent's index read below is current. Example: A(B), C lists A=0, B=1,
            // C=2; at i=1, B's parent A has index 0, and copies[0] already holds A's copy.
            TTreeNode* from = other->Item(i);
            TTreeNode* parent =
                from->FParent != nullptr ? copies[static_cast<size_t>(from->FParent->FAbsoluteIndex)]
                                         : nullptr;
            TTreeNode* copy = AddChild(parent, from->FText);
            copy->FImageIndex = from->FImageIndex;
            copy->FData = from->FData;
            copies[static_cast<size_t>(i)] = copy;
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TTreeNodes::BeginUpdate() {
    ++FUpdateCount;
}

void TTreeNodes::EndUpdate() {
    // An EndUpdate without a matching BeginUpdate is ignored, so the count never goes negative.
    if (FUpdateCount == 0) {
        return;
    }
    // Only the outermost EndUpdate reports, and only when something changed inside the bracket.
    if (--FUpdateCount == 0 && FChangedWhileUpdating) {
        FChangedWhileUpdating = false;
        Changed();
    }
}

void TTreeNodes::StructureChanged() {
    // The flattened order is marked stale before notifying, so a listener that reads Item gets a
    // rebuilt order.
    FFlatValid = false;
    Changed();
}

void TTreeNodes::Changed() {
    // Inside an update bracket the change is only recorded, and EndUpdate reports it once.
    if (FUpdateCount > 0) {
        FChangedWhileUpdating = true;
        return;
    }
    // A tree without a view has no one to notify.
    if (FOwner != nullptr) {
        FOwner->Notify(vcList, "Items");
    }
}

// --- TTreeNodes in form files ------------------------------------------------------------------

namespace {

// Checks a level of Nodes before anything changes: texts, each optionally followed by the list
// of its children.
void CheckNodeLevel(const TFormValue& level) {
    if (level.Kind != TValueKind::List) {
        level.Fail(Format("Property Nodes expects a list, not %s", ValueKindName(level.Kind)));
    }
    // afterText is true right after a text that has no child list yet, so each text can take at
    // most one list. ["a", ["b"], "c"] passes, while a leading list or ["a", ["b"], ["c"]] fails.
    bool afterText = false;
    for (const TFormValue& item : level.Items) {
        if (item.Kind == TValueKind::String) {
            afterText = true;
        } else if (item.Kind == TValueKind::List && afterText) {
            // Nested levels are checked recursively, to any depth.
            CheckNodeLevel(item);
            afterText = false;
        } else if (item.Kind == TValueKind::List) {
            item.Fail("A list of child nodes must follow the text of their node");
        } else {
            item.Fail(
                Format("Property Nodes expects node texts, not %s", ValueKindName(item.Kind)));
        }
    }
}

void AddNodeLevel(TTreeNodes& nodes, TTreeNode* parent, const TFormValue& level) {
    TTreeNode* last = nullptr;
    for (const TFormValue& item : level.Items) {
        if (item.Kind == TValueKind::String) {
            last = nodes.AddChild(parent, item.Text);
        } else {
            // Each list follows a text, as CheckNodeLevel required, so `last` is the node whose
            // children that list's texts become.
            AddNodeLevel(nodes, last, item);
        }
    }
}

// One walk in absolute order (every node before its children): a node's children go into a list
// right after its text, one level deeper.
TFormValue NodesValue(const TTreeNodes& nodes) {
    TFormValue top = TFormValue::OfList({});
    // levels[d] points at the item vector that receives the nodes of depth d.
    std::vector<std::vector<TFormValue>*> levels{&top.Items};
    for (int i = 0; i < nodes.Count(); ++i) {
        const TTreeNode* node = nodes.Item(i);
        // resize drops the deeper levels when the walk climbs back up. A pointer is only ever kept
        // to the Items of a level's last element, and that level grows again only after resize has
        // dropped the pointer, so no push_back invalidates a kept pointer.
        levels.resize(static_cast<size_t>(node->Level()) + 1);
        std::vector<TFormValue>& level = *levels.back();
        level.push_back(TFormValue::OfString(node->Text()));
        if (node->HasChildren()) {
            // Example: A(B), C gives ["A", ["B"], "C"]. A opens a list, B goes into it at depth 1,
            // and C resizes back to depth 0.
            level.push_back(TFormValue::OfList({}));
            levels.push_back(&level.back().Items);
        }
    }
    return top;
}

} // namespace

void TTreeNodes::DefineProperties(TFiler& filer) {
    TPersistent::DefineProperties(filer);
    // Nodes is written from NodesValue, and the last argument is false for an empty tree.
    filer.DefineProperty(
        "Nodes",
        [this](const TFormValue& value) {
            // The whole value is checked first; Clear and the rebuild then run inside InUpdate.
            CheckNodeLevel(value);
            InUpdate(*this, [&] {
                Clear();
                AddNodeLevel(*this, nullptr, value);
            });
        },
        [this] { return NodesValue(*this); }, Count() > 0);
}

// --- TCustomTreeView ---------------------------------------------------------------------------

XO_PUBLISH(TCustomTreeView) {}

// The view creates its TTreeNodes with itself as owner, so node changes reach it as vcList
// "Items"; the destructor frees them.
TCustomTreeView::TCustomTreeView(TComponent* owner)
    : TWinControl(owner), FItems(new TTreeNodes(this)) {
    InitParentFlags(false, clWindow);
    InitBounds(0, 0, 121, 97);
}

TCustomTreeView::~TCustomTreeView() {
    FItems->Free();
}

void TCustomTreeView::SetItems(TTreeNodes* items) {
    // Assign copies the nodes of items, so the caller keeps its own object. Passing this view's
    // own Items changes nothing, because of Assign's self check.
    FItems->Assign(items);
}

void TCustomTreeView::SetAutoExpand(bool autoExpand) {
    SetViewProperty(*this, FAutoExpand, autoExpand, "AutoExpand");
}

void TCustomTreeView::SetIndent(int indent) {
    SetViewProperty(*this, FIndent, indent, "Indent");
}

void TCustomTreeView::SetReadOnly(bool readOnly) {
    SetViewProperty(*this, FReadOnly, readOnly, "ReadOnly");
}

void TCustomTreeView::SetImages(TCustomImageList* images) {
    // The view is notified only when Set reports a different image list.
    if (FImages.Set(images)) {
        Notify(vcProperty, "Images");
    }
}

void TCustomTreeView::Notification(TComponent* component, TOperation operation) {
    TWinControl::Notification(component, operation);
    // When Released reports that the referenced image list went away, the view is told that Images
    // changed.
    if (FImages.Released(component, operation)) {
        Notify(vcProperty, "Images");
    }
}

// The defaults given here, such as Indent 19 and colour clWindow, match the values the class
// starts with.
XO_PUBLISH(TTreeView) {
    PublishBounds(p);
    PublishAlign(p);
    PublishAnchors(p);
    p.Bool("AutoExpand", &TTreeView::AutoExpand, &TTreeView::SetAutoExpand, false);
    PublishBiDiMode(p);
    PublishColor(p, false, clWindow);
    PublishCursor(p);
    p.Bool("Enabled", &TTreeView::Enabled, &TTreeView::SetEnabled, true);
    PublishFont(p);
    PublishHint(p);
    p.Obj<TCustomImageList>("Images", &TTreeView::Images, &TTreeView::SetImages);
    p.Int("Indent", &TTreeView::Indent, &TTreeView::SetIndent, 19);
    p.Obj<TTreeNodes>("Items", &TTreeView::Items, &TTreeView::SetItems);
    PublishParentBiDiMode(p);
    PublishParentColor(p, false);
    PublishParentFont(p);
    PublishShowHint(p);
    p.Bool("ReadOnly", &TTreeView::ReadOnly, &TTreeView::SetReadOnly, false);
    p.Bool("Visible", &TTreeView::Visible, &TTreeView::SetVisible, true);
    PublishOnClick(p);
}

// --- list view ---------------------------------------------------------------------------------

// --- TCaptionedItem ------------------------------------------------------------------------------

XO_PUBLISH(TCaptionedItem) {}

void TCaptionedItem::SetItemCaption(const String& caption) {
    // Changed is called only on a real change, through the collection item's notification.
    if (ChangeValue(FCaption, caption)) {
        Changed();
    }
}

void TCaptionedItem::SetWidth(int width) {
    if (ChangeValue(FWidth, width)) {
        Changed();
    }
}

void TCaptionedItem::SetAlignment(TAlignment alignment) {
    if (ChangeValue(FAlignment, alignment)) {
        Changed();
    }
}

void TCaptionedItem::Assign(TPersistent* source) {
    auto* item = dynamic_cast<TCaptionedItem*>(source);
    // The source must be of this item's class or derived from it. A TListColumn copies from
    // another TListColumn, but a TStatusPanel source falls to TCollectionItem::Assign, although
    // both are TCaptionedItems.
    if (item != nullptr && item->ClassType().InheritsFrom(ClassType())) {
        FCaption = item->FCaption;
        FWidth = item->FWidth;
        FAlignment = item->FAlignment;
        // There is one Changed after all three fields, rather than one per field.
        Changed();
        return;
    }
    TCollectionItem::Assign(source);
}

// The Width default of 50 and the Alignment default of taLeftJustify match TCaptionedItem's field
// initialisers.
XO_PUBLISH(TListColumn) {
    p.Enum("Alignment", AlignmentEnum(), &TListColumn::Alignment, &TListColumn::SetAlignment,
           taLeftJustify);
    p.Str("Caption", &TListColumn::Caption, &TListColumn::SetCaption, true);
    p.Int("Width", &TListColumn::Width, &TListColumn::SetWidth, 50);
}

XO_PUBLISH(TListColumns) {}

XO_PUBLISH(TCustomListView) {}

// The view owns its columns and frees them in its destructor; SetColumns copies into them.
TCustomListView::TCustomListView(TComponent* owner)
    : TWinControl(owner), FColumns(new TListColumns(this)) {
    InitParentFlags(false, clWindow);
    InitBounds(0, 0, 250, 150);
}

TCustomListView::~TCustomListView() {
    FColumns->Free();
}

void TCustomListView::SetColumns(TListColumns* columns) {
    FColumns->Assign(columns);
}

void TCustomListView::SetViewStyle(TViewStyle style) {
    SetViewProperty(*this, FViewStyle, style, "ViewStyle");
}

void TCustomListView::SetReadOnly(bool readOnly) {
    SetViewProperty(*this, FReadOnly, readOnly, "ReadOnly");
}

void TCustomListView::SetRowSelect(bool rowSelect) {
    SetViewProperty(*this, FRowSelect, rowSelect, "RowSelect");
}

XO_PUBLISH(TListView) {
    PublishBounds(p);
    PublishAlign(p);
    PublishAnchors(p);
    PublishBiDiMode(p);
    PublishColor(p, false, clWindow);
    p.Obj<TListColumns>("Columns", &TListView::Columns, &TListView::SetColumns);
    PublishCursor(p);
    p.Bool("Enabled", &TListView::Enabled, &TListView::SetEnabled, true);
    PublishFont(p);
    PublishHint(p);
    PublishParentBiDiMode(p);
    PublishParentColor(p, false);
    PublishParentFont(p);
    PublishShowHint(p);
    p.Bool("ReadOnly", &TListView::ReadOnly, &TListView::SetReadOnly, false);
    p.Bool("RowSelect", &TListView::RowSelect, &TListView::SetRowSelect, false);
    p.Enum("ViewStyle", ViewStyleEnum(), &TListView::ViewStyle, &TListView::SetViewStyle, vsIcon);
    p.Bool("Visible", &TListView::Visible, &TListView::SetVisible, true);
    PublishOnClick(p);
}

// --- status bar --------------------------------------------------------------------------------

XO_PUBLISH(TStatusPanel) {
    p.Enum("Alignment", AlignmentEnum(), &TStatusPanel::Alignment, &TStatusPanel::SetAlignment,
           taLeftJustify);
    p.Str("Text", &TStatusPanel::Text, &TStatusPanel::SetText, true);
    p.Int("Width", &TStatusPanel::Width, &TStatusPanel::SetWidth, 50);
}

XO_PUBLISH(TStatusPanels) {}

// A new status bar aligns to the bottom, which matches the alBottom default published below.
TStatusBar::TStatusBar(TComponent* owner) : TWinControl(owner), FPanels(new TStatusPanels(this)) {
    InitAlign(alBottom);
    InitBounds(0, 0, 200, 19);
}

TStatusBar::~TStatusBar() {
    FPanels->Free();
}

void TStatusBar::SetPanels(TStatusPanels* panels) {
    FPanels->Assign(panels);
}

void TStatusBar::SetSimplePanel(bool simplePanel) {
    SetViewProperty(*this, FSimplePanel, simplePanel, "SimplePanel");
}

void TStatusBar::SetSimpleText(const String& text) {
    SetViewProperty(*this, FSimpleText, text, "SimpleText");
}

void TStatusBar::SetSizeGrip(bool sizeGrip) {
    SetViewProperty(*this, FSizeGrip, sizeGrip, "SizeGrip");
}

XO_PUBLISH(TStatusBar) {
    PublishBounds(p);
    PublishAlign(p, alBottom);
    PublishAnchors(p);
    PublishBiDiMode(p);
    PublishColor(p, true, clBtnFace);
    PublishCursor(p);
    p.Bool("Enabled", &TStatusBar::Enabled, &TStatusBar::SetEnabled, true);
    PublishFont(p);
    PublishHint(p);
    p.Obj<TStatusPanels>("Panels", &TStatusBar::Panels, &TStatusBar::SetPanels);
    PublishParentBiDiMode(p);
    PublishParentColor(p, true);
    PublishParentFont(p);
    PublishShowHint(p);
    p.Bool("SimplePanel", &TStatusBar::SimplePanel, &TStatusBar::SetSimplePanel, false);
    p.Str("SimpleText", &TStatusBar::SimpleText, &TStatusBar::SetSimpleText, true);
    p.Bool("SizeGrip", &TStatusBar::SizeGrip, &TStatusBar::SetSizeGrip, true);
    p.Bool("Visible", &TStatusBar::Visible, &TStatusBar::SetVisible, true);
    PublishOnClick(p);
}

// --- page control ------------------------------------------------------------------------------

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner) {
    InitBounds(0, 0, 200, 150);
}

TTabSheet::~TTabSheet() {
    // A sheet destroyed while still on a page control removes itself, which may hand the active
    // page to a neighbour.
    if (FPageControl != nullptr) {
        FPageControl->RemovePage(this);
    }
}

void TTabSheet::SetPageControl(TPageControl* pageControl) {
    // The page control is the sheet's parent, so moving goes through SetParent, which also keeps
    // the page list in step.
    SetParent(pageControl);
}

int TTabSheet::PageIndex() const {
    if (FPageControl == nullptr) {
        return -1;
    }
    const auto& pages = FPageControl->FPages;
    // This is a linear search in the page control's list.
    return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

void TTabSheet::SetTabVisible(bool visible) {
    SetViewProperty(*this, FTabVisible, visible, "TabVisible");
}

void TTabSheet::SetParent(TWinControl* parent) {
    // Setting the same parent returns early; otherwise RemovePage and InsertPage would move the
    // page to the end of the list.
    if (parent == Parent()) {
        return;
    }
    // The parent changes first. The sheet then leaves its old page control and joins the new one
    // only when the new parent is a TPageControl, so any other parent leaves PageControl null.
    TWinControl::SetParent(parent);
    if (FPageControl != nullptr) {
        FPageControl->RemovePage(this);
    }
    if (auto* pageControl = dynamic_cast<TPageControl*>(parent)) {
        pageControl->InsertPage(this);
    }
}

XO_PUBLISH(TTabSheet) {
    PublishBounds(p);
    PublishBiDiMode(p);
    PublishCaption(p);
    PublishCursor(p);
    p.Bool("Enabled", &TTabSheet::Enabled, &TTabSheet::SetEnabled, true);
    PublishFont(p);
    PublishHint(p);
    PublishParentBiDiMode(p);
    PublishParentFont(p);
    PublishShowHint(p);
    p.Bool("TabVisible", &TTabSheet::TabVisible, &TTabSheet::SetTabVisible, true);
    p.Bool("Visible", &TTabSheet::Visible, &TTabSheet::SetVisible, true);
    PublishOnClick(p);
}

TPageControl::TPageControl(TComponent* owner) : TWinControl(owner) {
    InitBounds(0, 0, 289, 193);
}

TPageControl::~TPageControl() {
    // Pages that outlive the control (their owner frees them later) must not call back.
    for (TTabSheet* page : FPages) {
        // Nulling the back pointers stops each sheet's destructor and SetParent from calling
        // RemovePage on this control.
        page->FPageControl = nullptr;
    }
    FPages.clear();
    FActivePage = nullptr;
}

TTabSheet* TPageControl::Pages(int index) const {
    if (index < 0 || index >= PageCount()) {
        throw EListError("List index out of bounds (%d)", index);
    }
    return FPages[static_cast<size_t>(index)];
}

void TPageControl::SetActivePage(TTabSheet* page) {
    if (page == FActivePage) {
        return;
    }
    // Null is accepted and clears the active page; a sheet of another control, or of none, throws.
    if (page != nullptr && page->FPageControl != this) {
        throw EInvalidOperation("Tab sheet '%s' is not a page of '%s'", page->Name(), Name());
    }
    FActivePage = page;
    Notify(vcProperty, "ActivePage");
}

int TPageControl::ActivePageIndex() const {
    return FActivePage != nullptr ? FActivePage->PageIndex() : -1;
}

void TPageControl::SetActivePageIndex(int index) {
    // Pages throws for an out-of-range index, so -1 cannot clear the active page through this
    // setter.
    SetActivePage(Pages(index));
}

void TPageControl::InsertPage(TTabSheet* page) {
    // New pages go to the end, and the first page added becomes active.
    FPages.push_back(page);
    page->FPageControl = this;
    if (FActivePage == nullptr) {
        SetActivePage(page);
    }
}

void TPageControl::RemovePage(TTabSheet* page) {
    auto it = std::find(FPages.begin(), FPages.end(), page);
    // A page that is not in the list is ignored, so removing it twice has no effect.
    if (it == FPages.end()) {
        return;
    }
    size_t at = static_cast<size_t>(it - FPages.begin());
    FPages.erase(it);
    page->FPageControl = nullptr;
    if (page == FActivePage) {
        FActivePage = nullptr;
        // After erase, index `at` holds the page that followed the removed one, and when the last
        // page went, min picks the new last. Example: with pages P0, P1, P2 and P2 active, at=2
        // leaves two pages and min(2, 1) = 1 gives P1; with P1 active, index 1 now holds P2.
        if (!FPages.empty() && !HasState(csDestroying)) {
            SetActivePage(FPages[std::min(at, FPages.size() - 1)]);
        } else {
            Notify(vcProperty, "ActivePage");
        }
    }
}

XO_PUBLISH(TPageControl) {
    PublishBounds(p);
    p.Obj<TTabSheet>("ActivePage", &TPageControl::ActivePage, &TPageControl::SetActivePage);
    PublishAlign(p);
    PublishAnchors(p);
    PublishBiDiMode(p);
    PublishCursor(p);
    p.Bool("Enabled", &TPageControl::Enabled, &TPageControl::SetEnabled, true);
    PublishFont(p);
    PublishHint(p);
    PublishParentBiDiMode(p);
    PublishParentFont(p);
    PublishShowHint(p);
    p.Bool("Visible", &TPageControl::Visible, &TPageControl::SetVisible, true);
    PublishOnClick(p);
}

// --- tool bar ----------------------------------------------------------------------------------

TToolButton::TToolButton(TComponent* owner) : TGraphicControl(owner) {
    InitBounds(0, 0, 23, 22);
}

void TToolButton::SetStyle(TToolButtonStyle style) {
    SetViewProperty(*this, FStyle, style, "Style");
}

void TToolButton::SetImageIndex(int index) {
    SetViewProperty(*this, FImageIndex, index, "ImageIndex");
}

void TToolButton::SetDropdownMenu(TPopupMenu* menu) {
    if (FDropdownMenu.Set(menu)) {
        Notify(vcProperty, "DropdownMenu");
    }
}

void TToolButton::SetDown(bool down) {
    SetViewProperty(*this, FDown, down, "Down");
}

bool TToolButton::CheckMenuDropdown() {
    if (!FDropdownMenu) {
        return false;
    }
    // Below the button, in screen coordinates: the positions of its parents add up.
    int x = Left();
    int y = Top() + Height();
    for (const TControl* p = Parent(); p != nullptr; p = p->Parent()) {
        x += p->Left();
        y += p->Top();
    }
    FDropdownMenu->Popup(x, y);
    return true;
}

void TToolButton::Click() {
    // A check button toggles Down before the base Click runs, so click handlers see the new state.
    if (FStyle == tbsCheck) {
        SetDown(!FDown);
    }
    TGraphicControl::Click();
}

void TToolButton::Notification(TComponent* component, TOperation operation) {
    TGraphicControl::Notification(component, operation);
    // When Released reports that the referenced menu went away, the button is told that
    // DropdownMenu changed.
    if (FDropdownMenu.Released(component, operation)) {
        Notify(vcProperty, "DropdownMenu");
    }
}

XO_PUBLISH(TToolButton) {
    PublishBounds(p);
    PublishCaption(p);
    PublishCursor(p);
    p.Bool("Down", &TToolButton::Down, &TToolButton::SetDown, false);
    p.Obj<TPopupMenu>("DropdownMenu", &TToolButton::DropdownMenu, &TToolButton::SetDropdownMenu);
    p.Bool("Enabled", &TToolButton::Enabled, &TToolButton::SetEnabled, true);
    PublishHint(p);
    p.Int("ImageIndex", &TToolButton::ImageIndex, &TToolButton::SetImageIndex, -1);
    PublishShowHint(p);
    p.Enum("Style", ToolButtonStyleEnum(), &TToolButton::Style, &TToolButton::SetStyle,
           tbsButton);
    p.Bool("Visible", &TToolButton::Visible, &TToolButton::SetVisible, true);
    PublishOnClick(p);
}

TToolBar::TToolBar(TComponent* owner) : TWinControl(owner) {
    InitAlign(alTop);
    InitBounds(0, 0, 150, 29);
}

int TToolBar::ButtonCount() const {
    int count = 0;
    for (int i = 0; i < ControlCount(); ++i) {
        // Only children that are TToolButton are counted; other controls on the bar are skipped.
        if (dynamic_cast<TToolButton*>(Controls(i)) != nullptr) {
            ++count;
        }
    }
    return count;
}

TToolButton* TToolBar::Buttons(int index) const {
    // Buttons indexes among tool buttons only: with children [button, label, button], Buttons(1)
    // is the third child. A negative index, or one past the last button, reaches the throw below.
    int seen = 0;
    for (int i = 0; i < ControlCount(); ++i) {
        if (auto* button = dynamic_cast<TToolButton*>(Controls(i))) {
            if (seen++ == index) {
                return button;
            }
        }
    }
    throw EListError("List index out of bounds (%d)", index);
}

void TToolBar::SetFlat(bool flat) {
    SetViewProperty(*this, FFlat, flat, "Flat");
}

void TToolBar::SetAutoSize(bool autoSize) {
    SetViewProperty(*this, FAutoSize, autoSize, "AutoSize");
}

void TToolBar::SetShowCaptions(bool showCaptions) {
    SetViewProperty(*this, FShowCaptions, showCaptions, "ShowCaptions");
}

void TToolBar::SetEdgeBorders(TEdgeBorders borders) {
    // Only the low four bits are kept, one for each TEdgeBorder ordinal 0 to 3. For example, 0x13
    // becomes 0x03, which is left and top.
    borders &= 0x0F;
    SetViewProperty(*this, FEdgeBorders, borders, "EdgeBorders");
}

void TToolBar::SetButtonWidth(int width) {
    SetViewProperty(*this, FButtonWidth, width, "ButtonWidth");
}

void TToolBar::SetButtonHeight(int height) {
    SetViewProperty(*this, FButtonHeight, height, "ButtonHeight");
}

void TToolBar::SetImages(TCustomImageList* images) {
    if (FImages.Set(images)) {
        Notify(vcProperty, "Images");
    }
}

void TToolBar::Notification(TComponent* component, TOperation operation) {
    TWinControl::Notification(component, operation);
    if (FImages.Released(component, operation)) {
        Notify(vcProperty, "Images");
    }
}

XO_PUBLISH(TToolBar) {
    PublishBounds(p);
    PublishAlign(p, alTop);
    PublishAnchors(p);
    p.Bool("AutoSize", &TToolBar::AutoSize, &TToolBar::SetAutoSize, false);
    PublishBiDiMode(p);
    p.Int("ButtonHeight", &TToolBar::ButtonHeight, &TToolBar::SetButtonHeight, 22);
    p.Int("ButtonWidth", &TToolBar::ButtonWidth, &TToolBar::SetButtonWidth, 23);
    PublishCaption(p);
    PublishColor(p, true, clBtnFace);
    PublishCursor(p);
    // The default set 1u << ebTop, the top edge only, matches FEdgeBorders' initial value.
    p.Set("EdgeBorders", EdgeBorderEnum(), &TToolBar::EdgeBorders, &TToolBar::SetEdgeBorders,
          1u << ebTop);
    p.Bool("Enabled", &TToolBar::Enabled, &TToolBar::SetEnabled, true);
    p.Bool("Flat", &TToolBar::Flat, &TToolBar::SetFlat, false);
    PublishFont(p);
    PublishHint(p);
    p.Obj<TCustomImageList>("Images", &TToolBar::Images, &TToolBar::SetImages);
    PublishParentBiDiMode(p);
    PublishParentColor(p, true);
    PublishParentFont(p);
    PublishShowHint(p);
    p.Bool("ShowCaptions", &TToolBar::ShowCaptions, &TToolBar::SetShowCaptions, false);
    p.Bool("Visible", &TToolBar::Visible, &TToolBar::SetVisible, true);
    PublishOnClick(p);
}

} // namespace xo

namespace xo {

String TTreeNodes::ListValue() const {
    // Texts are listed by absolute index, so the walk uses the one cached flattened order rather
    // than rebuilding it.
    return ItemTextsValue(Count(), [&](int i) { return Item(i)->Text(); });
}

void TTreeNodes::SetListValue(std::string_view Value) {
    // Each text is set through SetText, which notifies only for texts that change.
    SetItemTexts(*this, Value, [&](int i, const String& text) { Item(i)->SetText(text); });
}

String TListColumns::ListValue() const {
    // Column captions are listed in collection order.
    return ItemTextsValue(Count(), [&](int i) { return Items(i)->Caption(); });
}

void TListColumns::SetListValue(std::string_view Value) {
    SetItemTexts(*this, Value, [&](int i, const String& text) { Items(i)->SetCaption(text); });
}

} // namespace xo
