// Datasets: a cursor over the rows of a table, its field definitions and fields, row location by
// key values, and the edit/insert/browse states of a row being changed.
//
// TDataSet is the abstract cursor; TCustomTable is a table of rows in a defined order (each row
// has an order key that grows with every appended row) whose storage a descendant supplies:
// the engine tables of platform/db (TSQLiteTable, TPgTable) and in-memory tables in tests. No
// engine is linked here.
//
// Errors are EDatabaseError with the platform's texts: "Cannot perform this operation on a closed
// dataset", "Cannot perform this operation on an open dataset", "Dataset not in edit or insert
// mode", "Field '%s' not found", and the engine's own messages for what the engine refuses.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/Classes.h"

namespace xo {

XO_DECLARE_EXCEPTION(EDatabaseError, Exception);

inline constexpr const char* SDataSetClosed = "Cannot perform this operation on a closed dataset";
inline constexpr const char* SDataSetOpen = "Cannot perform this operation on an open dataset";
inline constexpr const char* SNotEditing = "Dataset not in edit or insert mode";
inline constexpr const char* SFieldNotFound = "Field '%s' not found";
inline constexpr const char* SDataSetEmpty = "Cannot perform this operation on an empty dataset";

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

enum TLocateOption : unsigned { loCaseInsensitive = 1u << 0, loPartialKey = 1u << 1 };
using TLocateOptions = unsigned;

// The key values of Locate, one per key field, in the order of the key fields.
using TVariantArray = std::vector<String>;
inline TVariantArray VarArrayOf(std::initializer_list<String> values) { return values; }

// A field value: empty for NULL.
using TFieldValue = std::optional<String>;
using TRowValues = std::vector<TFieldValue>;

enum TFieldType { ftUnknown, ftString, ftInteger, ftFloat, ftBlob };

class TFieldDef {
public:
    TFieldDef(String name, TFieldType dataType) : FName(std::move(name)), FDataType(dataType) {}
    const String& Name() const { return FName; }
    TFieldType DataType() const { return FDataType; }

private:
    String FName;
    TFieldType FDataType;
};

// The columns of an open dataset, in table order.
class TFieldDefs {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    const TFieldDef& Items(int index) const;
    // The definition of that name, letters compared without regard to case (non-ASCII letters
    // included); null when none.
    const TFieldDef* Find(std::string_view name) const;
    // The index of that name as Find compares, or -1.
    int IndexOf(std::string_view name) const;
    void Add(const String& name, TFieldType dataType) { FItems.emplace_back(name, dataType); }
    void Clear() { FItems.clear(); }

private:
    std::vector<TFieldDef> FItems;
};

class TDataSet;

// One column of the current row. Fields exist while the dataset is open; every read and write
// goes to the dataset's current row (its edit buffer in the edit and insert states).
class TField {
public:
    TField(TDataSet* dataSet, int index, String fieldName)
        : FDataSet(dataSet), FIndex(index), FFieldName(std::move(fieldName)) {}

    const String& FieldName() const { return FFieldName; }
    int Index() const { return FIndex; }
    // The text of the value; empty text for NULL. Raises on a dataset without a current row.
    String AsString() const;
    // Only in the edit and insert states ("Dataset not in edit or insert mode").
    void SetAsString(const String& value);
    bool IsNull() const;
    // Sets the value to NULL (edit and insert states only).
    void Clear();

private:
    TDataSet* FDataSet;
    int FIndex;
    String FFieldName;
};

// One condition of a row filter: the field's text equals one of Values exactly (letter case
// included), or, with OrNull, the field is NULL.
struct TFieldFilter {
    String FieldName;
    std::vector<String> Values;
    bool OrNull = false;
};
// All conditions must hold.
using TRowFilter = std::vector<TFieldFilter>;

class TDataSet : public TComponent {
    XO_CLASS(TDataSet, TComponent)

    explicit TDataSet(TComponent* owner);
    ~TDataSet() override;

    // True opens the dataset (at its first row), False closes it, cancelling a pending edit. While
    // the dataset is being loaded from a form file, the value is applied by Loaded.
    bool Active() const { return FState != dsInactive; }
    void SetActive(bool value);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    TDataSetState State() const { return FState; }

    // The field definitions: filled on opening, kept after closing (until the next open).
    const TFieldDefs& FieldDefs() const { return FFieldDefs; }
    // Fills the field definitions of a closed dataset that has none yet, by opening its storage
    // and closing it again (its errors propagate); the dataset stays closed.
    void UpdateFieldDefs();
    int FieldCount() const { return static_cast<int>(FFields.size()); }
    TField* Fields(int index) const;
    // The field of that name (letters compared without regard to case) or null.
    TField* FindField(std::string_view name) const;
    // The same; raises "Field '%s' not found" when there is none (always on a closed dataset).
    TField* FieldByName(std::string_view name) const;

