/*
 * Typed tests that drive a TXoDBLanguageSource against a table of each engine (SQLite, PostgreSQL,
 * and a row-by-row scan wrapper around SQLite) and check both the rows it stores and what it reads
 * back. The DBSource fixture builds one table and one source keyed by the Section, Language, Name
 * and Value columns, with two languages. Its helpers append raw rows, read a whole section as one
 * joined string, and list the stored rows through the engine. Most tests first make a language
 * active, since language -1 is the original language and reads and writes nothing. The SourcePaths
 * fixture fills two equal tables, one on the engine's SQL path and one on its scan wrapper. It
 * runs each operation on both and requires the same rows and the same reads.
 */
#include "suite/XoLocalDBSource.h"

#include <gtest/gtest.h>

#include "db/Engines.h"
#include "platform/FormFiles.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"
#include "suite/XoFormLocal.h"
#include "suite/XoLocalUtils.h"

using namespace xo;
using namespace xo::test;

namespace {

// Joins the lines with '|' so that one EXPECT_EQ compares a whole list: lines a=1 and b=2 give
// "a=1|b=2", and an empty list gives "".
String Joined(const TStrings& lines) {
    String result;
    for (int i = 0; i < lines.Count(); ++i) {
        // The separator goes before every line except the first, so the result has no leading or
        // trailing '|'.
        result += (i == 0 ? "" : "|") + lines.Strings(i);
    }
    return result;
}

// Fixture parameterised by engine type E: each test gets a fresh, uniquely named table and a
// source wired to it, with language 0 (English, key 'English') and language 1 (German, key 'DE').
template <class E>
class DBSource : public ::testing::Test {
protected:
    void SetUp() override {
        // UniqueName keeps the tables of different tests apart. The table is left closed here; the
        // tests show that the source opens it when a language becomes active.
        Table = Engine.Table(Owner.get(), UniqueName("lang"));
        Source = Create<TXoDBLanguageSource>(Owner.get());
        Source->SetDataSet(Table);
        Source->DataFields()->SetSectionField("Section");
        Source->DataFields()->SetLanguageField("Language");
        Source->DataFields()->SetNameField("Name");
        Source->DataFields()->SetValueField("Value");
        // SetActiveLanguage takes indexes into this list, so 0 is English, 1 is German, and -1 is
        // the original texts.
        Source->Languages()->Add("English=English");
        Source->Languages()->Add("German=DE");
    }

    // Appends a row through the open table; a null section or language is left NULL.
    void AddRow(std::optional<String> section, std::optional<String> language, const String& name,
                const String& value) {
        // The table must be open for Append, so tests call AddRow only after a language is active.
        // Columns that are not set stay NULL after Post.
        Table->Append();
        if (section) {
            Table->FieldByName("Section")->SetAsString(*section);
        }
        if (language) {
            Table->FieldByName("Language")->SetAsString(*language);
        }
        Table->FieldByName("Name")->SetAsString(name);
        Table->FieldByName("Value")->SetAsString(value);
        Table->Post();
    }
    // Reads a section as the source sees it in the active language. An empty result means the
    // section has no lines.
    String Section(const String& section) {
        Source->SetFormSection(section);
        TStringList lines;
        Source->LoadStrings(&lines);
        return Joined(lines);
    }
    // Each row is formatted by the engine's Rows helper, e.g. "fmMain|English|a|1". The expected
    // values show a NULL column as '~' and an empty one as nothing.
    std::vector<String> Stored() { return Rows(Engine, Table); }

