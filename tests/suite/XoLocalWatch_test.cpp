#include "platform/Forms.h"
#include "platform/StdCtrls.h"
#include "suite/XoFormLocal.h"
#include "suite/XoLocalSource.h"
#include "suite/XoLocalWatch.h"
#include "support/TestFileSystems.h"

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

using namespace xo;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Counts the openings of files for reading and runs a step just before the next one.
class TOpenings : public TFileSystemWrapper {
public:
    int OpenForReading(const String& path, std::unique_ptr<TReadableFile>& file) override {
        ++Count;
        if (auto step = std::exchange(BeforeNext, nullptr)) {
            step();
        }
        return TFileSystemWrapper::OpenForReading(path, file);
    }
    int Count = 0;
    std::function<void()> BeforeNext;
};

String German(std::string_view label, std::string_view title) {
    return "[fmMain]\r\nlaHello.Caption=\"" + String(label) +
           "\"\r\n\r\n[Additional Strings]\r\nsAppTitle=\"" + String(title) + "\"\r\n\r\n";
}

// A running program: a form with a label, a language-file source with one language, the form's
// localizer and the watcher. Time is the test's: it moves only when the test says so, and the
// system queues a file's notices before the call that changed the file returns, so every step is
// the same at every run, however loaded the machine.
class LanguageWatcher : public ::testing::Test {
protected:
    void SetUp() override {
        String pattern = (fs::path(::testing::TempDir()) / "xo_watch_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        Dir = pattern;
        File = (fs::path(Dir) / "german.lng").string();
        WriteFileAtomic(File, German("Hallo", "Titel"));

        Form.reset(Create<TForm>(nullptr));
        Form->SetName("fmMain");
        Label = Create<TLabel>(Form.get());
        Label->SetName("laHello");
        Label->SetCaption("Hello");
        Source = Create<TXoLanguageSource>(Form.get());
        Source->Languages()->Add("German=" + File);
        Source->OnLanguageChanged = [this](TObject*) {
            if (Source->ActiveLanguage() >= 0) {
                Source->SetFormSection("Additional Strings");
                Title = Source->LoadString("sAppTitle", "Designed title");
            } else {
                Title = "Designed title";
            }
        };
        auto* localizer = Create<TXoFormLocalizer>(Form.get());
        localizer->SetSource(Source);
        Watcher = Create<TXoLanguageWatcher>(Form.get());
        Watcher->SetDebounce(20);
        Watcher->SetTimeSource([this] {
            if (auto step = std::exchange(AtNextLook, nullptr)) {
                step();
            }
            return Now;
        });
        Watcher->SetSource(Source);
        Watcher->OnReloaded = [this](TObject*) {
            ++Reloads;
            Shown.push_back(Label->Caption() + "|" + Title);
        };
        Source->SetActiveLanguage(-1); // the first assignment is silent; switches notify from now
        Source->SetActiveLanguage(0);
        ASSERT_EQ(Label->Caption(), "Hallo");
        ASSERT_EQ(Watcher->WatchedFile(), fs::path(File).lexically_normal().string());
    }
    void TearDown() override {
        Form.reset();
        fs::remove_all(Dir);
    }

    // The event loop, as far as the watcher's notices and quiet times take it: each waiting
    // reload's quiet time passes at once.
    void Settle() {
        Watcher->ProcessChanges();
        for (int i = 0; i < 100 && Watcher->PendingTimeout() >= 0; ++i) {
            Now += std::chrono::milliseconds(Watcher->PendingTimeout());
            Watcher->ProcessChanges();
        }
        ASSERT_EQ(Watcher->PendingTimeout(), -1) << "a reload still waits";
    }
    // The loop for `ms` of the test's time, in steps of 10 ms.
    void Pass(int ms) {
        for (int left = ms; left > 0; left -= 10) {
            Watcher->ProcessChanges();
            Now += 10ms;
        }
        Watcher->ProcessChanges();
    }

    // An editor that saves into the file itself: truncates it, writes, closes.
    struct TInPlaceWriter {
        int Fd = -1;
        void Truncate(const String& file) { Fd = ::open(file.c_str(), O_WRONLY | O_TRUNC); }
        void Write(std::string_view bytes) const {
            ASSERT_EQ(::write(Fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        }
        void Close() { ::close(std::exchange(Fd, -1)); }
    };
    void RewriteInPlace(std::string_view text) {
        TInPlaceWriter writer;
        writer.Truncate(File);
        ASSERT_GE(writer.Fd, 0);
        writer.Write(text);
        writer.Close();
    }

    String Dir;
    String File;
    TOwned<TForm> Form;
    TLabel* Label = nullptr;
    TXoLanguageSource* Source = nullptr;
    TXoLanguageWatcher* Watcher = nullptr;
    String Title = "Designed title";
    int Reloads = 0;
    std::vector<String> Shown; // label|title at each reload
    TXoLanguageWatcher::TClock::time_point Now{};
    std::function<void()> AtNextLook; // run when the watcher next asks the time
};

TEST_F(LanguageWatcher, ShowsAFileRewrittenInPlaceThenTheDesignedTextsAtOriginal) {
    RewriteInPlace(German("Hallo neu", "Neuer Titel"));
    Settle();
    EXPECT_EQ(Label->Caption(), "Hallo neu");
    EXPECT_EQ(Title, "Neuer Titel"); // the program's handler ran as after a switch
    EXPECT_EQ(Reloads, 1);

    Source->SetActiveLanguage(-1);
    EXPECT_EQ(Label->Caption(), "Hello");
    EXPECT_EQ(Title, "Designed title");
}

TEST_F(LanguageWatcher, ShowsAFileReplacedByRename) {
    const String temp = (fs::path(Dir) / "german.lng.tmp").string();
    WriteFileAtomic(temp, German("Hallo umbenannt", "Titel"));
    fs::rename(temp, File);
    Settle();
    EXPECT_EQ(Label->Caption(), "Hallo umbenannt");

    // Twice: the watch follows the new file, not the inode that was replaced.
    WriteFileAtomic(temp, German("Hallo zweimal", "Titel"));
    fs::rename(temp, File);
    Settle();
    EXPECT_EQ(Label->Caption(), "Hallo zweimal");

    Source->SetActiveLanguage(-1);
    EXPECT_EQ(Label->Caption(), "Hello");
}

TEST_F(LanguageWatcher, AWriterThatKeepsTheFileOpenIsWaitedFor) {
    const String whole = German("Hallo ganz", "Titel");
    const size_t half = whole.find("ganz") + 2;
    TInPlaceWriter writer;
    writer.Truncate(File);
    writer.Write(std::string_view(whole).substr(0, half));
    Pass(150); // several quiet times, fewer than ten
    EXPECT_EQ(Label->Caption(), "Hallo");
    EXPECT_EQ(Reloads, 0);

    writer.Write(std::string_view(whole).substr(half));
    writer.Close();
    Settle();
    EXPECT_EQ(Label->Caption(), "Hallo ganz");
    EXPECT_EQ(Reloads, 1);
}

// The race of an editor saving in place with a reload that is due: the editor runs just before
// the watcher's look at the file (as the time is asked whether the reload is due) or just before
// its read (after it took the file's size and time), and gets as far as each step of its save
// there: truncated; the first section written; all written but not closed. Many saves, each step
// many times at each place: no reload ever shows less than a whole file.
TEST_F(LanguageWatcher, AnInPlaceSaveRacingAReloadIsNeverShownHalfWritten) {
    TOpenings openings;
    TUseFileSystem use(openings);
    for (int save = 1; save <= 60; ++save) {
        const String label = "Hallo " + std::to_string(save);
        const String text = German(label, "Titel " + std::to_string(save));
        const size_t secondSection = text.find("[Additional");
        RewriteInPlace(German("Vorher", "Vorher")); // a whole file, then the reload is due
        Watcher->ProcessChanges();
        Now += 20ms;
        TInPlaceWriter writer;
        const int stepsBeforeTheRead = save % 3;
        auto editor = [&] {
            writer.Truncate(File);
            if (stepsBeforeTheRead >= 1) {
                writer.Write(std::string_view(text).substr(0, secondSection));
            }
            if (stepsBeforeTheRead >= 2) {
                writer.Write(std::string_view(text).substr(secondSection));
            }
        };
        (save % 2 == 0 ? AtNextLook : openings.BeforeNext) = editor;
        Watcher->ProcessChanges();
        ASSERT_TRUE(AtNextLook == nullptr && openings.BeforeNext == nullptr) << "no race";
        if (stepsBeforeTheRead < 2) {
            writer.Write(
                std::string_view(text).substr(stepsBeforeTheRead == 0 ? 0 : secondSection));
        }
        writer.Close();
        Settle();
        EXPECT_EQ(Label->Caption(), label);
        EXPECT_EQ(Title, "Titel " + std::to_string(save));
    }
    EXPECT_EQ(Shown.size(), 60u); // the raced reload waits and shows the whole save once
    for (const String& shown : Shown) {
        EXPECT_TRUE(shown == "Vorher|Vorher" || shown.starts_with("Hallo ")) << shown;
        EXPECT_EQ(shown.find("Designed"), String::npos) << shown;
    }
}

// A read that is empty, lost a section or lost more than half its bytes is shown only when it
// stays so for ten quiet times after it was first read: a writer stalled after the truncation,
// or in the middle of its write, is waited for.
TEST_F(LanguageWatcher, ASuspectFileIsShownOnlyWhenItStaysSo) {
    struct TCase {
        const char* Name;
        String Text;
        String Label;
        String Title;
    };
    const String longTitle = "Titel " + String(100, 'x');
    const TCase cases[] = {
        {"empty", "", "Hello", "Designed title"},
        {"a section lost", "[fmMain]\r\nlaHello.Caption=\"Nur das\"\r\n", "Nur das",
         "Designed title"},
        {"most bytes lost", German("Kurz", "T"), "Kurz", "T"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        RewriteInPlace(German("Hallo", longTitle));
        Settle();
        ASSERT_EQ(Title, longTitle);
        const int reloads = Reloads;

        RewriteInPlace(c.Text);
        Watcher->ProcessChanges();
        Now += 20ms;
        EXPECT_FALSE(Watcher->ProcessChanges()); // read and found suspect
        EXPECT_EQ(Title, longTitle);
        EXPECT_EQ(Watcher->PendingTimeout(), 200); // looked at again after ten quiet times

        Settle(); // unchanged by then: what the translator meant
        EXPECT_EQ(Label->Caption(), c.Label);
        EXPECT_EQ(Title, c.Title);
        EXPECT_EQ(Reloads, reloads + 1);
    }
}

TEST_F(LanguageWatcher, AStringRemovedFromTheFileShowsItsDesignedText) {
    RewriteInPlace("[Additional Strings]\r\nsAppTitle=\"Titel\"\r\n\r\n");
    Settle();
    EXPECT_EQ(Reloads, 1);
    EXPECT_EQ(Label->Caption(), "Hello");
    // And the buffer still holds the designed text for the next edit and for "Original".
    RewriteInPlace(German("Wieder da", "Titel"));
    Settle();
    EXPECT_EQ(Label->Caption(), "Wieder da");
    Source->SetActiveLanguage(-1);
    EXPECT_EQ(Label->Caption(), "Hello");
}

TEST_F(LanguageWatcher, FollowsTheActiveLanguageAndWatchesNothingAtTheOriginal) {
    Source->SetActiveLanguage(-1);
    EXPECT_EQ(Watcher->WatchedFile(), "");
    RewriteInPlace(German("Unbemerkt", "Titel"));
    Settle();
    EXPECT_EQ(Label->Caption(), "Hello");
    EXPECT_EQ(Reloads, 0);
    Source->SetActiveLanguage(0);
    EXPECT_EQ(Label->Caption(), "Unbemerkt"); // read at the switch, as always
}

// The folder of the file deleted and made again, seen by the watcher in between or only after:
// the next edit shows, every time.
TEST_F(LanguageWatcher, AFolderDeletedAndMadeAgainIsWatchedAgain) {
    for (int round = 1; round <= 6; ++round) {
        SCOPED_TRACE(round);
        const bool seenInBetween = round % 2 == 0;
        fs::remove_all(Dir);
        if (seenInBetween) {
            Settle();
            EXPECT_EQ(Label->Caption(), "Hallo"); // a missing file changes nothing shown
        }
        fs::create_directory(Dir);
        Settle();
        const String label = "Neu " + std::to_string(round);
        WriteFileAtomic(File, German(label, "Titel"));
        Settle();
        EXPECT_EQ(Label->Caption(), label);
        RewriteInPlace(German("Hallo", "Titel"));
        Settle();
        EXPECT_EQ(Label->Caption(), "Hallo");
    }
}

// Also a folder deeper down, and a file that comes with its folder: renamed into place whole.
TEST_F(LanguageWatcher, AFolderMadeAgainWithItsFileShowsTheFile) {
    const String parent = (fs::path(Dir) / "Languages").string();
    File = (fs::path(parent) / "german.lng").string();
    fs::create_directory(parent);
    WriteFileAtomic(File, German("Tief", "Titel"));
    Source->Languages()->Clear();
    Source->Languages()->Add("German=" + File);
    Source->SetActiveLanguage(-1);
    Source->SetActiveLanguage(0);
    ASSERT_EQ(Label->Caption(), "Tief");

    fs::remove_all(parent);
    Settle();
    const String staged =
        (fs::path(::testing::TempDir()) / fs::path(Dir).filename()).string() + "_staged";
    fs::create_directory(staged);
    WriteFileAtomic((fs::path(staged) / "german.lng").string(), German("Mitgebracht", "Titel"));
    fs::rename(staged, parent);
    Settle();
    EXPECT_EQ(Label->Caption(), "Mitgebracht");
}

// A huge file (sparse: 3 GB that take no room) is refused before it is read, with a message that
// says what and why; the program goes on showing what it showed and reloads the next edit.
TEST_F(LanguageWatcher, AFileTooLargeIsRefusedAtOnceAndTheNextEditShows) {
    {
        const int fd = ::open(File.c_str(), O_WRONLY | O_TRUNC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t{3} << 30), 0);
        ::close(fd);
    }
    Watcher->ProcessChanges();
    Now += 20ms;
    TOpenings openings;
    {
        TUseFileSystem use(openings);
        try {
            Watcher->ProcessChanges();
            ADD_FAILURE() << "not refused";
        } catch (const EXoLocalError& e) {
            EXPECT_EQ(e.Message(),
                      "Language file " + fs::path(File).lexically_normal().string() +
                          " is too large to reload (3221225472 bytes; at most 8388608)");
        }
    }
    EXPECT_EQ(openings.Count, 0);             // not a byte read
    EXPECT_EQ(Watcher->PendingTimeout(), -1); // refused once, not again and again
    EXPECT_EQ(Label->Caption(), "Hallo");

    RewriteInPlace(German("Wieder klein", "Titel"));
    Settle();
    EXPECT_EQ(Label->Caption(), "Wieder klein");
}

} // namespace
