#include "platform/FormFiles.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"
#include "suite/XoFormLocal.h"
#include "suite/XoLocalSource.h"
#include "suite/XoLocalUserSource.h"
#include "suite/XoLocalUtils.h"
#include "support/TestFileSystems.h"
#include "support/TestText.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

using namespace xo;

namespace {

namespace fs = std::filesystem;

const fs::path kData = fs::path(XO_TEST_DATA_DIR) / "lng";

using TLines = std::vector<String>;

String ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "cannot read " << path;
    return String(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out) << "cannot write " << path;
}

// Lines joined with CR LF after each, as the files are written.
String FileOf(std::initializer_list<std::string_view> lines) {
    String text;
    for (std::string_view line : lines) {
        text.append(line).append("\r\n");
    }
    return text;
}

TLines Lines(const TStrings& strings) {
    TLines lines;
    for (int i = 0; i < strings.Count(); ++i) {
        lines.push_back(strings.Strings(i));
    }
    return lines;
}

template <class E, class F> String MessageOf(F action) {
    try {
        action();
    } catch (const E& e) {
        return e.Message();
    }
    return "<nothing raised>";
}

unsigned ModeOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// A folder of its own per test, the current directory while the test runs (names in Languages are
// relative to it), and a language source without owner over three languages in it.
class LanguageFiles : public ::testing::Test {
protected:
    void SetUp() override {
        String pattern = (fs::path(::testing::TempDir()) / "xo_lng_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        Dir = pattern;
        OldDir = fs::current_path();
        fs::current_path(Dir);
        fs::create_directory(Dir / "Languages");
        Source = MakeOwned<TXoLanguageSource>(nullptr);
        Source->Languages()->Add("Dutch=Languages\\dutch.lng");
        Source->Languages()->Add("German=Languages\\german.lng");
        Source->Languages()->Add("Russian=Languages\\russian.lng");
    }
    void TearDown() override {
        Source.reset();
        fs::current_path(OldDir);
        std::error_code ignored;
        fs::permissions(Dir, fs::perms::owner_all, fs::perm_options::add, ignored);
        for (const auto& entry : fs::recursive_directory_iterator(Dir, ignored)) {
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
        fs::remove_all(Dir, ignored);
    }

    // The file of a language, by the name in Languages.
    fs::path FileOfLanguage(int index) const {
        return Dir / NormalizePath(Source->GetLanguageFile(index));
    }
    // Puts a copy of a data file where language `index` is kept.
    void InstallData(const String& name, int index) const {
        fs::copy_file(kData / name, FileOfLanguage(index));
    }
    // Opens a language in the form section "fmMain".
    void Open(int index) const {
        Source->SetActiveLanguage(index);
        Source->SetFormSection("fmMain");
    }
    TLines LoadSection() const {
        TStringList list;
        Source->LoadStrings(&list);
        return Lines(list);
    }

    fs::path Dir;
    fs::path OldDir;
    TOwned<TXoLanguageSource> Source;
};

// --- Golden files --------------------------------------------------------------------------------

TEST_F(LanguageFiles, SavingPartOfAFormAndTheCharacterSetWritesTheExampleFile) {
    Open(2);
    TStringList items;
    items.SetCommaText(R"("String 1","String 2","String 3")");
    Source->SaveString("tbuLanguage.Hint", "Select language");
    Source->SaveString("laSampleCombo.Caption", "Sample combo box");
    Source->SaveString("cbSample.Items", items.CommaText());
    Source->SaveString("stSample.Caption", "This is a sample text\r\nThis is another sample text");
    Source->ActiveSettings()->SetFontCharSet(204);

    EXPECT_EQ(ReadBytes(FileOfLanguage(2)), ReadBytes(kData / "example.expected.lng"));
    EXPECT_EQ(Source->GetFormSection(), "fmMain"); // the settings put the section back
    EXPECT_EQ(Source->ActiveSettings()->FontCharSet(), 204);
}

TEST_F(LanguageFiles, AMissingFileOpensEmptyAndTheFirstWriteCreatesIt) {
    Open(0);
    ASSERT_NE(Source->ActiveFile(), nullptr);
    EXPECT_EQ(LoadSection(), TLines{});
    EXPECT_EQ(Source->LoadString("tbuLanguage.Hint", "Kies"), "Kies");
    EXPECT_FALSE(fs::exists(FileOfLanguage(0)));

    Source->SaveString("tbuLanguage.Hint", "Select language");
    EXPECT_EQ(ReadBytes(FileOfLanguage(0)),
              "[fmMain]\r\ntbuLanguage.Hint=\"Select language\"\r\n\r\n");
}

TEST_F(LanguageFiles, WritingANameAgainReplacesItsLineInPlace) {
    Open(0);
    Source->SaveString("a.Caption", "1");
    Source->SaveString("b.Caption", "2");
    Source->SaveString("c.Caption", "3");
    Source->SaveString("B.CAPTION", "two");
    EXPECT_EQ(ReadBytes(FileOfLanguage(0)), FileOf({"[fmMain]", R"(a.Caption="1")",
                                                    R"(B.CAPTION="two")", R"(c.Caption="3")", ""}));
}

TEST_F(LanguageFiles, AValueWithLineBreakTabAndQuotesIsOneLineOnDisk) {
    Open(0);
    const String value = "He said \"hi\"\r\n\tand left";
    Source->SaveString("meNote.Lines", value);
    EXPECT_EQ(ReadBytes(FileOfLanguage(0)),
              FileOf({"[fmMain]", R"(meNote.Lines="He said ""hi"""#13#10#9"and left")", ""}));
    EXPECT_EQ(Source->LoadString("meNote.Lines", ""), value);
    EXPECT_EQ(LoadSection(), TLines{"meNote.Lines=" + value});

    // Read again from disk, not only from memory.
    Source->SetActiveLanguage(-1);
    Open(0);
    EXPECT_EQ(Source->LoadString("meNote.Lines", ""), value);
}

TEST_F(LanguageFiles, AHandWrittenFileIsReadAsTheTranslatorMeantAndWrittenBackByTheRules) {
    InstallData("handwritten.lng", 0);
    Open(0);

    // Upper-case header and names match; unquoted values read as they stand; an empty value and a
    // line without "=" give no line, and a name written twice gives one, with the value of its
    // first line and the spelling of its last; comments, blank lines, the line before the first
    // header and everything after the NUL byte are not there.
    EXPECT_EQ(LoadSection(), (TLines{"LATITLE.CAPTION=Titel", "CAPTION=Voorbeeld",
                                     "laHint.Hint=Eerste regel\r\ntweede regel"}));
    EXPECT_EQ(Source->LoadString("laTitle.Caption", "-"), "Titel");
    EXPECT_EQ(Source->LoadString("btnOK.Caption", "OK"), "");
    EXPECT_EQ(Source->LoadString("laOld.Caption", "-"), "-");
    EXPECT_EQ(Source->ActiveSettings()->FontCharSet(), 238);
    EXPECT_EQ(Source->ActiveSettings()->BiDiMode(), bdLeftToRight);
    Source->SetFormSection("Ignored");
    EXPECT_EQ(Source->LoadString("after", "none"), "none");

    // A write renames the line it replaces to the spelling of the write and quotes the value;
    // the header keeps its spelling, the rest of the file keeps its lines.
    Source->SetFormSection("fmMain");
    Source->SaveString("laTitle.Caption", "Titel!");
    Source->SaveString("Caption", "Voorbeeld");
    EXPECT_EQ(ReadBytes(FileOfLanguage(0)), ReadBytes(kData / "handwritten.expected.lng"));
}

TEST_F(LanguageFiles, EveryKindOfLineEndReadsTheSame) {
    for (std::string_view end : {"\r\n", "\n", "\r"}) {
        SCOPED_TRACE(testing::PrintToString(String(end)));
        String text;
        for (std::string_view line : {"[fmMain]", "a.Caption=\"x\"", "", "b.Caption=y"}) {
            text.append(line).append(end);
        }
        WriteBytes(FileOfLanguage(1), text);
        Open(1);
        EXPECT_EQ(LoadSection(), (TLines{"a.Caption=x", "b.Caption=y"}));
        Source->SaveString("c.Caption", "z");
        EXPECT_EQ(ReadBytes(FileOfLanguage(1)),
                  FileOf({"[fmMain]", R"(a.Caption="x")", "b.Caption=y", R"(c.Caption="z")", ""}));
        Source->SetActiveLanguage(-1);
        fs::remove(FileOfLanguage(1));
    }
}

// --- Loading a section ---------------------------------------------------------------------------

// The loading rule as a chain of writes by name: every name of the section, in order, set to the
// decoded value of its first entry. The source's own loading must give the same lines.
void LoadByName(const TXoLanguageFile& file, const String& section, TStrings& strings) {
    TStringList names;
    file.ReadSection(section, &names);
    for (int i = 0; i < names.Count(); ++i) {
        strings.SetValues(names.Strings(i), file.ReadString(section, names.Strings(i), ""));
    }
}

// A list of the plain TStrings kind, without the indexes of TStringList.
class TPlainStrings : public TStrings {
public:
    int Count() const override { return static_cast<int>(FLines.size()); }
    String Get(int index) const override { return FLines.at(static_cast<size_t>(index)); }
    void Put(int index, const String& text) override {
        FLines.at(static_cast<size_t>(index)) = text;
    }
    TObject* GetObject(int) const override { return nullptr; }
    void PutObject(int, TObject*) override {}
    void InsertItem(int index, const String& text, TObject*) override {
        FLines.insert(FLines.begin() + index, text);
    }
    void Delete(int index) override { FLines.erase(FLines.begin() + index); }
    void Clear() override { FLines.clear(); }

private:
    TLines FLines;
};

TEST(LanguageFileSection, LoadingGivesWhatWritingEachNameWouldGive) {
    TXoLanguageFile file("");
    file.SetText(FileOf({
        "[fmMain]",
        R"(b.Caption="B")",
        "no equals sign",
        R"(a.Caption=plain)",
        R"(e.Caption="")",
        R"(B.CAPTION="second b, never read")",
        R"(=value of the empty name)",
        R"(Ä.Hint="umlaut")",
        R"(ä.HINT="")",
        R"(c.Caption="C"#13#10"c")",
        R"(b.caption="")",
        "[Other]",
        "x=1",
    }));
    struct TCase {
        const char* Name;
        TLines Before;
        bool Sorted;
    };
    const TCase cases[] = {
        {"empty list", {}, false},
        {"lines already there",
         {"e.Caption=old", "x=keep", "A.CAPTION=old a", "e.caption=2nd"},
         false},
        {"empty sorted list", {}, true},
        {"sorted list with lines", {"x=keep"}, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TStringList expected;
        TStringList actual;
        for (TStringList* list : {&expected, &actual}) {
            for (const String& line : c.Before) {
                list->Add(line);
            }
            list->SetSorted(c.Sorted);
        }
        String expectedError = MessageOf<EListError>([&] { LoadByName(file, "FMMAIN", expected); });
        String actualError =
            MessageOf<EListError>([&] { file.ReadSectionValues("FMMAIN", &actual); });
        EXPECT_EQ(actualError, expectedError);
        EXPECT_EQ(Lines(actual), Lines(expected));
    }
    // The unsorted result, spelled out.
    TStringList list;
    file.ReadSectionValues("fmMain", &list);
    // A line without "=" counts as the empty name, which here has a value of its own.
    EXPECT_EQ(Lines(list), (TLines{"b.caption=B", "=value of the empty name", "a.Caption=plain",
                                   "ä.HINT=umlaut", "c.Caption=C\r\nc"}));

    TPlainStrings plain;
    file.ReadSectionValues("fmMain", &plain);
    EXPECT_EQ(Lines(plain), Lines(list));
    file.ReadSectionValues("missing", &plain);
    file.ReadSectionValues("fmMain", nullptr);
    EXPECT_EQ(Lines(plain), Lines(list));
}

// A reader gives what loading gives, without the list: every entry that loading adds to an empty
// list, in the same order, but the empty name's. A section where a name repeats or a line has no
// name, which only a list can merge, has no reader.
TEST(LanguageFileSection, AReaderGivesTheEntriesLoadingGivesWhereEachLineIsOne) {
    TXoLanguageFile file("");
    file.SetText(FileOf({
        "[fmMain]",
        R"(b.Caption="B")",
        R"(a.Caption=plain)",
        R"(e.Caption="")",
        R"(=value of the empty name)",
        R"(Ä.Hint="umlaut")",
        R"(c.Caption="C"#13#10"c")",
        "[Repeated]",
        R"(a.Caption="A")",
        R"(A.CAPTION="again")",
        "[Nameless]",
        R"(a.Caption="A")",
        "no equals sign",
    }));
    TStringList loaded;
    file.ReadSectionValues("fmMain", &loaded);
    TLines expected;
    for (const String& line : Lines(loaded)) {
        if (!line.starts_with("=")) {
            expected.push_back(line);
        }
    }
    std::unique_ptr<TXoSectionReader> reader = file.OpenSectionReader("FMMAIN");
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->Remaining(), 6u);
    TLines read;
    std::string_view name;
    std::string_view value;
    while (reader->Next(name, value)) {
        read.push_back(String(name) + "=" + String(value));
    }
    EXPECT_EQ(read, expected);
    EXPECT_EQ(read, (TLines{"b.Caption=B", "a.Caption=plain", "Ä.Hint=umlaut", "c.Caption=C\r\nc"}));

    EXPECT_EQ(file.OpenSectionReader("Repeated"), nullptr);
    EXPECT_EQ(file.OpenSectionReader("Nameless"), nullptr);
    reader = file.OpenSectionReader("missing");
    ASSERT_NE(reader, nullptr);
    EXPECT_FALSE(reader->Next(name, value));
}

// The list's change handler runs when loading closes its update bracket: its error reaches the
// caller, unless loading failed first (a sorted list refusing to respell a repeated name), whose
// error then does. Neither ends the program.
TEST(LanguageFileSection, AChangeHandlerThatRaisesReachesTheCallerAfterTheFirstError) {
    TXoLanguageFile file("");
    file.SetText("[fmMain]\r\na.Caption=\"A\"\r\nA.CAPTION=\"again\"\r\n");
    for (bool sorted : {false, true}) {
        SCOPED_TRACE(sorted ? "sorted" : "plain");
        TStringList list;
        list.SetSorted(sorted);
        list.OnChange = [](TObject*) { throw Exception("handler failed"); };
        const String error = MessageOf<Exception>([&] { file.ReadSectionValues("fmMain", &list); });
        if (sorted) {
            EXPECT_EQ(error, MessageOf<EListError>([&] { list.Put(0, "A.CAPTION=A"); }));
        } else {
            EXPECT_EQ(error, "handler failed");
            EXPECT_EQ(Lines(list), TLines{"A.CAPTION=A"});
        }
        EXPECT_EQ(list.UpdateCount(), 0);
    }
}

// The source hands a pass the file's reader only where loading would do nothing but read the file.
TEST_F(LanguageFiles, TheSourceOffersAReaderOnlyWhereLoadingJustReadsTheFile) {
    class TDescendant : public TXoLanguageSource {
    public:
        using TXoLanguageSource::TXoLanguageSource;
    };
    WriteBytes(FileOfLanguage(0), FileOf({"[fmMain]", R"(a.Caption="A")"}));
    struct TCase {
        const char* Name;
        std::function<void(TXoLanguageSource&)> Set;
        bool Offered;
    };
    const TCase cases[] = {
        {"a language open", [](TXoLanguageSource&) {}, true},
        {"the original language", [](TXoLanguageSource& s) { s.SetActiveLanguage(-1); }, false},
        {"an OnLoadStrings handler",
         [](TXoLanguageSource& s) { s.OnLoadStrings = [](TObject*, TStrings*) {}; }, false},
        {"SortSections", [](TXoLanguageSource& s) { s.SetSortSections(true); }, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Open(0);
        c.Set(*Source);
        EXPECT_EQ(Source->OpenSectionReader() != nullptr, c.Offered);
        Source->OnLoadStrings = nullptr;
        Source->SetSortSections(false);
    }
    TOwned<TDescendant> descendant = MakeOwned<TDescendant>(nullptr);
    descendant->Languages()->Assign(Source->Languages());
    descendant->SetActiveLanguage(0);
    descendant->SetFormSection("fmMain");
    EXPECT_EQ(descendant->OpenSectionReader(), nullptr);
}

TEST_F(LanguageFiles, LoadingReplacesTheCallersLinesAndSkipsEmptyValues) {
    WriteBytes(FileOfLanguage(0), FileOf({"[fmMain]", R"(a.Caption="")", R"(b.Caption="B")"}));
    Open(0);
    TStringList list;
    list.Add("stale=line");
    Source->LoadStrings(&list);
    EXPECT_EQ(Lines(list), TLines{"b.Caption=B"});
    EXPECT_EQ(Source->LoadString("a.Caption", "default"), "");

    // At the original language the list is left to the handler.
    Source->SetActiveLanguage(-1);
    Source->LoadStrings(&list);
    EXPECT_EQ(Lines(list), TLines{"b.Caption=B"});
}

TEST_F(LanguageFiles, SortSectionsOrdersLoadedAndSavedSectionsOnlyWhenSet) {
    WriteBytes(FileOfLanguage(0), FileOf({"[fmMain]", "b=2", "A=1", "c=3"}));
    for (bool sort : {false, true}) {
        SCOPED_TRACE(sort);
        Source->SetSortSections(sort);
        Open(0);
        EXPECT_EQ(LoadSection(),
                  sort ? (TLines{"A=1", "b=2", "c=3"}) : (TLines{"b=2", "A=1", "c=3"}));

        TStringList list;
        list.Add("z=26");
        list.Add("Y=25");
        Source->SetFormSection(sort ? "sorted" : "unsorted");
        Source->SaveStrings(&list);
        // The caller's own list is reordered before it is written.
        const TLines written = sort ? (TLines{"Y=25", "z=26"}) : (TLines{"z=26", "Y=25"});
        EXPECT_EQ(Lines(list), written);
        TStringList names;
        Source->ActiveFile()->ReadSection(Source->GetFormSection(), &names);
        EXPECT_EQ(Lines(names), sort ? (TLines{"Y", "z"}) : (TLines{"z", "Y"}));
        Source->SetActiveLanguage(-1);
    }
}

TEST_F(LanguageFiles, SavingAListWritesEachLineWithTheValueOfItsNamesFirstLine) {
    Open(0);
    TStringList list;
    list.Add("a=1");
    list.Add("A=2");
    list.Add("abc");
    list.Add("b=");
    Source->SaveStrings(&list);
    EXPECT_EQ(ReadBytes(FileOfLanguage(0)),
              FileOf({"[fmMain]", R"(A="1")", R"(="")", R"(b="")", ""}));
    Source->SaveStrings(nullptr);
}

// --- Names and sections --------------------------------------------------------------------------

TEST_F(LanguageFiles, EmptyNamesAreNotLookedUpNorWritten) {
    WriteBytes(FileOfLanguage(0), FileOf({"[fmMain]", R"(="from the file")"}));
    Open(0);
    Source->OnLoadString = [](TObject*, const String&, String& value) { value = "handler"; };
    EXPECT_EQ(Source->LoadString("", "default"), "handler");
    EXPECT_EQ(Source->LoadString("missing", "\"quoted\" default"), "quoted");
    Source->SaveString("", "nothing");
    EXPECT_EQ(ReadBytes(FileOfLanguage(0)), FileOf({"[fmMain]", R"(="from the file")"}));
}

TEST_F(LanguageFiles, AnEmptyFormSectionIsWrittenAsEmptyHeaderButNeverCleared) {
    Source->SetActiveLanguage(0);
    Source->SaveString("Caption", "x");
    const String written = FileOf({"[]", R"(Caption="x")", ""});
    EXPECT_EQ(ReadBytes(FileOfLanguage(0)), written);
    Source->Clear();
    EXPECT_EQ(ReadBytes(FileOfLanguage(0)), written);
    EXPECT_EQ(Source->LoadString("Caption", ""), "x");
}

TEST_F(LanguageFiles, ClearErasesTheSectionAndCreatesAMissingFileEmpty) {
    Open(1);
    Source->Clear();
    ASSERT_TRUE(fs::exists(FileOfLanguage(1)));
    EXPECT_EQ(fs::file_size(FileOfLanguage(1)), 0u);

    Source->SaveString("a", "1");
    Source->SetFormSection("fmAbout");
    Source->SaveString("b", "2");
    Source->SetFormSection("FMMAIN");
    Source->Clear();
    EXPECT_EQ(ReadBytes(FileOfLanguage(1)), FileOf({"[fmAbout]", R"(b="2")", ""}));
}

TEST_F(LanguageFiles, ClearAllEmptiesOnlyMemoryUntilTheNextWrite) {
    const String before = FileOf({"[fmMain]", R"(a="1")", "", "[fmAbout]", R"(b="2")", ""});
    WriteBytes(FileOfLanguage(0), before);
    Open(0);
    Source->ClearAll();
    EXPECT_EQ(LoadSection(), TLines{});
    Source->SetActiveLanguage(-1);
    EXPECT_EQ(ReadBytes(FileOfLanguage(0)), before);

    Open(0);
    EXPECT_EQ(LoadSection(), TLines{"a=1"});
    Source->ClearAll();
    Source->SaveString("c", "3");
    EXPECT_EQ(ReadBytes(FileOfLanguage(0)), FileOf({"[fmMain]", R"(c="3")", ""}));
}

TEST_F(LanguageFiles, EachOpeningReadsTheFileAgain) {
    WriteBytes(FileOfLanguage(0), FileOf({"[fmMain]", "a=old"}));
    Open(0);
    EXPECT_EQ(Source->LoadString("a", ""), "old");
    Source->SetActiveLanguage(1);
    WriteBytes(FileOfLanguage(0), FileOf({"[fmMain]", "a=new"}));
    EXPECT_EQ(Source->LoadString("a", "none"), "none");
    Open(0);
    EXPECT_EQ(Source->LoadString("a", ""), "new");
    // Closed last and opened again: the copy in memory does not stand in for a changed file.
    Source->SetActiveLanguage(-1);
    WriteBytes(FileOfLanguage(0), FileOf({"[fmMain]", "a=now"}));
    Open(0);
    EXPECT_EQ(Source->LoadString("a", ""), "now");
    Source->SetActiveLanguage(-1);
    Open(0);
    EXPECT_EQ(Source->LoadString("a", ""), "now");

    // The name is asked for at every opening, so a handler can move the files.
    fs::create_directory(Dir / "other");
    WriteBytes(Dir / "other" / "dutch.lng", FileOf({"[fmMain]", "a=moved"}));
    Source->OnGetLanguageFile = [](TObject*, String& name) { name = "other/dutch.lng"; };
    Source->SetActiveLanguage(1);
    Open(0);
    EXPECT_EQ(Source->LoadString("a", ""), "moved");
}

TEST_F(LanguageFiles, OpeningAndClosingFollowTheActiveLanguage) {
    std::vector<String> events;
    Source->OnLanguageOpen = [&](TObject*) { events.push_back("open"); };
    Source->OnLanguageClose = [&](TObject*) { events.push_back("close"); };
    EXPECT_EQ(Source->ActiveFile(), nullptr);
    Source->SetActiveLanguage(0);
    ASSERT_NE(Source->ActiveFile(), nullptr);
    EXPECT_EQ(Source->ActiveFile()->FileName(), "Languages\\dutch.lng");
    Source->SetActiveLanguage(2);
    EXPECT_EQ(Source->ActiveFile()->FileName(), "Languages\\russian.lng");
    Source->SetActiveLanguage(-1);
    EXPECT_EQ(Source->ActiveFile(), nullptr);
    // Opening closes whatever is still open, itself announced as a closing.
    EXPECT_EQ(events, (std::vector<String>{"open", "close", "close", "open", "close", "close"}));
    EXPECT_FALSE(Source->GetReadOnly());

    // Destruction closes the open language; nothing is written on the way.
    Source->SetActiveLanguage(1);
    events.clear();
    Source.reset();
    EXPECT_EQ(events, std::vector<String>{"close"});
    EXPECT_FALSE(fs::exists(Dir / "Languages" / "german.lng"));
}

TEST_F(LanguageFiles, AnEmptyFileNameOpensEmptyAndRefusesEveryWrite) {
    Source->Languages()->Add("Nameless=");
    Open(3);
    ASSERT_NE(Source->ActiveFile(), nullptr);
    EXPECT_EQ(LoadSection(), TLines{});
    EXPECT_EQ(MessageOf<EFCreateError>([&] { Source->SaveString("a", "1"); }),
              "Cannot create file ");
    EXPECT_EQ(Source->LoadString("a", ""), "1"); // kept in memory
    EXPECT_EQ(MessageOf<EFCreateError>([&] { Source->Clear(); }), "Cannot create file ");
    EXPECT_EQ(Source->LoadString("a", "erased"), "erased");
}

TEST_F(LanguageFiles, AssignCopiesTheSettingsButNoFile) {
    WriteBytes(FileOfLanguage(0), FileOf({"[fmMain]", "a=1"}));
    Open(0);
    Source->SetSortSections(true);
    Source->SetDefaultFileExt("txt");

    auto copy = MakeOwned<TXoLanguageSource>(nullptr);
    copy->Assign(Source.get());
    EXPECT_TRUE(copy->SortSections());
    EXPECT_EQ(copy->DefaultFileExt(), "txt");
    EXPECT_EQ(Lines(*copy->Languages()), Lines(*Source->Languages()));
    EXPECT_EQ(copy->ActiveLanguage(), 0);
    EXPECT_EQ(copy->ActiveFile(), nullptr);
    EXPECT_EQ(copy->LoadString("a", "not open"), "not open");

    // From a source of another kind only the base state comes over.
    auto user = MakeOwned<TXoUserLanguageSource>(nullptr);
    copy->Assign(user.get());
    EXPECT_TRUE(copy->SortSections());
    EXPECT_EQ(copy->DefaultFileExt(), "txt");
    EXPECT_EQ(copy->Languages()->Count(), 0);
}

// Assigned from a source at the original language, a source with a language open releases its
// file: nothing it reads or writes afterwards reaches the old language's file.
TEST_F(LanguageFiles, AssignFromAnotherIndexReleasesTheOpenFile) {
    WriteBytes(FileOfLanguage(1), FileOf({"[fmMain]", "a=1"}));
    const String before = ReadBytes(FileOfLanguage(1));
    Open(1);
    ASSERT_EQ(Source->LoadString("a", "none"), "1");

    auto original = MakeOwned<TXoLanguageSource>(nullptr);
    original->Languages()->Assign(Source->Languages());
    Source->Assign(original.get());
    EXPECT_EQ(Source->ActiveLanguage(), -1);
    EXPECT_EQ(Source->ActiveFile(), nullptr);
    Source->SetFormSection("fmMain");
    EXPECT_EQ(Source->LoadString("a", "none"), "none");
    Source->SaveString("a", "2");
    Source->SaveString("b", "3");
    TStringList lines;
    lines.Add("c=4");
    Source->SaveStrings(&lines);
    Source->Clear();
    EXPECT_EQ(ReadBytes(FileOfLanguage(1)), before);

    // At the same index the open language stays open.
    Open(1);
    auto same = MakeOwned<TXoLanguageSource>(nullptr);
    same->Languages()->Assign(Source->Languages());
    same->SetActiveLanguage(1);
    Source->Assign(same.get());
    EXPECT_NE(Source->ActiveFile(), nullptr);
}

TEST(LanguageSourceClass, TravelsThroughFormFilesWithItsDefaults) {
    RegisterControlClasses();
    RegisterXoLocalClasses();
    const TClassInfo* info = FindClass("TXoLanguageSource");
    ASSERT_EQ(info, &TXoLanguageSource::StaticClass());
    TLines names;
    for (const TPropInfo* prop : info->Properties()) {
        names.push_back(prop->Name);
    }
    EXPECT_EQ(names, (TLines{"Name", "Tag", "About", "ActiveLanguage", "ActiveSettings",
                             "DefaultFileExt", "Languages", "OriginalName", "SortSections",
                             "OnLanguageChanging", "OnLanguageChanged", "_Version"}));

    const String text = "object fmLang: TForm\n"
                        "  object LangSource: TXoLanguageSource\n"
                        "    DefaultFileExt = 'txt'\n"
                        "    Languages.Strings = (\n"
                        "      'Deutsch=Languages\\german.lng')\n"
                        "    SortSections = True\n"
                        "  end\n"
                        "end\n";
    TOwned<TComponent> form(ReadComponentFromText(nullptr, text, "fmLang.xfm"));
    auto* source = dynamic_cast<TXoLanguageSource*>(form->FindComponent("LangSource"));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->DefaultFileExt(), "txt");
    EXPECT_TRUE(source->SortSections());
    EXPECT_EQ(Lines(*source->Languages()), TLines{"Deutsch=Languages\\german.lng"});
    EXPECT_EQ(source->ActiveLanguage(), -1);

    // Written back: the settings as sub-properties, DefaultFileExt always, SortSections only when
    // set; no About, _Version or ActiveLanguage at -1.
    auto sourceBlock = [&] {
        const String written = WriteComponentToText(form.get());
        const size_t start = written.find("  object LangSource");
        return written.substr(start, written.find("  end\r\n", start) + 7 - start);
    };
    const String block = FileOf({
        "  object LangSource: TXoLanguageSource",
        "    ActiveSettings.BiDiMode = bdLeftToRight",
        "    ActiveSettings.FontCharSet = 1",
        "    DefaultFileExt = 'txt'",
        "    Languages.Strings = (",
        "      'Deutsch=Languages\\german.lng')",
        "    OriginalName = 'Original'",
        "    SortSections = True",
        "  end",
    });
    EXPECT_EQ(sourceBlock(), block);
    source->SetSortSections(false);
    source->SetDefaultFileExt("lng");
    String defaults = block;
    defaults.replace(defaults.find("'txt'"), 5, "'lng'");
    defaults.erase(defaults.find("    SortSections"), 25);
    EXPECT_EQ(sourceBlock(), defaults);
}

// --- Faults --------------------------------------------------------------------------------------

// Asserts that `write` raises "Cannot create file <name>" and leaves the file as it was.
template <class F>
void ExpectCreateErrorKeeping(const fs::path& file, const String& name, F write) {
    const String before = ReadBytes(file);
    EXPECT_EQ(MessageOf<EFCreateError>(write), "Cannot create file " + name);
    EXPECT_EQ(ReadBytes(file), before);
}

TEST_F(LanguageFiles, AFailedWriteIntoAMissingFolderKeepsTheOldFileAndTheChange) {
    WriteBytes(FileOfLanguage(0), FileOf({"[fmMain]", R"(a="1")", ""}));
    Open(0);
    // The folder goes away while the language is open.
    fs::rename(Dir / "Languages", Dir / "Moved");
    EXPECT_EQ(MessageOf<EFCreateError>([&] { Source->SaveString("a", "changed"); }),
              "Cannot create file Languages\\dutch.lng");
    EXPECT_EQ(MessageOf<EFCreateError>([&] { Source->Clear(); }),
              "Cannot create file Languages\\dutch.lng");
    EXPECT_FALSE(fs::exists(Dir / "Languages"));
    EXPECT_EQ(ReadBytes(Dir / "Moved" / "dutch.lng"), FileOf({"[fmMain]", R"(a="1")", ""}));

    // Back in place, the next write stores every change made since.
    fs::rename(Dir / "Moved", Dir / "Languages");
    Source->SetFormSection("fmAbout");
    Source->SaveString("b", "2");
    EXPECT_EQ(ReadBytes(FileOfLanguage(0)), FileOf({"[fmAbout]", R"(b="2")", ""}));
}

TEST_F(LanguageFiles, AFailedWriteOfAReadOnlyFileKeepsItAndItsPermissions) {
    WriteBytes(FileOfLanguage(0), FileOf({"[fmMain]", R"(a="1")", ""}));
    fs::permissions(FileOfLanguage(0), fs::perms::owner_read | fs::perms::group_read);
    Open(0);
    ExpectCreateErrorKeeping(FileOfLanguage(0), "Languages\\dutch.lng",
                             [&] { Source->SaveString("a", "2"); });

    fs::permissions(FileOfLanguage(0), static_cast<fs::perms>(0640));
    Source->SaveString("b", "3");
    EXPECT_EQ(ReadBytes(FileOfLanguage(0)), FileOf({"[fmMain]", R"(a="2")", R"(b="3")", ""}));
    EXPECT_EQ(ModeOf(FileOfLanguage(0)), 0640u);
    // Only the file itself is in the folder: no temporary file stayed behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir / "Languages"), fs::directory_iterator()),
              1);
}

TEST_F(LanguageFiles, AFailedWriteIntoAReadOnlyFolderKeepsTheOldFileAndTheChanges) {
    const String old = FileOf({"[fmMain]", R"(a="1")", ""});
    WriteBytes(FileOfLanguage(0), old);
    // Permission bits stop the save as they stop an ordinary user, whoever runs the test.
    test::TOrdinaryUserFileSystem ordinaryUser;
    TUseFileSystem use(ordinaryUser);
    Open(0);
    fs::permissions(Dir / "Languages", static_cast<fs::perms>(0555));
    ExpectCreateErrorKeeping(FileOfLanguage(0), "Languages\\dutch.lng",
                             [&] { Source->SaveString("a", "2"); });
    // SaveStrings stops at the first line that cannot be written.
    TStringList list;
    list.Add("b=3");
    list.Add("c=4");
    ExpectCreateErrorKeeping(FileOfLanguage(0), "Languages\\dutch.lng",
                             [&] { Source->SaveStrings(&list); });
    ExpectCreateErrorKeeping(FileOfLanguage(0), "Languages\\dutch.lng", [&] { Source->Clear(); });
    EXPECT_EQ(ReadBytes(FileOfLanguage(0)), old);

    fs::permissions(Dir / "Languages", static_cast<fs::perms>(0755));
    Source->SetFormSection("fmAbout");
    Source->SaveString("d", "5");
    EXPECT_EQ(ReadBytes(FileOfLanguage(0)), FileOf({"[fmAbout]", R"(d="5")", ""}));

    // Without the Clear: the line written before the failure is kept, the one after it is not.
    WriteBytes(FileOfLanguage(1), old);
    Open(1);
    fs::permissions(Dir / "Languages", static_cast<fs::perms>(0555));
    EXPECT_NE(MessageOf<EFCreateError>([&] { Source->SaveStrings(&list); }), "<nothing raised>");
    fs::permissions(Dir / "Languages", static_cast<fs::perms>(0755));
    Source->SaveString("d", "5");
    EXPECT_EQ(ReadBytes(FileOfLanguage(1)),
              FileOf({"[fmMain]", R"(a="1")", R"(b="3")", R"(d="5")", ""}));
}

// --- Faults at every step of a save --------------------------------------------------------------

// One saver of language files: a language source, or a TMemIniFile of its own.
struct TSaver {
    const char* Name;
    String FileName;                                                     // as the error names it
    std::function<void(const String& name, const String& value)> Change; // changes and saves
    std::function<String(const String& name)> Read;                      // from memory
    std::function<void()> Save;                                          // saves the memory again
};

// For every step of a save that fails, one row; for every row: the error reaches the caller with
// its message, the old file stays byte for byte, no temporary file is left, the change stays in
// memory, and the next successful save writes it.
TEST_F(LanguageFiles, ASaveFailingAtAnyStepLosesNothing) {
    const String old = FileOf({"[fmMain]", R"(a="1")", ""});
    WriteBytes(FileOfLanguage(0), old);
    WriteBytes(FileOfLanguage(1), old);
    Open(0);
    TMemIniFile ini(FileOfLanguage(1).string());
    const std::vector<TSaver> savers = {
        {"language source", "Languages\\dutch.lng",
         [&](const String& name, const String& value) { Source->SaveString(name, value); },
         [&](const String& name) { return Source->LoadString(name, "<none>"); },
         [&] { Source->SaveString("a", "1"); }},
        {"TMemIniFile", FileOfLanguage(1).string(),
         [&](const String& name, const String& value) {
             ini.WriteString("fmMain", name, GetEncodedString(value, '"', '#'));
             ini.UpdateFile();
         },
         [&](const String& name) {
             return GetDecodedString(ini.ReadString("fmMain", name, ""), '"', '#');
         },
         [&] { ini.UpdateFile(); }},
    };
    const fs::path files[] = {FileOfLanguage(0), FileOfLanguage(1)};
    for (test::TSaveStep step : test::kEverySaveStep) {
        for (size_t i = 0; i < savers.size(); ++i) {
            const TSaver& saver = savers[i];
            SCOPED_TRACE(testing::Message()
                         << saver.Name << ", " << test::NameOf(step) << " fails");
            const String before = ReadBytes(files[i]);
            const String name = String("k_") + test::NameOf(step);
            test::TFaultFileSystem faulty(step, ENOSPC);
            {
                TUseFileSystem use(faulty);
                EXPECT_EQ(MessageOf<EFCreateError>([&] { saver.Change(name, "changed"); }),
                          "Cannot create file " + saver.FileName);
                EXPECT_EQ(faulty.Faults(), 1);
                EXPECT_EQ(ReadBytes(files[i]), before);
                EXPECT_EQ(std::distance(fs::directory_iterator(Dir / "Languages"),
                                        fs::directory_iterator()),
                          2)
                    << "a temporary file was left";
                EXPECT_EQ(saver.Read(name), "changed");
                saver.Save();
            }
            TMemIniFile written(files[i].string());
            EXPECT_EQ(written.ReadString("fmMain", name, ""), R"("changed")");
            EXPECT_EQ(written.ReadString("fmMain", "a", ""), R"("1")");
        }
    }
}

// A language saved in UTF-16 by an editor keeps every entry when it is changed and saved (as
// UTF-8, the encoding of every file the suite writes).
TEST_F(LanguageFiles, AUtf16FileIsReadChangedAndSavedWithoutLosingAnEntry) {
    const String text =
        FileOf({"[General Settings]", R"(FontCharSet="RUSSIAN_CHARSET")", "", "[fmMain]",
                R"(laTitle.Caption="Заголовок")", R"(laNote.Caption="Две"#13#10"строки")", "",
                "[Additional Strings]", R"(sAppTitle="Пример")", ""});
    for (int index : {0, 1}) {
        SCOPED_TRACE(index == 0 ? "little-endian" : "big-endian");
        WriteBytes(FileOfLanguage(index),
                   String(index == 1 ? "\xFE\xFF" : "\xFF\xFE") + test::Utf16(text, index == 1));
        Open(index);
        EXPECT_EQ(LoadSection(),
                  (TLines{"laTitle.Caption=Заголовок", "laNote.Caption=Две\r\nстроки"}));
        EXPECT_EQ(Source->ActiveSettings()->FontCharSet(), 204);
        Source->SaveString("laTitle.Caption", "Новый");
        EXPECT_EQ(ReadBytes(FileOfLanguage(index)),
                  FileOf({"[General Settings]", R"(FontCharSet="RUSSIAN_CHARSET")", "", "[fmMain]",
                          R"(laTitle.Caption="Новый")", R"(laNote.Caption="Две"#13#10"строки")", "",
                          "[Additional Strings]", R"(sAppTitle="Пример")", ""}));
    }
}

TEST_F(LanguageFiles, AFileInAnEncodingThatCannotBeReadRaisesAndIsKept) {
    const String utf32("\xFF\xFE\0\0[\0\0\0", 8);
    WriteBytes(FileOfLanguage(0), utf32);
    EXPECT_EQ(MessageOf<EFOpenError>([&] { Source->SetActiveLanguage(0); }),
              "Cannot read file Languages\\dutch.lng: UTF-32 text is not supported");
    EXPECT_EQ(Source->ActiveFile(), nullptr);
    EXPECT_EQ(ReadBytes(FileOfLanguage(0)), utf32);
}

// A file too large for a language (sparse here: 3 GB that take no room) is refused from its size,
// before a byte is read, and kept.
TEST_F(LanguageFiles, AFileOver2GiBIsRefusedBeforeItIsRead) {
    WriteBytes(FileOfLanguage(0), "");
    fs::resize_file(FileOfLanguage(0), std::uintmax_t{3} << 30);
    struct TOpenings : TFileSystemWrapper {
        int OpenForReading(const String& path, std::unique_ptr<TReadableFile>& file) override {
            ++Count;
            return TFileSystemWrapper::OpenForReading(path, file);
        }
        int Count = 0;
    } openings;
    TUseFileSystem use(openings);
    EXPECT_EQ(MessageOf<EFOpenError>([&] { Source->SetActiveLanguage(0); }),
              "Cannot read file Languages\\dutch.lng: larger than 2147483632 bytes");
    EXPECT_EQ(openings.Count, 0);
    EXPECT_EQ(Source->ActiveFile(), nullptr);
    EXPECT_EQ(fs::file_size(FileOfLanguage(0)), std::uintmax_t{3} << 30);
}

// A language whose file is missing or misnamed shows the designed texts, and the program can tell:
// at every switch (its OnLanguageChanged asks), until a write makes the file.
TEST_F(LanguageFiles, AMissingOrMisnamedFileIsToldToTheProgram) {
    WriteBytes(FileOfLanguage(1), FileOf({"[fmMain]", "a=Deutsch"}));
    Source->SetLanguageFile(2, "Languages\\rusian.lng");
    WriteBytes(Dir / "Languages" / "russian.lng", FileOf({"[fmMain]", "a=Russisch"}));
    Source->Languages()->Add("Empty=");
    std::vector<String> told;
    Source->OnLanguageChanged = [&](TObject*) {
        told.push_back(std::to_string(Source->ActiveLanguage()) +
                       (Source->LanguageFileMissing() ? " missing" : " found"));
    };
    Source->SetActiveLanguage(-1); // the first assignment is silent
    for (int index : {0, 1, 2, 3, -1}) {
        Open(index);
        EXPECT_EQ(Source->LoadString("a", "designed"), index == 1 ? "Deutsch" : "designed");
    }
    EXPECT_EQ(told,
              (std::vector<String>{"0 missing", "1 found", "2 missing", "3 missing", "-1 found"}));

    Open(0); // the first write makes the file
    Source->SaveString("a", "Nederlands");
    EXPECT_FALSE(Source->LanguageFileMissing());
}

TEST_F(LanguageFiles, AnUnreadableFileRaisesAndLeavesNoFileOpen) {
    WriteBytes(FileOfLanguage(0), FileOf({"[fmMain]", "a=1"}));
    fs::create_directory(FileOfLanguage(1)); // a folder where the file should be
    WriteBytes(FileOfLanguage(2), FileOf({"[fmMain]", "a=3"}));
    fs::permissions(FileOfLanguage(2), fs::perms::none);

    Open(0);
    EXPECT_EQ(MessageOf<EFOpenError>([&] { Source->SetActiveLanguage(1); }),
              "Cannot open file Languages\\german.lng");
    EXPECT_EQ(Source->ActiveFile(), nullptr);
    EXPECT_EQ(Source->ActiveLanguage(), 1);
    EXPECT_EQ(Source->LoadString("a", "none"), "none");

    // Permission bits stop the save as they stop an ordinary user, whoever runs the test.
    test::TOrdinaryUserFileSystem ordinaryUser;
    TUseFileSystem use(ordinaryUser);
    Open(0);
    EXPECT_EQ(MessageOf<EFOpenError>([&] { Source->SetActiveLanguage(2); }),
              "Cannot open file Languages\\russian.lng");
    EXPECT_EQ(Source->ActiveFile(), nullptr);
    EXPECT_EQ(Source->ActiveLanguage(), 2);
}

} // namespace

// --- End to end ----------------------------------------------------------------------------------

const char* const kSampleForm = R"(object fmSample: TForm
  Caption = 'Sample'
  object laTitle: TLabel
    Caption = 'Title'
  end
  object laNote: TLabel
    Caption = 'Two'#13#10'lines'
  end
  object edName: TEdit
    Hint = 'Your name'
  end
  object cbColour: TComboBox
    Items.Strings = (
      'Red'
      'Light green')
  end
  object LangSource: TXoLanguageSource
    Languages.Strings = (
      'Deutsch=Languages\german.lng'
      'עברית=Languages\hebrew.lng'
      'Français=Languages\french.lng')
  end
  object Localizer: TXoFormLocalizer
    PropNames.Strings = (
      'Caption'
      'Hint'
      'Items')
    Source = LangSource
  end
end
)";

struct TFormTexts {
    String Caption, Title, Note, NameHint;
    TLines Items;
    TBiDiMode TitleBiDiMode;
    TFontCharset FormCharset;
    bool operator==(const TFormTexts&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TFormTexts& t) {
    out << testing::PrintToString(std::make_tuple(t.Caption, t.Title, t.Note, t.NameHint, t.Items,
                                                  int(t.TitleBiDiMode), int(t.FormCharset)));
    return out;
}

TFormTexts TextsOf(TForm& form) {
    auto* cbColour = dynamic_cast<TComboBox*>(form.FindComponent("cbColour"));
    auto* laTitle = dynamic_cast<TLabel*>(form.FindComponent("laTitle"));
    return {form.Caption(),
            laTitle->Caption(),
            dynamic_cast<TLabel*>(form.FindComponent("laNote"))->Caption(),
            dynamic_cast<TEdit*>(form.FindComponent("edName"))->Hint(),
            Lines(*cbColour->Items()),
            laTitle->BiDiMode(),
            form.Font()->Charset()};
}

TEST_F(LanguageFiles, AFormSwitchesThroughFilesAsATranslatorEditedThemAndBack) {
    RegisterControlClasses();
    RegisterXoLocalClasses();
    const String german = FileOf({
        "; Deutsch, von Hand bearbeitet",
        "[FMSAMPLE]",
        "Caption=Beispiel",
        R"(laTitle.Caption="Titel")",
        R"(laNote.Caption="Zwei"#13#10"Zeilen")",
        R"(edName.Hint="Ihr ""Name""")",
        R"(cbColour.Items="Rot,""Hell grün""")",
        R"(LangSource.Caption="not a property of the source")",
        R"(btGone.Caption="a component the form does not have")",
    });
    const String hebrew = FileOf({
        "[General Settings]",
        "BiDiMode=1",
        "FontCharSet=HEBREW_CHARSET",
        "",
        "[fmSample]",
        R"(Caption="דוגמה")",
        R"(laTitle.Caption="כותרת")",
        R"(edName.Hint="השם שלך")",
    });
    WriteBytes(Dir / "Languages" / "german.lng", german);
    WriteBytes(Dir / "Languages" / "hebrew.lng", hebrew);

    TOwned<TForm> form(dynamic_cast<TForm*>(ReadComponentFromText(nullptr, kSampleForm, "S.xfm")));
    ASSERT_NE(form, nullptr);
    auto* source = dynamic_cast<TXoLanguageSource*>(form->FindComponent("LangSource"));
    ASSERT_NE(source, nullptr);
    const TFormTexts designed{
        "Sample", "Title", "Two\r\nlines", "Your name", {"Red", "Light green"}, bdLeftToRight, 1};
    ASSERT_EQ(TextsOf(*form), designed);

    source->SetActiveLanguage(0);
    EXPECT_EQ(TextsOf(*form), (TFormTexts{"Beispiel",
                                          "Titel",
                                          "Zwei\r\nZeilen",
                                          "Ihr \"Name\"",
                                          {"Rot", "Hell grün"},
                                          bdLeftToRight,
                                          1}));
    // A text the language does not hold shows its designed text, not the one shown before.
    source->SetActiveLanguage(1);
    EXPECT_EQ(TextsOf(*form), (TFormTexts{"דוגמה",
                                          "כותרת",
                                          "Two\r\nlines",
                                          "השם שלך",
                                          {"Red", "Light green"},
                                          bdRightToLeft,
                                          177}));
    source->SetActiveLanguage(-1);
    EXPECT_EQ(TextsOf(*form), designed);
    // Switching only reads.
    EXPECT_EQ(ReadBytes(Dir / "Languages" / "german.lng"), german);
    EXPECT_EQ(ReadBytes(Dir / "Languages" / "hebrew.lng"), hebrew);

    // A new language starts as the designed texts, saved by the form's localizer; a translator
    // edits the file, and the next opening shows the edit.
    source->SetActiveLanguage(2);
    EXPECT_EQ(TextsOf(*form), designed);
    dynamic_cast<TXoFormLocalizer*>(form->FindComponent("Localizer"))->Save();
    const fs::path french = Dir / "Languages" / "french.lng";
    const String saved = FileOf({
        "[fmSample]",
        R"(Caption="Sample")",
        R"(laTitle.Caption="Title")",
        R"(laNote.Caption="Two"#13#10"lines")",
        R"(edName.Hint="Your name")",
        R"(cbColour.Items="Red,""Light green""")",
        "",
    });
    EXPECT_EQ(ReadBytes(french), saved);

    String edited = saved;
    edited.replace(edited.find(R"("Title")"), 7, "Titre");
    edited.replace(edited.find(R"("Light green")"), 13, R"("Vert clair")");
    WriteBytes(french, edited);
    source->SetActiveLanguage(-1);
    source->SetActiveLanguage(2);
    EXPECT_EQ(TextsOf(*form).Title, "Titre");
    EXPECT_EQ(TextsOf(*form).Items, (TLines{"Red", "Vert clair"}));
    source->SetActiveLanguage(-1);
    EXPECT_EQ(TextsOf(*form), designed);
}

// What a handler does to the language while a pass reads it (a value written, the section erased,
// the language closed or emptied) reaches the file, not the pass: the pass writes the section as it
// stood when it began.
TEST_F(LanguageFiles, AHandlerThatChangesTheLanguageLeavesTheRunningPassItsSection) {
    RegisterControlClasses();
    RegisterXoLocalClasses();
    const String german = FileOf({
        "[fmSample]",
        R"(Caption="Beispiel")",
        R"(laTitle.Caption="Titel")",
        R"(laNote.Caption="Notiz")",
        R"(edName.Hint="Ihr Name")",
    });
    struct TCase {
        const char* Name;
        std::function<void(TXoLanguageSource&)> Change;
        String FileAfter;
    };
    String written = german;
    written.replace(written.find(R"("Notiz")"), 7, R"("changed")");
    written += "\r\n"; // a written file ends each section with an empty line
    const TCase cases[] = {
        {"a later value written",
         [](TXoLanguageSource& s) { s.SaveString("laNote.Caption", "changed"); }, written},
        {"the section erased", [](TXoLanguageSource& s) { s.Clear(); }, ""},
        {"the language closed", [](TXoLanguageSource& s) { s.CloseLanguage(); }, german},
        {"the language emptied", [](TXoLanguageSource& s) { s.ClearAll(); }, german},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteBytes(Dir / "Languages" / "german.lng", german);
        TOwned<TForm> form(
            dynamic_cast<TForm*>(ReadComponentFromText(nullptr, kSampleForm, "S.xfm")));
        ASSERT_NE(form, nullptr);
        auto* source = dynamic_cast<TXoLanguageSource*>(form->FindComponent("LangSource"));
        auto* localizer = dynamic_cast<TXoFormLocalizer*>(form->FindComponent("Localizer"));
        bool changed = false;
        localizer->OnPropertyLocalizing = [&](TObject*, TPersistent*, const String&, String&,
                                              bool&) {
            if (!changed) {
                changed = true;
                c.Change(*source);
            }
        };
        source->SetActiveLanguage(0);
        EXPECT_TRUE(changed);
        const TFormTexts texts = TextsOf(*form);
        EXPECT_EQ(texts.Caption, "Beispiel");
        EXPECT_EQ(texts.Title, "Titel");
        EXPECT_EQ(texts.Note, "Notiz");
        EXPECT_EQ(texts.NameHint, "Ihr Name");
        EXPECT_EQ(ReadBytes(Dir / "Languages" / "german.lng"), c.FileAfter);
    }
}
