/*
 * Tests the run-time type information layer: each class lists its published properties, events and
 * methods in an XO_PUBLISH block, and the tests look them up by name along the class chain. They
 * read and write those properties through accessors that check the kind and class, and check which
 * defaults decide what is stored. They also bind a published method to an event and register
 * classes so they can be found and created by name. TPart is held by TWidget and copied on
 * assignment, TFancyWidget adds a property and a method, and TAbstractWidget is abstract, so it
 * has no factory.
 */
#include "platform/TypInfo.h"

#include <gtest/gtest.h>

#include "platform/Classes.h"

using namespace xo;

namespace {

enum TShade : std::uint8_t { shLight, shDark, shNone };
// The function-local static means every call returns the same TEnumInfo, which the tests compare
// by address. Names are given in enumerator order, so "shNone" has value 2.
const TEnumInfo& ShadeEnum() {
    static const TEnumInfo info("TShade", {"shLight", "shDark", "shNone"});
    return info;
}

class TPart : public TPersistent {
    XO_CLASS(TPart, TPersistent)
    int Size() const { return FSize; }
    void SetSize(int size) { FSize = size; }
    // Only another TPart has its size copied; any other source goes on to the base class's Assign.
    void Assign(TPersistent* source) override {
        if (auto* part = dynamic_cast<TPart*>(source)) {
            FSize = part->FSize;
            return;
        }
        inherited::Assign(source);
    }

private:
    int FSize = 10;
};

class TWidget : public TComponent {
    XO_CLASS(TWidget, TComponent)
    explicit TWidget(TComponent* owner) : TComponent(owner) {}

    const String& Caption() const { return FCaption; }
    void SetCaption(const String& caption) { FCaption = caption; }
    TShade Shade() const { return FShade; }
    void SetShade(TShade shade) { FShade = shade; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool visible) { FVisible = visible; }
    TPart* Part() const { return FPart.get(); }
    // Assigns into the part the widget already holds instead of swapping the pointer, so the
    // widget keeps its own TPart and the caller keeps the one passed in.
    void SetPart(TPart* part) { FPart->Assign(part); }
    TWidget* Buddy() const { return FBuddy; }
    void SetBuddy(TWidget* buddy) { FBuddy = buddy; }

    TNotifyEvent OnClick;
    String Letter; // published as a character kind

private:
    String FCaption;
    TShade FShade = shLight;
    bool FVisible = true;
    // Created with the widget, so Part never returns null and SetPart always has a target to
    // assign into.
    TOwned<TPart> FPart{Create<TPart>()};
    // Not owned: the widget only points at its buddy.
    TWidget* FBuddy = nullptr;
};

class TFancyWidget : public TWidget {
    XO_CLASS(TFancyWidget, TWidget)
    using TWidget::TWidget;
    const String& Hint() const { return FHint; }
    void SetHint(const String& hint) { FHint = hint; }
    void Clicked(TObject* sender) { LastSender = sender; }
    TObject* LastSender = nullptr;

private:
    String FHint;
};

class TAbstractWidget : public TWidget {
    XO_CLASS(TAbstractWidget, TWidget)
    using TWidget::TWidget;
    virtual void Paint() = 0;
};

XO_PUBLISH(TPart) {
    p.Int("Size", &TPart::Size, &TPart::SetSize, 10);
}

XO_PUBLISH(TWidget) {
    p.Str("Caption", &TWidget::Caption, &TWidget::SetCaption);
    // With shLight as the default, Shade is stored only once it holds another value.
    p.Enum("Shade", ShadeEnum(), &TWidget::Shade, &TWidget::SetShade, shLight);
    p.Bool("Visible", &TWidget::Visible, &TWidget::SetVisible, true);
    p.Obj<TPart>("Part", &TWidget::Part, &TWidget::SetPart);
    // Writing through this property checks the class: a plain TComponent is refused with
    // EPropertyError.
    p.Obj<TWidget>("Buddy", &TWidget::Buddy, &TWidget::SetBuddy);
    // The same member serves as getter and setter, but under the character kind reads give "" and
    // writes are ignored, as CharacterKindsReadEmptyAndIgnoreWrites shows.
    p.StrOfKind(tkChar, "Letter", &TWidget::Letter, &TWidget::Letter);
    p.Event("OnClick", &TWidget::OnClick);
    // Has no storage: it reads as empty, ignores writes and is never stored.
    p.Placeholder("About");
}

XO_PUBLISH(TFancyWidget) {
    // The trailing true gives Hint an empty default, so it is stored only once set; Caption has no
    // default and is always stored.
    p.Str("Hint", &TFancyWidget::Hint, &TFancyWidget::SetHint, true);
    // Registered with the same signature as OnClick, which lets its Signature match the event's
    // and be bound to it.
    p.Method<void(TObject*)>("Clicked", &TFancyWidget::Clicked);
}

// An empty block still publishes the class; its pure virtual Paint leaves it without a factory.
XO_PUBLISH(TAbstractWidget) {}

} // namespace

