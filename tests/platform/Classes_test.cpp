/*
 * Tests the component model: the owner's list and its order, the order of the hooks when a
 * component is created and freed, names and case-blind lookup, free notifications between
 * components on the same or different forms, the designing, loading and destroying states, and
 * Assign's errors. Probe components append each hook they hear to a string log that the test owns,
 * and each test compares that log, or the owner's list, with the expected sequence. The log is
 * declared before any form, so it outlives every probe that writes to it.
 */
#include "platform/Classes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace xo;
using ::testing::ElementsAre;

namespace {

// Records what each component hears, into a log shared by the test.
class TProbe : public TComponent {
    XO_CLASS(TProbe, TComponent)

    TProbe(TComponent* owner, std::vector<std::string>* log, std::string label = {})
        : TComponent(owner), FLog(log), FLabel(std::move(label)), FCreatedBy(owner) {}

    // Keeps a reference to another component, as the suite's components do.
    void Watch(TComponent* other) {
        FWatched = other;
        if (other != nullptr) {
            // Subscribing makes the other component's destruction or removal call this probe's
            // Notification. Passing null clears the watch without subscribing.
            other->FreeNotification(this);
        }
    }
    TComponent* Watched() const { return FWatched; }

    void Notification(TComponent* component, TOperation operation) override {
        inherited::Notification(component, operation);
        // Clears the pointer before logging, so the probe never holds a component that is being
        // removed. The component's name can still be read at this point.
        if (operation == opRemove && component == FWatched) {
            FWatched = nullptr;
            FLog->push_back(FLabel + " forgot " + component->Name());
        }
    }

    // Create calls this once the whole object is built, which is why a TDerivedProbe logs a single
    // "constructed" entry.
    void AfterConstruction() override { FLog->push_back(FLabel + " constructed"); }

    void BeforeDestruction() override {
        // Calls the base first, so the log entry is written after the component's own teardown
        // step.
        inherited::BeforeDestruction();
        // Virtual dispatch still reaches this class here: no destructor has run yet. Nor has
        // the owner's: it is still whole while what it owns goes.
        std::string entry = FLabel + " before destruction, " + Describe();
        // (The owner has already taken it out of its list, so ask the one it was created with.)
        if (const auto* owner = dynamic_cast<const TProbe*>(FCreatedBy)) {
            // Describe is virtual, so "derived" in the log shows that the owner's overrides still
            // run while it frees what it owns.
            entry += " in " + owner->Describe();
        }
        FLog->push_back(entry);
    }
    virtual std::string Describe() const { return "probe"; }

    ~TProbe() override { FLog->push_back(FLabel + " destroyed"); }

protected:
    // Not owned by the probe. The vector must outlive every probe that logs into it.
    std::vector<std::string>* FLog;
    std::string FLabel;

private:
    TComponent* FWatched = nullptr;
    // Set once in the constructor and never updated, so a probe later moved to another owner still
    // reports the first one.
    TComponent* FCreatedBy;
};

class TDerivedProbe : public TProbe {
    XO_CLASS(TDerivedProbe, TProbe)
    using TProbe::TProbe;
    // A different answer from Describe shows which override is reached during destruction.
    std::string Describe() const override { return "derived"; }
};

// A component whose BeforeDestruction fails, as a source does when a handler raises while it
// closes its language.
class TFailingProbe : public TProbe {
    XO_CLASS(TFailingProbe, TProbe)
    using TProbe::TProbe;
    void BeforeDestruction() override {
        inherited::BeforeDestruction();
        // Throws after the base step, so this component's teardown has run before the error leaves
        // the hook.
        throw EComponentError("%s failed to close", FLabel);
    }
};

// Logs every insertion and removal it is told of.
class TInsertProbe : public TProbe {
    XO_CLASS(TInsertProbe, TProbe)
    using TProbe::TProbe;
    void Notification(TComponent* component, TOperation operation) override {
        inherited::Notification(component, operation);
        // Logs both insertions and removals, with the class the component has at the moment it is
        // told.
        FLog->push_back(FLabel + (operation == opInsert ? " told of insert of " : " told of removal of ") +
                        component->ClassName());
    }
};

XO_PUBLISH(TProbe) {}
XO_PUBLISH(TInsertProbe) {}
XO_PUBLISH(TDerivedProbe) {}
XO_PUBLISH(TFailingProbe) {}

TProbe* NamedProbe(TComponent* owner, std::vector<std::string>* log, const std::string& name) {
    auto* probe = Create<TProbe>(owner, log, name);
    // The log label and the component name are the same string, so log entries name what
    // FindComponent finds. SetName throws on an invalid or duplicate name.
    probe->SetName(name);
    return probe;
}

} // namespace