    E Engine;
    // Passed as owner to the table and to every source a test creates.
    TOwned<TComponent> Owner = MakeOwned<TComponent>(nullptr);
    TDataSet* Table = nullptr;
    TXoDBLanguageSource* Source = nullptr;
};

using Engines = ::testing::Types<TSQLiteEngine, TPgEngine, TScanEngine<TSQLiteEngine>>;
// Names each typed instantiation in the test output: the scan wrapper is reported as 'SQLiteScan',
// and other engines report their static Name.
class EngineNames {
public:
    template <class E>
    static std::string GetName(int) {
        if constexpr (std::is_same_v<E, TScanEngine<TSQLiteEngine>>) {
            return "SQLiteScan";
        } else {
            return E::Name;
        }
    }
};
TYPED_TEST_SUITE(DBSource, Engines, EngineNames);

// A bare source reports one missing setting per call, in the order DataSet, LanguageField,
// SectionField, NameField, ValueField. The order holds whichever of LoadString, SaveString, Clear
// or ClearAll runs the check.
TYPED_TEST(DBSource, ChecksItsSettingsInOrder) {
    auto* bare = Create<TXoDBLanguageSource>(this->Owner.get());
    bare->Languages()->Add("English=English");
    EXPECT_EQ(MessageOf([&] { bare->LoadString("x", "d"); }), "Value for DataSet must be specified!");
    bare->SetDataSet(this->Table);
    bare->SetActiveLanguage(0);
    EXPECT_EQ(MessageOf([&] { bare->LoadString("x", "d"); }),
              "Value for LanguageField must be specified!");
    TXoDBLanguageFields* f = bare->DataFields();
    f->SetLanguageField("Language");
    // Both a column that does not exist and a blank name count as missing. SectionField is
    // reported although NameField is also wrong, which shows the order of the checks.
    f->SetSectionField("NoSuchColumn");
    f->SetNameField(" ");
    EXPECT_EQ(MessageOf([&] { bare->SaveString("x", "d"); }),
              "Value for SectionField must be specified!");
    f->SetSectionField("Section");
    EXPECT_EQ(MessageOf([&] { bare->Clear(); }), "Value for NameField must be specified!");
    f->SetNameField("Name");
    EXPECT_EQ(MessageOf([&] { bare->ClearAll(); }), "Value for ValueField must be specified!");
    f->SetValueField("value"); // column names ignore letter case
    // Once fully configured, reading an absent name returns the default 'd' and writes no row.
    EXPECT_EQ(bare->LoadString("x", "d"), "d");
    EXPECT_TRUE(this->Stored().empty());
}

// The first save of a name appends a row keyed by section, language key and name. A second save of
// the same name edits that row rather than adding one.
TYPED_TEST(DBSource, SaveStringAppendsThenEditsOneRow) {
    this->Source->SetActiveLanguage(0);
    this->Source->SetFormSection("fmMain");
    this->Source->SaveString("tbuLanguage.Hint", "Select language");
    EXPECT_EQ(this->Stored(), std::vector<String>{"fmMain|English|tbuLanguage.Hint|Select language"});
    this->Source->SaveString("tbuLanguage.Hint", "Sprache");
    EXPECT_EQ(this->Stored(), std::vector<String>{"fmMain|English|tbuLanguage.Hint|Sprache"});
    EXPECT_EQ(this->Source->LoadString("tbuLanguage.Hint", "d"), "Sprache");
    TStringList lines;
    lines.Add("a=1");
    lines.Add("b=2");
    // SaveStrings adds a=1 and b=2 and keeps the row saved before, as the joined section shows.
    this->Source->SaveStrings(&lines);
    EXPECT_EQ(this->Section("fmMain"), "tbuLanguage.Hint=Sprache|a=1|b=2");
}

// Single look-ups and saves match section, language and name regardless of letter case, including
// non-ASCII letters such as Ä and Д. The section read matches exactly, so the 'FMMAIN'/'english'
// rows are not part of fmMain in English, and Clear leaves them too.
TYPED_TEST(DBSource, RowInOtherLetterCaseIsFoundSinglyButNotBySection) {
    this->Source->SetActiveLanguage(0);
    this->AddRow("FMMAIN", "english", "TBULANGUAGE.HINT", "x");
    this->AddRow("FMMAIN", "english", "ÄДRESSE.Caption", "non-ASCII");
    this->Source->SetFormSection("fmMain");
    EXPECT_EQ(this->Source->LoadString("tbuLanguage.Hint", "d"), "x");
    EXPECT_EQ(this->Source->LoadString("äдresse.caption", "d"), "non-ASCII");
    // This edits the existing upper-case row to 'y' instead of appending, as the stored rows below
    // show.
    this->Source->SaveString("tbuLanguage.Hint", "y");
    EXPECT_EQ(this->Section("fmMain"), "");
    this->Source->Clear();
    EXPECT_EQ(this->Stored(), (std::vector<String>{"FMMAIN|english|TBULANGUAGE.HINT|y",
                                                   "FMMAIN|english|ÄДRESSE.Caption|non-ASCII"}));
}

TYPED_TEST(DBSource, RowsWithoutSectionBelongToEverySectionUntilClearAll) {
    this->Source->SetActiveLanguage(0);
    this->AddRow("", "English", "buOK.Caption", "&OK");
    this->AddRow(std::nullopt, "English", "buCancel.Caption", "Cancel");
    this->AddRow("fmMain", "English", "a", "1");
    this->AddRow("fmOther", "English", "b", "2");
    this->AddRow("fmMain", "DE", "a", "x");
    EXPECT_EQ(this->Section("fmMain"), "buOK.Caption=&OK|buCancel.Caption=Cancel|a=1");
    EXPECT_EQ(this->Section("fmOther"), "buOK.Caption=&OK|buCancel.Caption=Cancel|b=2");
    EXPECT_EQ(this->Source->LoadString("buOK.Caption", "d"), "d");

    this->Source->SetFormSection("fmMain");
    // Clear removes only fmMain's rows of the active language. The sectionless rows, fmOther's row
    // and the DE row stay.
    this->Source->Clear();
    EXPECT_EQ(this->Stored(), (std::vector<String>{"|English|buOK.Caption|&OK",
                                                   "~|English|buCancel.Caption|Cancel",
                                                   "fmOther|English|b|2", "fmMain|DE|a|x"}));
    this->Source->SetFormSection("");
    this->Source->ClearAll(); // no section: nothing
    EXPECT_EQ(this->Stored().size(), 4u);
    this->Source->SetFormSection("fmMain");
    // With a section set, ClearAll removes every English row whatever its section, the sectionless
    // ones included, and keeps only the German row.
    this->Source->ClearAll();
    EXPECT_EQ(this->Stored(), std::vector<String>{"fmMain|DE|a|x"});
}

// Within a section, names compare regardless of letter case and the later row wins. 'A=second'
// replaces 'a=first' and keeps the later spelling, and the later empty value for b drops b's line
// altogether.
TYPED_TEST(DBSource, LaterRowWinsAndEmptyValueDropsTheLine) {
    this->Source->SetActiveLanguage(0);
    this->AddRow("fmMain", "English", "a", "first");
    this->AddRow("fmMain", "English", "b", "1");
    this->AddRow("fmMain", "English", "A", "second");
    this->AddRow("fmMain", "English", "b", "");
    EXPECT_EQ(this->Section("fmMain"), "A=second");
}

TYPED_TEST(DBSource, ValueIsStoredByteForByte) {
    // Holds CR LF, LF, both kinds of quotes, a tab, a semicolon, letters of three non-Latin
    // scripts and the text '#13'. Any escaping or conversion would therefore show in the stored
    // row or in what is read back.
    const String value = "line 1\r\nline 2\n\"double\" 'single'\ttab; Äöü Привет 日本 #13";
    this->Source->SetActiveLanguage(1);
    this->Source->SetFormSection("fmMain");
    this->Source->SaveString("memo.Lines", value);
    EXPECT_EQ(this->Stored(), std::vector<String>{"fmMain|DE|memo.Lines|" + value});
    // Switching away and back closes and reopens the dataset, so the reads below come from the
    // stored row.
    this->Source->SetActiveLanguage(0);
    this->Source->SetActiveLanguage(1);
    EXPECT_EQ(this->Source->LoadString("memo.Lines", "d"), value);
    TStringList lines;
    this->Source->LoadStrings(&lines);
    EXPECT_EQ(lines.Values("memo.Lines"), value);
}

// At language -1 the source closes the table. LoadString returns the default, saves and clears
// leave both rows, and a section read on the closed table raises SDataSetClosed.
TYPED_TEST(DBSource, OriginalLanguageReadsAndWritesNothing) {
    this->Source->SetActiveLanguage(0);
    this->Source->SetFormSection("fmMain");
    // A row whose language is empty text is not the original language; it stays like the English
    // row.
    this->AddRow("fmMain", "", "a", "no language");
    this->AddRow("fmMain", "English", "b", "kept");
    this->Source->SetActiveLanguage(-1);
    EXPECT_FALSE(this->Table->Active());
    EXPECT_EQ(this->Source->LoadString("a", "d"), "d");
    this->Source->SaveString("c", "x");
    this->Source->Clear();
    this->Source->ClearAll();
    EXPECT_EQ(MessageOf([&] { this->Section("fmMain"); }), SDataSetClosed);
    this->Table->Open(); // opened by the application
    // Even once the application has opened the table, reads at -1 return nothing.
    EXPECT_EQ(this->Section("fmMain"), "");
    EXPECT_EQ(this->Source->LoadString("a", "d"), "d");
    EXPECT_EQ(this->Stored().size(), 2u);
}

// When the table is freed, the source drops its reference. A later switch then opens nothing
// (OnLanguageOpen stays at 1), and calls report the missing DataSet.
TYPED_TEST(DBSource, DestroyedDataSetIsForgotten) {
    int opened = 0;
    this->Source->OnLanguageOpen = [&](TObject*) { ++opened; };
    this->Source->SetActiveLanguage(0);
    EXPECT_EQ(opened, 1);
    this->Table->Free();
    EXPECT_EQ(this->Source->DataSet(), nullptr);
    this->Source->SetActiveLanguage(1);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(MessageOf([&] { this->Source->LoadString("a", "d"); }),
              "Value for DataSet must be specified!");
    // The freed table must not be used by the fixture afterwards.
    this->Table = nullptr;
}

// Every OnLanguageOpen call sees the table closed, so each switch closes the dataset before the
// event and it is active again afterwards. Switching to -1 leaves it closed.
TYPED_TEST(DBSource, SwitchClosesAndReopensTheDataSet) {
    std::vector<bool> activeAtOpen;
    this->Source->OnLanguageOpen = [&](TObject*) { activeAtOpen.push_back(this->Table->Active()); };
    this->Source->SetActiveLanguage(0);
    this->Source->SetActiveLanguage(1);
    EXPECT_EQ(activeAtOpen, (std::vector<bool>{false, false}));
    EXPECT_TRUE(this->Table->Active());
    this->Source->SetActiveLanguage(-1);
    EXPECT_FALSE(this->Table->Active());
}

// A failed write is reported, its row cancelled, and nothing stored; reading and switching go on.
TYPED_TEST(DBSource, RefusedWriteRaisesAndLeavesTheTable) {
    this->Source->SetActiveLanguage(0);
    // The row that the refused edit targets is added before Refuse. The table is closed at -1
    // while Refuse is set up.
    this->AddRow("fmMain", "English", "a", "1");
    this->Source->SetActiveLanguage(-1);
    this->Engine.Refuse(this->Table);
    this->Source->SetActiveLanguage(0);
    this->Source->SetFormSection("fmMain");
    EXPECT_THROW(this->Source->SaveString("a", "changed"), EDatabaseError);
    // After a refused edit or append the table is back in browse state, with the pending row
    // cancelled.
    EXPECT_EQ(this->Table->State(), dsBrowse);
    EXPECT_THROW(this->Source->SaveString("new", "row"), EDatabaseError);
    EXPECT_EQ(this->Table->State(), dsBrowse);
    TStringList lines;
    lines.Add("a=2");
    EXPECT_THROW(this->Source->SaveStrings(&lines), EDatabaseError);
    EXPECT_THROW(this->Source->Clear(), EDatabaseError);
    // Neither the edit, the new row, the list nor the Clear deletion reached storage.
    EXPECT_EQ(this->Stored(), std::vector<String>{"fmMain|English|a|1"});
    this->Source->SetActiveLanguage(1);
    this->Source->SetActiveLanguage(0);
    // Switching still works after the failures and reads the unchanged value.
    EXPECT_EQ(this->Source->LoadString("a", "d"), "1");
}

// A list with one rejected value raises and stores none of its lines, not even a=1, which comes
// before the bad line. Once the bad line is gone, the whole list is stored.
TYPED_TEST(DBSource, SaveStringsStoresAllOrNothing) {
    this->Engine.RejectValue(this->Table, "bad");
    this->Source->SetActiveLanguage(0);
    this->Source->SetFormSection("fmMain");
    TStringList lines;
    lines.SetCommaText("a=1,b=bad,c=3");
    EXPECT_THROW(this->Source->SaveStrings(&lines), EDatabaseError);
    EXPECT_TRUE(this->Stored().empty());
    EXPECT_EQ(this->Source->LoadString("a", "d"), "d");
    lines.SetCommaText("a=1,c=3");
    this->Source->SaveStrings(&lines);
    EXPECT_EQ(this->Section("fmMain"), "a=1|c=3");
}

// Key columns a DBA declared to compare without regard to letter case: the section scans and the
// deletions still match section and language exactly.
TYPED_TEST(DBSource, CaseInsensitiveColumnsAreScannedExactly) {
    // Of the four rows, only 'fmMain|English' matches both keys exactly. So the section reads
    // 'a=1', Clear removes only that row, and ClearAll for English then removes
    // 'FMMAIN|English|b|2' but keeps both lower-case 'english' rows.
    this->Engine.CreateByHand(this->Table, this->Engine.CaseInsensitiveText());
    this->Source->SetActiveLanguage(0);
    this->AddRow("fmMain", "English", "a", "1");
    this->AddRow("FMMAIN", "English", "b", "2");
    this->AddRow("fmMain", "english", "c", "3");
    this->AddRow("fmOther", "english", "d", "4");
    EXPECT_EQ(this->Section("fmMain"), "a=1");
    this->Source->Clear();
    EXPECT_EQ(this->Stored(), (std::vector<String>{"FMMAIN|English|b|2", "fmMain|english|c|3",
                                                   "fmOther|english|d|4"}));
    this->Source->ClearAll();
    EXPECT_EQ(this->Stored(),
              (std::vector<String>{"fmMain|english|c|3", "fmOther|english|d|4"}));
}

// Fixed-width key columns: a single look-up finds what the section scan finds, and a second save
// edits the row the first one appended.
TYPED_TEST(DBSource, PaddedKeyColumnsAreLookedUpAsScanned) {
    // Two saves leave one row: the second save found the row the first one appended despite the
    // padding. After a reopen, both the look-up and the section read give 2.
    this->Engine.CreateByHand(this->Table, this->Engine.PaddedText());
    this->Source->SetActiveLanguage(0);
    this->Source->SetFormSection("fmMain");
    this->Source->SaveString("a", "1");
    this->Source->SaveString("a", "2");
    EXPECT_EQ(this->Stored(), std::vector<String>{"fmMain|English|a|2"});
    EXPECT_EQ(this->Source->LoadString("a", "d"), "2");
    this->Source->SetActiveLanguage(1);
    this->Source->SetActiveLanguage(0); // look-ups from the stored rows
    EXPECT_EQ(this->Source->LoadString("a", "d"), "2");
    EXPECT_EQ(this->Section("fmMain"), "a=2");
}

// The application's own transaction is joined by a save, never ended: its rollback takes the save
// back, and a failed save takes back only its own rows.
TYPED_TEST(DBSource, SaveJoinsTheApplicationsTransaction) {
    // Makes a write of 'bad' fail, giving a save that fails partway inside the application's
    // transaction.
    this->Engine.RejectValue(this->Table, "bad");
    this->Source->SetActiveLanguage(0);
    this->Source->SetFormSection("fmMain");
    TStringList lines;
    lines.SetCommaText("a=1");
    this->Table->StartTransaction();
    this->Source->SaveStrings(&lines);
    EXPECT_TRUE(this->Table->InTransaction());
    // The save did not commit, so the application's rollback also removes a=1.
    this->Table->Rollback();
    EXPECT_TRUE(this->Stored().empty());
    EXPECT_EQ(this->Source->LoadString("a", "d"), "d");

    this->Table->StartTransaction();
    this->Source->SaveStrings(&lines);
    lines.SetCommaText("b=2,c=bad");
    // The failed list takes back b=2, but a=1 stays and the transaction stays open, so d=4 can
    // still be saved and committed along with it.
    EXPECT_THROW(this->Source->SaveStrings(&lines), EDatabaseError);
    EXPECT_TRUE(this->Table->InTransaction());
    lines.SetCommaText("d=4");
    this->Source->SaveStrings(&lines);
    this->Table->Commit();
    EXPECT_EQ(this->Stored(), (std::vector<String>{"fmMain|English|a|1", "fmMain|English|d|4"}));
    EXPECT_EQ(this->Section("fmMain"), "a=1|d=4");
}

// A NULL language reads as empty text: such rows are the language whose key is empty, in the
// section scan and in the deletions alike.
TYPED_TEST(DBSource, NullLanguageBelongsToTheEmptyKey) {
    this->Source->Languages()->Add("Nameless=");
    // Index 2 is the language whose key is empty. Its section read gives a=1|b=2, Clear drops both
    // fmMain rows, ClearAll then drops fmOther's NULL row, and the English row stays.
    this->Source->SetActiveLanguage(2);
    this->AddRow("fmMain", std::nullopt, "a", "1");
    this->AddRow("fmMain", "", "b", "2");
    this->AddRow("fmMain", "English", "c", "3");
    this->AddRow("fmOther", std::nullopt, "d", "4");
    EXPECT_EQ(this->Section("fmMain"), "a=1|b=2");
    this->Source->Clear();
    EXPECT_EQ(this->Stored(), (std::vector<String>{"fmMain|English|c|3", "fmOther|~|d|4"}));
    this->Source->ClearAll();
    EXPECT_EQ(this->Stored(), std::vector<String>{"fmMain|English|c|3"});
}

// An edit the application left pending is posted before the section is read.
TYPED_TEST(DBSource, PendingEditIsPostedBeforeTheSectionIsRead) {
    this->Source->SetActiveLanguage(0);
    this->AddRow("fmMain", "English", "a", "stored");
    this->Table->First();
    // The application leaves the table in edit with a changed Value. Reading the section posts
    // that edit first, so the read sees 'edited', the table returns to browse, and the change is
    // stored.
    this->Table->Edit();
    this->Table->FieldByName("Value")->SetAsString("edited");
    EXPECT_EQ(this->Section("fmMain"), "a=edited");
    EXPECT_EQ(this->Table->State(), dsBrowse);
    EXPECT_EQ(this->Stored(), std::vector<String>{"fmMain|English|a|edited"});
}

// PostgreSQL text cannot hold a NUL character: a value or name holding one is refused there, never
// stored cut short; SQLite keeps it.
TYPED_TEST(DBSource, NulCharacterIsKeptOrRefused) {
    // Twelve bytes with a NUL at index 6. The length argument keeps the bytes after the NUL, which
    // a plain C-string constructor would drop.
    const String value("before\0after", 12);
    this->Source->SetActiveLanguage(0);
    this->Source->SetFormSection("fmMain");
    // On PostgreSQL, a value and a name holding NUL are both refused with the same message, which
    // shows the text up to the NUL. A look-up by such a name returns the default. Other engines
    // store and read both back whole.
    if constexpr (std::is_same_v<TypeParam, TPgEngine>) {
        const String refused = "PostgreSQL text cannot hold the NUL character: 'before\\0...' is refused";
        EXPECT_EQ(MessageOf([&] { this->Source->SaveString("a", value); }), refused);
        EXPECT_EQ(MessageOf([&] { this->Source->SaveString(value, "x"); }), refused);
        EXPECT_EQ(this->Source->LoadString(value, "d"), "d");
        EXPECT_TRUE(this->Stored().empty());
    } else {
        this->Source->SaveString("a", value);
        this->Source->SaveString(value, "x");
        EXPECT_EQ(this->Source->LoadString("a", "d"), value);
        EXPECT_EQ(this->Source->LoadString(value, "d"), "x");
    }
}

// Look-ups name their key fields in one list separated by ';': a column name holding it is refused
// by the check, named as configured.
TYPED_TEST(DBSource, ColumnNameWithSemicolonIsRefusedByTheCheck) {
    // A second table whose name column is called 'Na;me'.
    TDataSet* table = this->Engine.Table(this->Owner.get(), UniqueName("semicolon"), true,
                                         "Section", "Language", "Na;me", "Value");
    this->Source->SetDataSet(table);
    this->Source->DataFields()->SetNameField("Na;me");
    this->Source->SetActiveLanguage(0);
    EXPECT_EQ(MessageOf([&] { this->Source->LoadString("a", "d"); }),
              "NameField 'Na;me' cannot name a column: ';' separates the names of the key fields");
}

// The check reads the columns of a dataset never opened from its storage: a fully configured
// source works at the original language, and a wrong name is still reported.
TYPED_TEST(DBSource, NeverOpenedDataSetIsChecked) {
    // At the original language, a fully configured source returns the default without opening the
    // table.
    EXPECT_EQ(this->Source->LoadString("a", "d"), "d");
    EXPECT_FALSE(this->Table->Active());
    // Even on the dataset that Engine.Client makes over the table, a ValueField naming no column
    // still fails the check.
    this->Source->SetDataSet(this->Engine.Client(this->Owner.get(), this->Table));
    this->Source->DataFields()->SetValueField("NoSuchColumn");
    EXPECT_EQ(MessageOf([&] { this->Source->LoadString("a", "d"); }),
              "Value for ValueField must be specified!");
}

// A form read from a form file, its table and source included, saved into the table and switched
// original -> language -> language -> original.
TYPED_TEST(DBSource, FormFromFormFileSavesAndSwitches) {
    // Registers the classes named in the form text so that ReadComponentFromText can build them.
    RegisterControlClasses();
    RegisterXoLocalClasses();
    RegisterDBTableClasses();
    // The form text holds the engine's table object, a source that refers to it by name, a label,
    // and a localizer bound to the source.
    const String text = "object fmDemo: TForm\n  Caption = 'Demo'\n" +
                        this->Engine.FormText(this->Table) +
                        "  object LangSource: TXoDBLanguageSource\n"
                        "    DataSet = LangTable\n"
                        "    DataFields.SectionField = 'Section'\n"
                        "    DataFields.LanguageField = 'Language'\n"
                        "    DataFields.NameField = 'Name'\n"
                        "    DataFields.ValueField = 'Value'\n"
                        "    Languages.Strings = ('English=English' 'German=DE')\n"
                        "  end\n"
                        "  object Label1: TLabel\n    Caption = 'Name'\n    Hint = 'Your name'\n  end\n"
                        "  object Localizer: TXoFormLocalizer\n    Source = LangSource\n  end\n"
                        "end\n";
    TOwned<TComponent> form(ReadComponentFromText(nullptr, text, "Demo.xfm"));
    auto* source = static_cast<TXoDBLanguageSource*>(form->FindComponent("LangSource"));
    auto* label = static_cast<TLabel*>(form->FindComponent("Label1"));
    ASSERT_NE(source, nullptr);
    // Writing the form back must keep the DataSet reference, the field names and the table's name.
    const String written = WriteComponentToText(form.get());
    EXPECT_NE(written.find("DataSet = LangTable"), String::npos) << written;
    EXPECT_NE(written.find("SectionField = 'Section'"), String::npos) << written;
    EXPECT_NE(written.find("TableName = '" + this->Engine.TableIn(this->Table)), String::npos)
        << written;

    // Save at languages 0 and 1 stores the form's current texts under each language key. Two
    // German texts are then overwritten in the table, and the label still shows 'Name' because
    // saving changes no control.
    source->SetActiveLanguage(0);
    source->Save();
    source->SetActiveLanguage(1);
    source->Save();
    source->SetFormSection("fmDemo");
    source->SaveString("Label1.Caption", "Name (de)");
    source->SaveString("Caption", "Vorführung");
    EXPECT_EQ(label->Caption(), "Name");

    source->SetActiveLanguage(-1);
    // English holds the saved original texts, so nothing visible changes.
    source->SetActiveLanguage(0);
    EXPECT_EQ(label->Caption(), "Name");
    EXPECT_EQ(static_cast<TForm*>(form.get())->Caption(), "Demo");
    source->SetActiveLanguage(1);
    // German applies the overwritten captions, while the hint keeps its saved value.
    EXPECT_EQ(label->Caption(), "Name (de)");
    EXPECT_EQ(label->Hint(), "Your name");
    EXPECT_EQ(static_cast<TForm*>(form.get())->Caption(), "Vorführung");
    // A caption changed by hand is replaced by the original text on the next switch to -1.
    label->SetCaption("changed meanwhile");
    source->SetActiveLanguage(-1);
    EXPECT_EQ(label->Caption(), "Name");
    EXPECT_EQ(static_cast<TForm*>(form.get())->Caption(), "Demo");
    EXPECT_EQ(Rows(this->Engine, this->Table).size(), 6u); // 3 texts in each language
}

} // namespace

