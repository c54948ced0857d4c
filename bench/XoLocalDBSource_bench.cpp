// The dataset language source on SQLite and PostgreSQL tables, each operation side by side with its
// floor: the same rows asked of the engine directly through prepared statements.
//
//   LoadString     one string of a section          floor: one indexed SELECT
//   LoadStrings    a section of 50 strings           floor: one indexed SELECT of the section
//   SaveForm       1,000 strings of one form saved   floor: a prepared SELECT of each row, then its
//     ...Same      (SaveStrings, one transaction):          UPDATE or INSERT, in one transaction
//     ...Changed   unchanged values, changed values,
//     ...New       new rows
//   Switch/N       a language switch there and back  floor: connecting anew and the same SELECTs
//                  on a table of N rows: the settings
//                  and three forms of 50 strings
//
// The first four run on 100,000 rows (2,000 form sections of 50 strings in one language). The
// switch runs on 10,000 rows (200 sections) and on 1,000,000 rows (the same 200 sections and
// 990,000 rows of other languages and sections): its cost should not grow with the table.
//
// PostgreSQL runs in the cluster whose folder the file XO_PG_STATE (environment) names, or else in
// a throw-away cluster started and stopped here with scripts/pg-cluster.sh.
#include "suite/XoLocalDBSource.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/db/DBTables.h"

namespace {

using namespace xo;

// Strings per form section. Within a section the names run from Component0.Caption to
// Component49.Caption, one row each, so a section of kLanguage always has exactly 50 rows.
constexpr int kPerSection = 50;
constexpr int kMainSections = 2000;   // 100,000 rows
constexpr int kSwitchSections = 200;  // 10,000 rows
// Rows added only to the large switch table. With the 10,000 rows of its 200 sections this makes
// 1,000,000, and the benchmarks' "rows" argument of 10,000 + 990,000 is what SwitchTable tests to
// choose it.
constexpr int kLargeOtherRows = 990000;
const String kLanguage = "English";
const String kSettings = "General Settings";

// Steps through the sections in a scattered order, so that successive iterations do not read
// neighbouring rows. 7919 is prime and divides neither 2,000 nor 200, so every section is visited
// once per cycle. For example, with 2,000 sections, i = 1 gives fmForm1919 and i = 2 gives
// fmForm1838 (15838 mod 2000).
String SectionOf(int i, int sections) { return Format("fmForm%d", (i * 7919) % sections); }
String NameOf(int n) { return Format("Component%d.Caption", n); }

// The engine side of a benchmark table: the rows, a dataset on them and the floor's own
// connection with its prepared statements.
class TBenchTable {
public:
    virtual ~TBenchTable() = default;
    // The dataset that the source under test reads. The subclass owns it.
    virtual TDataSet* DataSet() = 0;
    // Floors.
    virtual String Value(const String& section, const String& name) = 0;
    // Fills lines with name=value pairs for the section, as one statement on the floor's
    // connection.
    virtual void Section(const String& section, TStringList& lines) = 0;
    // In one transaction: each line's row found, then updated, or inserted when missing.
    virtual void Save(const String& section, const TStringList& lines) = 0;
    // Connects anew (the floor of reopening a dataset).
    virtual void Reconnect() = 0;

    // A source on the dataset, at the language kLanguage.
    TXoDBLanguageSource* Source() {
        // Made once per table. The tables are function statics, so every benchmark on the same
        // table shares this source, together with its index and any rows saved through it.
        if (!FSource) {
            FSource = MakeOwned<TXoDBLanguageSource>(nullptr);
            FSource->SetDataSet(DataSet());
            TXoDBLanguageFields* f = FSource->DataFields();
            f->SetSectionField("Section");
            f->SetLanguageField("Language");
            f->SetNameField("Name");
            f->SetValueField("Value");
            // Entry 0 selects the rows of kLanguage. The second entry names "Other", which no row
            // of these tables has as its Language; BM_Switch toggles to it and back.
            FSource->Languages()->Add("English=" + kLanguage);
            FSource->Languages()->Add("Other=Other");
            FSource->SetActiveLanguage(0);
            FSource->LoadString("warm-up", String()); // builds the Locate index
        }
        return FSource.get();
    }

protected:
    // Subclasses call this first in their destructors, so that the source lets go of the dataset
    // before the dataset is freed.
    void ReleaseSource() { FSource.reset(); }

private:
    TOwned<TXoDBLanguageSource> FSource;
};

// --- SQLite -------------------------------------------------------------------------------------

class TSQLiteBench : public TBenchTable {
public:
    static constexpr const char* Name = "SQLite";