TEST(ComponentOwnership, OwnedComponentsKeepIndexOrderAndMove) {
    std::vector<std::string> log;
    TOwned<TComponent> form(Create<TComponent>(nullptr));
    auto* a = NamedProbe(form.get(), &log, "A");
    auto* b = NamedProbe(form.get(), &log, "B");
    auto* c = NamedProbe(form.get(), &log, "C");
    ASSERT_EQ(form->ComponentCount(), 3);
    EXPECT_EQ(form->Components(0), a);
    EXPECT_EQ(c->ComponentIndex(), 2);

    // Moving A from 0 to 2 shifts the others down: [B, C, A].
    a->SetComponentIndex(2);
    EXPECT_EQ(form->Components(0), b);
    EXPECT_EQ(form->Components(2), a);
    // From [B, C, A], C moves to the front: [C, B, A].
    c->SetComponentIndex(-5); // clamped to the first position
    EXPECT_EQ(form->Components(0), c);

    // With three components, index 3 is one past the end.
    EXPECT_THROW(form->Components(3), EListError);
    try {
        form->Components(-1);
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), "List index out of bounds (-1)");
    }
}

TEST(ComponentOwnership, OwnerDestroysOwnedLastFirstWhileItIsStillWhole) {
    std::vector<std::string> log;
    // The form is a TDerivedProbe, so its Describe answers "derived" while the owned components
    // are freed.
    auto* form = Create<TDerivedProbe>(nullptr, &log, "form");
    Create<TProbe>(form, &log, "first");
    Create<TDerivedProbe>(form, &log, "second");
    // Drops the "constructed" entries, leaving only the sequence that Free produces.
    log.clear();
    // Order: the form's own hook first, then the owned components from last to first, each hook
    // followed by its destructor, and the form's destructor last.
    form->Free();
    EXPECT_THAT(log, ElementsAre("form before destruction, derived",
                                 "second before destruction, derived in derived",
                                 "second destroyed", "first before destruction, probe in derived",
                                 "first destroyed", "form destroyed"));
}

TEST(ComponentOwnership, AnErrorOnTheWayOutFreesEverythingThenReachesTheCaller) {
    std::vector<std::string> log;
    auto* form = Create<TFailingProbe>(nullptr, &log, "form");
    Create<TFailingProbe>(form, &log, "first");
    Create<TProbe>(form, &log, "second");
    log.clear();
    try {
        form->Free();
        ADD_FAILURE() << "the error did not reach the caller";
    } catch (const EComponentError& e) {
        // Both form and first throw. Only the form's error, the first to be raised, reaches the
        // caller, and freeing still completes.
        EXPECT_EQ(e.Message(), "form failed to close"); // the first one
    }
    EXPECT_THAT(log, ElementsAre("form before destruction, probe",
                                 "second before destruction, probe in probe", "second destroyed",
                                 "first before destruction, probe in probe", "first destroyed",
                                 "form destroyed"));
}

TEST(ComponentOwnership, CreateRunsAfterConstructionOnTheWholeObject) {
    std::vector<std::string> log;
    // The object is held through its base type. ClassName still reports the most derived class.
    TOwned<TProbe> probe(Create<TDerivedProbe>(nullptr, &log, "p"));
    EXPECT_THAT(log, ElementsAre("p constructed"));
    EXPECT_TRUE(probe->InheritsFrom(TProbe::StaticClass()));
    EXPECT_EQ(probe->ClassName(), "TDerivedProbe");
}

