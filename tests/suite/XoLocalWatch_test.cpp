#include "platform/Forms.h"
#include "platform/StdCtrls.h"
#include "suite/XoFormLocal.h"
#include "suite/XoLocalSource.h"
#include "suite/XoLocalWatch.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>

using namespace xo;

namespace {

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

String German(std::string_view label, std::string_view title) {
    return "[fmMain]\r\nlaHello.Caption=\"" + String(label) +
           "\"\r\n\r\n[Additional Strings]\r\nsAppTitle=\"" + String(title) + "\"\r\n\r\n";
}

// A running program: a form with a label, a language-file source with one language, the form's
// localizer and the watcher, driven by a poll() loop as an event loop would drive it.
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
        Watcher->SetSource(Source);
        Watcher->OnReloaded = [this](TObject*) { ++Reloads; };
        Source->SetActiveLanguage(-1); // the first assignment is silent; switches notify from now
        Source->SetActiveLanguage(0);
        ASSERT_EQ(Label->Caption(), "Hallo");
        ASSERT_EQ(Watcher->WatchedFile(), fs::path(File).lexically_normal().string());
    }
    void TearDown() override {
        Form.reset();
        fs::remove_all(Dir);
    }

    // The event loop: waits on the watcher's descriptor and its quiet time, for at most `limit`
    // or until `done` holds.
    void Loop(std::chrono::milliseconds limit, const std::function<bool()>& done) {
        const auto end = TClock::now() + limit;
        while (!done() && TClock::now() < end) {
            pollfd fd{Watcher->Handle(), POLLIN, 0};
            const int pending = Watcher->PendingTimeout();
            ::poll(&fd, 1, pending >= 0 ? std::min(pending, 50) : 50);
            Watcher->ProcessChanges();
        }
    }
    void WaitFor(const String& caption) {
        Loop(std::chrono::seconds(5), [&] { return Label->Caption() == caption; });
    }

    void RewriteInPlace(std::string_view text) {
        const int fd = ::open(File.c_str(), O_WRONLY | O_TRUNC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ::close(fd);
    }

    String Dir;
    String File;
    TOwned<TForm> Form;
    TLabel* Label = nullptr;
    TXoLanguageSource* Source = nullptr;
    TXoLanguageWatcher* Watcher = nullptr;
    String Title = "Designed title";
    int Reloads = 0;
};

TEST_F(LanguageWatcher, ShowsAFileRewrittenInPlaceThenTheDesignedTextsAtOriginal) {
    RewriteInPlace(German("Hallo neu", "Neuer Titel"));
    WaitFor("Hallo neu");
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
    WaitFor("Hallo umbenannt");
    EXPECT_EQ(Label->Caption(), "Hallo umbenannt");

    // Twice: the watch follows the new file, not the inode that was replaced.
    WriteFileAtomic(temp, German("Hallo zweimal", "Titel"));
    fs::rename(temp, File);
    WaitFor("Hallo zweimal");
    EXPECT_EQ(Label->Caption(), "Hallo zweimal");

    Source->SetActiveLanguage(-1);
    EXPECT_EQ(Label->Caption(), "Hello");
}

TEST_F(LanguageWatcher, AHalfWrittenFileIsNeverShown) {
    Watcher->SetDebounce(50); // an open writer is waited for 500 ms, well past the pause below
    const String whole = German("Hallo ganz", "Titel");
    const size_t half = whole.find("ganz") + 2;
    const int fd = ::open(File.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, whole.data(), half), static_cast<ssize_t>(half));
    // The writer pauses with the file open, for several quiet times.
    Loop(std::chrono::milliseconds(150), [] { return false; });
    EXPECT_EQ(Label->Caption(), "Hallo");
    EXPECT_EQ(Reloads, 0);

    ASSERT_EQ(::write(fd, whole.data() + half, whole.size() - half),
              static_cast<ssize_t>(whole.size() - half));
    ::close(fd);
    WaitFor("Hallo ganz");
    EXPECT_EQ(Label->Caption(), "Hallo ganz");
    EXPECT_EQ(Reloads, 1);
}

TEST_F(LanguageWatcher, AStringRemovedFromTheFileShowsItsDesignedText) {
    RewriteInPlace("[Additional Strings]\r\nsAppTitle=\"Titel\"\r\n\r\n");
    Loop(std::chrono::seconds(5), [&] { return Reloads == 1; });
    EXPECT_EQ(Label->Caption(), "Hello");
    // And the buffer still holds the designed text for the next edit and for "Original".
    RewriteInPlace(German("Wieder da", "Titel"));
    WaitFor("Wieder da");
    Source->SetActiveLanguage(-1);
    EXPECT_EQ(Label->Caption(), "Hello");
}

TEST_F(LanguageWatcher, FollowsTheActiveLanguageAndWatchesNothingAtTheOriginal) {
    Source->SetActiveLanguage(-1);
    EXPECT_EQ(Watcher->WatchedFile(), "");
    RewriteInPlace(German("Unbemerkt", "Titel"));
    Loop(std::chrono::milliseconds(100), [] { return false; });
    EXPECT_EQ(Label->Caption(), "Hello");
    EXPECT_EQ(Reloads, 0);
    Source->SetActiveLanguage(0);
    EXPECT_EQ(Label->Caption(), "Unbemerkt"); // read at the switch, as always
}

} // namespace
