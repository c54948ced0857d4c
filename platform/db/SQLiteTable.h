// A table of an SQLite database file as a dataset.
//
// DatabaseName names a folder and TableName a file in it ("LangDatabase" and "languages.db");
// the table read inside that file is named like the file without its extension ("languages").
// Opening neither creates the file nor the table: CreateTable does, when asked. Rows come in the
// order of their rowid, which is the order in which they were appended (a table WITHOUT ROWID
// cannot be opened). Values and key values always travel as bound parameters and table and
// column names are quoted as identifiers, so no name or value can change what a statement does.
//
// A file that another connection holds locked is waited for up to BusyTimeout milliseconds
// before a statement fails with the engine's "database is locked".
#pragma once

#include <unordered_map>

#include "platform/DB.h"

struct sqlite3;
struct sqlite3_stmt;

namespace xo {

class TSQLiteTable : public TCustomTable {
    XO_CLASS(TSQLiteTable, TCustomTable)

    explicit TSQLiteTable(TComponent* owner) : TCustomTable(owner) {}
    ~TSQLiteTable() override;

    const String& DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const String& value);
    const String& TableName() const { return FTableName; }
    void SetTableName(const String& value);
    // Opens the file read-only: every change then fails with the engine's error.
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    int BusyTimeout() const { return FBusyTimeout; }
    void SetBusyTimeout(int value) { FBusyTimeout = value; }

    // The file that DatabaseName and TableName name, and the table inside it.
    String FileName() const;
    String SQLTableName() const;

    // Creates the file when it is missing and in it, unless it exists, the table with the four
    // text columns named, and an index on (language, section, name) for the look-ups. Only
    // while the table is closed.
    void CreateTable(const String& sectionField = "Section", const String& languageField = "Language",
                     const String& nameField = "Name", const String& valueField = "Value");

    void StartTransaction() override;
    void Commit() override;
    void Rollback() override;
    bool InTransaction() const override;
    void StartSavepoint() override;
    void ReleaseSavepoint() override;
    void RollbackToSavepoint() override;
    bool SelectRows(const TRowFilter& filter, const std::vector<String>& fields,
                    const std::function<void(const TRowValues&)>& row) override;
    bool DeleteRows(const TRowFilter& filter) override;

protected:
    void InternalOpen() override;
    void InternalClose() override;
    std::vector<TRow> FetchRows(std::optional<std::int64_t> after, int limit) override;
    std::optional<TRow> FetchRow(std::int64_t key) override;
    void ScanColumns(const std::vector<int>& fields,
                     const std::function<void(std::int64_t, const TRowValues&)>& row) override;
    TRow InsertRow(const TRowValues& values, const std::vector<bool>& which) override;
    void UpdateRow(std::int64_t key, const TRowValues& values,
                   const std::vector<bool>& which) override;
    void DeleteRow(std::int64_t key) override;

private:
    class TStatement;
    TStatement Prepare(const String& sql);
    void Execute(const String& sql);
    [[noreturn]] void Fail() const;
    String AllColumns() const;
    // The field's column in a filter.
    String Compared(int field) const;
    void AfterRollback();
    void CheckClosed() const;
    // Watches the file from closing to the next open (a connection of its own, whose data
    // version changes with every change another connection commits); answers whether the
    // Locate indexes can be kept.
    bool WatchFromClose();
    void CloseWatch();
    // The file, the table and the file's identity, as watched.
    String WatchedName() const;

    String FDatabaseName;
    String FTableName;
    bool FReadOnly = false;
    int FBusyTimeout = 5000;
    sqlite3* FDb = nullptr;
    std::unordered_map<String, sqlite3_stmt*> FStatements;
    std::vector<bool> FStoresTextAsGiven; // by field index, while open
    String FQuotedTable;                  // the table's name in statements, while open
    String FAllColumns;                   // rowid and every field, while open
    std::int64_t FOpenVersion = -1;   // data version of FDb at opening
    sqlite3* FWatch = nullptr;
    String FWatched;                  // WatchedName of what FWatch watches
    std::int64_t FClosedVersion = -1; // data version of FWatch at closing
};

} // namespace xo
