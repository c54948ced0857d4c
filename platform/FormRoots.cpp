// The registries of form files: the live roots that qualified references resolve through, and
// the form texts embedded in a program (FormFiles.h).
#include "platform/FormFilesDetail.h"

#include "platform/SysUtils.h"

#include <algorithm>
#include <map>

namespace xo {

using form_detail::IsRegisteredRoot;

namespace {

// Subscribes to the removal of every root it lists, so that no entry outlives its root.
class TRootRegistry final : public TComponent {
public:
    TRootRegistry()
        : TComponent(nullptr) {}

    void Notification(TComponent* component, TOperation operation) override {
        TComponent::Notification(component, operation);
        if (operation == opRemove) {
            Forget(component);
        }
    }

    void Forget(TComponent* root) {
        auto it = std::find(Roots.begin(), Roots.end(), root);
        if (it != Roots.end()) {
            Roots.erase(it);
        }
    }

    std::vector<TComponent*> Roots; // in registration order
};

// Never destroyed: roots that outlive main (static forms) still reach it when they go.
TRootRegistry& Registry() {
    static TRootRegistry* registry = new TRootRegistry();
    return *registry;
}

std::map<String, TFormResource>& Resources() {
    static std::map<String, TFormResource> resources;
    return resources;
}

} // namespace

bool form_detail::IsRegisteredRoot(const TComponent* component) {
    const auto& roots = Registry().Roots;
    return std::find(roots.begin(), roots.end(), component) != roots.end();
}

void RegisterRoot(TComponent* root) {
    if (root == nullptr || IsRegisteredRoot(root)) {
        return;
    }
    Registry().Roots.push_back(root);
    Registry().FreeNotification(root);
}

void UnregisterRoot(TComponent* root) {
    if (root == nullptr || !IsRegisteredRoot(root)) {
        return;
    }
    Registry().Forget(root);
    Registry().RemoveFreeNotification(root);
}

TComponent* FindRoot(std::string_view name) {
    if (name.empty()) {
        return nullptr;
    }
    for (TComponent* root : Registry().Roots) {
        if (SameText(root->Name(), name)) {
            return root;
        }
    }
    return nullptr;
}

void RegisterFormResource(std::string_view className, std::string_view text,
                          std::string_view sourceName) {
    Resources()[LowerCase(className)] =
        TFormResource{String(className), String(text), String(sourceName)};
}

const TFormResource* FindFormResource(std::string_view className) {
    auto it = Resources().find(LowerCase(className));
    return it == Resources().end() ? nullptr : &it->second;
}

const TFormResource* FindFormResource(const TClassInfo& info) {
    for (const TClassInfo* c = &info; c != nullptr; c = c->Parent()) {
        if (const TFormResource* resource = FindFormResource(c->ClassName())) {
            return resource;
        }
    }
    return nullptr;
}

} // namespace xo
