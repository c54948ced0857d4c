// An application of the dataset engines (XoLocal::db): writes a row into a new SQLite table in the
// folder it runs in and reads it back after reopening. Exits with 0 when the row comes back.
#include <cstdio>

#include "platform/db/DBTables.h"

using namespace xo;

int main() {
    RegisterDBTableClasses();
    TOwned<TSQLiteTable> table = MakeOwned<TSQLiteTable>(nullptr);
    table->SetDatabaseName(".");
    table->SetTableName("consumer.db");
    table->CreateTable();
    table->Open();
    table->Append();
    table->FieldByName("Name")->SetAsString("laName.Caption");
    table->FieldByName("Value")->SetAsString("Vorname");
    table->Post();
    table->Close();

    table->Open();
    table->First();
    const bool ok = !table->Eof() && table->FieldByName("Value")->AsString() == "Vorname";
    std::printf("%s\n", ok ? "db_consumer: the row comes back" : "db_consumer: FAILED");
    return ok ? 0 : 1;
}