    // Reconnect must come after CreateTable, because its statements are prepared against the
    // languages table and preparing fails while that table does not exist. The rows are loaded
    // through the floor's own connection.
    TSQLiteBench(int sections, int otherRows) {
        String pattern = (std::filesystem::temp_directory_path() / "xo-db-bench-XXXXXX").string();
        // mkdtemp replaces the trailing six X's in the buffer with a unique name, creates that
        // folder and returns the buffer.
        FDir = mkdtemp(pattern.data());
        FTable = MakeOwned<TSQLiteTable>(nullptr);
        FTable->SetDatabaseName(FDir);
        FTable->SetTableName("languages.db");
        FTable->CreateTable();
        Reconnect();
        // All inserts go into one transaction, so no row is committed on its own.
        Exec("BEGIN");
        sqlite3_stmt* insert = Prepare("INSERT INTO languages VALUES (?, ?, ?, ?)");
        for (int s = 0; s < sections; ++s) {
            for (int n = 0; n < kPerSection; ++n) {
                // Sections are filled in order, so a section's 50 rows have consecutive rowids.
                // The bindings follow Section, Language, Name, Value, the same order as FInsert.
                Run(insert, {Format("fmForm%d", s), kLanguage, NameOf(n),
                             Format("Caption %d of form %d", n, s)});
            }
        }
        // Filler of other languages that the source must skip. For example, r = 123 gives
        // fmOther2, Lang3 and Component26.Caption. No filler row has kLanguage.
        for (int r = 0; r < otherRows; ++r) {
            Run(insert, {Format("fmOther%d", r / kPerSection), Format("Lang%d", r % 40), NameOf(r % 97),
                         "other"});
        }
        sqlite3_finalize(insert);
        Exec("COMMIT");
    }
    // Order matters. The source goes before its dataset, both connections close before the
    // database file's folder is removed.
    ~TSQLiteBench() override {
        ReleaseSource();
        FTable.reset();
        CloseFloor();
        std::filesystem::remove_all(FDir);
    }

    TDataSet* DataSet() override { return FTable.get(); }