TEST(ComponentNames, FindComponentIgnoresCaseAndFollowsRenames) {
    std::vector<std::string> log;
    TOwned<TComponent> form(Create<TComponent>(nullptr));
    auto* button = NamedProbe(form.get(), &log, "Button1");
    EXPECT_EQ(form->FindComponent("button1"), button);
    EXPECT_EQ(form->FindComponent("BUTTON1"), button);
    EXPECT_EQ(form->FindComponent("Button2"), nullptr);
    // An empty name finds nothing, even though unnamed components exist on the form.
    EXPECT_EQ(form->FindComponent(""), nullptr);

    button->SetName("OkButton");
    EXPECT_EQ(form->FindComponent("Button1"), nullptr);
    EXPECT_EQ(form->FindComponent("okbutton"), button);

    // A freed component leaves its owner's list, so the lookup returns null and not a dangling
    // pointer.
    button->Free();
    EXPECT_EQ(form->FindComponent("OkButton"), nullptr);
}

TEST(ComponentNames, InvalidAndDuplicateNamesAreRefusedWithClearErrors) {
    struct Case {
        std::string name;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"1abc", "'1abc' is not a valid component name"},
        {"a b", "'a b' is not a valid component name"},
        {"Dot.Name", "'Dot.Name' is not a valid component name"},
        {"LABEL1", "A component named LABEL1 already exists"},
    };
    std::vector<std::string> log;
    TOwned<TComponent> form(Create<TComponent>(nullptr));
    NamedProbe(form.get(), &log, "Label1");
    auto* other = Create<TComponent>(form.get());
    for (const Case& c : cases) {
        try {
            other->SetName(c.name);
            ADD_FAILURE() << "accepted " << c.name;
        } catch (const EComponentError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        // A refused name leaves the component's name unchanged, here still empty.
        EXPECT_EQ(other->Name(), "");
    }
    // A leading underscore is accepted where a leading digit is not.
    other->SetName("_Label2");
    EXPECT_EQ(other->Name(), "_Label2");
}

TEST(FreeNotification, SubscriberForgetsAComponentDestroyedFirstWhateverTheOwners) {
    std::vector<std::string> log;
    TOwned<TComponent> formA(Create<TComponent>(nullptr));
    TOwned<TComponent> formB(Create<TComponent>(nullptr));
    auto* source = NamedProbe(formA.get(), &log, "Source");
    auto* watcher = NamedProbe(formB.get(), &log, "Watcher");
    watcher->Watch(source);
    log.clear();

    // Destroys Source along with formA. Watcher lives on formB and must still hear of it through
    // the subscription.
    formA.reset();
    EXPECT_EQ(watcher->Watched(), nullptr);
    EXPECT_THAT(log, ::testing::Contains("Watcher forgot Source"));
}

TEST(FreeNotification, DestroyingTheSubscriberFirstLeavesNoDanglingSubscription) {
    std::vector<std::string> log;
    TOwned<TComponent> formA(Create<TComponent>(nullptr));
    auto* source = NamedProbe(formA.get(), &log, "Source");
    {
        // Watcher and its form are freed inside this block, before Source.
        TOwned<TComponent> formB(Create<TComponent>(nullptr));
        NamedProbe(formB.get(), &log, "Watcher")->Watch(source);
    }
    log.clear();
    // ASan reports a use after free here if the source still knew the destroyed watcher.
    formA.reset();
    // Freeing Source tells no one, because the destroyed watcher's subscription is gone.
    EXPECT_THAT(log, ElementsAre("Source before destruction, probe", "Source destroyed"));
}

TEST(FreeNotification, SiblingsOnOneFormInEitherOrder) {
    for (bool watcherFirst : {true, false}) {
        std::vector<std::string> log;
        auto* form = Create<TComponent>(nullptr);
        TProbe* watcher = nullptr;
        TProbe* source = nullptr;
        if (watcherFirst) {
            watcher = NamedProbe(form, &log, "Watcher");
            source = NamedProbe(form, &log, "Source");
        } else {
            source = NamedProbe(form, &log, "Source");
            watcher = NamedProbe(form, &log, "Watcher");
        }
        watcher->Watch(source);
        // Owned components are freed last to first. When Watcher was created first, Source is
        // freed before it and Watcher hears of it. Otherwise Watcher is freed first and nothing is
        // logged.
        form->Free(); // each order of destruction: ASan proves no pointer dangles
        if (watcherFirst) {
            EXPECT_THAT(log, ::testing::Contains("Watcher forgot Source"));
        } else {
            EXPECT_THAT(log, ::testing::Not(::testing::Contains("Watcher forgot Source")));
        }
    }
}

