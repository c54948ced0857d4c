// A table of a PostgreSQL database as a dataset, through libpq.
//
// ConnectionString is a libpq connection string ("host=/run/db dbname=xolocal user=translator");
// keep passwords out of it (and so out of form files): libpq reads them from the password file
// (~/.pgpass) or the environment. TableName names one table, quoted as an identifier (no schema
// prefix: a "." is part of the name). Rows come in the order of the column KeyField (default
// "id"), which the database must fill with growing numbers as rows are appended (an identity or
// serial column, as CreateTable makes); a table without it cannot be opened. Values and key
// values always travel as bound parameters of prepared statements; a value holding a NUL
// character, which PostgreSQL text cannot hold, is refused with an EDatabaseError.
//
// Filters compare texts exactly, letter case included, also on columns whose collation ignores
// it. A char(n) column is read, and compared, without its trailing blanks, as the server
// compares it.
#pragma once

#include <optional>
#include <unordered_map>

#include "platform/DB.h"

struct pg_conn;
struct pg_result;

namespace xo {

class TPgTable : public TCustomTable {
    XO_CLASS(TPgTable, TCustomTable)

    explicit TPgTable(TComponent* owner) : TCustomTable(owner) {}
    ~TPgTable() override;

    const String& ConnectionString() const { return FConnectionString; }
    void SetConnectionString(const String& value);
    const String& TableName() const { return FTableName; }
    void SetTableName(const String& value);
    const String& KeyField() const { return FKeyField; }
    void SetKeyField(const String& value);

    // Creates, unless it exists, the table with the order column KeyField and the four text
    // columns named, and an index on (language, section, name). Only while the table is closed.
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
    class TResult;
    // Runs a statement (prepared once per connection) with its parameters.
    TResult Run(const String& sql, const std::vector<TFieldValue>& params);
    void Connect(pg_conn*& conn) const;
    String AllColumns() const;
    // The field's column as read: a padded column (char(n)) without its trailing blanks, as the
    // server compares it.
    String Column(int field) const;
    // The field's column in a filter.
    String Compared(int field) const;
    void AfterRollback();
    void CheckClosed() const;
    // The position up to which the server has logged writes, when it can tell that this table
    // was changed by nobody while the position stays.
    std::optional<String> WriteMark();

    struct TColumn {
        bool Padded; // char(n)
        bool Text;   // text, varchar or char(n)
        bool Exact;  // its collation holds only equal texts equal
    };

    String FConnectionString;
    String FTableName;
    String FKeyField = "id";
    String FKeyColumn; // KeyField as the table spells it
    std::vector<TColumn> FColumns; // by field index, while open
    std::optional<String> FOpenMark;   // WriteMark at opening
    std::optional<String> FClosedMark; // WriteMark at closing, when the indexes were kept
    String FMarkedTable;               // connection and table of FClosedMark
    pg_conn* FConn = nullptr;
    std::unordered_map<String, String> FPrepared; // statement text -> prepared name
};

} // namespace xo