    // The floor of LoadString: the first matching row by rowid, or an empty String when there is
    // none. The reset lets the statement be bound again on the next call.
    String Value(const String& section, const String& name) override {
        Bind(FSelect, {kLanguage, section, name});
        String value;
        if (sqlite3_step(FSelect) == SQLITE_ROW) {
            value = Text(FSelect, 0);
        }
        sqlite3_reset(FSelect);
        return value;
    }
    void Section(const String& section, TStringList& lines) override {
        lines.Clear();
        // Four values for the four placeholders: kLanguage, the section paired with an empty
        // String in the IN list, and kLanguage again for the rows with no section.
        Bind(FSection, {kLanguage, String(), section, kLanguage});
        while (sqlite3_step(FSection) == SQLITE_ROW) {
            lines.SetValues(Text(FSection, 0), Text(FSection, 1));
        }
        sqlite3_reset(FSection);
    }
    void Save(const String& section, const TStringList& lines) override {
        // IMMEDIATE takes the write lock at the start, so no lookup inside the transaction has to
        // upgrade it later.
        Exec("BEGIN IMMEDIATE");
        for (int i = 0; i < lines.Count(); ++i) {
            const String name = lines.Names(i);
            Bind(FFind, {kLanguage, section, name});
            if (sqlite3_step(FFind) == SQLITE_ROW) {
                const sqlite3_int64 rowid = sqlite3_column_int64(FFind, 0);
                // Binds only the value, as parameter 1. The rowid goes to parameter 2 on the next
                // line, and Run without values keeps both bindings.
                Bind(FUpdate, {lines.ValueFromIndex(i)});
                sqlite3_bind_int64(FUpdate, 2, rowid);
                Run(FUpdate);
            } else {
                Run(FInsert, {section, kLanguage, name, lines.ValueFromIndex(i)});
            }
            // FFind is reset only after the update or insert, while its row is still pending.
            sqlite3_reset(FFind);
        }
        Exec("COMMIT");
    }
    // Closes everything first, so each call costs a fresh open and the preparing of all five
    // statements. That is the floor that BM_Switch_Floor times.
    void Reconnect() override {
        CloseFloor();
        sqlite3_open(FTable->FileName().c_str(), &FDb);
        FSelect = Prepare("SELECT Value FROM languages WHERE Language = ? AND Section = ? AND "
                          "Name = ? ORDER BY rowid LIMIT 1");
        FSection = Prepare("SELECT Name, Value FROM languages WHERE (Language = ? AND Section IN "
                           "(?, ?)) OR (Language = ? AND Section IS NULL) ORDER BY rowid");
        FFind = Prepare("SELECT rowid FROM languages WHERE Language = ? AND Section = ? AND "
                        "Name = ? ORDER BY rowid LIMIT 1");
        FUpdate = Prepare("UPDATE languages SET Value = ? WHERE rowid = ?");
        FInsert = Prepare("INSERT INTO languages VALUES (?, ?, ?, ?)");
    }

private:
    sqlite3_stmt* Prepare(const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(FDb, sql, -1, &stmt, nullptr);
        return stmt;
    }
    void Exec(const char* sql) { sqlite3_exec(FDb, sql, nullptr, nullptr, nullptr); }
    // Parameters are numbered from 1. SQLITE_TRANSIENT makes SQLite copy each text, so the
    // initializer list's temporaries may die before the step.
    static void Bind(sqlite3_stmt* stmt, std::initializer_list<String> values) {
        int i = 1;
        for (const String& v : values) {
            sqlite3_bind_text(stmt, i++, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        }
    }
    // Binds only when values are given, so a statement bound beforehand keeps its bindings.
    static void Run(sqlite3_stmt* stmt, std::initializer_list<String> values = {}) {
        if (values.size() > 0) {
            Bind(stmt, values);
        }
        sqlite3_step(stmt);
        sqlite3_reset(stmt);
    }
    // The length comes from sqlite3_column_bytes, called after sqlite3_column_text so that it
    // matches the text just returned, rather than from a terminating zero.
    static String Text(sqlite3_stmt* stmt, int column) {
        return String(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                      static_cast<size_t>(sqlite3_column_bytes(stmt, column)));
    }
    // Statements are finalized before the connection closes, since SQLite will not close a
    // connection that still has unfinalized statements. Both calls ignore null, which lets the
    // first Reconnect run this safely before anything is open.
    void CloseFloor() {
        for (sqlite3_stmt* stmt : {FSelect, FSection, FFind, FUpdate, FInsert}) {
            sqlite3_finalize(stmt);
        }
        sqlite3_close(FDb);
        FDb = nullptr;
    }

    String FDir;
    TOwned<TSQLiteTable> FTable;
    // The floor's own connection, separate from FTable's. Its statements below are valid only
    // until the next CloseFloor.
    sqlite3* FDb = nullptr;
    sqlite3_stmt* FSelect = nullptr;
    sqlite3_stmt* FSection = nullptr;
    sqlite3_stmt* FFind = nullptr;
    sqlite3_stmt* FUpdate = nullptr;
    sqlite3_stmt* FInsert = nullptr;
};

// --- PostgreSQL ---------------------------------------------------------------------------------

// The cluster's folder: the one XO_PG_STATE names, or a throw-away one.
class TPgCluster {
public:
    // Without XO_PG_STATE, the script starts a cluster whose state file is named after this
    // process. In either case, the first line of the state file becomes the host of the connection
    // string.
    TPgCluster() {
        const char* state = std::getenv("XO_PG_STATE");
        if (state == nullptr) {
            FState = (std::filesystem::temp_directory_path() /
                      ("xo-db-bench-pg-" + IntToStr(static_cast<std::int64_t>(getpid()))))
                         .string();
            Script("start");
            state = FState.c_str();
        }
        std::ifstream file(state);
        std::getline(file, FDir);
    }
    // FState is set only for a cluster started here, so a cluster named by XO_PG_STATE is left
    // running.
    ~TPgCluster() {
        if (!FState.empty()) {
            Script("stop");
        }
    }
    String Connection() const { return "host=" + FDir + " dbname=postgres user=xolocal"; }

private:
    void Script(const char* command) {
        const String line =
            Format("bash '%s/scripts/pg-cluster.sh' %s '%s'", XO_SOURCE_DIR, command, FState);
        if (std::system(line.c_str()) != 0) {
            std::fprintf(stderr, "pg-cluster.sh %s failed\n", command);
            std::exit(1);
        }
    }

