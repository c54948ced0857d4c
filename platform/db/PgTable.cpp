/*
 * Backs TPgTable, a table in a PostgreSQL database reached through libpq. Opening connects, reads
 * the table's columns from the system catalog into field definitions plus flags for each column,
 * and finds the key column. Every later statement goes through Run, which prepares each distinct
 * SQL text once per connection and sends all values as text; TResult owns each result. Rows travel
 * as a key plus values in field order. Write-ahead-log positions taken at open and at close decide
 * whether the base class's Locate indexes survive a reopen.
 */
#include "platform/db/PgTable.h"

#include <libpq-fe.h>

#include "platform/db/SQLText.h"

namespace xo {

namespace {

// Parameter marks are numbered from 1: Placeholder(3) gives $3.
String Placeholder(size_t n) { return "$" + IntToStr(static_cast<std::int64_t>(n)); }

// The server cuts longer names short without an error, which could name another table.
String PgIdentifier(std::string_view name) {
    // Checked on the unquoted name: 63 bytes pass, 64 raise.
    if (name.size() > 63) {
        throw EDatabaseError("Name too long for PostgreSQL (at most 63 bytes): '%s'", String(name));
    }
    return QuoteIdentifier(name);
}

// PostgreSQL text ends at a NUL character: a value holding one would be stored cut short.
void CheckNoNul(const TFieldValue& value) {
    // An absent value (SQL NULL) passes. The message shows the text before the first NUL, followed
    // by a literal \0....
    if (value && value->find('\0') != String::npos) {
        throw EDatabaseError("PostgreSQL text cannot hold the NUL character: '%s' is refused",
                             value->substr(0, value->find('\0')) + "\\0...");
    }
}

String ConnectionError(pg_conn* conn) {
    // A null connection means libpq could not allocate one. Trailing newlines and blanks are
    // trimmed so that the text fits inside another message.
    String message = conn != nullptr ? PQerrorMessage(conn) : "out of memory";
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) {
        message.pop_back();
    }
    return message;
}

} // namespace

// Owns one pg_result and clears it when destroyed. Moving leaves the source holding null, so only
// one owner clears the result.
class TPgTable::TResult {
public:
    explicit TResult(pg_result* result) : FResult(result) {}
    ~TResult() { PQclear(FResult); }
    TResult(TResult&& other) noexcept : FResult(std::exchange(other.FResult, nullptr)) {}
    TResult(const TResult&) = delete;
    TResult& operator=(const TResult&) = delete;

    pg_result* Get() const { return FResult; }
    int Rows() const { return PQntuples(FResult); }
    TFieldValue Text(int row, int column) const {
        // SQL NULL becomes nullopt, which is distinct from empty text. The server's length is used
        // so that the whole value is kept.
        if (PQgetisnull(FResult, row, column)) {
            return std::nullopt;
        }
        return String(PQgetvalue(FResult, row, column),
                      static_cast<size_t>(PQgetlength(FResult, row, column)));
    }
    std::int64_t Int(int row, int column) const {
        return std::stoll(PQgetvalue(FResult, row, column));
    }
    TRow Row(int row, int count) const {
        // Column 0 is the key and columns 1 to count are the fields, the order in which AllColumns
        // selects them.
        TRow result;
        result.Key = Int(row, 0);
        for (int i = 1; i <= count; ++i) {
            result.Values.push_back(Text(row, i));
        }
        return result;
    }
    const char* Affected() const { return PQcmdTuples(FResult); }

private:
    pg_result* FResult;
};

XO_PUBLISH(TPgTable) {
    // ConnectionString and TableName are not stored while empty. KeyField is stored only when it
    // differs from id.
    p.Str("ConnectionString", &TPgTable::ConnectionString, &TPgTable::SetConnectionString, true);
    p.Str("TableName", &TPgTable::TableName, &TPgTable::SetTableName, true);
    p.Str("KeyField", &TPgTable::KeyField, &TPgTable::SetKeyField);
    p.StoredIf([](const TPgTable& t) { return t.KeyField() != "id"; });
    p.Bool("Active", &TPgTable::Active, &TPgTable::SetActive, false);
}

TPgTable::~TPgTable() {
    InternalClose();
}

// The open table's columns, statements and key depend on these settings, so they may change only
// while it is closed.
void TPgTable::CheckClosed() const {
    if (Active()) {
        throw EDatabaseError(SDataSetOpen);
    }
}

void TPgTable::SetConnectionString(const String& value) {
    CheckClosed();
    FConnectionString = value;
}

