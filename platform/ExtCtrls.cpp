/*
 * Implements panels, splitters, images, radio groups and labeled edits, and publishes their
 * properties with defaults. Most setters clamp or compare a value, then pass it to SetViewProperty
 * or Notify under the property's name, so the view hears of each change by name. TCustomRadioGroup
 * hands its lines and selection to a TSelectableItems member, which it informs of the loading
 * state, of line edits and of Loaded. TCustomLabeledEdit creates a TBoundLabel and keeps it beside
 * itself: changes of its bounds, label position or spacing recompute the label's place, and its
 * parent, visibility and enabled state are passed on to the label.
 */
#include "platform/ExtCtrls.h"

namespace xo {

using namespace controls_detail;

const TEnumInfo& LabelPositionEnum() {
    // The names are listed in the declaration order of TLabelPosition, lpAbove through lpRight;
    // the table is built once, on first call.
    static const TEnumInfo info("TLabelPosition", {"lpAbove", "lpBelow", "lpLeft", "lpRight"});
    return info;
}

// --- TCustomPanel ------------------------------------------------------------------------------

XO_PUBLISH(TCustomPanel) {}

TCustomPanel::TCustomPanel(TComponent* owner) : TWinControl(owner) {
    InitBounds(0, 0, 185, 41);
}

void TCustomPanel::SetAlignment(TAlignment alignment) {
    SetViewProperty(*this, FAlignment, alignment, "Alignment");
}

void TCustomPanel::SetBevelInner(TBevelCut bevel) {
    SetViewProperty(*this, FBevelInner, bevel, "BevelInner");
}

void TCustomPanel::SetBevelOuter(TBevelCut bevel) {
    SetViewProperty(*this, FBevelOuter, bevel, "BevelOuter");
}

void TCustomPanel::SetBevelWidth(int width) {
    // Clamped to at least 1 before it is handed on, so 0 or -5 become 1.
    width = width < 1 ? 1 : width;
    SetViewProperty(*this, FBevelWidth, width, "BevelWidth");
}

void TCustomPanel::SetBorderWidth(int width) {
    // Negative widths become 0; 0 itself is allowed.
    width = width < 0 ? 0 : width;
    SetViewProperty(*this, FBorderWidth, width, "BorderWidth");
}

XO_PUBLISH(TPanel) {
    PublishBounds(p);
    PublishAlign(p);
    p.Enum("Alignment", AlignmentEnum(), &TPanel::Alignment, &TPanel::SetAlignment, taCenter);
    PublishAnchors(p);
    p.Enum("BevelInner", BevelCutEnum(), &TPanel::BevelInner, &TPanel::SetBevelInner, bvNone);
    p.Enum("BevelOuter", BevelCutEnum(), &TPanel::BevelOuter, &TPanel::SetBevelOuter, bvRaised);
    p.Int("BevelWidth", &TPanel::BevelWidth, &TPanel::SetBevelWidth, 1);
    PublishBiDiMode(p);
    p.Int("BorderWidth", &TPanel::BorderWidth, &TPanel::SetBorderWidth, 0);
    PublishCaption(p);
    PublishColor(p, true, clBtnFace);
    PublishCursor(p);
    p.Bool("Enabled", &TPanel::Enabled, &TPanel::SetEnabled, true);
    PublishFont(p);
    PublishHint(p);
    PublishParentBiDiMode(p);
    PublishParentColor(p, true);
    PublishParentFont(p);
    PublishShowHint(p);
    p.Bool("Visible", &TPanel::Visible, &TPanel::SetVisible, true);
    PublishOnClick(p);
}

// --- TSplitter ---------------------------------------------------------------------------------

TSplitter::TSplitter(TComponent* owner) : TGraphicControl(owner) {
    // Starts as a 3-by-100 bar aligned left with the horizontal split cursor, matching the alLeft
    // and crHSplit defaults published below.
    InitAlign(alLeft);
    InitCursor(crHSplit);
    InitBounds(0, 0, 3, 100);
}

void TSplitter::SetMinSize(int minSize) {
    // The check compares the unclamped value. With FMinSize already 1, a call with 0 passes the
    // check, stores 1 again and still notifies "MinSize".
    if (minSize != FMinSize) {
        FMinSize = minSize < 1 ? 1 : minSize;
        Notify(vcProperty, "MinSize");
    }
}

void TSplitter::SetBeveled(bool beveled) {
    SetViewProperty(*this, FBeveled, beveled, "Beveled");
}

XO_PUBLISH(TSplitter) {
    PublishBounds(p);
    PublishAlign(p, alLeft);
    p.Bool("Beveled", &TSplitter::Beveled, &TSplitter::SetBeveled, false);
    PublishColor(p, true, clBtnFace);
    PublishCursor(p, crHSplit);
    p.Int("MinSize", &TSplitter::MinSize, &TSplitter::SetMinSize, 30);
    PublishParentColor(p, true);
    p.Bool("Visible", &TSplitter::Visible, &TSplitter::SetVisible, true);
}

// --- TImage ------------------------------------------------------------------------------------

TImage::TImage(TComponent* owner) : TGraphicControl(owner), FPicture(new TPicture) {
    InitBounds(0, 0, 105, 105);
    // The handler captures this; the picture lives only as long as the image, which frees it in
    // its destructor.
    FPicture->OnChange = [this](TObject*) { Notify(vcProperty, "Picture"); };
}

TImage::~TImage() {
    FPicture->Free();
}

void TImage::SetPicture(TPicture* picture) {
    FPicture->Assign(picture);
}

void TImage::SetAutoSize(bool autoSize) {
    SetViewProperty(*this, FAutoSize, autoSize, "AutoSize");
}

void TImage::SetCenter(bool center) {
    SetViewProperty(*this, FCenter, center, "Center");
}

void TImage::SetStretch(bool stretch) {
    SetViewProperty(*this, FStretch, stretch, "Stretch");
}

void TImage::SetTransparent(bool transparent) {
    SetViewProperty(*this, FTransparent, transparent, "Transparent");
}

XO_PUBLISH(TImage) {
    PublishBounds(p);
    PublishAlign(p);
    PublishAnchors(p);
    p.Bool("AutoSize", &TImage::AutoSize, &TImage::SetAutoSize, false);
    p.Bool("Center", &TImage::Center, &TImage::SetCenter, false);
    PublishCursor(p);
    p.Bool("Enabled", &TImage::Enabled, &TImage::SetEnabled, true);
    PublishHint(p);
    PublishShowHint(p);
    p.Obj<TPicture>("Picture", &TImage::Picture, &TImage::SetPicture);
    p.Bool("Stretch", &TImage::Stretch, &TImage::SetStretch, false);
    p.Bool("Transparent", &TImage::Transparent, &TImage::SetTransparent, false);
    p.Bool("Visible", &TImage::Visible, &TImage::SetVisible, true);
    PublishOnClick(p);
}

// --- TCustomRadioGroup -------------------------------------------------------------------------

XO_PUBLISH(TCustomRadioGroup) {}

TCustomRadioGroup::TCustomRadioGroup(TComponent* owner)
    : TCustomGroupBox(owner), FList(this, "Items") {}

void TCustomRadioGroup::SetItemIndex(int index) {
    // Select is told whether the component is still loading. Click runs only when Select returns
    // true.
    if (FList.Select(index, HasState(csLoading))) {
        Click();
    }
}

void TCustomRadioGroup::SetColumns(int columns) {
    // At least one column: 0 or a negative count becomes 1.
    columns = columns < 1 ? 1 : columns;
    SetViewProperty(*this, FColumns, columns, "Columns");
}

void TCustomRadioGroup::Loaded() {
    TCustomGroupBox::Loaded();
    // The list's ApplyPending runs only after the base class has finished loading.
    FList.ApplyPending(false);
}

void TCustomRadioGroup::LinesEdited(TControlStrings& lines, TLineEdit edit, int index) {
    (void)lines;
    // The selection follows each line edit through the list. The lines argument is not needed
    // because the list holds the items itself.
    FList.Follow(edit, index);
}

XO_PUBLISH(TRadioGroup) {
    PublishBounds(p);
    PublishAlign(p);
    PublishAnchors(p);
    PublishBiDiMode(p);
    PublishCaption(p);
    PublishColor(p, true, clBtnFace);
    p.Int("Columns", &TRadioGroup::Columns, &TRadioGroup::SetColumns, 1);
    PublishCursor(p);
    p.Bool("Enabled", &TRadioGroup::Enabled, &TRadioGroup::SetEnabled, true);
    PublishFont(p);
    PublishHint(p);
    p.Obj<TStrings>("Items", &TRadioGroup::Items, &TRadioGroup::SetItems);
    p.Int("ItemIndex", &TRadioGroup::ItemIndex, &TRadioGroup::SetItemIndex, -1);
    PublishParentBiDiMode(p);
    PublishParentColor(p, true);
    PublishParentFont(p);
    PublishShowHint(p);
    p.Bool("Visible", &TRadioGroup::Visible, &TRadioGroup::SetVisible, true);
    PublishOnClick(p);
}

// --- TBoundLabel -------------------------------------------------------------------------------

TBoundLabel::TBoundLabel(TComponent* owner) : TCustomLabel(owner) {
    // Gives the label a fixed name and marks it as a sub-component of the edit that owns it.
    SetName("SubLabel");
    SetSubComponent(true);
}

// Position and parent come from the edit: neither is published.
XO_PUBLISH(TBoundLabel) {
    p.Int("Width", &TBoundLabel::Width, &TBoundLabel::SetWidth);
    p.Int("Height", &TBoundLabel::Height, &TBoundLabel::SetHeight);
    PublishBiDiMode(p);
    PublishCaption(p);
    PublishColor(p, true, clBtnFace);
    PublishFont(p);
    PublishHint(p);
    p.Enum("Layout", TextLayoutEnum(), &TBoundLabel::Layout, &TBoundLabel::SetLayout, tlTop);
    PublishParentBiDiMode(p);
    PublishParentColor(p, true);
    PublishParentFont(p);
    PublishShowHint(p);
    p.Bool("Transparent", &TBoundLabel::Transparent, &TBoundLabel::SetTransparent, false);
    p.Bool("WordWrap", &TBoundLabel::WordWrap, &TBoundLabel::SetWordWrap, false);
    PublishOnClick(p);
}

// --- TCustomLabeledEdit ------------------------------------------------------------------------

XO_PUBLISH(TCustomLabeledEdit) {}

TCustomLabeledEdit::TCustomLabeledEdit(TComponent* owner)
    : TCustomEdit(owner), FEditLabel(new TBoundLabel(this)) {
    // Ties the label to this edit as its focus control, then places it once against the bounds the
    // base edit constructor left.
    FEditLabel->SetFocusControl(this);
    PlaceLabel();
}

void TCustomLabeledEdit::SetLabelPosition(TLabelPosition position) {
    if (position != FLabelPosition) {
        // Stored before PlaceLabel, which reads FLabelPosition. Only a real change re-places the
        // label and notifies the view.
        FLabelPosition = position;
        PlaceLabel();
        Notify(vcProperty, "LabelPosition");
    }
}

void TCustomLabeledEdit::SetLabelSpacing(int spacing) {
    if (spacing != FLabelSpacing) {
        FLabelSpacing = spacing;
        PlaceLabel();
        Notify(vcProperty, "LabelSpacing");
    }
}

void TCustomLabeledEdit::PlaceLabel() {
    // Null once the label was removed on its own (see Notification); then there is nothing to
    // place.
    if (FEditLabel == nullptr) {
        return;
    }
    const TBoundLabel& label = *FEditLabel;
    int left = 0;
    int top = 0;
    switch (FLabelPosition) {
    case lpAbove:
        left = Left();
        // Above: the label's bottom sits FLabelSpacing above the edit. Edit Top 100, label Height
        // 13 and spacing 3 give top 84.
        top = Top() - label.Height() - FLabelSpacing;
        break;
    case lpBelow:
        left = Left();
        top = Top() + Height() + FLabelSpacing;
        break;
    case lpLeft:
        // Left and right center the label vertically by integer division. Edit Height 21 and label
        // Height 13 give Top() + 8 / 2 = Top() + 4.
        left = Left() - label.Width() - FLabelSpacing;
        top = Top() + (Height() - label.Height()) / 2;
        break;
    case lpRight:
        // Right: the label starts FLabelSpacing past the edit's right edge. Left 10, Width 121 and
        // spacing 3 give 134.
        left = Left() + Width() + FLabelSpacing;
        top = Top() + (Height() - label.Height()) / 2;
        break;
    }
    // Only the position changes; the label keeps its own width and height.
    FEditLabel->SetBounds(left, top, label.Width(), label.Height());
}

void TCustomLabeledEdit::SetParent(TWinControl* parent) {
    TCustomEdit::SetParent(parent);
    // The label is skipped while it is being destroyed, so a dying label is not moved into a new
    // parent.
    if (FEditLabel != nullptr && !FEditLabel->HasState(csDestroying)) {
        FEditLabel->SetParent(parent);
    }
}

void TCustomLabeledEdit::SetBounds(int left, int top, int width, int height) {
    // The base bounds are set first because PlaceLabel reads the edit's Left, Top, Width and
    // Height.
    TCustomEdit::SetBounds(left, top, width, height);
    PlaceLabel();
}

void TCustomLabeledEdit::SetVisible(bool visible) {
    TCustomEdit::SetVisible(visible);
    if (FEditLabel != nullptr) {
        FEditLabel->SetVisible(visible);
    }
}

void TCustomLabeledEdit::SetEnabled(bool enabled) {
    TCustomEdit::SetEnabled(enabled);
    if (FEditLabel != nullptr) {
        FEditLabel->SetEnabled(enabled);
    }
}

void TCustomLabeledEdit::Notification(TComponent* component, TOperation operation) {
    TCustomEdit::Notification(component, operation);
    // Clearing the pointer when the label is removed stops later calls from touching it; every
    // other member tests FEditLabel for null first.
    if (operation == opRemove && component != nullptr && component == FEditLabel) {
        FEditLabel = nullptr;
    }
}

XO_PUBLISH(TLabeledEdit) {
    PublishBounds(p);
    PublishAlign(p);
    PublishAnchors(p);
    PublishBiDiMode(p);
    PublishColor(p, false, clWindow);
    PublishCursor(p);
    // Published without a setter: the label is the edit's own object and is never replaced.
    p.Obj<TBoundLabel>("EditLabel", &TLabeledEdit::EditLabel, nullptr);
    p.Bool("Enabled", &TLabeledEdit::Enabled, &TLabeledEdit::SetEnabled, true);
    PublishFont(p);
    PublishHint(p);
    p.Enum("LabelPosition", LabelPositionEnum(), &TLabeledEdit::LabelPosition,
           &TLabeledEdit::SetLabelPosition, lpAbove);
    p.Int("LabelSpacing", &TLabeledEdit::LabelSpacing, &TLabeledEdit::SetLabelSpacing, 3);
    p.Int("MaxLength", &TLabeledEdit::MaxLength, &TLabeledEdit::SetMaxLength, 0);
    PublishParentBiDiMode(p);
    PublishParentColor(p, false);
    PublishParentFont(p);
    PublishShowHint(p);
    p.Bool("ReadOnly", &TLabeledEdit::ReadOnly, &TLabeledEdit::SetReadOnly, false);
    PublishText(p);
    p.Bool("Visible", &TLabeledEdit::Visible, &TLabeledEdit::SetVisible, true);
    p.Event<void(TObject*)>("OnChange", &TLabeledEdit::OnChange);
    PublishOnClick(p);
}

} // namespace xo
