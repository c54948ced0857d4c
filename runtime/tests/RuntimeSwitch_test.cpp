// An application built against a runtime library: it links the library alone, creates its
// components, derives its own classes from the library's and switches languages.
#include <dlfcn.h>

#include <map>

#include <gtest/gtest.h>

#include "suite/XoLocal.h"
#include "suite/XoLocalUserSource.h"
#include "suite/XoLocalUtils.h"

using namespace xo;

namespace {

// The languages of an event-driven source, kept by the application: language key -> section ->
// Name=Value lines.
class TMemoryStore {
public:
    explicit TMemoryStore(TXoUserLanguageSource& source) : FSource(source) {
        source.OnSetFormSection = [this](TObject*, const String& section) { FSection = section; };
        source.OnLoadString = [this](TObject*, const String& name, String& value) {
            const TStringList& lines = Lines();
            if (lines.IndexOfName(name) >= 0) {
                value = lines.Values(name);
            }
        };
        source.OnLoadStrings = [this](TObject*, TStrings* strings) {
            strings->AddStrings(Lines());
        };
        source.OnSaveString = [this](TObject*, const String& name, const String& value) {
            Lines().SetValues(name, value);
        };
        source.OnClear = [this](TObject*) { Lines().Clear(); };
    }

    // The lines of a section of the language with that key.
    TStringList& Section(const String& language, const String& section) {
        std::unique_ptr<TStringList>& lines = FLanguages[language][section];
        if (!lines) {
            lines = std::make_unique<TStringList>();
        }
        return *lines;
    }

private:
    TStringList& Lines() {
        return Section(FSource.GetLanguageValue(FSource.ActiveLanguage()), FSection);
    }

    TXoUserLanguageSource& FSource;
    String FSection;
    std::map<String, std::map<String, std::unique_ptr<TStringList>>> FLanguages;
};

// An application's own component class with published texts.
class TTestControl : public TComponent {
    XO_CLASS(TTestControl, TComponent)

    explicit TTestControl(TComponent* owner) : TComponent(owner) {}

    String Caption;
    String Hint;
};

XO_PUBLISH(TTestControl) {
    p.Str("Caption", &TTestControl::Caption, &TTestControl::Caption);
    p.Str("Hint", &TTestControl::Hint, &TTestControl::Hint);
}

// An application's own localizer: the library calls its overrides through the switch protocol.
// It saves the captions and hints of its form's components, writes each line Component.Property
// of its form's section into that published property, and puts the designed texts back at the
// original language.
class TTestLocalizer : public TXoCustomLocalizer {
    XO_CLASS(TTestLocalizer, TXoCustomLocalizer)

    explicit TTestLocalizer(TComponent* owner) : TXoCustomLocalizer(owner) {}

    void Localize() override {
        TXoCustomLanguageSource* source = Source();
        if (source == nullptr || source->ActiveLanguage() < 0) {
            Apply(FOriginals);
            FOriginals.Clear();
            return;
        }
        TStringList lines;
        source->SetFormSection(Owner()->Name());
        source->LoadStrings(&lines);
        Apply(lines);
    }

    void LanguageChanging(int index, bool& allow) override {
        inherited::LanguageChanging(index, allow);
        if (Source()->ActiveLanguage() < 0 && index >= 0) {
            FOriginals.Clear();
            ForEachText([this](const String& path, const String& text) {
                FOriginals.Add(path + "=" + text);
            });
        }
    }

    void Save() override {
        Source()->SetFormSection(Owner()->Name());
        inherited::Save();
        ForEachText([this](const String& path, const String& text) {
            Source()->SaveString(path, text);
        });
    }

private:
    template <class F>
    void ForEachText(F visit) const {
        for (int i = 0; i < Owner()->ComponentCount(); ++i) {
            TComponent* component = Owner()->Components(i);
            for (const char* name : {"Caption", "Hint"}) {
                if (const TPropInfo* prop = GetPropInfo(*component, name)) {
                    visit(component->Name() + "." + prop->Name, GetStrProp(*component, *prop));
                }
            }
        }
    }

