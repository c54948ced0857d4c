/*
 * Tests for the file language source, which takes a language's file name from the value of its
 * line in Languages and passes it through OnGetLanguageFile before returning it. The fixture
 * builds three lines: English and Dutch with a file, and Klingon with no "=" at all. It also
 * installs a handler that records every name it is asked about and, when Rewrite is set, replaces
 * it. The tests cover reading and writing names, indexes out of range, and what Assign takes from
 * file sources, other language sources and plain string lists.
 */
#include "suite/XoLocal.h"
#include "suite/XoLocalUserSource.h"
#include "suite/XoLocalUtils.h"

#include <gtest/gtest.h>

using namespace xo;

namespace {

// Runs action and returns the message of the E it raises, while other exception types pass through
// to the test. The sentinel text lets a check tell a missing exception from one with an empty
// message.
template <class E, class F> String MessageOf(F action) {
    try {
        action();
    } catch (const E& e) {
        return e.Message();
    }
    return "<nothing raised>";
}

// Copies the lines into a vector so whole lists can be compared with EXPECT_EQ and printed when
// they differ.
std::vector<String> Lines(const TStrings& strings) {
    std::vector<String> lines;
    for (int i = 0; i < strings.Count(); ++i) {
        lines.push_back(strings.Strings(i));
    }
    return lines;
}

class FileSource : public ::testing::Test {
protected:
    void SetUp() override {
        Source = MakeOwned<TXoFileLanguageSource>(nullptr);
        Source->Languages()->Add("English=Languages\\english.lng");
        Source->Languages()->Add("Klingon");
        Source->Languages()->Add("Dutch=Languages\\dutch.lng");
        Source->OnGetLanguageFile = [this](TObject* sender, String& fileName) {
            // The name is recorded before Rewrite runs, so Asked holds the value as it stands in
            // the line, not the rewritten one.
            Asked.push_back(fileName);
            EXPECT_EQ(sender, Source.get());
            if (Rewrite) {
                fileName = Rewrite(fileName);
            }
        };
    }

    TOwned<TXoFileLanguageSource> Source;
    std::vector<String> Asked;
    // Empty unless a test sets it; while empty, the handler leaves every name unchanged.
    std::function<String(const String&)> Rewrite;
};

TEST_F(FileSource, TheFileNameIsTheValueOfTheLanguageLineAsItStands) {
    EXPECT_EQ(Source->GetLanguageFile(0), "Languages\\english.lng");
    EXPECT_EQ(Source->GetLanguageFile(2), "Languages\\dutch.lng");
    EXPECT_EQ(Asked, (std::vector<String>{"Languages\\english.lng", "Languages\\dutch.lng"}));
}

TEST_F(FileSource, AnEmptyValueGivesAnEmptyNameWithoutAskingTheHandler) {
    Rewrite = [](const String&) { return String("never"); };
    // Index -1 gives an empty name without raising, while -2 and below raise, as the bounds test
    // shows.
    EXPECT_EQ(Source->GetLanguageFile(-1), "");
    EXPECT_EQ(Source->GetLanguageFile(1), ""); // a line without "="
    EXPECT_TRUE(Asked.empty());
}

TEST_F(FileSource, TheHandlerRewritesTheNameEachTimeButNotTheLine) {
    String folder = "/opt/app/";
    Rewrite = [&](const String& name) { return folder + name; };
    EXPECT_EQ(Source->GetLanguageFile(0), "/opt/app/Languages\\english.lng");
    folder = "/srv/";
    EXPECT_EQ(Source->GetLanguageFile(0), "/srv/Languages\\english.lng");
    EXPECT_EQ(Source->Languages()->Strings(0), "English=Languages\\english.lng");

    // What the handler leaves is the answer, the empty text included.
    Rewrite = [](const String&) { return String(); };
    EXPECT_EQ(Source->GetLanguageFile(2), "");
}

TEST_F(FileSource, IndexesOutsideTheLanguagesRaise) {
    for (int index : {3, -2, 100}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(MessageOf<EXoLocalError>([&] { Source->GetLanguageFile(index); }),
                  Format("Index out of bounds (%d)", index));
        EXPECT_EQ(MessageOf<EXoLocalError>([&] { Source->SetLanguageFile(index, "x.lng"); }),
                  Format("Index out of bounds (%d)", index));
    }
    EXPECT_TRUE(Asked.empty());
    EXPECT_EQ(Source->Languages()->Count(), 3);
}

TEST_F(FileSource, SettingTheFileReplacesTheValueOrDeletesTheLine) {
    Source->SetLanguageFile(0, "lang/en.lng");
    // Index -1 is accepted and changes nothing, as the unchanged list below shows.
    Source->SetLanguageFile(-1, "ignored.lng");
    EXPECT_EQ(Lines(*Source->Languages()), (std::vector<String>{"English=lang/en.lng", "Klingon",
                                                                "Dutch=Languages\\dutch.lng"}));
    // An empty name deletes the whole English line, so Klingon moves up to index 0.
    Source->SetLanguageFile(0, "");
    EXPECT_EQ(Lines(*Source->Languages()),
              (std::vector<String>{"Klingon", "Dutch=Languages\\dutch.lng"}));
}

TEST_F(FileSource, DefaultFileExtStartsAsLngAndTravelsOnlyBetweenFileSources) {
    EXPECT_EQ(Source->DefaultFileExt(), "lng");

    auto other = MakeOwned<TXoFileLanguageSource>(nullptr);
    other->SetDefaultFileExt("txt");
    other->Languages()->Add("German=de.txt");
    // Assign from another file source replaces the language list and also copies the default
    // extension.
    Source->Assign(other.get());
    EXPECT_EQ(Source->DefaultFileExt(), "txt");
    EXPECT_EQ(Lines(*Source->Languages()), std::vector<String>{"German=de.txt"});
    // The handler is the application's, set in code: it stays with its source.
    EXPECT_TRUE(static_cast<bool>(Source->OnGetLanguageFile));
    EXPECT_FALSE(static_cast<bool>(other->OnGetLanguageFile));

    // From a language source that keeps no files only the base state comes over.
    auto user = MakeOwned<TXoUserLanguageSource>(nullptr);
    user->Languages()->Add("French=fr");
    Source->Assign(user.get());
    EXPECT_EQ(Source->DefaultFileExt(), "txt");
    EXPECT_EQ(Lines(*Source->Languages()), std::vector<String>{"French=fr"});

    TStringList notASource;
    // A string list is not a language source: Assign raises EConvertError, and the extension set
    // earlier stays.
    EXPECT_NE(MessageOf<EConvertError>([&] { Source->Assign(&notASource); }), "<nothing raised>");
    EXPECT_EQ(Source->DefaultFileExt(), "txt");
}

} // namespace