    // Row iteration; all raise "Cannot perform this operation on a closed dataset" when closed. A
    // pending edit is posted first (as every move does).
    void First();
    void Next();
    // True when there is no current row (an empty table, or moved past the last row).
    bool Eof() const { return !HasCurrentRow(); }

    // Makes the first row in table order whose key fields (names separated by ";") equal the key
    // values the current row and answers True; answers False (the current row may have moved)
    // when none does. loCaseInsensitive compares without regard to letter case (non-ASCII letters
    // included); a NULL field equals no value. A pending edit is posted first. An unknown field
    // raises "Field '%s' not found"; a count of values that differs from the count of fields
    // raises EDatabaseError.
    virtual bool Locate(std::string_view keyFields, const TVariantArray& keyValues,
                        TLocateOptions options);

    // Edit the current row (on an empty dataset: Append). Append: a new row, current, all fields
    // NULL, in the insert state. Post stores the row (in the insert state the new row stays
    // current; in the edit state only fields given a value other than the one they hold are
    // written); on failure the state and the buffer stay as they were, so Cancel can follow.
    // Cancel drops the changes and returns to the browse state.
    void Edit();
    void Append();
    void Post();
    void Cancel();
    // Deletes the current row; the next row becomes current (Eof when it was the last).
    void Delete();

    // A transaction around many changes, where the engine has them (the base: nothing). Commit
    // and Rollback end the transaction whatever happens: when the engine cannot commit, the
    // changes are rolled back and the error raised.
    virtual void StartTransaction() {}
    virtual void Commit() {}
    virtual void Rollback() {}
    // True while a transaction is under way on the dataset's connection, begun by
    // StartTransaction or by a statement of the application.
    virtual bool InTransaction() const { return false; }
    // A nested transaction inside the one under way: StartSavepoint marks the point,
    // ReleaseSavepoint keeps the changes since (they commit or roll back with the transaction),
    // RollbackToSavepoint takes them back and leaves the transaction under way. Savepoints nest;
    // each release or roll-back ends the latest.
    virtual void StartSavepoint() {}
    virtual void ReleaseSavepoint() {}
    virtual void RollbackToSavepoint() {}

    // Optional services, answered by engines that can do better than a cursor scan; each answers
    // False when the dataset does not offer it (the caller then scans).
    //
    // Calls `row` with the values of `fields` for every row that passes the filter, in table order.
    // A pending edit is posted first. Raises on a closed dataset.
    virtual bool SelectRows(const TRowFilter& filter, const std::vector<String>& fields,
                            const std::function<void(const TRowValues&)>& row) {
        (void)filter, (void)fields, (void)row;
        return false;
    }
    // Deletes every row that passes the filter. A pending edit is posted first. Raises on a closed
    // dataset.
    virtual bool DeleteRows(const TRowFilter& filter) {
        (void)filter;
        return false;
    }

    void Loaded() override;
    void BeforeDestruction() override;

    // Raises SDataSetClosed when the dataset is closed.
    void CheckActive() const;

protected:
    friend class TField;

    // --- what a descendant provides ---
    // Opens the storage and fills the field definitions; raises on failure (nothing stays open).
    virtual void InternalOpen() = 0;
    virtual void InternalClose() = 0;
    // Cursor moves; each answers whether there is a current row afterwards.
    virtual bool InternalFirst() = 0;
    virtual bool InternalNext() = 0;
    // The values of the current row (only called while there is one).
    virtual const TRowValues& CurrentValues() const = 0;
    // Stores an edited current row: `changed` marks the fields assigned since Edit.
    virtual void InternalUpdate(const TRowValues& values, const std::vector<bool>& changed) = 0;
    // Appends a row (unassigned fields take the table's defaults) and makes it current.
    virtual void InternalInsert(const TRowValues& values, const std::vector<bool>& assigned) = 0;
    // Deletes the current row and makes the next one current; answers whether there is one.
    virtual bool InternalDelete() = 0;

