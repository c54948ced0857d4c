// Further controls: panels, splitters, images, radio groups and edits with a label of their own.
#pragma once

#include "platform/Controls.h"
#include "platform/StdCtrls.h"

namespace xo {

class TCustomPanel : public TWinControl {
    XO_CLASS(TCustomPanel, TWinControl)

    explicit TCustomPanel(TComponent* owner);

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment alignment);
    TBevelCut BevelInner() const { return FBevelInner; }
    void SetBevelInner(TBevelCut bevel);
    TBevelCut BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TBevelCut bevel);
    int BevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int width);
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int width);

private:
    int FBevelWidth = 1;
    int FBorderWidth = 0;
    TAlignment FAlignment = taCenter;
    TBevelCut FBevelInner = bvNone;
    TBevelCut FBevelOuter = bvRaised;
};

class TPanel : public TCustomPanel {
    XO_CLASS(TPanel, TCustomPanel)
    explicit TPanel(TComponent* owner) : TCustomPanel(owner) {}
};

// A bar that the user drags to resize the control aligned next to it; laid out by the view.
class TSplitter : public TGraphicControl {
    XO_CLASS(TSplitter, TGraphicControl)

    explicit TSplitter(TComponent* owner);

    int MinSize() const { return FMinSize; }
    void SetMinSize(int minSize);
    bool Beveled() const { return FBeveled; }
    void SetBeveled(bool beveled);

private:
    int FMinSize = 30;
    bool FBeveled = false;
};

class TImage : public TGraphicControl {
    XO_CLASS(TImage, TGraphicControl)

    explicit TImage(TComponent* owner);
    ~TImage() override;

    // Owned, never null; SetPicture copies. Changes reach the view as "Picture".
    TPicture* Picture() const { return FPicture; }
    void SetPicture(TPicture* picture);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool autoSize);
    bool Center() const { return FCenter; }
    void SetCenter(bool center);
    bool Stretch() const { return FStretch; }
    void SetStretch(bool stretch);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool transparent);

private:
    TPicture* FPicture;
    bool FAutoSize = false;
    bool FCenter = false;
    bool FStretch = false;
    bool FTransparent = false;
};

// A group of radio buttons, one per line of Items; ItemIndex is the checked one (see StdCtrls.h
// for how the selection follows changes of the lines). A change of ItemIndex raises OnClick,
// except while loading.
class TCustomRadioGroup : public TCustomGroupBox {
    XO_CLASS(TCustomRadioGroup, TCustomGroupBox)

    explicit TCustomRadioGroup(TComponent* owner);

    // Owned, never null; SetItems copies (and so ends the selection).
    TStrings* Items() const { return FList.Items(); }
    void SetItems(TStrings* items) { FList.Assign(items); }
    int ItemIndex() const { return FList.Index(); }
    void SetItemIndex(int index);
    int Columns() const { return FColumns; }
    void SetColumns(int columns);

    void Loaded() override;

protected:
    void LinesEdited(TControlStrings& lines, TLineEdit edit, int index) override;

private:
    TSelectableItems FList;
    int FColumns = 1;
};

class TRadioGroup : public TCustomRadioGroup {
    XO_CLASS(TRadioGroup, TCustomRadioGroup)
    explicit TRadioGroup(TComponent* owner) : TCustomRadioGroup(owner) {}
};

// The label of a labeled edit: a sub-component owned by the edit, placed beside it in the edit's
// parent. Its Name is "SubLabel".
class TBoundLabel : public TCustomLabel {
    XO_CLASS(TBoundLabel, TCustomLabel)
    explicit TBoundLabel(TComponent* owner);
};

enum TLabelPosition : std::uint8_t { lpAbove, lpBelow, lpLeft, lpRight };
const TEnumInfo& LabelPositionEnum();

// An edit with a label of its own (EditLabel), which it creates, owns, places and destroys. The
// label follows the edit's parent, position, visibility and enabled state.
class TCustomLabeledEdit : public TCustomEdit {
    XO_CLASS(TCustomLabeledEdit, TCustomEdit)

    explicit TCustomLabeledEdit(TComponent* owner);

    // The label: owned by the edit; null only once it has been destroyed on its own.
    TBoundLabel* EditLabel() const { return FEditLabel; }
    TLabelPosition LabelPosition() const { return FLabelPosition; }
    void SetLabelPosition(TLabelPosition position);
    int LabelSpacing() const { return FLabelSpacing; }
    void SetLabelSpacing(int spacing);

    void SetParent(TWinControl* parent) override;
    void SetBounds(int left, int top, int width, int height) override;
    void SetVisible(bool visible) override;
    void SetEnabled(bool enabled) override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    void PlaceLabel();

    TBoundLabel* FEditLabel;
    int FLabelSpacing = 3;
    TLabelPosition FLabelPosition = lpAbove;
};

class TLabeledEdit : public TCustomLabeledEdit {
    XO_CLASS(TLabeledEdit, TCustomLabeledEdit)
    explicit TLabeledEdit(TComponent* owner) : TCustomLabeledEdit(owner) {}
};

} // namespace xo