namespace {

// The SQL path (an engine table with its optional services) and the row-by-row path (the same
// engine's table without them) run the same operations on equal tables: after every operation
// both tables hold the same rows and every read answers the same.
template <class E>
class SourcePaths : public ::testing::Test {
protected:
    // One path's table and the source bound to it.
    struct TSide {
        TDataSet* Table = nullptr;
        TXoDBLanguageSource* Source = nullptr;
    };

    // Both sides on tables made by hand with key columns of type `keyType` (empty: as
    // CreateTable makes them), filled with the same rows.
    void Prepare(const String& keyType) {
        // Fast uses the engine's own table and Slow the scan wrapper's table, both of the same
        // engine type.
        Fast = Side(Engine.Table(Owner.get(), UniqueName("fast")), keyType);
        Slow = Side(Scan.Table(Owner.get(), UniqueName("slow")), keyType);
    }
    // Builds one side: optionally remakes the table with keyType key columns, then wires a source
    // with four languages, where index 2 has the empty key and index 3 the lower-case key
    // 'english'. It fills the table with the same fourteen rows each time.
    TSide Side(TDataSet* table, const String& keyType) {
        if (!keyType.empty()) {
            Engine.CreateByHand(table, keyType);
        }
        TSide side{table, Create<TXoDBLanguageSource>(Owner.get())};
        TXoDBLanguageSource* s = side.Source;
        s->SetDataSet(table);
        s->DataFields()->SetSectionField("Section");
        s->DataFields()->SetLanguageField("Language");
        s->DataFields()->SetNameField("Name");
        s->DataFields()->SetValueField("Value");
        s->Languages()->SetCommaText("English=English,German=DE,Nameless=,Lower=english");
        table->Open();
        using Row = std::array<std::optional<String>, 4>;
        // The rows cover letter-case variants of section, language and name, an empty and a NULL
        // section and language, an empty name, a NULL value, a trailing space in 'fmMain ', and a
        // later empty value for b.
        const Row rows[] = {
            {"fmMain", "English", "a", "1"},    {"FMMAIN", "English", "b", "2"},
            {"fmMain", "english", "c", "3"},    {"fmMain", "English", "A", "4"},
            {"", "English", "ok", "5"},         {std::nullopt, "English", "cancel", "6"},
            {"fmMain", std::nullopt, "d", "7"}, {"fmMain", "", "e", "8"},
            {"fmOther", "English", "a", "9"},   {"fmMain", "DE", "a", "10"},
            {"fmMain", "English", "", "11"},    {"fmMain", "English", "f", std::nullopt},
            {"fmMain ", "English", "g", "12"},  {"fmMain", "English", "b", ""},
        };
        for (const Row& row : rows) {
            table->Append();
            const char* fields[] = {"Section", "Language", "Name", "Value"};
            for (size_t i = 0; i < row.size(); ++i) {
                // Columns left unset stay NULL.
                if (row[i]) {
                    table->FieldByName(fields[i])->SetAsString(*row[i]);
                }
            }
            table->Post();
        }
        // Closed, so that each source opens the table itself at its first switch.
        table->Close();
        return side;
    }

