// The registries of form files (FormRoots.cpp): live roots and embedded form texts.
#include "tests/platform/FormFilesTest.h"

namespace {

TEST_F(FormFiles, QualifiedReferenceReachesAnotherLiveRootAndNeverDangles) {
    // The text is kept so it can be read a second time after fmMain is gone.
    const char* aboutText = R"(object fmAbout: TTestForm
  object Localizer: TProbe
    Target = fmMain.LangSource
  end
end
)";
    TOwned<TComponent> main = ReadNew(R"(object fmMain: TTestForm
  object LangSource: TProbe
  end
end
)");
    // fmMain was read first, so it is a live root when this text refers to it by root name and
    // component name.
    TOwned<TComponent> about = ReadNew(aboutText, "AboutF.xfm");
    auto* localizer = Child<TProbe>(about.get(), "Localizer");
    EXPECT_EQ(localizer->Target(), main->FindComponent("LangSource"));
    // The writer keeps the reference qualified, because its target belongs to another root.
    EXPECT_THAT(WriteComponentToText(about.get()), HasSubstr("Target = fmMain.LangSource\r\n"));

    main.reset();
    // Freeing fmMain clears the reference held by Localizer and drops fmMain from the root
    // registry, so no pointer to the freed root remains.
    EXPECT_EQ(localizer->Target(), nullptr);
    EXPECT_EQ(FindRoot("fmMain"), nullptr);
    try {
        ReadNew(aboutText, "AboutF.xfm");
        FAIL() << "the reference resolved to a freed root";
    } catch (const EReadError& e) {
        // Column 14 is where "fmMain.LangSource" starts after "    Target = ".
        EXPECT_EQ(e.Message(), "AboutF.xfm:3:14: Unresolved reference to fmMain.LangSource");
    }
}

TEST_F(FormFiles, RootsLeaveTheRegistryWhenUnregisteredOrFreed) {
    TOwned<TComponent> a(Create<TComponent>(nullptr));
    a->SetName("Shared");
    TOwned<TComponent> b(Create<TComponent>(nullptr));
    b->SetName("Shared");
    RegisterRoot(a.get());
    RegisterRoot(b.get());
    // Registering a again does not move it behind b. With two roots of the same name, FindRoot
    // returns the one registered first, matching the name in any case.
    RegisterRoot(a.get());
    EXPECT_EQ(FindRoot("SHARED"), a.get());
    UnregisterRoot(a.get());
    EXPECT_EQ(FindRoot("Shared"), b.get());
    b.reset();
    // Freeing a root removes it from the registry without any UnregisterRoot call.
    EXPECT_EQ(FindRoot("Shared"), nullptr);
}

TEST_F(FormFiles, EmbeddedFormsAreFoundByTheirRootClass) {
    // Texts are looked up by the name of their root class, in any case.
    const TFormResource* resource = FindFormResource("tembeddedform");
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(resource->SourceName, "Embedded.xfm");
    // The registered text equals the bytes of the file in the test data directory.
    EXPECT_EQ(resource->Text, ReadFileBytes(XO_TEST_DATA_DIR "/Embedded.xfm"));

    // Given a class name, ReadComponentResource creates a new root of that class and fills it from
    // the text.
    TOwned<TComponent> created(ReadComponentResource("TEmbeddedForm"));
    ASSERT_TRUE(Is<TEmbeddedForm>(created.get()));
    EXPECT_EQ(Child<TProbe>(created.get(), "Probe1")->Text(), "from the embedded text");

    // A class without a text of its own reads its nearest ancestor's.
    TOwned<TEmbeddedSubForm> sub(Create<TEmbeddedSubForm>(nullptr));
    ReadComponentResource(sub.get());
    EXPECT_EQ(sub->Caption, "Built into the program");

    TOwned<TTestList> list(Create<TTestList>(nullptr));
    try {
        // Neither TTestList nor any of its ancestors has a text, so EResNotFound names the class.
        ReadComponentResource(list.get());
        FAIL() << "read a form that nobody embedded";
    } catch (const EResNotFound& e) {
        EXPECT_EQ(e.Message(), "Resource TTestList not found");
    }
}

} // namespace
