// Data grids: a grid of dataset rows whose columns are described by TColumn items.
#pragma once

#include "platform/Collections.h"
#include "platform/Controls.h"
#include "platform/ListValue.h"

namespace xo {

class TColumn;

// The title of a grid column. Its caption is its own once one is assigned (even an empty one),
// else the column's field name; only a caption of its own is stored.
class TColumnTitle : public TPersistent {
    XO_CLASS(TColumnTitle, TPersistent)

    explicit TColumnTitle(TColumn* column) : FColumn(column) {}

    TColumn* Column() const { return FColumn; }
    TPersistent* GetOwner() const override;

    // The caption the grid shows.
    String Caption() const;
    void SetCaption(const String& caption);
    // True once a caption of its own was assigned.
    bool IsCaptionStored() const { return FHasCaption; }
    // Drops the own caption: the title shows the default again.
    void RestoreDefaults();
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment alignment);

    void Assign(TPersistent* source) override;

private:
    TColumn* FColumn;
    String FCaption;
    TAlignment FAlignment = taLeftJustify;
    bool FHasCaption = false;
};

class TColumn : public TCollectionItem {
    XO_CLASS(TColumn, TCollectionItem)

    explicit TColumn(TCollection* collection);
    ~TColumn() override;

    const String& FieldName() const { return FFieldName; }
    void SetFieldName(const String& fieldName);
    // Owned, never null; SetTitle copies.
    TColumnTitle* Title() const { return FTitle; }
    void SetTitle(TColumnTitle* title);
    int Width() const { return FWidth; }
    void SetWidth(int width);
    bool Visible() const { return FVisible; }
    void SetVisible(bool visible);

    void Assign(TPersistent* source) override;

private:
    friend class TColumnTitle;
    void TitleChanged() { Changed(); }

    TColumnTitle* FTitle;
    String FFieldName;
    int FWidth = 64;
    bool FVisible = true;
};

// The view hears of a change as vcList "Columns" of the grid. Its list value (IListValue) is the
// columns' title captions.
class TDBGridColumns : public TControlCollection<TColumn>, public IListValue {
    XO_CLASS(TDBGridColumns, TCollection)

    explicit TDBGridColumns(TControl* owner) : TControlCollection(owner, "Columns") {}

    String ListValue() const override;
    void SetListValue(std::string_view Value) override;
};

class TCustomDBGrid : public TWinControl {
    XO_CLASS(TCustomDBGrid, TWinControl)

    explicit TCustomDBGrid(TComponent* owner);
    ~TCustomDBGrid() override;

    // Owned, never null; SetColumns copies.
    TDBGridColumns* Columns() const { return FColumns; }
    void SetColumns(TDBGridColumns* columns);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool readOnly);

private:
    TDBGridColumns* FColumns;
    bool FReadOnly = false;
};

class TDBGrid : public TCustomDBGrid {
    XO_CLASS(TDBGrid, TCustomDBGrid)
    explicit TDBGrid(TComponent* owner) : TCustomDBGrid(owner) {}
};

} // namespace xo