void TPgTable::SetTableName(const String& value) {
    CheckClosed();
    FTableName = value;
}

void TPgTable::SetKeyField(const String& value) {
    CheckClosed();
    FKeyField = value;
}

void TPgTable::Connect(pg_conn*& conn) const {
    // On failure the connection is finished and conn is set back to null before raising, so the
    // caller never holds a broken connection. From here on, texts are exchanged as UTF-8.
    conn = PQconnectdb(FConnectionString.c_str());
    if (conn == nullptr || PQstatus(conn) != CONNECTION_OK) {
        const String message = ConnectionError(conn);
        PQfinish(conn);
        conn = nullptr;
        throw EDatabaseError("Cannot connect to the database: %s", message);
    }
    PQsetClientEncoding(conn, "UTF8");
}

TPgTable::TResult TPgTable::Run(const String& sql, const std::vector<TFieldValue>& params) {
    // Each distinct SQL text is prepared once, named xo1, xo2 and so on in the order first seen.
    // The names live on this connection, so InternalClose empties the cache. A failed prepare is
    // not cached and is tried again next time.
    auto it = FPrepared.find(sql);
    if (it == FPrepared.end()) {
        const String name = "xo" + IntToStr(static_cast<std::int64_t>(FPrepared.size()) + 1);
        TResult prepared(PQprepare(FConn, name.c_str(), sql.c_str(), 0, nullptr));
        if (PQresultStatus(prepared.Get()) != PGRES_COMMAND_OK) {
            throw EDatabaseError(ConnectionError(FConn));
        }
        it = FPrepared.emplace(sql, name).first;
    }
    std::vector<const char*> values;
    std::vector<int> lengths;
    for (const TFieldValue& param : params) {
        CheckNoNul(param);
        // An absent value is sent as a null pointer, which the server takes as SQL NULL.
        values.push_back(param ? param->c_str() : nullptr);
        lengths.push_back(param ? static_cast<int>(param->size()) : 0);
    }
    TResult result(PQexecPrepared(FConn, it->second.c_str(), static_cast<int>(values.size()),
                                  values.data(), lengths.data(), nullptr, 0));
    const ExecStatusType status = PQresultStatus(result.Get());
    // Both a command result and a row result count as success; any other status raises with the
    // connection's last error.
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        throw EDatabaseError(ConnectionError(FConn));
    }
    return result;
}

String TPgTable::Column(int field) const {
    const String name = QuoteIdentifier(FieldDefs().Items(field).Name());
    // A char(n) column is read through text, so its trailing blanks are dropped.
    return FColumns[static_cast<size_t>(field)].Padded ? name + "::text" : name;
}

// Example: a varchar column with a case-insensitive collation gives "name" COLLATE "C"; an integer
// column gives "qty"::text.
String TPgTable::Compared(int field) const {
    const TColumn& column = FColumns[static_cast<size_t>(field)];
    // A text column is compared as it is, so that its indexes serve; a padded column as it is
    // read, without its trailing blanks (as char(n) it would ignore those of the value too), and
    // other types through their text.
    String result = QuoteIdentifier(FieldDefs().Items(field).Name());
    if (!column.Text || column.Padded) {
        result += "::text";
    }
    // A collation that holds different texts equal (letter case ignored) compares by bytes.
    if (!column.Exact) {
        result += " COLLATE \"C\"";
    }
    return result;
}

String TPgTable::AllColumns() const {
    // The key comes first, then every field in definition order; TResult::Row relies on this
    // order.
    String columns = QuoteIdentifier(FKeyColumn);
    for (int i = 0; i < FieldDefs().Count(); ++i) {
        columns += ", " + Column(i);
    }
    return columns;
}