TEST(PublishedProperties, FoundByNameIgnoringCaseThroughTheClassChain) {
    const TClassInfo& info = TFancyWidget::StaticClass();
    ASSERT_NE(info.FindProperty("caption"), nullptr);
    EXPECT_EQ(info.FindProperty("CAPTION")->Name, "Caption");
    EXPECT_EQ(info.FindProperty("hint")->Kind, tkLString);
    EXPECT_EQ(info.FindProperty("name")->Name, "Name"); // from TComponent
    EXPECT_EQ(info.FindProperty("Missing"), nullptr);
    EXPECT_EQ(TWidget::StaticClass().FindProperty("Hint"), nullptr);

    std::vector<String> names;
    for (const TPropInfo* prop : info.Properties()) {
        names.push_back(prop->Name);
    }
    // Inherited properties come first, in TComponent and then TWidget order, and each class lists
    // its own in XO_PUBLISH order, so Hint comes last.
    EXPECT_EQ(names, (std::vector<String>{"Name", "Tag", "Caption", "Shade", "Visible", "Part",
                                          "Buddy", "Letter", "OnClick", "About", "Hint"}));
}

TEST(PublishedProperties, ReadAndWriteEachKind) {
    TOwned<TFancyWidget> w(Create<TFancyWidget>(nullptr));
    SetStrProp(*w, *GetPropInfo(*w, "Caption"), "OK");
    EXPECT_EQ(w->Caption(), "OK");
    EXPECT_EQ(GetStrProp(*w, *GetPropInfo(*w, "caption")), "OK");

    const TPropInfo& shade = *GetPropInfo(*w, "Shade");
    SetOrdProp(*w, shade, shDark);
    EXPECT_EQ(w->Shade(), shDark);
    EXPECT_EQ(GetEnumName(shade, GetOrdProp(*w, shade)), "shDark");
    EXPECT_EQ(GetEnumValue(shade, "SHNONE"), 2);
    EXPECT_EQ(GetEnumValue(shade, "shPurple"), -1);

    const TPropInfo& visible = *GetPropInfo(*w, "Visible");
    EXPECT_EQ(visible.Kind, tkEnumeration);
    EXPECT_EQ(visible.EnumType, &BooleanEnum());
    SetOrdProp(*w, visible, 0);
    EXPECT_FALSE(w->Visible());

    const TPropInfo& part = *GetPropInfo(*w, "Part");
    EXPECT_EQ(GetObjectProp(*w, part), w->Part());
    TOwned<TPart> other(Create<TPart>());
    other->SetSize(3);
    SetObjectProp(*w, part, other.get());
    // The part was assigned into, not replaced, so the widget's own TPart now has size 3 and is
    // still not other.
    EXPECT_EQ(w->Part()->Size(), 3); // copied, not replaced
    EXPECT_NE(GetObjectProp(*w, part), other.get());
}

TEST(PublishedProperties, CharacterKindsReadEmptyAndIgnoreWrites) {
    TOwned<TWidget> w(Create<TWidget>(nullptr));
    w->Letter = "x";
    const TPropInfo& letter = *GetPropInfo(*w, "Letter");
    EXPECT_EQ(GetStrProp(*w, letter), "");
    SetStrProp(*w, letter, "y");
    EXPECT_EQ(w->Letter, "x");
}

