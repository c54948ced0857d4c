#include "platform/db/DBTables.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>

#include <gtest/gtest.h>

#include "db/Engines.h"
#include "platform/FormFiles.h"
#include "platform/Forms.h"

using namespace xo;
using namespace xo::test;

namespace {

template <class E>
class DBTable : public ::testing::Test {
protected:
    // A table holding rows a1, b2, c3 (Name|Value), open.
    TDataSet* Filled() {
        TDataSet* t = Engine.Table(Owner.get(), UniqueName("t"));
        t->Open();
        for (const char* row : {"a1", "b2", "c3"}) {
            Add(t, String(1, row[0]), String(1, row[1]));
        }
        return t;
    }
    static void Add(TDataSet* t, const String& name, const String& value) {
        t->Append();
        t->FieldByName("Name")->SetAsString(name);
        t->FieldByName("Value")->SetAsString(value);
        t->Post();
    }
    static String Names(TDataSet* t) {
        String names;
        for (t->First(); !t->Eof(); t->Next()) {
            names += t->FieldByName("Name")->AsString();
        }
        return names;
    }

    E Engine;
    TOwned<TComponent> Owner = MakeOwned<TComponent>(nullptr);
};

using Engines = ::testing::Types<TSQLiteEngine, TPgEngine>;
class EngineNames {
public:
    template <class E>
    static std::string GetName(int) {
        return E::Name;
    }
};
TYPED_TEST_SUITE(DBTable, Engines, EngineNames);

TYPED_TEST(DBTable, ClosedDataSetAndStateErrors) {
    TDataSet* t = this->Engine.Table(this->Owner.get(), UniqueName("t"));
    EXPECT_EQ(MessageOf([&] { t->First(); }), SDataSetClosed);
    EXPECT_EQ(MessageOf([&] { t->Append(); }), SDataSetClosed);
    EXPECT_EQ(MessageOf([&] { t->FieldByName("Name"); }), "Field 'Name' not found");
    t->Open();
    EXPECT_EQ(t->State(), dsBrowse);
    EXPECT_TRUE(t->Eof());
    EXPECT_EQ(MessageOf([&] { t->FieldByName("Nope"); }), "Field 'Nope' not found");
    EXPECT_EQ(MessageOf([&] { t->FieldByName("Name")->SetAsString("x"); }), SNotEditing);
    EXPECT_EQ(MessageOf([&] { t->Post(); }), SNotEditing);
    EXPECT_EQ(MessageOf([&] { t->Delete(); }), SDataSetEmpty);
    ASSERT_NE(t->FieldDefs().Find("vALUE"), nullptr);
    EXPECT_EQ(t->FieldDefs().Find("vALUE")->Name(), "Value");
    EXPECT_EQ(t->FieldDefs().Find("Valu"), nullptr);
}

TYPED_TEST(DBTable, RowsComeInTableOrderAndDeleteMovesToTheNext) {
    TDataSet* t = this->Filled();
    EXPECT_EQ(this->Names(t), "abc");
    t->First();
    t->Next();
    t->Delete();
    EXPECT_EQ(t->FieldByName("Name")->AsString(), "c");
    t->Delete();
    EXPECT_TRUE(t->Eof());
    this->Add(t, "b", "again"); // appended after a: table order, not name order
    this->Add(t, "0", "last");
    EXPECT_EQ(this->Names(t), "ab0");
    t->Close();
    t->Open();
    EXPECT_EQ(this->Names(t), "ab0");
}

TYPED_TEST(DBTable, EditCancelAndPostKeepTheRowAsExpected) {
    TDataSet* t = this->Filled();
    ASSERT_TRUE(t->Locate("Name", VarArrayOf({"b"}), loCaseInsensitive));
    t->Edit();
    t->FieldByName("Value")->SetAsString("changed");
    EXPECT_EQ(t->State(), dsEdit);
    t->Cancel();
    EXPECT_EQ(t->FieldByName("Value")->AsString(), "2");
    t->Append();
    t->FieldByName("Name")->SetAsString("never");
    t->Cancel();
    t->Edit();
    t->FieldByName("Value")->Clear();
    t->Post();
    EXPECT_TRUE(t->FieldByName("Value")->IsNull());
    EXPECT_EQ(this->Names(t), "abc");
}

TYPED_TEST(DBTable, LocateFindsTheFirstRowIgnoringCase) {
    TDataSet* t = this->Filled();
    this->Add(t, "Ärger", "first");
    this->Add(t, "äRGER", "second");
    this->Add(t, "Дом", "third");
    ASSERT_TRUE(t->Locate("name", VarArrayOf({"ärger"}), loCaseInsensitive));
    EXPECT_EQ(t->FieldByName("Value")->AsString(), "first");
    ASSERT_TRUE(t->Locate("Name;Value", VarArrayOf({"ÄRGER", "SECOND"}), loCaseInsensitive));
    EXPECT_EQ(t->FieldByName("Name")->AsString(), "äRGER");
    EXPECT_TRUE(t->Locate("Name", VarArrayOf({"дОМ"}), loCaseInsensitive));
    EXPECT_FALSE(t->Locate("Name", VarArrayOf({"ärger"}), 0)); // exact: no such row
    EXPECT_FALSE(t->Locate("Name", VarArrayOf({"Section"}), loCaseInsensitive));
    // NULL equals no value, not even empty text.
    EXPECT_FALSE(t->Locate("Section", VarArrayOf({""}), loCaseInsensitive));
    EXPECT_THROW(t->Locate("Name;Nope", VarArrayOf({"a", "b"}), loCaseInsensitive), EDatabaseError);
    EXPECT_THROW(t->Locate("Name;Value", VarArrayOf({"a"}), loCaseInsensitive), EDatabaseError);
    // Changes made through the table are found at once; deleted rows no longer.
    ASSERT_TRUE(t->Locate("Name", VarArrayOf({"ärger"}), loCaseInsensitive));
    t->Delete();
    ASSERT_TRUE(t->Locate("Name", VarArrayOf({"ärger"}), loCaseInsensitive));
    EXPECT_EQ(t->FieldByName("Value")->AsString(), "second");
    t->Edit();
    t->FieldByName("Name")->SetAsString("renamed");
    t->Post();
    EXPECT_FALSE(t->Locate("Name", VarArrayOf({"ärger"}), loCaseInsensitive));
    EXPECT_TRUE(t->Locate("Name", VarArrayOf({"RENAMED"}), loCaseInsensitive));
}

// Names with quotes, semicolons, spaces and SQL in them name a table or column and nothing more;
// a name no statement can hold fails clearly. A table beside them shows nothing else ran.
TYPED_TEST(DBTable, HostileNamesNeverRunAsSQL) {
    TDataSet* bystander = this->Filled();
    const String hostile = "x\"; DROP TABLE \"" + this->Engine.TableIn(bystander) + "\"; --";
    TDataSet* t = this->Engine.Table(this->Owner.get(), UniqueName("q'\" ;t"), true, "Se\"c; tion",
                                     "Lang'uage", "Na me", hostile.substr(0, 50).c_str());
    t->Open();
    t->Append();
    t->FieldByName("Se\"c; tion")->SetAsString("'); DELETE FROM x; --");
    t->FieldByName("Na me")->SetAsString("a");
    t->Post();
    ASSERT_TRUE(t->Locate("Na me", VarArrayOf({"A"}), loCaseInsensitive));
    EXPECT_EQ(t->FieldByName("se\"C; TION")->AsString(), "'); DELETE FROM x; --");
    // ";" separates the key fields of Locate: such a column cannot be one.
    EXPECT_EQ(MessageOf([&] { t->Locate("Se\"c; tion", VarArrayOf({"x"}), loCaseInsensitive); }),
              "Field 'Se\"c' not found");
    TRowFilter filter = {{"Lang'uage", {"' OR 1=1 --"}, true}};
    int rows = 0;
    ASSERT_TRUE(t->SelectRows(filter, {"Na me"}, [&](const TRowValues&) { ++rows; }));
    EXPECT_EQ(rows, 1);
    ASSERT_TRUE(t->DeleteRows({{"Lang'uage", {"' OR 1=1 --"}, false}}));
    EXPECT_FALSE(t->Eof());
    t->Close();
    EXPECT_EQ(this->Names(bystander), "abc");

    TDataSet* nul = this->Engine.Table(this->Owner.get(), String("bad\0name", 8), false);
    EXPECT_THROW(nul->Open(), EDatabaseError);
    if constexpr (std::is_same_v<TypeParam, TPgEngine>) {
        // The server would cut a longer name short and so name another table.
        EXPECT_THROW(this->Engine.Table(this->Owner.get(), String(64, 'n')), EDatabaseError);
    }
    TDataSet* missing = this->Engine.Table(this->Owner.get(), "no such table", false);
    EXPECT_THROW(missing->Open(), EDatabaseError);
    EXPECT_FALSE(missing->Active());
}

// Two clients of one table see each other's saved rows at their next open, by the cursor and by
// Locate, whether the other saved while this one was open or closed.
TYPED_TEST(DBTable, ClientsSeeEachOthersRowsAtTheirNextOpen) {
    TDataSet* one = this->Filled();
    TDataSet* two = this->Engine.Client(this->Owner.get(), one);
    two->Open();
    EXPECT_EQ(this->Names(two), "abc");
    EXPECT_TRUE(one->Locate("Name", VarArrayOf({"A"}), loCaseInsensitive));
    this->Add(two, "d", "4");
    one->Close();
    one->Open();
    EXPECT_EQ(this->Names(one), "abcd");
    EXPECT_TRUE(one->Locate("Name", VarArrayOf({"D"}), loCaseInsensitive));
    this->Add(one, "e", "5");
    two->Close();
    two->Open();
    EXPECT_EQ(this->Names(two), "abcde");

    one->Close();
    one->Open();
    EXPECT_TRUE(one->Locate("Name", VarArrayOf({"E"}), loCaseInsensitive)); // nothing written
    one->Close(); // changed while closed: appended and renamed
    this->Add(two, "f", "6");
    ASSERT_TRUE(two->Locate("Name", VarArrayOf({"b"}), loCaseInsensitive));
    two->Edit();
    two->FieldByName("Name")->SetAsString("renamed");
    two->Post();
    one->Open();
    EXPECT_TRUE(one->Locate("Name", VarArrayOf({"F"}), loCaseInsensitive));
    EXPECT_TRUE(one->Locate("Name", VarArrayOf({"RENAMED"}), loCaseInsensitive));
    EXPECT_FALSE(one->Locate("Name", VarArrayOf({"B"}), loCaseInsensitive));
    one->Close(); // unchanged while closed: its own rows are found as before
    one->Open();
    EXPECT_TRUE(one->Locate("Name", VarArrayOf({"e"}), loCaseInsensitive));
    EXPECT_FALSE(one->Locate("Name", VarArrayOf({"B"}), loCaseInsensitive));
}

// Closing inside a transaction takes its changes back, from Locate too.
TYPED_TEST(DBTable, ClosingInsideATransactionTakesItsChangesBack) {
    TDataSet* t = this->Filled();
    t->Close();
    t->Open();
    t->StartTransaction();
    ASSERT_TRUE(t->Locate("Name", VarArrayOf({"A"}), loCaseInsensitive));
    t->Edit();
    t->FieldByName("Name")->SetAsString("renamed");
    t->Post();
    t->Close();
    t->Open();
    EXPECT_EQ(this->Names(t), "abc");
    EXPECT_TRUE(t->Locate("Name", VarArrayOf({"A"}), loCaseInsensitive));
    EXPECT_FALSE(t->Locate("Name", VarArrayOf({"renamed"}), loCaseInsensitive));
}

TYPED_TEST(DBTable, TablesStreamThroughFormFiles) {
    RegisterDBTableClasses();
    TDataSet* t = this->Engine.Table(this->Owner.get(), UniqueName("t"));
    RegisterControlClasses();
    const String text = "object Holder: TForm\n" + this->Engine.FormText(t) + "end\n";
    TOwned<TComponent> holder(ReadComponentFromText(nullptr, text, "Holder.xfm"));
    TComponent* read = holder->FindComponent("LangTable");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(ClassNameOf(read), ClassNameOf(t));
    String written = WriteComponentToText(holder.get());
    std::erase(written, '\r');
    EXPECT_NE(written.find(this->Engine.FormText(t)), String::npos) << written;
    static_cast<TDataSet*>(read)->Open();
    static_cast<TDataSet*>(read)->Close();
    EXPECT_EQ(static_cast<TDataSet*>(read)->FieldDefs().Count(),
              (std::is_same_v<TypeParam, TPgEngine> ? 5 : 4)); // PostgreSQL: the order column too
}

// Another process holding the SQLite file locked is waited for, up to the busy timeout. The child
// holds its lock until the parent has seen an open without patience fail, and commits only when
// told, so the order is the same however slowly either process runs.
TEST(SQLiteTable, LockedFileIsWaitedFor) {
    TSQLiteEngine engine;
    TOwned<TSQLiteTable> t(engine.Table(nullptr, "locked"));
    int ready[2];
    int go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        sqlite3* db = nullptr;
        sqlite3_open(t->FileName().c_str(), &db);
        sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
        (void)!write(ready[1], "x", 1);
        char c;
        (void)!read(go[0], &c, 1);
        sqlite3_exec(db, "INSERT INTO locked (Name) VALUES ('from child'); COMMIT", nullptr, nullptr,
                     nullptr);
        sqlite3_close(db);
        _exit(0);
    }
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    TOwned<TSQLiteTable> impatient(static_cast<TSQLiteTable*>(engine.Client(nullptr, t.get())));
    impatient->SetBusyTimeout(0);
    EXPECT_THROW(impatient->Open(), EDatabaseError); // locked: fails at once without a timeout
    // Told to commit just before the open: the open meets the lock (the child has yet to wake,
    // insert and commit) and waits for it; one that finds it gone already sees the same row.
    ASSERT_EQ(write(go[1], "x", 1), 1);
    t->Open(); // waits for the child's commit
    int status = 0;
    waitpid(child, &status, 0);
    for (int fd : {ready[0], ready[1], go[0], go[1]}) {
        close(fd);
    }
    EXPECT_EQ(status, 0);
    ASSERT_FALSE(t->Eof());
    EXPECT_EQ(t->FieldByName("Name")->AsString(), "from child");
    t->Append();
    t->FieldByName("Name")->SetAsString("parent");
    t->Post();
}