void TPgTable::InternalOpen() {
    // Both names are length-checked before connecting. The table name is then passed, quoted, to
    // to_regclass.
    const String table = PgIdentifier(FTableName);
    PgIdentifier(FKeyField);
    Connect(FConn);
    try {
        // For each column the query returns its name, its type as text, whether it is char(n),
        // whether it is one of the three text types, and whether its collation tells different
        // texts apart (true when it has none). An unknown table yields no rows.
        TResult columns = Run(
            "SELECT a.attname, format_type(a.atttypid, a.atttypmod), "
            "a.atttypid = 'bpchar'::regtype, "
            "a.atttypid IN ('text'::regtype, 'varchar'::regtype, 'bpchar'::regtype), "
            "coalesce(c.collisdeterministic, true) "
            "FROM pg_attribute a LEFT JOIN pg_collation c ON c.oid = a.attcollation "
            "WHERE a.attrelid = to_regclass($1) AND a.attnum > 0 AND NOT a.attisdropped "
            "ORDER BY a.attnum",
            {table});
        TFieldDefs& defs = MutableFieldDefs();
        for (int i = 0; i < columns.Rows(); ++i) {
            const String type = columns.Text(i, 1).value_or(String());
            // Any type whose text contains int (integer, bigint, smallint) becomes an integer
            // field, bytea becomes a blob, and everything else a string.
            defs.Add(columns.Text(i, 0).value_or(String()),
                     type.find("int") != String::npos     ? ftInteger
                     : type.find("bytea") != String::npos ? ftBlob
                                                          : ftString);
            // libpq reads booleans as t or f. A NULL flag compares unequal to t and so counts as
            // false.
            FColumns.push_back({columns.Text(i, 2) == "t", columns.Text(i, 3) == "t",
                                columns.Text(i, 4) == "t"});
        }
        if (defs.Count() == 0) {
            throw EDatabaseError("Table '%s' not found", FTableName);
        }
        const TFieldDef* key = defs.Find(FKeyField);
        if (key == nullptr) {
            throw EDatabaseError("Table '%s' has no order column '%s'", FTableName, FKeyField);
        }
        FKeyColumn = key->Name();
        FOpenMark = WriteMark();
    } catch (...) {
        FOpenMark.reset();
        InternalClose();
        ForgetLocateIndexes();
        throw;
    }
    // The index of the last open serves while nothing was written since it was closed.
    if (!FClosedMark || FClosedMark != FOpenMark || FMarkedTable != FConnectionString + "\n" + table) {
        ForgetLocateIndexes();
    }
}

std::optional<String> TPgTable::WriteMark() {
    // Every committed change of a logged table moves the log's insert position; an unlogged or
    // temporary table, or a standby, cannot tell.
    try {
        // Only a permanent table (relpersistence p) yields a mark. A database error, an unknown
        // table or any other persistence gives nullopt, which never equals an engaged open mark.
        TResult result = Run("SELECT pg_current_wal_insert_lsn()::text, relpersistence = 'p' "
                             "FROM pg_class WHERE oid = to_regclass($1)",
                             {PgIdentifier(FTableName)});
        if (result.Rows() == 1 && result.Text(0, 1) == "t") {
            return result.Text(0, 0);
        }
    } catch (const EDatabaseError&) {
    }
    return std::nullopt;
}

void TPgTable::InternalClose() {
    // The Locate indexes are kept when nothing at all was written while the table was open.
    FClosedMark.reset();
    // Only an idle connection is asked. Inside a transaction, pending changes may still be undone,
    // so no closed mark is kept and the next open drops the indexes.
    if (FConn != nullptr && FOpenMark && PQtransactionStatus(FConn) == PQTRANS_IDLE) {
        std::optional<String> mark = WriteMark();
        if (mark == FOpenMark) {
            FClosedMark = mark;
            // Keyed the same way InternalOpen builds its key: the connection string, a newline and
            // the quoted table name.
            FMarkedTable = FConnectionString + "\n" + QuoteIdentifier(FTableName);
        }
    }
    FOpenMark.reset();
    ResetCursor(FClosedMark.has_value());
    FColumns.clear();
    FPrepared.clear();
    if (FConn != nullptr) {
        PQfinish(FConn);
        FConn = nullptr;
    }
}

std::vector<TCustomTable::TRow> TPgTable::FetchRows(std::optional<std::int64_t> after, int limit) {
    const String key = QuoteIdentifier(FKeyColumn);
    std::vector<TFieldValue> params;
    // Pages by key. With after = 40 and limit = 20, the query returns at most 20 rows whose keys
    // are above 40, in key order. Without after, the limit becomes $1.
    if (after) {
        params.push_back(IntToStr(*after));
    }
    params.push_back(IntToStr(limit));
    TResult result = Run("SELECT " + AllColumns() + " FROM " + QuoteIdentifier(FTableName) +
                             (after ? " WHERE " + key + " > $1 ORDER BY " + key + " LIMIT $2"
                                    : " ORDER BY " + key + " LIMIT $1"),
                         params);
    std::vector<TRow> rows;
    for (int i = 0; i < result.Rows(); ++i) {
        rows.push_back(result.Row(i, FieldDefs().Count()));
    }
    return rows;
}