TEST(PublishedProperties, WrongKindAndWrongClassAreErrors) {
    TOwned<TWidget> w(Create<TWidget>(nullptr));
    EXPECT_THROW(GetOrdProp(*w, *GetPropInfo(*w, "Caption")), EPropertyError);
    EXPECT_THROW(SetStrProp(*w, *GetPropInfo(*w, "Shade"), "x"), EPropertyError);
    TOwned<TComponent> plain(Create<TComponent>(nullptr));
    try {
        SetObjectProp(*w, *GetPropInfo(*w, "Buddy"), plain.get());
        ADD_FAILURE();
    } catch (const EPropertyError& e) {
        // The message names the class of the value given and the class the property requires.
        EXPECT_EQ(e.Message(), "Invalid property value: a TComponent is not a TWidget");
    }
}

TEST(PublishedProperties, DefaultsAndStoredFlagsDecideWhatIsWritten) {
    TOwned<TFancyWidget> w(Create<TFancyWidget>(nullptr));
    auto stored = [&](const char* name) { return GetPropInfo(*w, name)->IsStored(*w); };
    EXPECT_FALSE(stored("Tag"));
    EXPECT_FALSE(stored("Shade"));
    EXPECT_FALSE(stored("Visible"));
    EXPECT_FALSE(stored("Hint")); // empty default
    EXPECT_FALSE(stored("About")); // never stored
    // With no default declared, the property is stored even while empty.
    EXPECT_TRUE(stored("Caption")); // no default: always written

    w->SetTag(7);
    w->SetShade(shNone);
    w->SetVisible(false);
    w->SetHint("tip");
    EXPECT_TRUE(stored("Tag"));
    EXPECT_TRUE(stored("Shade"));
    EXPECT_TRUE(stored("Visible"));
    EXPECT_TRUE(stored("Hint"));

    const TPropInfo& about = *GetPropInfo(*w, "About");
    SetStrProp(*w, about, "ignored");
    EXPECT_EQ(GetStrProp(*w, about), "");
}

TEST(PublishedEvents, MethodsBindToEventsOfTheSameSignature) {
    TOwned<TFancyWidget> w(Create<TFancyWidget>(nullptr));
    const TMethodInfo* method = w->ClassType().FindMethod("CLICKED");
    ASSERT_NE(method, nullptr);
    const TPropInfo& onClick = *GetPropInfo(*w, "OnClick");
    EXPECT_EQ(onClick.Signature, method->Signature);
    EXPECT_FALSE(onClick.MethodAssigned(*w));

    // Bind ties the method to this widget, so calling OnClick runs Clicked on w with the sender
    // given.
    onClick.SetMethod(*w, method->Bind(*w));
    ASSERT_TRUE(onClick.MethodAssigned(*w));
    w->OnClick(w.get());
    EXPECT_EQ(w->LastSender, w.get());
    EXPECT_EQ(TWidget::StaticClass().FindMethod("Clicked"), nullptr);
}

TEST(ClassRegistry, FindsRegisteredClassesByNameAndCreatesComponents) {
    // Classes must be registered before FindClass can find them; the lookup below ignores case.
    RegisterClasses({&TWidget::StaticClass(), &TFancyWidget::StaticClass(),
                     &TAbstractWidget::StaticClass()});
    const TClassInfo* info = FindClass("tfancywidget");
    ASSERT_EQ(info, &TFancyWidget::StaticClass());
    EXPECT_TRUE(info->InheritsFrom(TWidget::StaticClass()));
    EXPECT_FALSE(TWidget::StaticClass().InheritsFrom(*info));
    EXPECT_EQ(FindClass("TNothing"), nullptr);

    TOwned<TComponent> owner(Create<TComponent>(nullptr));
    TComponent* made = info->Factory()(owner.get());
    EXPECT_EQ(made->Owner(), owner.get());
    EXPECT_TRUE(Is<TFancyWidget>(made));
    // TAbstractWidget is registered but cannot be instantiated, so it has no factory.
    EXPECT_EQ(TAbstractWidget::StaticClass().Factory(), nullptr);
}