// Rows another process saves are there at this one's next open, and the other way round.
TEST(SQLiteTable, ProcessesSeeEachOthersRows) {
    TSQLiteEngine engine;
    TOwned<TSQLiteTable> t(engine.Table(nullptr, "shared"));
    t->Open();
    t->Append();
    t->FieldByName("Name")->SetAsString("parent");
    t->Post();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TOwned<TDataSet> mine(engine.Client(nullptr, t.get()));
        mine->Open();
        const bool sawParent = !mine->Eof() && mine->FieldByName("Name")->AsString() == "parent";
        mine->Append();
        mine->FieldByName("Name")->SetAsString("child");
        mine->Post();
        mine->Close();
        _exit(sawParent ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(status, 0) << "the child did not see the parent's row";
    t->Close();
    t->Open();
    t->Next();
    ASSERT_FALSE(t->Eof());
    EXPECT_EQ(t->FieldByName("Name")->AsString(), "child");
}

// A COMMIT refused while another connection reads ends the transaction all the same: the changes
// are rolled back, nothing reads them as stored, and the next transaction can begin.
TEST(SQLiteTable, FailedCommitRollsBack) {
    TSQLiteEngine engine;
    TOwned<TSQLiteTable> t(engine.Table(nullptr, "saves"));
    t->SetBusyTimeout(50);
    t->Open();
    t->Append();
    t->FieldByName("Name")->SetAsString("stored");
    t->Post();
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open(t->FileName().c_str(), &reader), SQLITE_OK);
    sqlite3_stmt* reading = nullptr;
    sqlite3_prepare_v2(reader, "SELECT Name FROM saves", -1, &reading, nullptr);
    ASSERT_EQ(sqlite3_step(reading), SQLITE_ROW); // holds the file's read lock

    t->StartTransaction();
    t->Append();
    t->FieldByName("Name")->SetAsString("lost");
    t->Post();
    EXPECT_EQ(MessageOf([&] { t->Commit(); }), "database is locked");
    EXPECT_FALSE(t->InTransaction());
    t->First();
    ASSERT_FALSE(t->Eof());
    EXPECT_EQ(t->FieldByName("Name")->AsString(), "stored");
    t->Next();
    EXPECT_TRUE(t->Eof());

    sqlite3_finalize(reading);
    sqlite3_close(reader);
    t->StartTransaction();
    t->Append();
    t->FieldByName("Name")->SetAsString("saved");
    t->Post();
    t->Commit();
    EXPECT_EQ(Rows(engine, t.get()), (std::vector<String>{"~|~|stored|~", "~|~|saved|~"}));
}