std::optional<TCustomTable::TRow> TPgTable::FetchRow(std::int64_t key) {
    TResult result = Run("SELECT " + AllColumns() + " FROM " + QuoteIdentifier(FTableName) +
                             " WHERE " + QuoteIdentifier(FKeyColumn) + " = $1",
                         {IntToStr(key)});
    if (result.Rows() == 0) {
        return std::nullopt;
    }
    return result.Row(0, FieldDefs().Count());
}

void TPgTable::ScanColumns(const std::vector<int>& fields,
                           const std::function<void(std::int64_t, const TRowValues&)>& row) {
    String columns = QuoteIdentifier(FKeyColumn);
    for (int field : fields) {
        columns += ", " + Column(field);
    }
    TResult result = Run("SELECT " + columns + " FROM " + QuoteIdentifier(FTableName) +
                             " ORDER BY " + QuoteIdentifier(FKeyColumn),
                         {});
    // One values vector is reused for every row, so the callback must copy whatever it keeps.
    TRowValues values(fields.size());
    for (int r = 0; r < result.Rows(); ++r) {
        for (size_t i = 0; i < fields.size(); ++i) {
            values[i] = result.Text(r, static_cast<int>(i) + 1);
        }
        row(result.Int(r, 0), values);
    }
}

TCustomTable::TRow TPgTable::InsertRow(const TRowValues& values, const std::vector<bool>& which) {
    String columns;
    String marks;
    std::vector<TFieldValue> params;
    // Only the fields marked in which are sent, with their marks numbered in order: which = {true,
    // false, true} gives fields 0 and 2 with $1 and $2.
    for (size_t i = 0; i < values.size(); ++i) {
        if (which[i]) {
            params.push_back(values[i]);
            columns += (columns.empty() ? "" : ", ") +
                       QuoteIdentifier(FieldDefs().Items(static_cast<int>(i)).Name());
            marks += (marks.empty() ? "" : ", ") + Placeholder(params.size());
        }
    }
    // With no field marked, the server fills every column with its default. RETURNING brings back
    // the stored row, key included.
    TResult result = Run(
        "INSERT INTO " + QuoteIdentifier(FTableName) +
            (columns.empty() ? String(" DEFAULT VALUES") : " (" + columns + ") VALUES (" + marks + ")") +
            " RETURNING " + AllColumns(),
        params);
    return result.Row(0, FieldDefs().Count());
}

void TPgTable::UpdateRow(std::int64_t key, const TRowValues& values, const std::vector<bool>& which) {
    String sets;
    std::vector<TFieldValue> params;
    for (size_t i = 0; i < values.size(); ++i) {
        if (which[i]) {
            params.push_back(values[i]);
            sets += (sets.empty() ? "" : ", ") +
                    QuoteIdentifier(FieldDefs().Items(static_cast<int>(i)).Name()) + " = " +
                    Placeholder(params.size());
        }
    }
    // The key is the last parameter: with two fields set, the WHERE clause uses $3. A zero count
    // of affected rows raises below.
    params.push_back(IntToStr(key));
    TResult result = Run("UPDATE " + QuoteIdentifier(FTableName) + " SET " + sets + " WHERE " +
                             QuoteIdentifier(FKeyColumn) + " = " + Placeholder(params.size()),
                         params);
    if (String(result.Affected()) == "0") {
        throw EDatabaseError("Record not found or changed by another user");
    }
}

void TPgTable::DeleteRow(std::int64_t key) {
    Run("DELETE FROM " + QuoteIdentifier(FTableName) + " WHERE " + QuoteIdentifier(FKeyColumn) +
            " = $1",
        {IntToStr(key)});
}

bool TPgTable::SelectRows(const TRowFilter& filter, const std::vector<String>& fields,
                          const std::function<void(const TRowValues&)>& row) {
    CheckBrowseMode();
    String columns;
    for (const String& field : fields) {
        FieldDef(FieldDefs(), field); // raises for an unknown field
        columns += (columns.empty() ? "" : ", ") + Column(FieldDefs().IndexOf(field));
    }
    std::vector<String> texts;
    // FilterClause builds the WHERE text and collects its values in texts, numbering the marks
    // with Placeholder and comparing each field through Compared.
    const String where = FilterClause(filter, FieldDefs(), texts, &Placeholder,
                                      [this](int field) { return Compared(field); });
    TResult result = Run("SELECT " + columns + " FROM " + QuoteIdentifier(FTableName) + where +
                             " ORDER BY " + QuoteIdentifier(FKeyColumn),
                         std::vector<TFieldValue>(texts.begin(), texts.end()));
    TRowValues values(fields.size());
    for (int r = 0; r < result.Rows(); ++r) {
        for (size_t i = 0; i < fields.size(); ++i) {
            // The key is not selected here, so the requested fields start at column 0.
            values[i] = result.Text(r, static_cast<int>(i));
        }
        row(values);
    }
    return true;
}

