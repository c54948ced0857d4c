/*
 * Presents one table of an SQLite file as a dataset whose rows are keyed and ordered by rowid. The
 * file path comes from DatabaseName and TableName, and the SQL table name is TableName's base name
 * without its extension. Statements are prepared once per text and cached in FStatements until
 * InternalClose; each use goes through a TStatement that resets the handle when it goes. On
 * closing, a separate read-only connection (FWatch) records the file's data_version, so the next
 * InternalOpen can keep the locate indexes if no other connection has committed since.
 * Transactions use BEGIN IMMEDIATE, with one savepoint name that is reused.
 */
#include "platform/db/SQLiteTable.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include "platform/db/SQLText.h"

namespace xo {

namespace {

// SQLite takes positional "?" marks, so the index is not needed: FilterClause appends values in
// the order of their marks, and binding params[i] at i+1 matches them.
String Placeholder(size_t) { return "?"; }

// PRAGMA data_version of a connection: it changes when another connection commits a change.
std::int64_t DataVersion(sqlite3* db) {
    sqlite3_stmt* stmt = nullptr;
    std::int64_t version = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA data_version", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        version = sqlite3_column_int64(stmt, 0);
    }
    sqlite3_finalize(stmt);
    return version;
}

// The file as the system knows it: another file put in its place is another file.
String FileIdentity(const String& file) {
    // Device and inode joined as "dev:ino"; the result is empty when stat fails.
    struct stat info {};
    if (stat(file.c_str(), &info) != 0) {
        return String();
    }
    return IntToStr(static_cast<std::int64_t>(info.st_dev)) + ":" +
           IntToStr(static_cast<std::int64_t>(info.st_ino));
}

} // namespace

// A cached statement, reset and unbound for its next use when this goes.
class TSQLiteTable::TStatement {
public:
    // Borrows the handle: FStatements owns it and finalizes it in InternalClose. The table
    // reference supplies the connection's error text to Fail.
    TStatement(const TSQLiteTable& table, sqlite3_stmt* stmt) : FTable(table), FStmt(stmt) {}
    ~TStatement() {
        // Runs on normal exit and during exception unwinding, so the cached handle is always ready
        // for the next Prepare of the same text.
        sqlite3_reset(FStmt);
        sqlite3_clear_bindings(FStmt);
    }
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;

    void Bind(int index, const TFieldValue& value) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the value may go before Step runs. An
        // empty optional binds SQL NULL.
        const int rc = value ? sqlite3_bind_text(FStmt, index, value->data(),
                                                 static_cast<int>(value->size()), SQLITE_TRANSIENT)
                             : sqlite3_bind_null(FStmt, index);
        if (rc != SQLITE_OK) {
            FTable.Fail();
        }
    }
    void Bind(int index, std::int64_t value) {
        if (sqlite3_bind_int64(FStmt, index, value) != SQLITE_OK) {
            FTable.Fail();
        }
    }
    // True while there is a row.
    bool Step() {
        // Any result other than a row or completion (SQLITE_BUSY after the timeout, a constraint
        // failure) raises through Fail.
        const int rc = sqlite3_step(FStmt);
        if (rc == SQLITE_ROW) {
            return true;
        }
        if (rc != SQLITE_DONE) {
            FTable.Fail();
        }
        return false;
    }
    std::int64_t Int(int column) const { return sqlite3_column_int64(FStmt, column); }
    TFieldValue Text(int column) const {
        // The NULL test comes first so that a NULL reads as an empty optional, not as an empty
        // text. The byte count keeps the length exact even with embedded NUL characters.
        if (sqlite3_column_type(FStmt, column) == SQLITE_NULL) {
            return std::nullopt;
        }
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(FStmt, column));
        return String(text, static_cast<size_t>(sqlite3_column_bytes(FStmt, column)));
    }
    // Expects rowid in column 0 and then `count` values in field order, which is the layout of
    // FAllColumns.
    TRow Row(int count) const {
        TRow row;
        row.Key = Int(0);
        for (int i = 1; i <= count; ++i) {
            row.Values.push_back(Text(i));
        }
        return row;
    }