    TFieldDefs& MutableFieldDefs() { return FFieldDefs; }
    bool HasCurrentRow() const { return FHasRow; }
    void SetHasCurrentRow(bool value) { FHasRow = value; }
    // Leaves the edit or insert state by posting (the moves call this first).
    void CheckBrowseMode();
    // The field indexes of a ";"-separated list of names; raises "Field '%s' not found".
    std::vector<int> FieldIndexes(std::string_view names) const;
    // The cursor scan that Locate falls back to.
    bool LocateByScan(const std::vector<int>& fields, const TVariantArray& keyValues,
                      TLocateOptions options);

private:
    const TFieldValue& Value(int index) const;
    void SetValue(int index, TFieldValue value);
    void CreateFields();

    TDataSetState FState = dsInactive;
    TFieldDefs FFieldDefs;
    std::vector<std::unique_ptr<TField>> FFields;
    TRowValues FBuffer;          // edit and insert states
    std::vector<bool> FModified; // edit and insert states
    bool FHasRow = false;
    bool FStreamedActive = false;
};

// The text under which two key values compare equal in Locate: the value itself, or with
// loCaseInsensitive its case folding. A NULL field has a key no value has.
String LocateKey(const TFieldValue& value, TLocateOptions options);

// A table whose rows have an order key, a number that grows with every appended row: rows come in
// the order of their keys, which is the order in which they were appended. The storage supplies
// the rows by key; this class keeps the cursor (rows are fetched in batches as the cursor
// moves), and answers case-insensitive Locate on the key fields from an index of the folded key
// values kept in memory: built by one pass over those columns at the first such Locate after
// opening, kept up to date with the changes made through this table. Rows another client
// appends while the table is open are found by Locate after the next open; rows it changes or
// deletes are checked for when a row is found (the cursor scan then answers). A storage that can
// tell that nobody else changed the table keeps the index from one open to the next, so that
// reopening does not cost a pass over the whole table.
class TCustomTable : public TDataSet {
    XO_CLASS(TCustomTable, TDataSet)

    explicit TCustomTable(TComponent* owner) : TDataSet(owner) {}

    bool Locate(std::string_view keyFields, const TVariantArray& keyValues,
                TLocateOptions options) override;

    struct TRow {
        std::int64_t Key = 0;
        TRowValues Values;
    };

protected:
    // --- what the storage provides; the field definitions are filled by InternalOpen ---
    // Up to `limit` rows whose order key is greater than `after` (all rows when `after` is
    // empty), in key order, with every field.
    virtual std::vector<TRow> FetchRows(std::optional<std::int64_t> after, int limit) = 0;
    // The row of that key, when it exists.
    virtual std::optional<TRow> FetchRow(std::int64_t key) = 0;
    // Calls `row` with the key and the values of `fields` (indexes) of every row in key order.
    virtual void ScanColumns(const std::vector<int>& fields,
                             const std::function<void(std::int64_t, const TRowValues&)>& row) = 0;
    // Stores the fields marked in `which` (the others take the table's defaults); answers the
    // row as stored, with its new order key.
    virtual TRow InsertRow(const TRowValues& values, const std::vector<bool>& which) = 0;
    virtual void UpdateRow(std::int64_t key, const TRowValues& values,
                           const std::vector<bool>& which) = 0;
    virtual void DeleteRow(std::int64_t key) = 0;

    // For descendants that change rows behind the cursor's back (a bulk delete).
    void ForgetLocateIndexes() { FIndexes.clear(); }

    bool InternalFirst() override;
    bool InternalNext() override;
    const TRowValues& CurrentValues() const override { return FBatch[FPos].Values; }
    void InternalUpdate(const TRowValues& values, const std::vector<bool>& changed) override;
    void InternalInsert(const TRowValues& values, const std::vector<bool>& assigned) override;
    bool InternalDelete() override;
    // Descendants call this from their InternalClose. The Locate indexes are kept only when the
    // descendant can tell, at the next InternalOpen, that no other client changed the table
    // meanwhile (it then keeps them, or forgets them).
    void ResetCursor(bool keepLocateIndexes = false);

private:
    struct TLocateIndex {
        std::vector<int> Fields;
        std::unordered_map<String, std::vector<std::int64_t>> Keys; // folded key -> order keys
    };
    String IndexKey(const TLocateIndex& index, const TRowValues& values) const;
    void IndexAdd(std::int64_t key, const TRowValues& values);
    void IndexRemove(std::int64_t key, const TRowValues& values);
    bool ChangesIndexedField(const std::vector<bool>& changed) const;
    bool FetchBatch(std::optional<std::int64_t> after);

    static constexpr int kBatch = 256;
    std::vector<TRow> FBatch;
    size_t FPos = 0;
    std::map<String, TLocateIndex> FIndexes; // by the folded key-field list
};

} // namespace xo
