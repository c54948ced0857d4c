// Live reload in real windows: a form shown offscreen through the Qt binding, its language file
// edited while Qt's event loop runs, the widgets read back.
#include "gui/QtView.h"
#include "gui/QtWatch.h"
#include "tests/gui/QtTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/Forms.h"
#include "platform/StdCtrls.h"
#include "suite/XoFormLocal.h"
#include "suite/XoLocalSource.h"
#include "suite/XoLocalWatch.h"

namespace xo {
namespace {

namespace fs = std::filesystem;

gui::TQtView* View = nullptr;

String German(std::string_view label, std::string_view button) {
    return "[fmMain]\r\nlaHello.Caption=\"" + String(label) + "\"\r\nbuOK.Caption=\"" +
           String(button) + "\"\r\n\r\n";
}

class QtWatchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Application()->Initialize(); }

    void SetUp() override {
        String pattern = (fs::path(::testing::TempDir()) / "xo_qtwatch_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        Dir = pattern;
        File = (fs::path(Dir) / "german.lng").string();
        WriteFileAtomic(File, German("Hallo", "&Gut"));

        Form.reset(Create<TForm>(nullptr));
        Form->SetName("fmMain");
        Form->SetCaption("Watch");
        Label = Create<TLabel>(Form.get());
        Label->SetName("laHello");
        Label->SetParent(Form.get());
        Label->SetCaption("Hello");
        Button = Create<TButton>(Form.get());
        Button->SetName("buOK");
        Button->SetParent(Form.get());
        Button->SetTop(40);
        Button->SetCaption("&OK");
        Source = Create<TXoLanguageSource>(Form.get());
        Source->Languages()->Add("Deutsch=" + File);
        Create<TXoFormLocalizer>(Form.get())->SetSource(Source);
        Watcher = Create<TXoLanguageWatcher>(Form.get());
        Watcher->SetDebounce(30);
        Watcher->SetSource(Source);
        gui::WatchLanguageFiles(Watcher);
        gui::WatchLanguageFiles(Watcher);
        ASSERT_EQ(Watcher->ComponentCount(), 1); // a second call adds no second connection
        Source->SetActiveLanguage(-1);
        Form->Show();
        Source->SetActiveLanguage(0);
        QApplication::processEvents();
        ASSERT_EQ(LabelText(), "Hallo");
    }

    void TearDown() override {
        Form.reset();
        Application()->OnException = nullptr;
        QApplication::processEvents();
        fs::remove_all(Dir);
    }

    QString LabelText() const { return qobject_cast<QLabel*>(View->Widget(Label))->text(); }
    QString ButtonText() const {
        return qobject_cast<QPushButton*>(View->Widget(Button))->text();
    }

    // Runs Qt's event loop until the label shows `text`, for at most five seconds.
    bool LabelShows(const QString& text) const {
        return QTest::qWaitFor([&] { return LabelText() == text; }, 5000);
    }

    // An editor that saves into the file itself.
    void RewriteInPlace(const String& bytes) const {
        std::ofstream out(File, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    // An editor that writes a new file and renames it over the old one.
    void ReplaceByRename(const String& bytes) const {
        const String temporary = File + ".tmp";
        std::ofstream(temporary, std::ios::binary) << bytes;
        ASSERT_EQ(std::rename(temporary.c_str(), File.c_str()), 0);
    }

    String Dir;
    String File;
    TOwned<TForm> Form;
    TLabel* Label = nullptr;
    TButton* Button = nullptr;
    TXoLanguageSource* Source = nullptr;
    TXoLanguageWatcher* Watcher = nullptr;
};

TEST_F(QtWatchTest, EditsShowInTheWindowAndTheOriginalStillComesBack) {
    RewriteInPlace(German("Hallo, neu", "&Gut"));
    EXPECT_TRUE(LabelShows("Hallo, neu")) << LabelText().toStdString();

    // A string the translator removed shows its designed text again.
    ReplaceByRename("[fmMain]\r\nlaHello.Caption=\"Servus\"\r\n\r\n");
    EXPECT_TRUE(LabelShows("Servus")) << LabelText().toStdString();
    EXPECT_EQ(ButtonText(), "&OK");

    ReplaceByRename(German("Gr\xC3\xBC\xC3\x9F Gott", "&Jawohl"));
    EXPECT_TRUE(LabelShows("Grüß Gott")) << LabelText().toStdString();
    EXPECT_EQ(ButtonText(), "&Jawohl");

    Source->SetActiveLanguage(-1);
    QApplication::processEvents();
    EXPECT_EQ(LabelText(), "Hello");
    EXPECT_EQ(ButtonText(), "&OK");
    EXPECT_EQ(Watcher->WatchedFile(), "");
}

TEST_F(QtWatchTest, AHandlerThatRaisesDuringAReloadReachesTheApplicationAndWatchingGoesOn) {
    std::vector<String> errors;
    Application()->OnException = [&](TObject*, const std::exception& e) {
        errors.push_back(e.what());
    };
    bool raise = true;
    Source->OnLanguageChanged = [&](TObject*) {
        if (std::exchange(raise, false)) {
            throw std::runtime_error("handler failed");
        }
    };
    RewriteInPlace(German("Erstens", "&Gut"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !errors.empty(); }, 5000));
    EXPECT_EQ(LabelText(), "Erstens"); // the localizers ran before the handler
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "handler failed");

    ReplaceByRename(German("Zweitens", "&Gut"));
    EXPECT_TRUE(LabelShows("Zweitens")) << LabelText().toStdString();
    EXPECT_EQ(errors.size(), 1u);
}

// The folder of the language deleted and made again while the program runs: the watch is taken up
// again and the next edit shows.
TEST_F(QtWatchTest, AnEditAfterTheFolderWasDeletedAndMadeAgainShows) {
    for (const char* label : {"Erneut", "Nochmals"}) {
        fs::remove_all(Dir);
        QApplication::processEvents();
        fs::create_directory(Dir);
        QApplication::processEvents();
        ReplaceByRename(German(label, "&Gut"));
        EXPECT_TRUE(LabelShows(label)) << LabelText().toStdString();
    }
}

// A huge language file (sparse: 3 GB that take no room) is refused at once with a message that
// says why, through the application's error handling; the loop goes on and shows the next edit.
TEST_F(QtWatchTest, AHugeFileIsRefusedWithAMessageAndTheLoopGoesOn) {
    std::vector<String> errors;
    Application()->OnException = [&](TObject*, const std::exception& e) {
        errors.push_back(e.what());
    };
    fs::resize_file(File, std::uintmax_t{3} << 30);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !errors.empty(); }, 5000));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Language file " + fs::path(File).lexically_normal().string() +
                             " is too large to reload (3221225472 bytes; at most 8388608)");
    EXPECT_EQ(LabelText(), "Hallo");

    RewriteInPlace(German("Klein genug", "&Gut"));
    EXPECT_TRUE(LabelShows("Klein genug")) << LabelText().toStdString();
    EXPECT_EQ(errors.size(), 1u);
}

} // namespace
} // namespace xo

int main(int argc, char** argv) {
    return xo::gui::RunTestsWithView(argc, argv, xo::View);
}