private:
    const TSQLiteTable& FTable;
    sqlite3_stmt* FStmt;
};

XO_PUBLISH(TSQLiteTable) {
    p.Str("DatabaseName", &TSQLiteTable::DatabaseName, &TSQLiteTable::SetDatabaseName, true);
    p.Str("TableName", &TSQLiteTable::TableName, &TSQLiteTable::SetTableName, true);
    p.Bool("ReadOnly", &TSQLiteTable::ReadOnly, &TSQLiteTable::SetReadOnly, false);
    // The busy timeout is in milliseconds and applies to both the data connection and the watch
    // connection.
    p.Int("BusyTimeout", &TSQLiteTable::BusyTimeout, &TSQLiteTable::SetBusyTimeout, 5000);
    p.Bool("Active", &TSQLiteTable::Active, &TSQLiteTable::SetActive, false);
}

TSQLiteTable::~TSQLiteTable() {
    // The data connection closes first because its close may open or refresh FWatch through
    // WatchFromClose; only then is the watch closed.
    InternalClose();
    CloseWatch();
}

void TSQLiteTable::CloseWatch() {
    sqlite3_close(FWatch);
    FWatch = nullptr;
    FWatched.clear();
}

void TSQLiteTable::CheckClosed() const {
    if (Active()) {
        throw EDatabaseError(SDataSetOpen);
    }
}

void TSQLiteTable::SetDatabaseName(const String& value) {
    CheckClosed();
    FDatabaseName = value;
}

void TSQLiteTable::SetTableName(const String& value) {
    CheckClosed();
    FTableName = value;
}

void TSQLiteTable::SetReadOnly(bool value) {
    CheckClosed();
    FReadOnly = value;
}

// For example, DatabaseName "data" and TableName "texts.db" give "data/texts.db". A folder that
// already ends in '/' gets no second one, and an empty DatabaseName leaves TableName's path alone.
String TSQLiteTable::FileName() const {
    if (FDatabaseName.empty()) {
        return NormalizePath(FTableName);
    }
    String folder = NormalizePath(FDatabaseName);
    if (folder.back() != '/') {
        folder += '/';
    }
    return folder + NormalizePath(FTableName);
}

// For example, "lang/texts.db" gives "texts" and "a.b.c" gives "a.b". A leading dot is not an
// extension, so ".hidden" stays ".hidden".
String TSQLiteTable::SQLTableName() const {
    const String file = NormalizePath(FTableName);
    const size_t slash = file.rfind('/');
    String base = slash == String::npos ? file : file.substr(slash + 1);
    const size_t dot = base.rfind('.');
    if (dot != String::npos && dot > 0) {
        base.resize(dot);
    }
    return base;
}

// Always throws, using the data connection's last error message when one exists.
void TSQLiteTable::Fail() const {
    throw EDatabaseError(FDb != nullptr ? sqlite3_errmsg(FDb) : "SQLite database not open");
}

// The cache key is the full statement text, so each distinct text (for example, each set of
// inserted columns) gets its own handle. Every TStatement of one text shares that handle, so one
// use must end before the same text runs again.
TSQLiteTable::TStatement TSQLiteTable::Prepare(const String& sql) {
    auto it = FStatements.find(sql);
    if (it == FStatements.end()) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(FDb, sql.c_str(), static_cast<int>(sql.size()),
                               SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
            Fail();
        }
        it = FStatements.emplace(sql, stmt).first;
    }
    return TStatement(*this, it->second);
}

// Steps to completion and discards any rows.
void TSQLiteTable::Execute(const String& sql) {
    TStatement stmt = Prepare(sql);
    while (stmt.Step()) {
    }
}

String TSQLiteTable::Compared(int field) const {
    // Exact, letter case included, whatever collation the column declares.
    return QuoteIdentifier(FieldDefs().Items(field).Name()) + " COLLATE BINARY";
}