    String FState;
    String FDir;
};

// A function-local static, started at the first PostgreSQL table. Each table finishes construction
// after this cluster, so the tables are destroyed, and their tables dropped, before the cluster
// stops.
TPgCluster& Cluster() {
    static TPgCluster cluster;
    return cluster;
}

class TPgBench : public TBenchTable {
public:
    static constexpr const char* Name = "PostgreSQL";

    TPgBench(int sections, int otherRows) {
        // Numbers the tables languages_1, languages_2, and so on, so that the main table and the
        // two switch tables share one database.
        static int tables = 0;
        FName = Format("languages_%d", ++tables);
        FTable = MakeOwned<TPgTable>(nullptr);
        FTable->SetConnectionString(Cluster().Connection());
        FTable->SetTableName(FName);
        FTable->CreateTable();
        Reconnect();
        // Loads the same rows as the SQLite constructor in one statement, with %% standing for
        // SQL's modulo. For example, i = 123 gives fmForm2, Component23.Caption and "Caption 23 of
        // form 2".
        Exec(Format("INSERT INTO %s (\"Section\", \"Language\", \"Name\", \"Value\") "
                    "SELECT 'fmForm' || (i / %d), '%s', 'Component' || (i %% %d) || '.Caption', "
                    "'Caption ' || (i %% %d) || ' of form ' || (i / %d) "
                    "FROM generate_series(0, %d) AS i ORDER BY i",
                    FName, kPerSection, kLanguage, kPerSection, kPerSection, kPerSection,
                    sections * kPerSection - 1));
        if (otherRows > 0) {
            Exec(Format("INSERT INTO %s (\"Section\", \"Language\", \"Name\", \"Value\") "
                        "SELECT 'fmOther' || (i / %d), 'Lang' || (i %% 40), "
                        "'Component' || (i %% 97) || '.Caption', 'other' "
                        "FROM generate_series(0, %d) AS i ORDER BY i",
                        FName, kPerSection, otherRows - 1));
        }
        // Settled as a table in use is: no vacuum of the fresh rows writes during the timing.
        Exec("VACUUM (FREEZE, ANALYZE) " + FName);
        // Writes the loaded pages out now rather than during a timed loop.
        Exec("CHECKPOINT");
    }
    // The table is dropped over the floor's connection, which is therefore closed last.
    ~TPgBench() override {
        ReleaseSource();
        FTable.reset();
        Exec("DROP TABLE " + FName);
        PQfinish(FConn);
    }

    TDataSet* DataSet() override { return FTable.get(); }