TEST(FreeNotification, RemovingFromTheOwnerTellsTheOwnedWithoutDestroying) {
    std::vector<std::string> log;
    TOwned<TComponent> form(Create<TComponent>(nullptr));
    auto* watcher = NamedProbe(form.get(), &log, "Watcher");
    auto* source = NamedProbe(form.get(), &log, "Source");
    watcher->Watch(source);

    // Removal tells the components still on the form. Watcher clears its pointer, but Source
    // itself lives on without an owner.
    form->RemoveComponent(source);
    // Takes ownership of the removed component, so it is freed at the end of the test.
    TOwned<TComponent> orphan(source);
    EXPECT_EQ(watcher->Watched(), nullptr);
    EXPECT_EQ(source->Owner(), nullptr);
    EXPECT_EQ(form->FindComponent("Source"), nullptr);
    EXPECT_EQ(form->ComponentCount(), 1);
}

// Only the owner hears of an insertion, so that building a form stays linear; a removal still
// reaches everything the owner holds.
TEST(FreeNotification, AnInsertionReachesTheOwnerAloneARemovalEveryOwnedComponent) {
    std::vector<std::string> log;
    TOwned<TInsertProbe> form(Create<TInsertProbe>(nullptr, &log, "Form"));
    // Plain is a TProbe, so it logs its construction but no notifications. Sibling is not told of
    // Plain's insertion, only the owner is.
    Create<TInsertProbe>(form.get(), &log, "Sibling");
    Create<TProbe>(form.get(), &log, "Plain");
    auto* moved = Create<TProbe>(nullptr, &log, "Moved");
    // Moved is fully built before it joins the form, so its class is already TProbe when the form
    // is told.
    form->InsertComponent(moved);
    // (A component joins its owner while its base is being built, so its class is TComponent.)
    EXPECT_THAT(log, ElementsAre("Form constructed", "Form told of insert of TComponent",
                                 "Sibling constructed", "Form told of insert of TComponent",
                                 "Plain constructed", "Moved constructed",
                                 "Form told of insert of TProbe"));

    log.clear();
    form->RemoveComponent(moved);
    TOwned<TProbe> orphan(moved);
    // The removal reaches Sibling before the form itself.
    EXPECT_THAT(log, ElementsAre("Sibling told of removal of TProbe",
                                 "Form told of removal of TProbe"));
}

TEST(ComponentState, DesigningReachesOwnedComponentsAndLaterOnes) {
    std::vector<std::string> log;
    TOwned<TComponent> form(Create<TComponent>(nullptr));
    auto* early = NamedProbe(form.get(), &log, "Early");
    // Reaches Early, which is already owned, and Late, which is created afterwards.
    form->SetDesigning(true);
    auto* late = NamedProbe(form.get(), &log, "Late");
    EXPECT_TRUE(early->HasState(csDesigning));
    EXPECT_TRUE(late->HasState(csDesigning));
    form->SetDesigning(false);
    // Clearing the state reaches owned components as well.
    EXPECT_FALSE(late->HasState(csDesigning));
}

TEST(ComponentState, LoadingBracketAndDestroyingFlag) {
    std::vector<std::string> log;
    TOwned<TComponent> form(Create<TComponent>(nullptr));
    form->BeginLoading();
    // BeginLoading sets both flags at once.
    EXPECT_TRUE(form->HasState(csLoading) && form->HasState(csReading));
    // EndReading clears only csReading. Loaded then clears csLoading.
    form->EndReading();
    EXPECT_FALSE(form->HasState(csReading));
    EXPECT_TRUE(form->HasState(csLoading));
    form->Loaded();
    EXPECT_EQ(form->ComponentState() & (csLoading | csReading), 0u);

    auto* child = NamedProbe(form.get(), &log, "Child");
    // Marks owned components as destroying without freeing them; the TOwned frees everything at
    // the end.
    form->Destroying();
    EXPECT_TRUE(child->HasState(csDestroying));
}

TEST(PersistentAssign, ForeignOrNullSourceRaisesTheConversionError) {
    TOwned<TComponent> a(Create<TComponent>(nullptr));
    TOwned<TPersistent> b(Create<TPersistent>());
    try {
        // The message names the source class, then the target.
        a->Assign(b.get());
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Cannot assign a TPersistent to a TComponent");
    }
    try {
        // A null source is named nil in the same message form.
        a->Assign(nullptr);
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Cannot assign a nil to a TComponent");
    }
}