    void Apply(const TStrings& lines) {
        for (int i = 0; i < lines.Count(); ++i) {
            const String path = lines.Names(i);
            const auto dot = path.find('.');
            TComponent* component = Owner()->FindComponent(path.substr(0, dot));
            const TPropInfo* prop = component != nullptr && dot != String::npos
                                        ? GetPropInfo(*component, path.substr(dot + 1))
                                        : nullptr;
            if (prop != nullptr) {
                SetStrProp(*component, *prop, lines.Values(path));
            }
        }
    }

    TStringList FOriginals;
};

XO_PUBLISH(TTestLocalizer) {}

class RuntimeSwitch : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterXoLocalClasses();
        Form.reset(Create<TComponent>(nullptr));
        Form->SetName("fmMain");
        Label = Create<TTestControl>(Form.get());
        Label->SetName("Label1");
        Label->Caption = "Name";
        Label->Hint = "Your name";
        Source = Create<TXoUserLanguageSource>(Form.get());
        Source->Languages()->Add("English=en");
        Source->Languages()->Add("Dutch=nl");
        Localizer = Create<TTestLocalizer>(Form.get());
        Localizer->SetSource(Source);
        Store = std::make_unique<TMemoryStore>(*Source);
    }

    TOwned<TComponent> Form;
    TTestControl* Label = nullptr;
    TXoUserLanguageSource* Source = nullptr;
    TTestLocalizer* Localizer = nullptr;
    std::unique_ptr<TMemoryStore> Store;
};

TEST_F(RuntimeSwitch, TheSuiteComesFromTheSharedLibrary) {
    // The vtable a library constructor stores lies in the library; had the program linked the
    // suite's objects, it would lie in the program.
    Dl_info info{};
    ASSERT_NE(dladdr(*reinterpret_cast<void* const*>(Form.get()), &info), 0);
    EXPECT_NE(String(info.dli_fname).find("libXoLocalRT_V7.so"), String::npos) << info.dli_fname;
}

TEST_F(RuntimeSwitch, SwitchesToALanguageAndBackToTheDesignedTexts) {
    Store->Section("en", "fmMain").SetText("Label1.Caption=First name\r\nLabel1.Hint=Your first name");
    Store->Section("nl", "fmMain").SetText("Label1.Caption=Voornaam");
    int changes = 0;
    Source->OnLanguageChanged = [&](TObject* sender) {
        EXPECT_EQ(sender, Source);
        ++changes;
    };
    Source->SetActiveLanguage(-1); // the first assignment arms the notifications

    Source->SetActiveLanguage(0);
    EXPECT_EQ(Label->Caption, "First name");
    EXPECT_EQ(Label->Hint, "Your first name");
    Source->SetActiveLanguage(1); // Dutch lacks the hint: the English one stays
    EXPECT_EQ(Label->Caption, "Voornaam");
    EXPECT_EQ(Label->Hint, "Your first name");
    Source->SetActiveLanguage(-1);
    EXPECT_EQ(Label->Caption, "Name");
    EXPECT_EQ(Label->Hint, "Your name");
    EXPECT_EQ(changes, 3);
}

TEST_F(RuntimeSwitch, SavesTheFormIntoTheActiveLanguage) {
    Source->SetActiveLanguage(1);
    Source->Save();
    EXPECT_EQ(Store->Section("nl", "fmMain").Text(),
              "Label1.Caption=Name\r\nLabel1.Hint=Your name\r\n");
}

TEST_F(RuntimeSwitch, ErrorsOfTheLibraryAreCaughtByTheirClass) {
    try {
        Source->SetActiveLanguage(2);
        FAIL() << "no error";
    } catch (const EXoLocalError& error) {
        EXPECT_EQ(error.Message(), "Index out of bounds (2)");
    }
    EXPECT_THROW(Form->Components(99), EListError);
    EXPECT_THROW(StrToInt("x"), EConvertError);
}

TEST_F(RuntimeSwitch, CreatesTheSuitesComponentsByClassName) {
    const TClassInfo* info = FindClass("TXoUserLanguageSource");
    ASSERT_NE(info, nullptr);
    ASSERT_NE(info->Factory(), nullptr);
    TComponent* created = info->Factory()(Form.get());
    EXPECT_TRUE(Is<TXoCustomLanguageSource>(created));
    EXPECT_EQ(created->Owner(), Form.get());
}

} // namespace
