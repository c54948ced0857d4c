/*
 * Implements the data grid's column model and publishes the grid's properties. Each TColumn owns a
 * TColumnTitle, and the title's setters report back through TitleChanged, so an edit to the title
 * reaches the column's Changed just as an edit to its field name, width or visibility does.
 * TCustomDBGrid owns a TDBGridColumns collection, whose list value maps the title captions to and
 * from one text through ItemTextsValue and SetItemTexts.
 */
#include "platform/DBGrids.h"

#include "platform/ListValueImpl.h"

namespace xo {

using namespace controls_detail;

// --- TColumnTitle ------------------------------------------------------------------------------

XO_PUBLISH(TColumnTitle) {
    p.Enum("Alignment", AlignmentEnum(), &TColumnTitle::Alignment, &TColumnTitle::SetAlignment,
           taLeftJustify);
    p.Str("Caption", &TColumnTitle::Caption, &TColumnTitle::SetCaption)
        .StoredIf([](const TColumnTitle& t) { return t.IsCaptionStored(); });
}

// The owning column serves as the owner; it is null when the title was built without a column,
// which the setters below also allow for.
TPersistent* TColumnTitle::GetOwner() const {
    return FColumn;
}

String TColumnTitle::Caption() const {
    if (FHasCaption) {
        return FCaption;
    }
    // Without a caption of its own, the title falls back to the column's field name: an unset
    // title of a column with FieldName "Price" shows "Price". With no column, the result is an
    // empty string.
    return FColumn != nullptr ? FColumn->FieldName() : String();
}

void TColumnTitle::SetCaption(const String& caption) {
    // An equal caption is skipped only once the title has one of its own. So assigning "Price" to
    // a title that merely shows the field name "Price" still stores it and marks it as its own.
    if (FHasCaption && caption == FCaption) {
        return;
    }
    FCaption = caption;
    FHasCaption = true;
    if (FColumn != nullptr) {
        FColumn->TitleChanged();
    }
}

void TColumnTitle::RestoreDefaults() {
    if (!FHasCaption) {
        return;
    }
    // Clearing the text and the flag together makes Caption fall back to the field name again. A
    // title without a caption of its own returns early and raises no change.
    FCaption.clear();
    FHasCaption = false;
    if (FColumn != nullptr) {
        FColumn->TitleChanged();
    }
}

void TColumnTitle::SetAlignment(TAlignment alignment) {
    if (alignment != FAlignment) {
        FAlignment = alignment;
        if (FColumn != nullptr) {
            FColumn->TitleChanged();
        }
    }
}

void TColumnTitle::Assign(TPersistent* source) {
    // The flag is copied along with the text. A source showing a default caption therefore leaves
    // this title showing its own column's field name, not the source's.
    if (auto* title = dynamic_cast<TColumnTitle*>(source)) {
        FCaption = title->FCaption;
        FHasCaption = title->FHasCaption;
        FAlignment = title->FAlignment;
        if (FColumn != nullptr) {
            FColumn->TitleChanged();
        }
        return;
    }
    // Any source that is not a title goes to the base Assign.
    TPersistent::Assign(source);
}

// --- TColumn -----------------------------------------------------------------------------------

XO_PUBLISH(TColumn) {
    p.Str("FieldName", &TColumn::FieldName, &TColumn::SetFieldName, true);
    p.Obj<TColumnTitle>("Title", &TColumn::Title, &TColumn::SetTitle);
    p.Bool("Visible", &TColumn::Visible, &TColumn::SetVisible, true);
    p.Int("Width", &TColumn::Width, &TColumn::SetWidth, 64);
}

TColumn::TColumn(TCollection* collection)
    : TCollectionItem(collection), FTitle(new TColumnTitle(this)) {}

TColumn::~TColumn() {
    // The title was created in the constructor, so the column frees it here.
    FTitle->Free();
}

void TColumn::SetFieldName(const String& fieldName) {
    if (ChangeValue(FFieldName, fieldName)) {
        Changed();
    }
}

void TColumn::SetTitle(TColumnTitle* title) {
    // Copies the given title's state into the owned title without keeping the pointer. FTitle
    // stays owned and keeps this column as its FColumn.
    FTitle->Assign(title);
}

void TColumn::SetWidth(int width) {
    if (ChangeValue(FWidth, width)) {
        Changed();
    }
}

void TColumn::SetVisible(bool visible) {
    if (ChangeValue(FVisible, visible)) {
        Changed();
    }
}

void TColumn::Assign(TPersistent* source) {
    if (auto* column = dynamic_cast<TColumn*>(source)) {
        FFieldName = column->FFieldName;
        FWidth = column->FWidth;
        FVisible = column->FVisible;
        // The title's Assign already calls TitleChanged, which calls Changed; Changed is then
        // raised once more for the other copied fields.
        FTitle->Assign(column->FTitle);
        Changed();
        return;
    }
    TCollectionItem::Assign(source);
}

// --- TDBGridColumns ----------------------------------------------------------------------------

XO_PUBLISH(TDBGridColumns) {}

// --- TCustomDBGrid -----------------------------------------------------------------------------

XO_PUBLISH(TCustomDBGrid) {}

TCustomDBGrid::TCustomDBGrid(TComponent* owner)
    : TWinControl(owner), FColumns(new TDBGridColumns(this)) {
    InitParentFlags(false, clWindow);
    InitBounds(0, 0, 320, 120);
}

TCustomDBGrid::~TCustomDBGrid() {
    // Frees the collection created in the constructor.
    FColumns->Free();
}

void TCustomDBGrid::SetColumns(TDBGridColumns* columns) {
    FColumns->Assign(columns);
}

void TCustomDBGrid::SetReadOnly(bool readOnly) {
    SetViewProperty(*this, FReadOnly, readOnly, "ReadOnly");
}

XO_PUBLISH(TDBGrid) {
    PublishBounds(p);
    PublishAlign(p);
    PublishAnchors(p);
    PublishBiDiMode(p);
    PublishColor(p, false, clWindow);
    p.Obj<TDBGridColumns>("Columns", &TDBGrid::Columns, &TDBGrid::SetColumns);
    PublishCursor(p);
    p.Bool("Enabled", &TDBGrid::Enabled, &TDBGrid::SetEnabled, true);
    PublishFont(p);
    PublishHint(p);
    PublishParentBiDiMode(p);
    PublishParentColor(p, false);
    PublishParentFont(p);
    PublishShowHint(p);
    p.Bool("ReadOnly", &TDBGrid::ReadOnly, &TDBGrid::SetReadOnly, false);
    p.Bool("Visible", &TDBGrid::Visible, &TDBGrid::SetVisible, true);
    PublishOnClick(p);
}

} // namespace xo

namespace xo {

String TDBGridColumns::ListValue() const {
    // Each column's shown caption, whether its own or the field-name fallback, becomes one item
    // text, in column order.
    return ItemTextsValue(Count(), [&](int i) { return Items(i)->Title()->Caption(); });
}

void TDBGridColumns::SetListValue(std::string_view Value) {
    // Each text handed over is written as the column's own caption. Even a text equal to the field
    // name therefore marks that title as stored.
    SetItemTexts(*this, Value,
                 [&](int i, const String& text) { Items(i)->Title()->SetCaption(text); });
}

} // namespace xo
