// SQLite tables: the table of the dataset language source, read and written through the suite's own
// classes (TSQLiteTable under a TXoDBLanguageSource), so that what xolocal writes is what a
// program's source reads and writes.
#include "platform/db/SQLiteTable.h"
#include "suite/XoLocalDBSource.h"
#include "tools/xolocal/Formats.h"
#include "tools/xolocal/OutputFile.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace xo::xolocal {

namespace {

constexpr const char* kSectionField = "Section";
constexpr const char* kLanguageField = "Language";
constexpr const char* kNameField = "Name";
constexpr const char* kValueField = "Value";

// The table of one file, and a source whose only language is the one the tool reads or writes.
// Both belong to one owner, which frees them together.
class TLanguageTable {
public:
    TLanguageTable(const String& fileName, const String& key)
        : FFile(fileName), FOwner(MakeOwned<TComponent>(nullptr)) {
        const std::filesystem::path path(NormalizePath(fileName));
        FTable = Create<TSQLiteTable>(FOwner.get());
        FTable->SetDatabaseName(path.has_parent_path() ? path.parent_path().string() : ".");
        FTable->SetTableName(path.filename().string());
        FSource = Create<TXoDBLanguageSource>(FOwner.get());
        FSource->SetDataSet(FTable);
        TXoDBLanguageFields* fields = FSource->DataFields();
        fields->SetSectionField(kSectionField);
        fields->SetLanguageField(kLanguageField);
        fields->SetNameField(kNameField);
        fields->SetValueField(kValueField);
        // A fixed display name: the key may hold "=" and is still the whole value of the line.
        FSource->Languages()->Add("Language=" + key);
    }

    TSQLiteTable& Table() { return *FTable; }
    TXoDBLanguageSource& Source() { return *FSource; }

    // Opens the table and checks its columns; EToolError naming the file and what is missing.
    void Open() {
        Guard([&] { FTable->SetActive(true); });
        for (const char* column : {kSectionField, kLanguageField, kNameField, kValueField}) {
            if (FTable->FieldDefs().Find(column) == nullptr) {
                throw EToolError::At(FFile, 0,
                                     Format("the table %s has no column %s (a language table has "
                                            "Section, Language, Name and Value)",
                                            FTable->SQLTableName(), String(column)));
            }
        }
        Guard([&] { FSource->CheckParams(); });
    }

    // Runs `work`, turning the platform's and the suite's errors into EToolError naming the file.
    template <class F>
    void Guard(F work) {
        try {
            work();
        } catch (const EToolError&) {
            throw;
        } catch (const Exception& e) {
            throw EToolError::At(FFile, 0, e.Message());
        }
    }

private:
    String FFile;
    TOwned<TComponent> FOwner;
    TSQLiteTable* FTable = nullptr;
    TXoDBLanguageSource* FSource = nullptr;
};

} // namespace

String SqliteLanguageKey(const String& fileName, const String& language) {
    if (!language.empty()) {
        return language;
    }
    return std::filesystem::path(NormalizePath(fileName)).stem().string();
}

TCatalog ReadSqliteTable(const String& fileName, const String& language) {
    CheckInputFile(fileName);
    const String key = SqliteLanguageKey(fileName, language);
    TLanguageTable table(fileName, key);
    table.Table().SetReadOnly(true);
    table.Open();
    // The rows themselves, in the order they were stored: the source's LoadStrings gives one
    // section at a time and drops empty values, and a catalog must keep both.
    TCatalog catalog;
    table.Guard([&] {
        table.Table().SelectRows({{kLanguageField, {key}, false}},
                                 {kSectionField, kNameField, kValueField},
                                 [&](const TRowValues& row) {
                                     const String section = row[0].value_or(String());
                                     const String name = row[1].value_or(String());
                                     // The first of two rows for one string is the one the source
                                     // finds (check reports the other in other formats).
                                     if (catalog.Find(section, name) == nullptr) {
                                         catalog.Set(section, name, row[2].value_or(String()));
                                     }
                                 });
    });
    if (!catalog.Empty()) {
        return catalog;
    }
    // No row of that key: a misspelt or forgotten --language is likelier than an empty language
    // when others are there.
    std::set<String> keys;
    table.Guard([&] {
        table.Table().SelectRows({}, {kLanguageField}, [&](const TRowValues& row) {
            keys.insert(row[0].value_or(String()));
        });
    });
    if (!keys.empty()) {
        String known;
        for (const String& k : keys) {
            known += (known.empty() ? "" : ", ") + k;
        }
        throw EToolError::At(fileName, 0,
                             Format("the table holds no strings of the language '%s' (it holds %s); "
                                    "name one with --language",
                                    key, known));
    }
    return catalog;
}