bool TPgTable::DeleteRows(const TRowFilter& filter) {
    CheckBrowseMode();
    std::vector<String> texts;
    const String where = FilterClause(filter, FieldDefs(), texts, &Placeholder,
                                      [this](int field) { return Compared(field); });
    Run("DELETE FROM " + QuoteIdentifier(FTableName) + where,
        std::vector<TFieldValue>(texts.begin(), texts.end()));
    // Rows may have vanished from under the cursor and the indexes, so both are rebuilt starting
    // from the first row.
    ForgetLocateIndexes();
    SetHasCurrentRow(InternalFirst());
    return true;
}

void TPgTable::StartTransaction() {
    CheckActive();
    // Runs on the table's own connection, so this table's later statements join the transaction.
    Run("BEGIN", {});
}

void TPgTable::Commit() {
    CheckActive();
    TResult result = Run("COMMIT", {});
    // The server answers the COMMIT of a failed transaction with a roll-back, not an error.
    if (String(PQcmdStatus(result.Get())) == "ROLLBACK") {
        // The table is reset as after an explicit rollback, and then the error is raised.
        AfterRollback();
        throw EDatabaseError("The transaction failed and was rolled back");
    }
}

void TPgTable::Rollback() {
    CheckActive();
    // ROLLBACK is sent only while a transaction is open or has failed; the table is reset in
    // either case.
    if (PQtransactionStatus(FConn) != PQTRANS_IDLE) {
        TResult result(PQexec(FConn, "ROLLBACK"));
    }
    AfterRollback();
}

void TPgTable::AfterRollback() {
    // Rows the index learned of in the transaction are gone again.
    ForgetLocateIndexes();
    SetHasCurrentRow(InternalFirst());
}

bool TPgTable::InTransaction() const {
    return FConn != nullptr && PQtransactionStatus(FConn) != PQTRANS_IDLE;
}

void TPgTable::StartSavepoint() {
    CheckActive();
    // Every savepoint gets the same name, and the server resolves the name to the most recent one.
    Run("SAVEPOINT xo_savepoint", {});
}

void TPgTable::ReleaseSavepoint() {
    CheckActive();
    Run("RELEASE SAVEPOINT xo_savepoint", {});
}

void TPgTable::RollbackToSavepoint() {
    CheckActive();
    Run("ROLLBACK TO SAVEPOINT xo_savepoint", {});
    // ROLLBACK TO keeps the savepoint in place, so it is released afterwards.
    Run("RELEASE SAVEPOINT xo_savepoint", {});
    AfterRollback();
}

void TPgTable::CreateTable(const String& sectionField, const String& languageField,
                           const String& nameField, const String& valueField) {
    CheckClosed();
    // All six names are length-checked before anything is sent.
    for (const String* name : std::initializer_list<const String*>{
             &FTableName, &FKeyField, &sectionField, &languageField, &nameField, &valueField}) {
        PgIdentifier(*name);
    }
    const String table = QuoteIdentifier(FTableName);
    // The key is a bigint identity column, so the server assigns the keys. The index covers
    // language, section and name, in that order.
    const String sql = "CREATE TABLE IF NOT EXISTS " + table + " (" + QuoteIdentifier(FKeyField) +
                       " bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY, " +
                       QuoteIdentifier(sectionField) + " text, " + QuoteIdentifier(languageField) +
                       " text, " + QuoteIdentifier(nameField) + " text, " +
                       QuoteIdentifier(valueField) + " text);\nCREATE INDEX IF NOT EXISTS " +
                       QuoteIdentifier(FTableName + "_section") + " ON " + table + " (" +
                       QuoteIdentifier(languageField) + ", " + QuoteIdentifier(sectionField) + ", " +
                       QuoteIdentifier(nameField) + ");";
    pg_conn* conn = nullptr;
    Connect(conn);
    // PQexec runs both statements in one call, whereas a prepared statement could hold only one.
    TResult result(PQexec(conn, sql.c_str()));
    if (PQresultStatus(result.Get()) != PGRES_COMMAND_OK) {
        const String message = ConnectionError(conn);
        PQfinish(conn);
        throw EDatabaseError(message);
    }
    PQfinish(conn);
}

} // namespace xo
