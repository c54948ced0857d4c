// What the form-file tests share (FormReader_test, FormWriter_test, FormRoots_test,
// FormFiles_test): the test model of FormFilesFixture.h, form classes with form texts of their
// own, and the fixture FormFiles that registers them. Include it in one source file per program,
// as FormFilesFixture.h.
#pragma once

#include "tests/platform/FormFilesFixture.h"

#include "platform/ComCtrls.h"
#include "platform/ExtCtrls.h"
#include "platform/FormFiles.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"

#include <cstdio>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace xo;
using fixture::Log, fixture::RegisterFixtureClasses, fixture::TProbe, fixture::TTestBar,
    fixture::TTestControl, fixture::TTestEdit, fixture::TTestForm, fixture::TTestFrame,
    fixture::TTestList, fixture::TTestTree;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

class TEmbeddedForm : public TTestForm {
    XO_CLASS(TEmbeddedForm, TTestForm)
    using TTestForm::TTestForm;
};
XO_PUBLISH(TEmbeddedForm) {}

// Has no form text of its own: it is read from its ancestor's.
class TEmbeddedSubForm : public TEmbeddedForm {
    XO_CLASS(TEmbeddedSubForm, TEmbeddedForm)
    using TEmbeddedForm::TEmbeddedForm;
};
XO_PUBLISH(TEmbeddedSubForm) {}

// Stand-ins for the demonstration forms: their classes read their form files when constructed and
// have the methods those files bind. OnCreate records what its handler finds: a complete form.
class TfmMain : public TForm {
    XO_CLASS(TfmMain, TForm)
    explicit TfmMain(TComponent* owner)
        : TForm(owner) {
        ReadComponentResource(this);
    }

    std::vector<std::string> Calls;

    void FormCreate(TObject*) {
        auto* page = dynamic_cast<TPageControl*>(FindComponent("pcSample"));
        Calls.push_back(std::string("FormCreate ") + (HasState(csLoading) ? "loading" : "loaded") +
                        (page != nullptr && page->ActivePage() == FindComponent("tsPage1")
                             ? " with its pages"
                             : ""));
    }
    void miAboutClick(TObject*) { Calls.push_back("miAboutClick"); }
    void miExitClick(TObject*) { Calls.push_back("miExitClick"); }
    void pmLanguagesPopup(TObject*) { Calls.push_back("pmLanguagesPopup"); }
};
XO_PUBLISH(TfmMain) {
    p.Method<void(TObject*)>("FormCreate", &TfmMain::FormCreate);
    p.Method<void(TObject*)>("miAboutClick", &TfmMain::miAboutClick);
    p.Method<void(TObject*)>("miExitClick", &TfmMain::miExitClick);
    p.Method<void(TObject*)>("pmLanguagesPopup", &TfmMain::pmLanguagesPopup);
}

class TfmAbout : public TForm {
    XO_CLASS(TfmAbout, TForm)
    explicit TfmAbout(TComponent* owner)
        : TForm(owner) {
        ReadComponentResource(this);
    }

    std::vector<std::string> Calls;

    void FormCreate(TObject*) { Calls.push_back("FormCreate"); }
    void laURLClick(TObject* sender) {
        Calls.push_back("laURLClick " + dynamic_cast<TComponent*>(sender)->Name());
    }
};
XO_PUBLISH(TfmAbout) {
    p.Method<void(TObject*)>("FormCreate", &TfmAbout::FormCreate);
    p.Method<void(TObject*)>("laURLClick", &TfmAbout::laURLClick);
}

class FormFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        RegisterFixtureClasses();
        RegisterControlClasses();
        RegisterClasses(
            {&TEmbeddedForm::StaticClass(), &TfmMain::StaticClass(), &TfmAbout::StaticClass()});
    }
    void SetUp() override { Log = &FLog; }
    void TearDown() override { Log = nullptr; }

    std::vector<std::string> FLog;
};

inline TOwned<TComponent> ReadNew(std::string_view text, std::string_view source = "Test.xfm") {
    return TOwned<TComponent>(ReadComponentFromText(nullptr, text, source));
}

template <class T> T* Child(TComponent* owner, std::string_view name) {
    return dynamic_cast<T*>(owner->FindComponent(name));
}

// What a form's construction does: read the form's embedded text, then fire OnCreate.
template <class T> TOwned<T> ConstructForm() {
    TOwned<T> form(Create<T>(nullptr));
    ReadComponentResource(form.get());
    if (form->OnCreate) {
        form->OnCreate(form.get());
    }
    return form;
}

} // namespace
