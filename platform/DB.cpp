/*
 * Implements the dataset cursor and its row states, and a table cursor that fetches rows in
 * batches by order key. TField reads and writes go through TDataSet::Value and SetValue, which
 * pick the edit buffer, the current row or NULL by state. Moves post a pending edit first, and
 * Post hands the buffer to the descendant's InternalUpdate or InternalInsert. TCustomTable answers
 * exact case-insensitive Locate from in-memory indexes of folded key values. IndexAdd and
 * IndexRemove keep those indexes in step with every insert, update and delete made through the
 * table.
 */
#include "platform/DB.h"

#include <algorithm>

namespace xo {

namespace {

// Returned by reference from Value when there is no row, so it must outlive every caller.
const TFieldValue kNull;

// Splits on ";" and trims each part, keeping empty parts: "a; b;" gives {"a", "b", ""}, and an
// empty list gives one empty name, which FieldByName then rejects.
std::vector<String> SplitFieldNames(std::string_view names) {
    std::vector<String> result;
    size_t start = 0;
    while (true) {
        const size_t end = names.find(';', start);
        result.push_back(Trim(names.substr(start, end == std::string_view::npos ? end : end - start)));
        if (end == std::string_view::npos) {
            return result;
        }
        start = end + 1;
    }
}

// A NULL field never matches. With loPartialKey the key must be a prefix of the field: field
// "Smith" and key "Sm" match, field "Sm" and key "Smith" do not.
bool KeyMatches(const TFieldValue& field, const String& key, TLocateOptions options) {
    if (!field) {
        return false;
    }
    if (options & loPartialKey) {
        const String a = (options & loCaseInsensitive) ? AnsiFoldCase(*field) : *field;
        const String b = (options & loCaseInsensitive) ? AnsiFoldCase(key) : key;
        return a.compare(0, b.size(), b) == 0;
    }
    return (options & loCaseInsensitive) ? AnsiSameText(*field, key) : *field == key;
}

// The length prefix keeps joined parts apart: parts "V1" and "V23" give "2:V13:V23", while "V12"
// and "V3" give "3:V122:V3".
void AppendKeyPart(String& key, const String& part) {
    key += IntToStr(static_cast<std::int64_t>(part.size()));
    key += ':';
    key += part;
}

} // namespace

// --- TFieldDefs ----------------------------------------------------------------------------------

const TFieldDef& TFieldDefs::Items(int index) const {
    if (index < 0 || index >= Count()) {
        throw EListError("List index out of bounds (%d)", index);
    }
    return FItems[static_cast<size_t>(index)];
}

// A linear scan; with duplicate names the first one wins.
int TFieldDefs::IndexOf(std::string_view name) const {
    for (size_t i = 0; i < FItems.size(); ++i) {
        if (AnsiSameText(FItems[i].Name(), name)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

const TFieldDef* TFieldDefs::Find(std::string_view name) const {
    const int index = IndexOf(name);
    return index < 0 ? nullptr : &FItems[static_cast<size_t>(index)];
}

// --- TField --------------------------------------------------------------------------------------

String TField::AsString() const {
    // Gives empty text both for NULL and when the dataset is closed or has no row, since Value
    // then answers kNull.
    const TFieldValue& value = FDataSet->Value(FIndex);
    return value ? *value : String();
}

void TField::SetAsString(const String& value) {
    FDataSet->SetValue(FIndex, value);
}

bool TField::IsNull() const {
    return !FDataSet->Value(FIndex).has_value();
}

void TField::Clear() {
    FDataSet->SetValue(FIndex, std::nullopt);
}

// --- TDataSet ------------------------------------------------------------------------------------

XO_PUBLISH(TDataSet) {}

TDataSet::TDataSet(TComponent* owner) : TComponent(owner) {}

TDataSet::~TDataSet() = default;

void TDataSet::BeforeDestruction() {
    // Close while the most derived class is still whole: closing reaches its storage.
    if (Active()) {
        // The state is cleared before InternalClose so that nothing reads the fields of a
        // half-closed dataset. Errors are swallowed because destruction must go on.
        FState = dsInactive;
        FFields.clear();
        FHasRow = false;
        try {
            InternalClose();
        } catch (...) {
        }
    }
    inherited::BeforeDestruction();
}

void TDataSet::Loaded() {
    inherited::Loaded();
    // Set by SetActive while csLoading, so the dataset opens only after every streamed property is
    // in place.
    if (FStreamedActive) {
        FStreamedActive = false;
        SetActive(true);
    }
}

void TDataSet::SetActive(bool value) {
    if (HasState(csLoading)) {
        FStreamedActive = value;
        return;
    }
    if (value == Active()) {
        return;
    }
    if (value) {
        // Cleared so that InternalOpen refills the definitions rather than appending to the
        // previous ones.
        FFieldDefs.Clear();
        InternalOpen();
        try {
            CreateFields();
            FState = dsBrowse;
            FHasRow = InternalFirst();
        } catch (...) {
            FState = dsInactive;
            FFields.clear();
            FHasRow = false;
            InternalClose();
            throw;
        }
    } else {
        FState = dsInactive;
        FFields.clear();
        // Closing drops a pending edit without posting it.
        FBuffer.clear();
        FModified.clear();
        FHasRow = false;
        InternalClose();
    }
}

void TDataSet::UpdateFieldDefs() {
    if (Active() || FFieldDefs.Count() > 0) {
        return;
    }
    try {
        InternalOpen();
    } catch (...) {
        // Partial definitions are dropped; otherwise the Count() > 0 test would skip the next
        // attempt.
        FFieldDefs.Clear();
        throw;
    }
    InternalClose();
}

void TDataSet::CreateFields() {
    FFields.clear();
    for (int i = 0; i < FFieldDefs.Count(); ++i) {
        // Field i is bound to column i of both the edit buffer and the row values.
        FFields.push_back(std::make_unique<TField>(this, i, FFieldDefs.Items(i).Name()));
    }
}

void TDataSet::CheckActive() const {
    if (!Active()) {
        throw EDatabaseError(SDataSetClosed);
    }
}

TField* TDataSet::Fields(int index) const {
    if (index < 0 || index >= FieldCount()) {
        throw EListError("List index out of bounds (%d)", index);
    }
    return FFields[static_cast<size_t>(index)].get();
}

TField* TDataSet::FindField(std::string_view name) const {
    for (const auto& field : FFields) {
        if (AnsiSameText(field->FieldName(), name)) {
            return field.get();
        }
    }
    return nullptr;
}

TField* TDataSet::FieldByName(std::string_view name) const {
    TField* field = FindField(name);
    if (field == nullptr) {
        throw EDatabaseError(SFieldNotFound, String(name));
    }
    return field;
}

std::vector<int> TDataSet::FieldIndexes(std::string_view names) const {
    std::vector<int> result;
    for (const String& name : SplitFieldNames(names)) {
        result.push_back(FieldByName(name)->Index());
    }
    return result;
}

const TFieldValue& TDataSet::Value(int index) const {
    if (FState == dsEdit || FState == dsInsert) {
        // In the edit and insert states the buffer is read even when there is no stored row (an
        // Append on an empty table).
        return FBuffer[static_cast<size_t>(index)];
    }
    if (FState == dsInactive || !FHasRow) {
        return kNull;
    }
    return CurrentValues()[static_cast<size_t>(index)];
}

void TDataSet::SetValue(int index, TFieldValue value) {
    if (FState != dsEdit && FState != dsInsert) {
        throw EDatabaseError(SNotEditing);
    }
    FBuffer[static_cast<size_t>(index)] = std::move(value);
    // The flag is what Post uses to decide which columns to hand on.
    FModified[static_cast<size_t>(index)] = true;
}

void TDataSet::CheckBrowseMode() {
    CheckActive();
    // If Post raises, the calling move does not happen and the edit stays pending.
    if (FState == dsEdit || FState == dsInsert) {
        Post();
    }
}

void TDataSet::First() {
    CheckBrowseMode();
    FHasRow = InternalFirst();
}

void TDataSet::Next() {
    CheckBrowseMode();
    // At Eof, Next does nothing rather than asking the storage again.
    if (FHasRow) {
        FHasRow = InternalNext();
    }
}

bool TDataSet::Locate(std::string_view keyFields, const TVariantArray& keyValues,
                      TLocateOptions options) {
    CheckBrowseMode();
    return LocateByScan(FieldIndexes(keyFields), keyValues, options);
}

bool TDataSet::LocateByScan(const std::vector<int>& fields, const TVariantArray& keyValues,
                            TLocateOptions options) {
    if (fields.size() != keyValues.size()) {
        throw EDatabaseError("Locate: %d key fields, %d key values", static_cast<int>(fields.size()),
                             static_cast<int>(keyValues.size()));
    }
    // Moves the real cursor, so a failed search leaves the dataset at Eof.
    for (First(); !Eof(); Next()) {
        const TRowValues& row = CurrentValues();
        bool match = true;
        for (size_t i = 0; i < fields.size() && match; ++i) {
            match = KeyMatches(row[static_cast<size_t>(fields[i])], keyValues[i], options);
        }
        if (match) {
            return true;
        }
    }
    return false;
}

void TDataSet::Edit() {
    CheckActive();
    if (FState == dsEdit || FState == dsInsert) {
        return;
    }
    if (!FHasRow) {
        // An empty dataset has no row to copy, so Edit starts an insert instead.
        Append();
        return;
    }
    FBuffer = CurrentValues();
    // Every flag starts false; only SetValue sets one.
    FModified.assign(FBuffer.size(), false);
    FState = dsEdit;
}

void TDataSet::Append() {
    CheckBrowseMode();
    FBuffer.assign(FFields.size(), std::nullopt);
    FModified.assign(FFields.size(), false);
    FState = dsInsert;
}

void TDataSet::Post() {
    CheckActive();
    if (FState == dsEdit) {
        // A field given the value it holds is not written.
        const TRowValues& stored = CurrentValues();
        for (size_t i = 0; i < FModified.size(); ++i) {
            // For example, a field set to the text it already holds ends with its flag false, so
            // when no other field changed, InternalUpdate is not called at all.
            FModified[i] = FModified[i] && FBuffer[i] != stored[i];
        }
        if (std::find(FModified.begin(), FModified.end(), true) != FModified.end()) {
            InternalUpdate(FBuffer, FModified);
        }
    } else if (FState == dsInsert) {
        InternalInsert(FBuffer, FModified);
        FHasRow = true;
    } else {
        throw EDatabaseError(SNotEditing);
    }
    // Reached only after the storage call returns, so when it raises, the state and buffer are
    // kept for Cancel or a retry.
    FState = dsBrowse;
    FBuffer.clear();
    FModified.clear();
}

void TDataSet::Cancel() {
    // A no-op in the browse and inactive states.
    if (FState == dsEdit || FState == dsInsert) {
        FState = dsBrowse;
        FBuffer.clear();
        FModified.clear();
    }
}

void TDataSet::Delete() {
    CheckActive();
    if (FState == dsInsert) {
        // A row being inserted is not stored yet, so deleting it only discards the buffer.
        Cancel();
        return;
    }
    Cancel();
    if (!FHasRow) {
        throw EDatabaseError(SDataSetEmpty);
    }
    FHasRow = InternalDelete();
}

String LocateKey(const TFieldValue& value, TLocateOptions options) {
    if (!value) {
        // The "N" and "V" prefixes keep a NULL's key apart from the key of any value.
        return "N";
    }
    return "V" + ((options & loCaseInsensitive) ? AnsiFoldCase(*value) : *value);
}

// --- TCustomTable --------------------------------------------------------------------------------

XO_PUBLISH(TCustomTable) {}

void TCustomTable::ResetCursor(bool keepLocateIndexes) {
    FBatch.clear();
    FPos = 0;
    if (!keepLocateIndexes) {
        // Closing without keeping the indexes forces the next indexed Locate to rebuild them with
        // a full column scan.
        FIndexes.clear();
    }
}

bool TCustomTable::FetchBatch(std::optional<std::int64_t> after) {
    FBatch = FetchRows(after, kBatch);
    FPos = 0;
    return !FBatch.empty();
}

bool TCustomTable::InternalFirst() {
    return FetchBatch(std::nullopt);
}

bool TCustomTable::InternalNext() {
    // Inside the batch the cursor only advances. At the batch's last row it fetches the next batch
    // after that row's key: with 256 rows and FPos 255, it fetches rows whose key is greater than
    // FBatch[255].Key.
    if (FPos + 1 < FBatch.size()) {
        ++FPos;
        return true;
    }
    if (FBatch.empty()) {
        return false;
    }
    return FetchBatch(FBatch.back().Key);
}

void TCustomTable::InternalUpdate(const TRowValues& values, const std::vector<bool>& changed) {
    TRow& row = FBatch[FPos];
    UpdateRow(row.Key, values, changed);
    // Index entries are keyed by the old values, so the old entry must be removed before the
    // values are overwritten and the new entry added after.
    const bool reindex = ChangesIndexedField(changed);
    if (reindex) {
        IndexRemove(row.Key, row.Values);
    }
    for (size_t i = 0; i < values.size(); ++i) {
        if (changed[i]) {
            row.Values[i] = values[i];
        }
    }
    if (reindex) {
        IndexAdd(row.Key, row.Values);
    }
}

bool TCustomTable::ChangesIndexedField(const std::vector<bool>& changed) const {
    for (const auto& [name, index] : FIndexes) {
        for (int field : index.Fields) {
            if (changed[static_cast<size_t>(field)]) {
                return true;
            }
        }
    }
    return false;
}

void TCustomTable::InternalInsert(const TRowValues& values, const std::vector<bool>& assigned) {
    TRow row = InsertRow(values, assigned);
    IndexAdd(row.Key, row.Values);
    // The new row becomes a one-row batch, so the next Next fetches rows whose key is greater than
    // the new row's.
    FBatch.clear();
    FBatch.push_back(std::move(row));
    FPos = 0;
}

bool TCustomTable::InternalDelete() {
    const std::int64_t key = FBatch[FPos].Key;
    DeleteRow(key);
    // The entry is removed using the values still held in the batch, before the row is erased from
    // it.
    IndexRemove(key, FBatch[FPos].Values);
    FBatch.erase(FBatch.begin() + static_cast<std::ptrdiff_t>(FPos));
    // After the erase, FPos already points at the following row. When the batch is used up, the
    // next batch is fetched after the deleted key.
    if (FPos < FBatch.size()) {
        return true;
    }
    return FetchBatch(key);
}

String TCustomTable::IndexKey(const TLocateIndex& index, const TRowValues& values) const {
    (void)index;
    String key;
    for (const TFieldValue& value : values) {
        // For example, key values {"12", NULL} give "3:V121:N".
        AppendKeyPart(key, LocateKey(value, loCaseInsensitive));
    }
    return key;
}

void TCustomTable::IndexAdd(std::int64_t key, const TRowValues& values) {
    for (auto& [name, index] : FIndexes) {
        TRowValues keyValues;
        for (int field : index.Fields) {
            keyValues.push_back(values[static_cast<size_t>(field)]);
        }
        auto& keys = index.Keys[IndexKey(index, keyValues)];
        // Inserting at upper_bound keeps each key list sorted, so front() is the earliest row in
        // table order.
        keys.insert(std::upper_bound(keys.begin(), keys.end(), key), key);
    }
}

void TCustomTable::IndexRemove(std::int64_t key, const TRowValues& values) {
    for (auto& [name, index] : FIndexes) {
        TRowValues keyValues;
        for (int field : index.Fields) {
            keyValues.push_back(values[static_cast<size_t>(field)]);
        }
        auto it = index.Keys.find(IndexKey(index, keyValues));
        if (it != index.Keys.end()) {
            std::erase(it->second, key);
            if (it->second.empty()) {
                // Empty lists are erased so that a later Locate answers false straight away.
                index.Keys.erase(it);
            }
        }
    }
}

bool TCustomTable::Locate(std::string_view keyFields, const TVariantArray& keyValues,
                          TLocateOptions options) {
    CheckBrowseMode();
    const std::vector<int> fields = FieldIndexes(keyFields);
    if (fields.size() != keyValues.size()) {
        return LocateByScan(fields, keyValues, options); // raises the count error
    }
    // Only the exact option loCaseInsensitive uses the index; case-sensitive, partial or
    // option-less searches scan.
    if (options != loCaseInsensitive) {
        return LocateByScan(fields, keyValues, options);
    }
    String name;
    for (int field : fields) {
        // The index is named by its field indexes: fields 2 and 0 give "2;0;", so the same fields
        // in another order get a separate index.
        name += IntToStr(field) + ";";
    }
    auto it = FIndexes.find(name);
    if (it == FIndexes.end()) {
        TLocateIndex index;
        index.Fields = fields;
        ScanColumns(fields, [&](std::int64_t key, const TRowValues& values) {
            // ScanColumns visits rows in key order, so each list is built already sorted.
            index.Keys[IndexKey(index, values)].push_back(key);
        });
        it = FIndexes.emplace(name, std::move(index)).first;
    }
    TRowValues wanted(keyValues.begin(), keyValues.end());
    auto found = it->second.Keys.find(IndexKey(it->second, wanted));
    if (found == it->second.Keys.end()) {
        return false;
    }
    // The smallest order key is the first matching row in table order, as the scan would find.
    const std::int64_t key = found->second.front();
    std::optional<TRow> row = FetchRow(key);
    bool match = row.has_value();
    for (size_t i = 0; i < fields.size() && match; ++i) {
        // The row is fetched again and compared, because its values or its existence may no longer
        // agree with the index.
        match = KeyMatches(row->Values[static_cast<size_t>(fields[i])], keyValues[i], options);
    }
    if (!match) {
        // Changed by another client since the index was built: build it anew next time.
        ForgetLocateIndexes();
        return LocateByScan(fields, keyValues, options);
    }
    // The found row becomes a one-row batch, so Next continues with the rows after its key.
    FBatch.clear();
    FBatch.push_back(std::move(*row));
    FPos = 0;
    SetHasCurrentRow(true);
    return true;
}

} // namespace xo
