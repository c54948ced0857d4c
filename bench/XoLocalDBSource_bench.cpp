// The dataset language source on an SQLite table of 100,000 rows (2,000 form sections of 50
// strings in one language), each operation side by side with its floor: the same rows asked of
// SQLite directly through one prepared statement.
//
//   LoadString   one string of a section           floor: one indexed SELECT
//   LoadStrings  a section of 50 strings            floor: one indexed SELECT of the section
//   SaveForm     1,000 strings of one form saved    floor: the same rows updated by prepared
//                (SaveStrings, one transaction)            statements in one transaction
//
// OpenLanguage shows what a switch costs on such a table: closing and opening the language plus
// the first LoadString, which builds the table's index of key values for Locate.
#include "suite/XoLocalDBSource.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>

#include "platform/db/SQLiteTable.h"

namespace {

using namespace xo;

constexpr int kSections = 2000;
constexpr int kPerSection = 50;
const String kLanguage = "English";

class TBenchDB {
public:
    TBenchDB() {
        String pattern = (std::filesystem::temp_directory_path() / "xo-db-bench-XXXXXX").string();
        FDir = mkdtemp(pattern.data());
        TOwned<TSQLiteTable> maker = MakeOwned<TSQLiteTable>(nullptr);
        maker->SetDatabaseName(FDir);
        maker->SetTableName("languages.db");
        maker->CreateTable();
        FFile = maker->FileName();
        sqlite3_open(FFile.c_str(), &Db);
        sqlite3_exec(Db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = Prepare("INSERT INTO languages VALUES (?, ?, ?, ?)");
        for (int s = 0; s < kSections; ++s) {
            for (int n = 0; n < kPerSection; ++n) {
                Bind(insert, {Format("fmForm%d", s), kLanguage, Format("Component%d.Caption", n),
                              Format("Caption %d of form %d", n, s)});
                sqlite3_step(insert);
                sqlite3_reset(insert);
            }
        }
        sqlite3_finalize(insert);
        sqlite3_exec(Db, "COMMIT", nullptr, nullptr, nullptr);

        Table = MakeOwned<TSQLiteTable>(nullptr);
        Table->SetDatabaseName(FDir);
        Table->SetTableName("languages.db");
        Source = MakeOwned<TXoDBLanguageSource>(nullptr);
        Source->SetDataSet(Table.get());
        Source->DataFields()->SetSectionField("Section");
        Source->DataFields()->SetLanguageField("Language");
        Source->DataFields()->SetNameField("Name");
        Source->DataFields()->SetValueField("Value");
        Source->Languages()->Add("English=" + kLanguage);
        Source->Languages()->Add("Other=Other");
        Source->SetActiveLanguage(0);
        Source->LoadString("warm-up", ""); // builds the Locate index
    }
    ~TBenchDB() {
        Source.reset();
        Table.reset();
        sqlite3_close(Db);
        std::filesystem::remove_all(FDir);
    }

    sqlite3_stmt* Prepare(const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(Db, sql, -1, &stmt, nullptr);
        return stmt;
    }
    static void Bind(sqlite3_stmt* stmt, std::initializer_list<String> values) {
        int i = 1;
        for (const String& v : values) {
            sqlite3_bind_text(stmt, i++, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        }
    }

    sqlite3* Db = nullptr;
    TOwned<TSQLiteTable> Table;
    TOwned<TXoDBLanguageSource> Source;

private:
    String FDir;
    String FFile;
};

TBenchDB& DB() {
    static TBenchDB db;
    return db;
}

String SectionOf(int i) { return Format("fmForm%d", (i * 7919) % kSections); }

void BM_LoadString(benchmark::State& state) {
    TBenchDB& db = DB();
    int i = 0;
    for (auto _ : state) {
        db.Source->SetFormSection(SectionOf(i));
        benchmark::DoNotOptimize(
            db.Source->LoadString(Format("Component%d.Caption", i % kPerSection), String()));
        ++i;
    }
}
BENCHMARK(BM_LoadString)->Unit(benchmark::kMicrosecond);

void BM_LoadString_Floor(benchmark::State& state) {
    TBenchDB& db = DB();
    sqlite3_stmt* select = db.Prepare(
        "SELECT Value FROM languages WHERE Language = ? AND Section = ? AND Name = ? "
        "ORDER BY rowid LIMIT 1");
    int i = 0;
    for (auto _ : state) {
        TBenchDB::Bind(select, {kLanguage, SectionOf(i), Format("Component%d.Caption", i % kPerSection)});
        String value;
        if (sqlite3_step(select) == SQLITE_ROW) {
            value = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        }
        benchmark::DoNotOptimize(value);
        sqlite3_reset(select);
        ++i;
    }
    sqlite3_finalize(select);
}
BENCHMARK(BM_LoadString_Floor)->Unit(benchmark::kMicrosecond);

void BM_LoadStrings(benchmark::State& state) {
    TBenchDB& db = DB();
    TStringList lines;
    int i = 0;
    for (auto _ : state) {
        db.Source->SetFormSection(SectionOf(i++));
        db.Source->LoadStrings(&lines);
        benchmark::DoNotOptimize(lines.Count());
    }
}
BENCHMARK(BM_LoadStrings)->Unit(benchmark::kMicrosecond);

void BM_LoadStrings_Floor(benchmark::State& state) {
    TBenchDB& db = DB();
    sqlite3_stmt* select = db.Prepare(
        "SELECT Name, Value FROM languages WHERE (Language = ? AND Section IN (?, ?)) OR "
        "(Language = ? AND Section IS NULL) ORDER BY rowid");
    TStringList lines;
    int i = 0;
    for (auto _ : state) {
        lines.Clear();
        TBenchDB::Bind(select, {kLanguage, String(), SectionOf(i++), kLanguage});
        while (sqlite3_step(select) == SQLITE_ROW) {
            lines.SetValues(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)),
                            reinterpret_cast<const char*>(sqlite3_column_text(select, 1)));
        }
        sqlite3_reset(select);
        benchmark::DoNotOptimize(lines.Count());
    }
    sqlite3_finalize(select);
}
BENCHMARK(BM_LoadStrings_Floor)->Unit(benchmark::kMicrosecond);

// The strings of one form of 1,000 components, stored once before timing so that each save
// rewrites them as a save of an already translated form does.
TStringList& FormStrings() {
    static TStringList lines;
    if (lines.Count() == 0) {
        for (int n = 0; n < 1000; ++n) {
            lines.Add(Format("Component%d.Caption=Caption %d of the big form", n, n));
        }
    }
    return lines;
}

void BM_SaveForm(benchmark::State& state) {
    TBenchDB& db = DB();
    db.Source->SetFormSection("fmBig");
    db.Source->SaveStrings(&FormStrings());
    for (auto _ : state) {
        db.Source->SetFormSection("fmBig");
        db.Source->SaveStrings(&FormStrings());
    }
}
BENCHMARK(BM_SaveForm)->Unit(benchmark::kMillisecond);

void BM_SaveForm_Floor(benchmark::State& state) {
    TBenchDB& db = DB();
    db.Source->SetFormSection("fmBig");
    db.Source->SaveStrings(&FormStrings());
    sqlite3_stmt* find = db.Prepare(
        "SELECT rowid FROM languages WHERE Language = ? AND Section = ? AND Name = ? "
        "ORDER BY rowid LIMIT 1");
    sqlite3_stmt* update = db.Prepare("UPDATE languages SET Value = ? WHERE rowid = ?");
    TStringList& lines = FormStrings();
    for (auto _ : state) {
        sqlite3_exec(db.Db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (int i = 0; i < lines.Count(); ++i) {
            const String name = lines.Names(i);
            TBenchDB::Bind(find, {kLanguage, "fmBig", name});
            if (sqlite3_step(find) == SQLITE_ROW) {
                const sqlite3_int64 rowid = sqlite3_column_int64(find, 0);
                TBenchDB::Bind(update, {lines.ValueFromIndex(i)});
                sqlite3_bind_int64(update, 2, rowid);
                sqlite3_step(update);
                sqlite3_reset(update);
            }
            sqlite3_reset(find);
        }
        sqlite3_exec(db.Db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(find);
    sqlite3_finalize(update);
}
BENCHMARK(BM_SaveForm_Floor)->Unit(benchmark::kMillisecond);

void BM_OpenLanguage(benchmark::State& state) {
    TBenchDB& db = DB();
    for (auto _ : state) {
        db.Source->SetActiveLanguage(1);
        db.Source->SetActiveLanguage(0);
        db.Source->SetFormSection("fmForm1");
        benchmark::DoNotOptimize(db.Source->LoadString("Component1.Caption", String()));
    }
}
BENCHMARK(BM_OpenLanguage)->Unit(benchmark::kMillisecond);

} // namespace
