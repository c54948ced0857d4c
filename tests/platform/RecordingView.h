// A view for tests: records every notice as a line "kind Sender.Property" and can answer modal
// loops and error messages the way a user would.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "platform/Forms.h"

namespace xo::testing {

class TRecordingView : public TView {
public:
    TRecordingView() { AttachView(this); }
    ~TRecordingView() override { AttachView(nullptr); }

    void Changed(const TViewChange& change) override {
        static const char* const kinds[] = {"property", "list",  "parent",    "show",
                                            "hide",     "popup", "destroying"};
        String line = kinds[change.Kind];
        line += " ";
        auto* component = dynamic_cast<TComponent*>(change.Sender);
        line += component != nullptr && !component->Name().empty() ? component->Name()
                                                                   : ClassNameOf(change.Sender);
        if (!change.Property.empty()) {
            line += ".";
            line += change.Property;
        }
        // A notice whose number names another property than its name shows both.
        if (const std::string_view named = TViewProperty(change.PropertyId).Name();
            named != change.Property) {
            line += " numbered as ";
            line += named;
        }
        if (change.Kind == vcPopup) {
            line += Format(" at %d,%d", change.X, change.Y);
        }
        Lines.push_back(line);
    }

    void RunModalLoop(TCustomForm& form) override {
        ++ModalLoops;
        if (Modal) {
            Modal(form);
        }
    }

    bool ShowError(const String& message) override {
        Errors.push_back(message);
        return true;
    }

    // The lines recorded since the last call, which forgets them.
    std::vector<String> Take() {
        std::vector<String> taken;
        taken.swap(Lines);
        return taken;
    }

    std::vector<String> Lines;
    std::vector<String> Errors;
    std::function<void(TCustomForm&)> Modal; // what the "user" does in a modal loop
    int ModalLoops = 0;
};

} // namespace xo::testing