    // Runs `operation` on both sides, then compares the stored rows and what every language and
    // section reads.
    void Both(const String& what, const std::function<void(TXoDBLanguageSource*)>& operation) {
        // The operation runs on Fast first, then on Slow, with the same arguments.
        for (TSide* side : {&Fast, &Slow}) {
            operation(side->Source);
        }
        // Both tables are listed through Engine, so their rows are formatted alike.
        EXPECT_EQ(Rows(Engine, Fast.Table), Rows(Engine, Slow.Table)) << what;
        // Language indexes 0 to 3 with five sections: an exact section, a case variant, another
        // section, a trailing-space variant, and the empty section.
        for (int language = 0; language < 4; ++language) {
            for (const char* section : {"fmMain", "FMMAIN", "fmOther", "fmMain ", ""}) {
                EXPECT_EQ(Reads(Fast.Source, language, section), Reads(Slow.Source, language, section))
                    << what << ", language " << language << ", section '" << section << "'";
            }
        }
    }
    // Summarises what a source reads in one language and section: the joined section, then ' /',
    // then LoadString of eight names with '-' as the default. The names include a case pair, the
    // empty name and names of the NULL-value and padded-section rows.
    static String Reads(TXoDBLanguageSource* source, int language, const String& section) {
        source->SetActiveLanguage(language);
        source->SetFormSection(section);
        TStringList lines;
        source->LoadStrings(&lines);
        String result = Joined(lines) + " /";
        for (const char* name : {"a", "A", "b", "", "ok", "d", "f", "g"}) {
            result += " " + source->LoadString(name, "-");
        }
        return result;
    }

