// Builds the demonstration programs' other storage forms from their language files, so that the
// words exist once (demos/file/Languages/*.lng) and the three programs show the same ones:
//
//   xo_demo_data lst <folder> <file.lng>...           one list file per language file
//   xo_demo_data sql <script.sql> Key=<file.lng>...   the SQL script that fills the dataset table
//   xo_demo_data check-sql <script.sql> Key=<file.lng>...
//                                                     fails when the script differs from the files
//   xo_demo_data db <script.sql> <file.db>            runs the script into a new database file
//
// The SQL script is kept in the repository (demos/db/languages.sql) for review and built into the
// database at build time; the check keeps it equal to the language files.
#include <sqlite3.h>

#include <exception>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <vector>

#include "platform/IniFiles.h"
#include "platform/Strings.h"
#include "platform/SysUtils.h"
#include "suite/XoLocalUtils.h"

namespace {

using namespace xo;

struct TEntry {
    String Section;
    String Name;
    String Raw; // as the language file holds it: encoded, or plain when it has no quotes
};

std::vector<TEntry> ReadLanguageFile(const String& fileName) {
    if (!FileExists(fileName)) {
        throw EFOpenError("Cannot open file %s", fileName);
    }
    TMemIniFile file(fileName);
    TStringList sections;
    file.ReadSections(&sections);
    std::vector<TEntry> entries;
    for (int s = 0; s < sections.Count(); ++s) {
        TStringList lines;
        file.ReadSectionValues(sections.Strings(s), &lines);
        for (int i = 0; i < lines.Count(); ++i) {
            entries.push_back({sections.Strings(s), lines.Names(i), lines.ValueFromIndex(i)});
        }
    }
    return entries;
}

String Decoded(const String& raw) {
    return GetDecodedString(raw, '"', '#');
}

// An SQL string literal; line breaks as char() codes, so that every row stays on one line.
String SQLText(const String& text) {
    String out = "'";
    for (char c : text) {
        if (c == '\'') {
            out += "''";
        } else if (c == '\r' || c == '\n') {
            out += "' || char(" + std::to_string(static_cast<int>(c)) + ") || '";
        } else {
            out += c;
        }
    }
    return out + "'";
}

String Script(int argc, char** argv) {
    std::ostringstream sql;
    sql << "-- The dataset table of XoLocalDBDemo: one row per string per language.\n"
           "-- Generated from demos/file/Languages/*.lng by xo_demo_data; after editing a language\n"
           "-- file, regenerate it from the source folder with\n"
           "--   build/demos/xo_demo_data sql demos/db/languages.sql English=demos/file/Languages/"
           "english.lng ...\n"
           "-- (the full command: the xo_demo_sql test prints it).\n"
           "CREATE TABLE \"languages\" (\"Section\" TEXT, \"Language\" TEXT, \"Name\" TEXT, "
           "\"Value\" TEXT);\n"
           "CREATE INDEX \"languages_section\" ON \"languages\" (\"Language\", \"Section\", "
           "\"Name\");\n"
           "BEGIN;\n";
    for (int a = 0; a < argc; ++a) {
        const String pair = argv[a];
        const size_t equals = pair.find('=');
        if (equals == String::npos || equals == 0) {
            throw Exception("Expected Key=file.lng, not \"%s\"", pair);
        }
        const String key = pair.substr(0, equals);
        sql << "\n-- " << key << "\n";
        for (const TEntry& entry : ReadLanguageFile(pair.substr(equals + 1))) {
            sql << "INSERT INTO \"languages\" VALUES (" << SQLText(entry.Section) << ", "
                << SQLText(key) << ", " << SQLText(entry.Name) << ", "
                << SQLText(Decoded(entry.Raw)) << ");\n";
        }
    }
    sql << "COMMIT;\n";
    return sql.str();
}

void WriteListFiles(const String& folder, int argc, char** argv) {
    std::filesystem::create_directories(folder);
    for (int a = 0; a < argc; ++a) {
        const std::filesystem::path source(argv[a]);
        TStringList lines;
        for (const TEntry& entry : ReadLanguageFile(argv[a])) {
            lines.Add(entry.Section + "::" + entry.Name + "=" + entry.Raw);
        }
        lines.SaveToFile((std::filesystem::path(folder) / source.stem()).string() + ".lst");
    }
}

void BuildDatabase(const String& scriptFile, const String& dbFile) {
    const String script = ReadFileBytes(scriptFile);
    const String temporary = dbFile + ".new";
    std::filesystem::remove(temporary);
    sqlite3* db = nullptr;
    if (sqlite3_open(temporary.c_str(), &db) != SQLITE_OK) {
        const String message = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw Exception("Cannot create database %s: %s", temporary, message);
    }
    char* error = nullptr;
    const int rc = sqlite3_exec(db, script.c_str(), nullptr, nullptr, &error);
    const String message = error != nullptr ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK) {
        std::filesystem::remove(temporary);
        throw Exception("%s: %s", scriptFile, message);
    }
    std::filesystem::rename(temporary, dbFile);
}

int Usage() {
    std::cerr << "usage: xo_demo_data lst <folder> <file.lng>...\n"
                 "       xo_demo_data sql|check-sql <script.sql> Key=<file.lng>...\n"
                 "       xo_demo_data db <script.sql> <file.db>\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        return Usage();
    }
    const String mode = argv[1];
    try {
        if (mode == "lst") {
            WriteListFiles(argv[2], argc - 3, argv + 3);
        } else if (mode == "sql") {
            WriteFileAtomic(argv[2], Script(argc - 3, argv + 3));
        } else if (mode == "check-sql") {
            if (ReadFileBytes(argv[2]) != Script(argc - 3, argv + 3)) {
                std::cerr << argv[2] << " differs from the language files; regenerate it with\n  ";
                for (int a = 0; a < argc; ++a) {
                    std::cerr << (a == 1 ? "sql" : argv[a]) << ' ';
                }
                std::cerr << '\n';
                return 1;
            }
        } else if (mode == "db" && argc == 4) {
            BuildDatabase(argv[2], argv[3]);
        } else {
            return Usage();
        }
    } catch (const std::exception& error) {
        std::cerr << "xo_demo_data: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