// rowid comes first so that TStatement::Row can take the key from column 0.
String TSQLiteTable::AllColumns() const {
    String columns = "rowid";
    for (int i = 0; i < FieldDefs().Count(); ++i) {
        columns += ", " + QuoteIdentifier(FieldDefs().Items(i).Name());
    }
    return columns;
}

void TSQLiteTable::InternalOpen() {
    const String file = FileName();
    const String table = SQLTableName();
    // The result is discarded; the call exists only to raise before any connection is made.
    QuoteIdentifier(table); // refuses a name no statement can hold before anything is opened
    // No SQLITE_OPEN_CREATE flag, so a missing file fails here instead of being created empty.
    // NOMUTEX leaves the connection without SQLite's own locking.
    const int flags = (FReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    // sqlite3_open_v2 can hand back a connection even when it fails, so that connection is closed
    // before raising.
    if (sqlite3_open_v2(file.c_str(), &FDb, flags, nullptr) != SQLITE_OK) {
        const String message = FDb != nullptr ? sqlite3_errmsg(FDb) : "out of memory";
        sqlite3_close(FDb);
        FDb = nullptr;
        throw EDatabaseError("Cannot open database %s: %s", file, message);
    }
    try {
        sqlite3_busy_timeout(FDb, FBusyTimeout);
        TFieldDefs& defs = MutableFieldDefs();
        {
            // The table name travels as a bound parameter. An absent table yields no rows, which
            // the check after the loop turns into "not found".
            TStatement columns = Prepare("SELECT name, type FROM pragma_table_info(?)");
            columns.Bind(1, TFieldValue(table));
            while (columns.Step()) {
                // The declared type is matched by substring in upper case. For example, "bigint"
                // becomes ftInteger, "blob" becomes ftBlob, and "varchar(10)" or an empty type
                // becomes ftString.
                const String type = UpperCase(columns.Text(1).value_or(String()));
                // Text stays text as given in a column of text affinity or of none.
                FStoresTextAsGiven.push_back(type.empty() || type.find("CHAR") != String::npos ||
                                             type.find("CLOB") != String::npos ||
                                             type.find("TEXT") != String::npos);
                defs.Add(columns.Text(0).value_or(String()),
                         type.find("INT") != String::npos ? ftInteger
                         : type.find("BLOB") != String::npos ? ftBlob
                                                             : ftString);
            }
        }
        // A table with no columns cannot exist, so zero rows means the table was not found.
        if (defs.Count() == 0) {
            throw EDatabaseError("Table '%s' not found in %s", table, file);
        }
        FQuotedTable = QuoteIdentifier(table);
        FAllColumns = AllColumns();
        // A table WITHOUT ROWID has no order of appending to read.
        Prepare("SELECT rowid FROM " + FQuotedTable + " LIMIT 0");
        FOpenVersion = DataVersion(FDb);
    } catch (...) {
        FOpenVersion = -1;
        InternalClose();
        ForgetLocateIndexes();
        throw;
    }
    // The index of the last open serves while nobody changed the file since it was closed.
    const bool unchanged = FWatch != nullptr && FWatched == WatchedName() &&
                           DataVersion(FWatch) == FClosedVersion;
    if (!unchanged) {
        ForgetLocateIndexes();
    }
}

void TSQLiteTable::InternalClose() {
    // Runs while FDb is still open, because WatchFromClose reads its transaction state and
    // data_version. ResetCursor learns whether a closing version was recorded.
    ResetCursor(FDb != nullptr && WatchFromClose());
    FStoresTextAsGiven.clear();
    // Every cached statement must be finalized before sqlite3_close can release the connection.
    for (auto& [sql, stmt] : FStatements) {
        sqlite3_finalize(stmt);
    }
    FStatements.clear();
    if (FDb != nullptr) {
        sqlite3_close(FDb);
        FDb = nullptr;
    }
}

// Pages by key instead of by offset: each call continues after the last rowid seen. The texts with
// and without "after" are cached separately, and n counts the marks actually present.
std::vector<TCustomTable::TRow> TSQLiteTable::FetchRows(std::optional<std::int64_t> after, int limit) {
    const String table = FQuotedTable;
    TStatement stmt = Prepare("SELECT " + FAllColumns + " FROM " + table +
                              (after ? " WHERE rowid > ?" : "") + " ORDER BY rowid LIMIT ?");
    int n = 1;
    if (after) {
        stmt.Bind(n++, *after);
    }
    stmt.Bind(n, static_cast<std::int64_t>(limit));
    std::vector<TRow> rows;
    while (stmt.Step()) {
        rows.push_back(stmt.Row(FieldDefs().Count()));
    }
    return rows;
}

std::optional<TCustomTable::TRow> TSQLiteTable::FetchRow(std::int64_t key) {
    TStatement stmt = Prepare("SELECT " + FAllColumns + " FROM " +
                              FQuotedTable + " WHERE rowid = ?");
    stmt.Bind(1, key);
    if (!stmt.Step()) {
        return std::nullopt;
    }
    return stmt.Row(FieldDefs().Count());
}

// One values vector is reused for every row, so the callback sees it overwritten on the next row.
// Field i is read from column i+1 because rowid sits at column 0.
void TSQLiteTable::ScanColumns(const std::vector<int>& fields,
                               const std::function<void(std::int64_t, const TRowValues&)>& row) {
    String columns = "rowid";
    for (int field : fields) {
        columns += ", " + QuoteIdentifier(FieldDefs().Items(field).Name());
    }
    TStatement stmt = Prepare("SELECT " + columns + " FROM " + FQuotedTable +
                              " ORDER BY rowid");
    TRowValues values(fields.size());
    while (stmt.Step()) {
        for (size_t i = 0; i < fields.size(); ++i) {
            values[i] = stmt.Text(static_cast<int>(i) + 1);
        }
        row(stmt.Int(0), values);
    }
}

// Only fields marked in `which` are inserted. With none marked, the statement uses DEFAULT VALUES.
TCustomTable::TRow TSQLiteTable::InsertRow(const TRowValues& values, const std::vector<bool>& which) {
    String columns;
    String marks;
    for (size_t i = 0; i < values.size(); ++i) {
        if (which[i]) {
            columns += (columns.empty() ? "" : ", ") +
                       QuoteIdentifier(FieldDefs().Items(static_cast<int>(i)).Name());
            marks += marks.empty() ? "?" : ", ?";
        }
    }
    const String table = FQuotedTable;
    {
        TStatement stmt = Prepare("INSERT INTO " + table +
                                  (columns.empty() ? String(" DEFAULT VALUES")
                                                   : " (" + columns + ") VALUES (" + marks + ")"));
        int n = 1;
        for (size_t i = 0; i < values.size(); ++i) {
            if (which[i]) {
                stmt.Bind(n++, values[i]);
            }
        }
        stmt.Step();
    }
    const std::int64_t key = sqlite3_last_insert_rowid(FDb);
    bool asGiven = true;
    // Stays true only if every field was given and each column keeps text unchanged. For example,
    // "007" stored in an INTEGER column is read back as "7", so the row is fetched again.
    for (size_t i = 0; i < which.size() && asGiven; ++i) {
        asGiven = which[i] && FStoresTextAsGiven[i];
    }
    if (!asGiven) {
        // The defaults of the other fields, and the values as the column's type converted them.
        if (std::optional<TRow> row = FetchRow(key)) {
            // If the row cannot be read back, the values as given are returned instead.
            return std::move(*row);
        }
    }
    return TRow{key, values};
}

void TSQLiteTable::UpdateRow(std::int64_t key, const TRowValues& values,
                             const std::vector<bool>& which) {
    String sets;
    for (size_t i = 0; i < values.size(); ++i) {
        if (which[i]) {
            sets += (sets.empty() ? "" : ", ") +
                    QuoteIdentifier(FieldDefs().Items(static_cast<int>(i)).Name()) + " = ?";
        }
    }
    TStatement stmt =
        Prepare("UPDATE " + FQuotedTable + " SET " + sets + " WHERE rowid = ?");
    int n = 1;
    for (size_t i = 0; i < values.size(); ++i) {
        if (which[i]) {
            stmt.Bind(n++, values[i]);
        }
    }
    stmt.Bind(n, key);
    stmt.Step();
    // No changed row means no row with this rowid exists any more.
    if (sqlite3_changes(FDb) == 0) {
        throw EDatabaseError("Record not found or changed by another user");
    }
}

void TSQLiteTable::DeleteRow(std::int64_t key) {
    TStatement stmt =
        Prepare("DELETE FROM " + FQuotedTable + " WHERE rowid = ?");
    stmt.Bind(1, key);
    stmt.Step();
}

// Field names are resolved through FieldDef, which raises for an unknown name, and are written as
// the definition spells them. Columns are read from index 0 because no rowid is selected.
bool TSQLiteTable::SelectRows(const TRowFilter& filter, const std::vector<String>& fields,
                              const std::function<void(const TRowValues&)>& row) {
    CheckBrowseMode();
    String columns;
    for (const String& field : fields) {
        columns += (columns.empty() ? "" : ", ") + QuoteIdentifier(FieldDef(FieldDefs(), field).Name());
    }
    std::vector<String> params;
    const String where = FilterClause(filter, FieldDefs(), params, &Placeholder, [this](int field) { return Compared(field); });
    TStatement stmt = Prepare("SELECT " + columns + " FROM " + FQuotedTable +
                              where + " ORDER BY rowid");
    // Parameters are bound in the order FilterClause appended them, matching its marks one by one.
    for (size_t i = 0; i < params.size(); ++i) {
        stmt.Bind(static_cast<int>(i) + 1, TFieldValue(params[i]));
    }
    TRowValues values(fields.size());
    while (stmt.Step()) {
        for (size_t i = 0; i < fields.size(); ++i) {
            values[i] = stmt.Text(static_cast<int>(i));
        }
        row(values);
    }
    return true;
}

bool TSQLiteTable::DeleteRows(const TRowFilter& filter) {
    CheckBrowseMode();
    std::vector<String> params;
    const String where = FilterClause(filter, FieldDefs(), params, &Placeholder, [this](int field) { return Compared(field); });
    {
        TStatement stmt = Prepare("DELETE FROM " + FQuotedTable + where);
        for (size_t i = 0; i < params.size(); ++i) {
            stmt.Bind(static_cast<int>(i) + 1, TFieldValue(params[i]));
        }
        stmt.Step();
    }
    // Rows may be gone from under the cached indexes and the current row, so both are reset to the
    // first remaining row.
    ForgetLocateIndexes();
    SetHasCurrentRow(InternalFirst());
    return true;
}

void TSQLiteTable::StartTransaction() {
    CheckActive();
    // IMMEDIATE takes the write lock at once, so a busy file fails here instead of at the first
    // write.
    Execute("BEGIN IMMEDIATE");
}

void TSQLiteTable::Commit() {
    CheckActive();
    try {
        Execute("COMMIT");
    } catch (const EDatabaseError&) {
        // A commit that fails (the file locked by a reader) leaves the transaction open: end it,
        // so that nothing reads the changes as stored and the next transaction can begin.
        Rollback();
        throw;
    }
}

void TSQLiteTable::Rollback() {
    CheckActive();
    // A zero autocommit flag means a transaction is still open. SQLite may already have ended it
    // itself, and then a ROLLBACK would fail.
    if (sqlite3_get_autocommit(FDb) == 0) {
        Execute("ROLLBACK");
    }
    AfterRollback();
}

void TSQLiteTable::AfterRollback() {
    // Rows the index learned of in the transaction are gone again.
    ForgetLocateIndexes();
    SetHasCurrentRow(InternalFirst());
}

bool TSQLiteTable::InTransaction() const {
    return FDb != nullptr && sqlite3_get_autocommit(FDb) == 0;
}

void TSQLiteTable::StartSavepoint() {
    CheckActive();
    // Nested starts stack savepoints of this one name. RELEASE and ROLLBACK TO act on the most
    // recent one.
    Execute("SAVEPOINT xo_savepoint");
}

void TSQLiteTable::ReleaseSavepoint() {
    CheckActive();
    Execute("RELEASE SAVEPOINT xo_savepoint");
}

void TSQLiteTable::RollbackToSavepoint() {
    CheckActive();
    // ROLLBACK TO leaves the savepoint on the stack, so RELEASE removes it and the nesting depth
    // stays matched.
    Execute("ROLLBACK TO SAVEPOINT xo_savepoint");
    Execute("RELEASE SAVEPOINT xo_savepoint");
    AfterRollback();
}

String TSQLiteTable::WatchedName() const {
    const String file = FileName();
    // Joined by newlines. A different file put at the same path changes the identity part, so the
    // watch no longer matches.
    return file + "\n" + SQLTableName() + "\n" + FileIdentity(file);
}

bool TSQLiteTable::WatchFromClose() {
    // Changes another connection committed while the table was open may have passed the index;
    // closing inside a transaction takes back changes the index learned of.
    if (FOpenVersion < 0 || InTransaction() || DataVersion(FDb) != FOpenVersion) {
        return false;
    }
    const String watched = WatchedName();
    // The existing watch connection is kept when it already watches this same file and table;
    // otherwise a new read-only one is opened.
    if (FWatch == nullptr || FWatched != watched) {
        CloseWatch();
        if (sqlite3_open_v2(FileName().c_str(), &FWatch, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            CloseWatch();
            return false;
        }
        sqlite3_busy_timeout(FWatch, FBusyTimeout);
        FWatched = watched;
    }
    FClosedVersion = DataVersion(FWatch);
    // False when the version cannot be read, so the next open forgets the indexes.
    return FClosedVersion >= 0;
}

void TSQLiteTable::CreateTable(const String& sectionField, const String& languageField,
                               const String& nameField, const String& valueField) {
    CheckClosed();
    const String table = SQLTableName();
    // Both statements run through sqlite3_exec in one call. The index is named after the table
    // plus "_section" and covers (language, section, name).
    const String sql = "CREATE TABLE IF NOT EXISTS " + QuoteIdentifier(table) + " (" +
                       QuoteIdentifier(sectionField) + " TEXT, " + QuoteIdentifier(languageField) +
                       " TEXT, " + QuoteIdentifier(nameField) + " TEXT, " +
                       QuoteIdentifier(valueField) + " TEXT);\nCREATE INDEX IF NOT EXISTS " +
                       QuoteIdentifier(table + "_section") + " ON " + QuoteIdentifier(table) + " (" +
                       QuoteIdentifier(languageField) + ", " + QuoteIdentifier(sectionField) + ", " +
                       QuoteIdentifier(nameField) + ");";
    const String file = FileName();
    sqlite3* db = nullptr;
    // Uses its own short-lived connection with SQLITE_OPEN_CREATE, so a missing file is created.
    // This connection is separate from FDb, which is why the table must be closed.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        const String message = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw EDatabaseError("Cannot open database %s: %s", file, message);
    }
    sqlite3_busy_timeout(db, FBusyTimeout);
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        // The message from sqlite3_exec is preferred and must be freed with sqlite3_free;
        // otherwise the connection's error text is used.
        const String message = error != nullptr ? error : sqlite3_errmsg(db);
        sqlite3_free(error);
        sqlite3_close(db);
        throw EDatabaseError(message);
    }
    sqlite3_close(db);
}

} // namespace xo