    E Engine;
    // Scan wraps the same engine type E, so both sides use one kind of database.
    TScanEngine<E> Scan;
    TOwned<TComponent> Owner = MakeOwned<TComponent>(nullptr);
    TSide Fast;
    TSide Slow;
};

using PathEngines = ::testing::Types<TSQLiteEngine, TPgEngine>;
TYPED_TEST_SUITE(SourcePaths, PathEngines, EngineNames);

// For each key column type (as made, case-insensitive, padded), both sides are rebuilt and the
// same sequence of saves and clears runs, each step followed by the full comparison. Later steps
// therefore act on the results of earlier ones.
TYPED_TEST(SourcePaths, AgreeAfterEveryOperation) {
    for (const String& keyType :
         {String(), this->Engine.CaseInsensitiveText(), this->Engine.PaddedText()}) {
        SCOPED_TRACE("key columns: " + (keyType.empty() ? String("as made") : keyType));
        this->Prepare(keyType);
        // Builds an operation that first selects a language and a section, so that each step
        // states both.
        auto in = [](int language, const String& section, std::function<void(TXoDBLanguageSource*)> then) {
            return [=](TXoDBLanguageSource* s) {
                s->SetActiveLanguage(language);
                s->SetFormSection(section);
                then(s);
            };
        };
        // Compares the freshly filled tables before any operation.
        this->Both("as filled", [](TXoDBLanguageSource*) {});
        this->Both("save over a row in other letter case and a new one",
                   in(0, "fmMain", [](auto* s) {
                       s->SaveString("B", "x");
                       s->SaveString("h", "y");
                   }));
        this->Both("save under the empty key", in(2, "fmMain", [](auto* s) { s->SaveString("d", "z"); }));
        this->Both("save a list", in(1, "FMMAIN", [](auto* s) {
                       TStringList lines;
                       // The b line has an empty value, so the save of an empty value is compared
                       // as well.
                       lines.SetCommaText("a=1,b=,c=3");
                       s->SaveStrings(&lines);
                   }));
        this->Both("clear a section", in(0, "fmMain", [](auto* s) { s->Clear(); }));
        this->Both("clear the empty key's section", in(2, "fmMain", [](auto* s) { s->Clear(); }));
        this->Both("clear a language in other letter case", in(3, "fmOther", [](auto* s) { s->ClearAll(); }));
        this->Both("clear the empty key", in(2, "fmOther", [](auto* s) { s->ClearAll(); }));
        this->Both("clear all of a language", in(0, "x", [](auto* s) { s->ClearAll(); }));
    }
}

} // namespace
