// Back at the original language a form shows every text it was designed with, whatever the
// languages in between wrote and whatever the saving walk reached, and a language shows the same
// texts whichever language came before it: one table of cases, each run
// with the event-driven source and with the language-file source, in a program linked against one
// runtime library (built once per library).
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <map>

#include <gtest/gtest.h>

#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"
#include "suite/XoFormLocal.h"
#include "suite/XoLocalSource.h"
#include "suite/XoLocalUserSource.h"
#include "suite/XoLocalUtils.h"
#include "tests/support/SwitchSequences.h"

using namespace xo;
namespace fs = std::filesystem;

namespace {

using TTexts = std::map<String, String>;

// Every text a component shows and everything it owns shows: each published string property, the
// lines of string lists, and the texts of sub-objects such as its font, by path.
void AddTexts(const TPersistent& object, const String& path, TTexts& texts) {
    for (const TPropInfo* prop : object.ClassType().Properties()) {
        if (IsStringKind(prop->Kind)) {
            texts[path + prop->Name] = GetStrProp(object, *prop);
        } else if (prop->Kind == tkClass) {
            TObject* held = GetObjectProp(object, *prop);
            if (auto* strings = dynamic_cast<TStrings*>(held)) {
                texts[path + prop->Name] = strings->CommaText();
            } else if (auto* sub = dynamic_cast<TPersistent*>(held);
                       sub != nullptr && dynamic_cast<TComponent*>(held) == nullptr) {
                AddTexts(*sub, path + prop->Name + ".", texts);
            }
        }
    }
    if (auto* component = dynamic_cast<const TComponent*>(&object)) {
        for (int i = 0; i < component->ComponentCount(); ++i) {
            TComponent* owned = component->Components(i);
            AddTexts(*owned, path + owned->Name() + ".", texts);
        }
    }
}

TTexts TextsOf(const TComponent& form) {
    TTexts texts;
    AddTexts(form, String(), texts);
    return texts;
}

// The texts that differ, as "path: shown, expected" lines; empty when none do. The localizer's own
// lists are no text the form shows: the buffer may hold more after some switches than after others.
String Differences(const TTexts& shown, const TTexts& expected) {
    String lines;
    for (const auto& [path, text] : expected) {
        if (path.starts_with("Localizer.")) {
            continue;
        }
        const auto at = shown.find(path);
        const String got = at != shown.end() ? at->second : String("(none)");
        if (got != text) {
            lines += path + ": " + got + ", " + text + "\n";
        }
    }
    return lines;
}

// The designed form: texts the saving walk reaches and texts it does not (a frame's contents
// without soIncludeFrames, the label of a labeled edit, an excluded button, a blank caption, empty
// lists).
TForm* MakeForm() {
    TForm* form = Create<TForm>(nullptr);
    form->SetName("fmRestore");
    form->SetCaption("Restore form");
    auto* ok = Create<TButton>(form);
    ok->SetName("Button1");
    ok->SetCaption("OK");
    ok->SetHint("Confirm");
    auto* cancel = Create<TButton>(form);
    cancel->SetName("Button2");
    cancel->SetCaption("Cancel");
    cancel->SetHint("Abort");
    auto* blank = Create<TLabel>(form);
    blank->SetName("Label1");
    blank->SetCaption("   ");
    auto* edit = Create<TLabeledEdit>(form);
    edit->SetName("Edit1");
    edit->EditLabel()->SetCaption("Name");
    auto* frame = Create<TFrame>(form);
    frame->SetName("HeaderFrame");
    auto* help = Create<TButton>(frame);
    help->SetName("FrameButton");
    help->SetCaption("Help");
    Create<TListBox>(form)->SetName("ListBox1");
    Create<TMemo>(form)->SetName("Memo1");
    auto* localizer = Create<TXoFormLocalizer>(form);
    localizer->SetName("Localizer");
    localizer->PropNames()->SetCommaText("Caption,Hint,Items,Lines");
    localizer->Excluded()->Add("Button2");
    return form;
}

struct TRestoreCase {
    const char* Name;
    std::vector<const char*> First;  // the section of the first language
    std::vector<const char*> Second; // the section of the second language
    // The source's first switch is silent (created in code, never armed): no buffer is filled.
    bool Silent = false;
    std::function<void(TForm&, TXoFormLocalizer&)> Configure = nullptr;
    // Runs while the first language is shown; a component it creates is designed as created.
    std::function<TComponent*(TForm&)> WhileShown = nullptr;
};

const TRestoreCase kCases[] = {
    // Lines with empty values: the event-driven source hands them over, a language file does not.
    {"blanked texts", {"Caption=", "Button1.Hint=", "Button1.Caption=Gut"},
     {"Caption=Haupt", "Button1.Hint="}},
    {"first switch is silent", {"Caption=Eins", "Button1.Caption=Gut"},
     {"Button1.Hint=Bestätigen"}, true},
    {"frame contents by path", {"HeaderFrame.FrameButton.Caption=Hilfe"},
     {"HeaderFrame.FrameButton.Caption=Aide"}},
    {"sub-component by path", {"Edit1.SubLabel.Caption=Vorname"},
     {"Edit1.SubLabel.Caption=Prénom"}},
    {"font name in PropNames", {"Button1.Font.Name=Arial"}, {"Button1.Font.Name=Tahoma"}, false,
     [](TForm&, TXoFormLocalizer& l) { l.PropNames()->SetCommaText("Caption,Hint,Font,Name"); }},
    {"caption of blanks", {"Label1.Caption=Vorname"}, {"Label1.Caption=Prénom"}},
    {"excluded component", {"Button2.Caption=Abbrechen"}, {"Button2.Hint=Abbruch"}},
    {"lists designed empty", {"ListBox1.Items=Eins,Zwei", "Memo1.Lines=Hallo"},
     {"ListBox1.Items=Un,Deux,Trois"}},
    {"component created while shown", {"Caption=Eins"}, {"Button3.Caption=Später"}, false,
     nullptr,
     [](TForm& form) -> TComponent* {
         auto* late = Create<TButton>(&form);
         late->SetName("Button3");
         late->SetCaption("Later");
         return late;
     }},
};

enum class TSourceKind { User, File };

// The event-driven source's storage: language value -> Name=Value lines of the form's section.
struct TUserStore {
    std::map<String, TOwned<TStringList>> Sections;
    String Open;
};

class RuntimeRestore : public ::testing::TestWithParam<TSourceKind> {
protected:
    void SetUp() override {
        String pattern = (fs::path(::testing::TempDir()) / "xo_restore_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        Dir = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(Dir, ignored);
    }

    // A source created in code over the two languages of a case.
    TOwned<TXoCustomLanguageSource> MakeSource(const TRestoreCase& c) {
        const std::vector<const char*>* sections[] = {&c.First, &c.Second};
        if (GetParam() == TSourceKind::File) {
            auto source = MakeOwned<TXoLanguageSource>(nullptr);
            for (int i = 0; i < 2; ++i) {
                const fs::path file = Dir / (c.Name + std::to_string(i) + ".lng");
                String text = "[fmRestore]\r\n";
                for (const char* line : *sections[i]) {
                    const String entry = line;
                    const size_t eq = entry.find('=');
                    text += entry.substr(0, eq + 1) +
                            GetEncodedString(entry.substr(eq + 1), '"', '#') + "\r\n";
                }
                WriteFileAtomic(file.string(), text);
                source->Languages()->Add("L" + std::to_string(i) + "=" + file.string());
            }
            return TOwned<TXoCustomLanguageSource>(source.release());
        }
        auto source = MakeOwned<TXoUserLanguageSource>(nullptr);
        Store = std::make_unique<TUserStore>();
        for (int i = 0; i < 2; ++i) {
            const String value = "lang" + std::to_string(i);
            source->Languages()->Add("L" + std::to_string(i) + "=" + value);
            auto lines = MakeOwned<TStringList>();
            for (const char* line : *sections[i]) {
                lines->Add(line);
            }
            Store->Sections[value] = std::move(lines);
        }
        TXoUserLanguageSource* s = source.get();
        s->OnLanguageOpen = [this, s](TObject*) {
            Store->Open = s->GetLanguageValue(s->ActiveLanguage());
        };
        s->OnLanguageClose = [this](TObject*) { Store->Open.clear(); };
        s->OnLoadStrings = [this](TObject*, TStrings* strings) {
            if (auto it = Store->Sections.find(Store->Open); it != Store->Sections.end()) {
                strings->AddStrings(*it->second);
            }
        };
        return TOwned<TXoCustomLanguageSource>(source.release());
    }

    fs::path Dir;
    std::unique_ptr<TUserStore> Store;
};

TEST_P(RuntimeRestore, TheOriginalLanguageShowsEveryDesignedText) {
    for (const TRestoreCase& c : kCases) {
        SCOPED_TRACE(c.Name);
        TOwned<TXoCustomLanguageSource> source = MakeSource(c);
        TOwned<TForm> form(MakeForm());
        auto* localizer = static_cast<TXoFormLocalizer*>(form->FindComponent("Localizer"));
        if (c.Configure) {
            c.Configure(*form, *localizer);
        }
        TTexts designed = TextsOf(*form);
        if (!c.Silent) {
            source->SetActiveLanguage(-1); // arms the notifications
        }
        localizer->SetSource(source.get());

        source->SetActiveLanguage(0);
        const TTexts first = TextsOf(*form);
        EXPECT_NE(first, designed); // the language changed something
        if (c.WhileShown) {
            TComponent* created = c.WhileShown(*form);
            AddTexts(*created, created->Name() + ".", designed);
        }
        source->SetActiveLanguage(1);
        EXPECT_NE(TextsOf(*form), designed);
        source->SetActiveLanguage(-1);

        EXPECT_EQ(TextsOf(*form), designed);
        // Every buffered text came back; lines of names outside PropNames are never written.
        EXPECT_EQ(localizer->Originals()->Count(), 0);
        form.reset();
    }
}

// The result of a switch to a language does not depend on what was shown before: after every
// sequence of three switches over the original language and the case's two languages, the form
// shows what a switch from the original language to the last one shows, which is the language's
// texts where it has them and the designed ones where it lacks them.
TEST_P(RuntimeRestore, ALanguageShowsTheSameWhicheverLanguageCameBefore) {
    for (const TRestoreCase& c : kCases) {
        if (c.Silent || c.WhileShown) {
            continue; // both change the form or the buffer in the first switch only
        }
        SCOPED_TRACE(c.Name);
        TOwned<TXoCustomLanguageSource> source = MakeSource(c);
        TOwned<TForm> form(MakeForm());
        auto* localizer = static_cast<TXoFormLocalizer*>(form->FindComponent("Localizer"));
        if (c.Configure) {
            c.Configure(*form, *localizer);
        }
        std::map<int, TTexts> expected{{-1, TextsOf(*form)}};
        source->SetActiveLanguage(-1);
        localizer->SetSource(source.get());
        for (int language : {0, 1}) {
            source->SetActiveLanguage(language);
            expected[language] = TextsOf(*form);
            source->SetActiveLanguage(-1);
            ASSERT_EQ(TextsOf(*form), expected[-1]);
        }
        test::ForEachSwitchSequence(
            [&](int language) { source->SetActiveLanguage(language); },
            [&](int language, const std::string& trace) {
                EXPECT_EQ(Differences(TextsOf(*form), expected[language]), "") << trace;
            });
        form.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, RuntimeRestore,
                         ::testing::Values(TSourceKind::User, TSourceKind::File),
                         [](const auto& info) {
                             return info.param == TSourceKind::User ? "EventDriven"
                                                                    : "LanguageFile";
                         });

} // namespace