    String Value(const String& section, const String& name) override {
        PGresult* r = Run("value", {kLanguage, section, name});
        String value = PQntuples(r) > 0 ? String(PQgetvalue(r, 0, 0)) : String();
        PQclear(r);
        return value;
    }
    void Section(const String& section, TStringList& lines) override {
        lines.Clear();
        // Three values only, because the query uses $1 twice.
        PGresult* r = Run("section", {kLanguage, String(), section});
        for (int i = 0; i < PQntuples(r); ++i) {
            lines.SetValues(PQgetvalue(r, i, 0), PQgetvalue(r, i, 1));
        }
        PQclear(r);
    }
    void Save(const String& section, const TStringList& lines) override {
        Exec("BEGIN");
        for (int i = 0; i < lines.Count(); ++i) {
            const String name = lines.Names(i);
            PGresult* found = Run("find", {kLanguage, section, name});
            if (PQntuples(found) > 0) {
                // The id is passed on as text, read from the find result before that result is
                // cleared.
                PQclear(Run("update", {lines.ValueFromIndex(i), PQgetvalue(found, 0, 0)}));
            } else {
                PQclear(Run("insert", {section, kLanguage, name, lines.ValueFromIndex(i)}));
            }
            PQclear(found);
        }
        Exec("COMMIT");
    }
    // Prepared statements belong to a connection, so all five are prepared again after each new
    // connection.
    void Reconnect() override {
        PQfinish(FConn);
        FConn = PQconnectdb(Cluster().Connection().c_str());
        const String t = "\"" + FName + "\"";
        Prepare("value", "SELECT \"Value\" FROM " + t + " WHERE \"Language\" = $1 AND \"Section\" = $2 "
                         "AND \"Name\" = $3 ORDER BY id LIMIT 1");
        Prepare("section", "SELECT \"Name\", \"Value\" FROM " + t + " WHERE (\"Language\" = $1 AND "
                           "\"Section\" IN ($2, $3)) OR (\"Language\" = $1 AND \"Section\" IS NULL) "
                           "ORDER BY id");
        Prepare("find", "SELECT id FROM " + t + " WHERE \"Language\" = $1 AND \"Section\" = $2 AND "
                        "\"Name\" = $3 ORDER BY id LIMIT 1");
        Prepare("update", "UPDATE " + t + " SET \"Value\" = $1 WHERE id = $2");
        Prepare("insert", "INSERT INTO " + t + " (\"Section\", \"Language\", \"Name\", \"Value\") "
                          "VALUES ($1, $2, $3, $4)");
    }

private:
    // Any failure ends the program, so a half-built table never produces numbers.
    void Exec(const String& sql) {
        PGresult* r = PQexec(FConn, sql.c_str());
        if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK) {
            std::fprintf(stderr, "%s: %s\n", sql.c_str(), PQerrorMessage(FConn));
            std::exit(1);
        }
        PQclear(r);
    }
    void Prepare(const char* name, const String& sql) {
        // No parameter types are given, so PostgreSQL infers them from the statement.
        PQclear(PQprepare(FConn, name, sql.c_str(), 0, nullptr));
    }
    PGresult* Run(const char* name, std::initializer_list<String> values) {
        std::vector<const char*> params;
        for (const String& v : values) {
            params.push_back(v.c_str());
        }
        // Every parameter is sent as zero-terminated text and the results come back as text. The
        // pointers refer to the caller's Strings, which outlive this call.
        return PQexecPrepared(FConn, name, static_cast<int>(params.size()), params.data(), nullptr,
                              nullptr, 0);
    }

