// The two engines behind the database tests, behind one face, so that one typed suite runs
// against both: each makes tables, a second client on the same table, a client that may not
// change anything, and runs statements of its own beside the datasets under test.
//
// PostgreSQL runs in the throw-away cluster the test setup starts (scripts/pg-cluster.sh): its
// folder is read from the state file XO_PG_STATE names. Tests fail, not skip, without it.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include "platform/db/DBTables.h"

namespace xo::test {

// The message of the platform error the call raises.
inline String MessageOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const Exception& e) {
        return e.Message();
    }
    return "(nothing raised)";
}

inline String UniqueName(const char* prefix) {
    static int counter = 0;
    return Format("%s_%d_%d", prefix, static_cast<int>(getpid()), ++counter);
}

// An engine table that offers none of the optional services: a source then finds its rows by
// the cursor scans alone, as on any dataset, and must give the same results.
template <class Table>
class TScanOnly : public Table {
public:
    explicit TScanOnly(TComponent* owner) : Table(owner) {}
    bool Locate(std::string_view keyFields, const TVariantArray& keyValues,
                TLocateOptions options) override {
        return TDataSet::Locate(keyFields, keyValues, options);
    }
    bool SelectRows(const TRowFilter&, const std::vector<String>&,
                    const std::function<void(const TRowValues&)>&) override {
        return false;
    }
    bool DeleteRows(const TRowFilter&) override { return false; }
};

class TSQLiteEngine {
public:
    static constexpr const char* Name = "SQLite";
    using TTable = TSQLiteTable;

    TSQLiteEngine() {
        String pattern = (std::filesystem::temp_directory_path() / "xo-db-XXXXXX").string();
        FDir = mkdtemp(pattern.data());
    }
    ~TSQLiteEngine() { std::filesystem::remove_all(FDir); }
    TSQLiteEngine(const TSQLiteEngine&) = delete;
    TSQLiteEngine& operator=(const TSQLiteEngine&) = delete;

    // A new table object, closed, on the table `table` (created with the four columns first
    // unless `create` is false).
    TSQLiteTable* Table(TComponent* owner, const String& table, bool create = true,
                        const char* section = "Section", const char* language = "Language",
                        const char* name = "Name", const char* value = "Value") {
        auto* t = Create<TSQLiteTable>(owner);
        t->SetDatabaseName(FDir);
        t->SetTableName(table + ".db");
        if (create) {
            t->CreateTable(section, language, name, value);
        }
        return t;
    }
    // Another client of the same table.
    template <class T = TSQLiteTable>
    T* Client(TComponent* owner, TDataSet* of) {
        auto* t = Create<T>(owner);
        t->SetDatabaseName(static_cast<TSQLiteTable*>(of)->DatabaseName());
        t->SetTableName(static_cast<TSQLiteTable*>(of)->TableName());
        return t;
    }
    // Makes a closed table refuse every change: it opens the file read-only.
    void Refuse(TDataSet* table) { static_cast<TSQLiteTable*>(table)->SetReadOnly(true); }
    // Runs statements on the file of `table` (the table is named `t` there... by its own name).
    void Exec(TDataSet* table, const String& sql) {
        auto* t = static_cast<TSQLiteTable*>(table);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(t->FileName().c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
        EXPECT_EQ(rc, SQLITE_OK) << (error != nullptr ? error : "") << " in " << sql;
        sqlite3_free(error);
        sqlite3_close(db);
    }
    String TableIn(TDataSet* table) { return static_cast<TSQLiteTable*>(table)->SQLTableName(); }
    // Key column types as a DBA may declare them: text compared without regard to letter case,
    // and fixed-width text.
    String CaseInsensitiveText() { return "TEXT COLLATE NOCASE"; }
    String PaddedText() { return "CHAR(8)"; }
    // Makes the closed table anew by hand: Section, Language and Name of type `keyType`, Value text.
    void CreateByHand(TDataSet* table, const String& keyType) {
        const String t = "\"" + TableIn(table) + "\"";
        Exec(table, "DROP TABLE IF EXISTS " + t + "; CREATE TABLE " + t + " (\"Section\" " + keyType +
                        ", \"Language\" " + keyType + ", \"Name\" " + keyType + ", \"Value\" TEXT)");
    }
    // Makes the table refuse rows holding that value.
    void RejectValue(TDataSet* table, const String& value) {
        const String t = TableIn(table);
        Exec(table, "CREATE TRIGGER \"" + t + "_reject\" BEFORE INSERT ON \"" + t +
                        "\" WHEN NEW.\"Value\" = '" + value +
                        "' BEGIN SELECT RAISE(ABORT, 'value refused'); END");
    }
    // The form-file text of a table component named LangTable on `table`.
    String FormText(TDataSet* table) {
        auto* t = static_cast<TSQLiteTable*>(table);
        return "  object LangTable: TSQLiteTable\n    DatabaseName = '" + t->DatabaseName() +
               "'\n    TableName = '" + t->TableName() + "'\n  end\n";
    }
    const String& Dir() const { return FDir; }

private:
    String FDir;
};

class TPgEngine {
public:
    static constexpr const char* Name = "PostgreSQL";
    using TTable = TPgTable;

