// The form the localizer's benchmarks switch: N buttons with a Caption and a Hint each, its
// form localizer, and a source showing one language whose section translates every text.
#pragma once

#include "platform/Forms.h"
#include "platform/StdCtrls.h"
#include "suite/XoFormLocal.h"
#include "suite/XoLocalUserSource.h"

namespace xo::bench {

struct TBenchForm {
    explicit TBenchForm(int n) {
        Form->SetName("Form1");
        Form->SetCaption("Main");
        for (int i = 0; i < n; ++i) {
            auto* button = Create<TButton>(Form.get());
            const String name = Format("Button%d", i);
            button->SetName(name);
            button->SetCaption(Format("Caption %d", i));
            button->SetHint(Format("Hint %d", i));
            Section->Add(name + ".Caption=" + Format("Beschriftung %d", i));
            Section->Add(name + ".Hint=" + Format("Hinweis %d", i));
        }
        Localizer = Create<TXoFormLocalizer>(Form.get());
        Source->Languages()->Add("German=de");
        Source->OnLoadStrings = [this](TObject*, TStrings* strings) {
            strings->AddStrings(*Section);
        };
        Localizer->SetSource(Source.get());
    }

    TOwned<TForm> Form = MakeOwned<TForm>(nullptr);
    TOwned<TStringList> Section = MakeOwned<TStringList>();
    TOwned<TXoUserLanguageSource> Source = MakeOwned<TXoUserLanguageSource>(nullptr);
    TXoFormLocalizer* Localizer = nullptr;
};

} // namespace xo::bench