    String FName;
    TOwned<TPgTable> FTable;
    PGconn* FConn = nullptr;
};

// --- the tables ---------------------------------------------------------------------------------

// The table of 100,000 rows of each engine, made at its first use.
template <class E>
E& Main() {
    // Built at first use, so a filtered run that skips an engine never builds its table.
    // LoadString, LoadStrings and SaveForm share it, and sections saved by one benchmark stay in
    // it for the next.
    static E table(kMainSections, 0);
    return table;
}

template <class E>
E& SwitchTable(int rows) {
    // Exactly 10,000 rows selects the small table. Any other count gets the large table, which has
    // the same 200 sections plus the filler.
    if (rows == kSwitchSections * kPerSection) {
        static E small(kSwitchSections, 0);
        return small;
    }
    static E large(kSwitchSections, kLargeOtherRows);
    return large;
}

// --- benchmarks ---------------------------------------------------------------------------------

template <class E>
void BM_LoadString(benchmark::State& state) {
    TXoDBLanguageSource* source = Main<E>().Source();
    int i = 0;
    for (auto _ : state) {
        // One lookup per iteration, with the section and name scattered. For example, i = 1 reads
        // Component1.Caption of fmForm1919.
        source->SetFormSection(SectionOf(i, kMainSections));
        benchmark::DoNotOptimize(source->LoadString(NameOf(i % kPerSection), String()));
        ++i;
    }
}

template <class E>
void BM_LoadString_Floor(benchmark::State& state) {
    E& table = Main<E>();
    int i = 0;
    for (auto _ : state) {
        // The same section and name pairs as BM_LoadString, in the same order.
        benchmark::DoNotOptimize(table.Value(SectionOf(i, kMainSections), NameOf(i % kPerSection)));
        ++i;
    }
}

template <class E>
void BM_LoadStrings(benchmark::State& state) {
    TXoDBLanguageSource* source = Main<E>().Source();
    TStringList lines;
    int i = 0;
    for (auto _ : state) {
        // Each iteration reads a whole section of 50 strings, moving to the next scattered
        // section.
        source->SetFormSection(SectionOf(i++, kMainSections));
        source->LoadStrings(&lines);
        benchmark::DoNotOptimize(lines.Count());
    }
}

template <class E>
void BM_LoadStrings_Floor(benchmark::State& state) {
    E& table = Main<E>();
    TStringList lines;
    int i = 0;
    for (auto _ : state) {
        table.Section(SectionOf(i++, kMainSections), lines);
        benchmark::DoNotOptimize(lines.Count());
    }
}

// The strings of one form of 1,000 components; `variant` makes every value differ from those of
// the other variant.
void FillForm(TStringList& lines, int variant) {
    // A variant of 1 gives lines such as "Component7.Caption=Caption 7 of the big form (1)".
    for (int n = 0; n < 1000; ++n) {
        lines.Add(Format("Component%d.Caption=Caption %d of the big form (%d)", n, n, variant));
    }
}

// How a save meets the table: its rows hold the values already, hold others, or are missing.
enum TSaveKind { skSame, skChanged, skNew };

String SaveSection(TSaveKind kind, int iteration, const char* side) {
    // Same and Changed always write to one fixed section, whereas New writes to a fresh section
    // each iteration, so every row is missing. The side keeps the source's rows and the floor's
    // rows in different sections of the shared table.
    return kind == skNew ? Format("fmNew%s%d", side, iteration) : Format("fmBig%s", side);
}

template <class E>
void BM_SaveForm(benchmark::State& state) {
    // DenseRange registers 0, 1 and 2, which map to skSame, skChanged and skNew in that order.
    const auto kind = static_cast<TSaveKind>(state.range(0));
    TXoDBLanguageSource* source = Main<E>().Source();
    TStringList forms[2];
    FillForm(forms[0], 0);
    FillForm(forms[1], 1);
    // Untimed pre-save of forms[0]. It is what lets Same find equal values. Changed then
    // alternates, starting with forms[1] at i = 0, so every save differs from the one before.
    source->SetFormSection(SaveSection(kind, -1, "Source"));
    source->SaveStrings(&forms[0]);
    int i = 0;
    for (auto _ : state) {
        source->SetFormSection(SaveSection(kind, i, "Source"));
        source->SaveStrings(&forms[kind == skChanged ? (i + 1) % 2 : 0]);
        ++i;
    }
}

template <class E>
void BM_SaveForm_Floor(benchmark::State& state) {
    const auto kind = static_cast<TSaveKind>(state.range(0));
    E& table = Main<E>();
    TStringList forms[2];
    FillForm(forms[0], 0);
    FillForm(forms[1], 1);
    // The same pre-save and alternation as BM_SaveForm, on the floor's own section.
    table.Save(SaveSection(kind, -1, "Floor"), forms[0]);
    int i = 0;
    for (auto _ : state) {
        table.Save(SaveSection(kind, i, "Floor"), forms[kind == skChanged ? (i + 1) % 2 : 0]);
        ++i;
    }
}

// Three of the 200 sections that both switch tables hold.
const String kForms[] = {"fmForm1", "fmForm77", "fmForm150"};

// A switch to the other language and back: the settings and three forms read anew.
template <class E>
void BM_Switch(benchmark::State& state) {
    TXoDBLanguageSource* source = SwitchTable<E>(static_cast<int>(state.range(0))).Source();
    TStringList lines;
    // Settled: switches after which nothing was written (the index of the table's key values is
    // built once after the last change; PostgreSQL may log a write at the first full read of
    // fresh rows).
    for (int i = 0; i < 2; ++i) {
        source->SetActiveLanguage(1);
        source->SetActiveLanguage(0);
        source->LoadString("warm-up", String());
    }
    for (auto _ : state) {
        source->SetActiveLanguage(1);
        source->SetActiveLanguage(0);
        // No row of these tables has this section, so both lookups below find nothing.
        source->SetFormSection(kSettings);
        benchmark::DoNotOptimize(source->LoadString("BiDiMode", String()));
        benchmark::DoNotOptimize(source->LoadString("FontCharSet", String()));
        for (const String& form : kForms) {
            source->SetFormSection(form);
            source->LoadStrings(&lines);
            benchmark::DoNotOptimize(lines.Count());
        }
    }
}

template <class E>
void BM_Switch_Floor(benchmark::State& state) {
    E& table = SwitchTable<E>(static_cast<int>(state.range(0)));
    TStringList lines;
    for (auto _ : state) {
        // Two reconnections stand for the two language changes.
        table.Reconnect();
        table.Reconnect();
        benchmark::DoNotOptimize(table.Value(kSettings, "BiDiMode"));
        benchmark::DoNotOptimize(table.Value(kSettings, "FontCharSet"));
        for (const String& form : kForms) {
            table.Section(form, lines);
            benchmark::DoNotOptimize(lines.Count());
        }
    }
}

// Registers fn once per engine, SQLite first, with the same chained options.
#define XO_DB_BENCH(fn, ...)                                                                       \
    BENCHMARK_TEMPLATE(fn, TSQLiteBench) __VA_ARGS__;                                              \
    BENCHMARK_TEMPLATE(fn, TPgBench) __VA_ARGS__

XO_DB_BENCH(BM_LoadString, ->Unit(benchmark::kMicrosecond));
XO_DB_BENCH(BM_LoadString_Floor, ->Unit(benchmark::kMicrosecond));
XO_DB_BENCH(BM_LoadStrings, ->Unit(benchmark::kMicrosecond));
XO_DB_BENCH(BM_LoadStrings_Floor, ->Unit(benchmark::kMicrosecond));
XO_DB_BENCH(BM_SaveForm, ->ArgName("same_changed_new")->DenseRange(skSame, skNew)->Unit(benchmark::kMillisecond));
XO_DB_BENCH(BM_SaveForm_Floor, ->ArgName("same_changed_new")->DenseRange(skSame, skNew)->Unit(benchmark::kMillisecond));
// Both arguments must keep matching SwitchTable's test, or both would run on the large table.
XO_DB_BENCH(BM_Switch, ->ArgName("rows")->Arg(kSwitchSections * kPerSection)->Arg(kSwitchSections * kPerSection + kLargeOtherRows)->Unit(benchmark::kMillisecond));
XO_DB_BENCH(BM_Switch_Floor, ->ArgName("rows")->Arg(kSwitchSections * kPerSection)->Arg(kSwitchSections * kPerSection + kLargeOtherRows)->Unit(benchmark::kMillisecond));

} // namespace