    TPgEngine() {
        std::ifstream state(XO_PG_STATE);
        String dir;
        std::getline(state, dir);
        if (dir.empty()) {
            ADD_FAILURE() << "No PostgreSQL test cluster: " << XO_PG_STATE
                          << " is missing (ctest starts one; by hand: scripts/pg-cluster.sh start "
                          << XO_PG_STATE << ")";
        }
        FConnection = "host=" + dir + " dbname=postgres user=xolocal";
    }

    TPgTable* Table(TComponent* owner, const String& table, bool create = true,
                    const char* section = "Section", const char* language = "Language",
                    const char* name = "Name", const char* value = "Value") {
        auto* t = Create<TPgTable>(owner);
        t->SetConnectionString(FConnection);
        t->SetTableName(table);
        if (create) {
            t->CreateTable(section, language, name, value);
        }
        return t;
    }
    template <class T = TPgTable>
    T* Client(TComponent* owner, TDataSet* of) {
        auto* t = Create<T>(owner);
        t->SetConnectionString(static_cast<TPgTable*>(of)->ConnectionString());
        t->SetTableName(static_cast<TPgTable*>(of)->TableName());
        return t;
    }
    // Connects the closed table as a role that may only read it.
    void Refuse(TDataSet* table) {
        auto* t = static_cast<TPgTable*>(table);
        const String role = UniqueName("reader");
        Exec(table, "CREATE ROLE \"" + role + "\" LOGIN; GRANT SELECT ON \"" + t->TableName() +
                        "\" TO \"" + role + "\"");
        t->SetConnectionString(FConnection + " user=" + role);
    }
    void Exec(TDataSet* table, const String& sql) {
        (void)table;
        PGconn* conn = PQconnectdb(FConnection.c_str());
        ASSERT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
        PGresult* result = PQexec(conn, sql.c_str());
        EXPECT_EQ(PQresultStatus(result), PGRES_COMMAND_OK) << PQerrorMessage(conn) << " in " << sql;
        PQclear(result);
        PQfinish(conn);
    }
    String TableIn(TDataSet* table) { return static_cast<TPgTable*>(table)->TableName(); }
    // A nondeterministic ICU collation: letter case ignored, different texts equal.
    String CaseInsensitiveText() {
        if (FCollation.empty()) {
            FCollation = UniqueName("ci");
            Exec(nullptr, "CREATE COLLATION \"" + FCollation +
                              "\" (provider = icu, locale = 'und-u-ks-level2', deterministic = false)");
        }
        return "text COLLATE \"" + FCollation + "\"";
    }
    String PaddedText() { return "char(8)"; }
    void CreateByHand(TDataSet* table, const String& keyType) {
        const String t = "\"" + TableIn(table) + "\"";
        Exec(table, "DROP TABLE IF EXISTS " + t + "; CREATE TABLE " + t +
                        " (id bigint GENERATED ALWAYS AS IDENTITY, \"Section\" " + keyType +
                        ", \"Language\" " + keyType + ", \"Name\" " + keyType + ", \"Value\" text)");
    }
    void RejectValue(TDataSet* table, const String& value) {
        Exec(table, "ALTER TABLE \"" + TableIn(table) + "\" ADD CHECK (\"Value\" <> '" + value + "')");
    }
    String FormText(TDataSet* table) {
        auto* t = static_cast<TPgTable*>(table);
        return "  object LangTable: TPgTable\n    ConnectionString = '" + t->ConnectionString() +
               "'\n    TableName = '" + t->TableName() + "'\n  end\n";
    }

private:
    String FConnection;
    String FCollation;
};

// The engine E with tables that offer none of the optional services.
template <class E>
class TScanEngine : public E {
public:
    TScanOnly<typename E::TTable>* Table(TComponent* owner, const String& table, bool create = true,
                                         const char* section = "Section",
                                         const char* language = "Language",
                                         const char* name = "Name", const char* value = "Value") {
        TOwned<TDataSet> maker(E::Table(nullptr, table, create, section, language, name, value));
        return E::template Client<TScanOnly<typename E::TTable>>(owner, maker.get());
    }
};

// The rows of a table in table order, each as "section|language|name|value" with NULL as "~",
// read by a client of its own.
template <class E>
std::vector<String> Rows(E& engine, TDataSet* of) {
    TOwned<TDataSet> reader(engine.Client(nullptr, of));
    reader->Open();
    std::vector<String> rows;
    for (; !reader->Eof(); reader->Next()) {
        String row;
        for (const char* field : {"Section", "Language", "Name", "Value"}) {
            TField* f = reader->FieldByName(field);
            row += (f->IsNull() ? String("~") : f->AsString()) + "|";
        }
        row.pop_back();
        rows.push_back(row);
    }
    return rows;
}

} // namespace xo::test