bool SqliteHoldsLanguage(const String& fileName, const String& language) {
    if (!FileExists(fileName)) {
        return false;
    }
    CheckInputFile(fileName);
    const String key = SqliteLanguageKey(fileName, language);
    TLanguageTable table(fileName, key);
    table.Table().SetReadOnly(true);
    try {
        table.Table().SetActive(true);
    } catch (const Exception&) {
        return false; // no such table yet: writing makes it, or names what is wrong
    }
    if (table.Table().FieldDefs().Find(kLanguageField) == nullptr) {
        return false;
    }
    bool found = false;
    table.Guard([&] {
        table.Table().SelectRows({{kLanguageField, {key}, false}}, {kLanguageField},
                                 [&](const TRowValues&) { found = true; });
    });
    return found;
}

namespace {

// A folder of the tool's own in the system's temporary folder, removed with what it holds.
class TScratchFolder {
public:
    TScratchFolder() {
        std::error_code error;
        String pattern =
            (std::filesystem::temp_directory_path(error) / "xolocal_XXXXXX").string();
        if (error || ::mkdtemp(pattern.data()) == nullptr) {
            throw EToolError(Format("Cannot make a temporary folder: %s", std::strerror(errno)));
        }
        FPath = pattern;
    }
    ~TScratchFolder() {
        std::error_code error;
        std::filesystem::remove_all(FPath, error);
    }
    TScratchFolder(const TScratchFolder&) = delete;
    TScratchFolder& operator=(const TScratchFolder&) = delete;

    String Path(const String& name) const { return FPath + "/" + name; }

private:
    String FPath;
};

String ScratchFileBytes(const String& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!in) {
        throw EToolError(Format("Cannot read the temporary file %s", path));
    }
    return bytes.str();
}

// Replaces the language's rows in the table of `fileName`, all of them or none.
void ReplaceRows(const TCatalog& catalog, const String& fileName, const String& key,
                 const TWriteOptions& options) {
    TLanguageTable table(fileName, key);
    // A new file gets the table; an existing table is kept as it is, with its other languages.
    table.Guard([&] {
        table.Table().CreateTable(kSectionField, kLanguageField, kNameField, kValueField);
    });
    table.Open();
    TXoDBLanguageSource& source = table.Source();
    TSQLiteTable& dataSet = table.Table();
    table.Guard([&] {
        source.SetActiveLanguage(0);
        dataSet.StartTransaction();
        try {
            // ClearAll works only while a section is chosen; any does.
            source.SetFormSection(String(kSettingsSection));
            source.ClearAll();
            for (const TEntry* e : catalog.Entries()) {
                if (WrittenAsTranslation(*e, options)) {
                    source.SetFormSection(e->Section);
                    source.SaveString(e->Name, e->Value);
                }
            }
            dataSet.Commit();
        } catch (...) {
            try {
                dataSet.Rollback();
            } catch (const std::exception&) {
                // The first error is the one to report.
            }
            throw;
        }
        source.SetActiveLanguage(-1);
    });
}

} // namespace

void WriteSqliteTable(const TCatalog& catalog, const String& fileName,
                      const TWriteOptions& options) {
    const String key = SqliteLanguageKey(fileName, options.LanguageKey);
    if (FileExists(fileName)) {
        // In the file itself, in one transaction: SQLite's journal keeps the old rows until the
        // commit, a failure takes everything back, and other programs' writes and a write-ahead
        // log are kept, which a copy of the file would lose.
        ReplaceRows(catalog, fileName, key, options);
        return;
    }
    // A new file is made in a folder of the tool's own (named as the file, for the table's name
    // is the file's) and then takes its place as the other formats do: a failure leaves no file.
    TScratchFolder scratch;
    const String work =
        scratch.Path(std::filesystem::path(NormalizePath(fileName)).filename().string());
    ReplaceRows(catalog, work, key, options);
    WriteOutputFile(fileName, ScratchFileBytes(work));
}

} // namespace xo::xolocal