// The server answers the COMMIT of a transaction that failed with a roll-back: that is raised.
TEST(PgTable, CommitOfAFailedTransactionRaises) {
    TPgEngine engine;
    TOwned<TPgTable> t(engine.Table(nullptr, UniqueName("commit")));
    engine.RejectValue(t.get(), "bad");
    t->Open();
    t->StartTransaction();
    for (const char* value : {"good", "bad"}) {
        t->Append();
        t->FieldByName("Value")->SetAsString(value);
        try {
            t->Post();
        } catch (const EDatabaseError&) {
            t->Cancel();
        }
    }
    EXPECT_THROW(t->Commit(), EDatabaseError);
    EXPECT_FALSE(t->InTransaction());
    EXPECT_TRUE(Rows(engine, t.get()).empty());
}

// An appended row reads as the table stored it: the defaults of fields not given, and values as
// the column's type converted them.
TEST(SQLiteTable, AppendedRowReadsAsStored) {
    TSQLiteEngine engine;
    TOwned<TSQLiteTable> t(engine.Table(nullptr, "typed", false));
    engine.Exec(t.get(), "CREATE TABLE typed (Name TEXT, Count INTEGER, Note TEXT DEFAULT 'none')");
    t->Open();
    EXPECT_FALSE(t->Locate("Name;Count", VarArrayOf({"A", "7"}), loCaseInsensitive)); // indexed now
    t->Append();
    t->FieldByName("Name")->SetAsString("a");
    t->FieldByName("Count")->SetAsString("007");
    t->Post();
    EXPECT_EQ(t->FieldByName("Count")->AsString(), "7");
    EXPECT_EQ(t->FieldByName("Note")->AsString(), "none");
    t->Append();
    t->FieldByName("Name")->SetAsString("b");
    t->FieldByName("Count")->SetAsString("2");
    t->FieldByName("Note")->SetAsString(" as given ");
    t->Post();
    EXPECT_EQ(t->FieldByName("Note")->AsString(), " as given ");
    EXPECT_TRUE(t->Locate("Name;Count", VarArrayOf({"A", "7"}), loCaseInsensitive));
}

TEST(SQLiteTable, NamesItsFileAndTable) {
    TOwned<TSQLiteTable> t = MakeOwned<TSQLiteTable>(nullptr);
    t->SetDatabaseName("LangDatabase\\");
    t->SetTableName("languages.db");
    EXPECT_EQ(t->FileName(), "LangDatabase/languages.db");
    EXPECT_EQ(t->SQLTableName(), "languages");
    EXPECT_THROW(t->Open(), EDatabaseError); // no such file: nothing is created
    EXPECT_FALSE(FileExists("LangDatabase/languages.db"));
}

} // namespace
