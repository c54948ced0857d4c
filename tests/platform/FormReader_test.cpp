// The form reader (FormReader.cpp): values, order, ownership and parents, bad input.
#include "tests/platform/FormFilesTest.h"

namespace {

// --- Reading ---------------------------------------------------------------------------------

TEST_F(FormFiles, ReadsEveryKindOfValue) {
    // The text covers each kind of value: strings joined with character codes, a negative integer,
    // a boolean, an enumeration name, sub-properties reached by a dotted path, a set, string list
    // lines, a handler name, a collection, a custom node list and a component reference.
    TOwned<TComponent> root = ReadNew(R"(object Form1: TTestForm
  Caption = 'Main'#13#10'window'
  Left = -5
  Visible = False
  Align = alClient
  Font.Name = 'Arial'
  Font.Style = [fsBold, fsUnderline]
  Font.Charset = 204
  object List1: TTestList
    Items.Strings = (
      'String 1'
      'String 2')
    OnClick = ButtonClick
  end
  object Bar1: TTestBar
    Panels = <
      item
        Text = 'first'
        Width = 200
      end
      item
      end>
  end
  object Tree1: TTestTree
    Items.Nodes = ( 'Item 1' ( 'Item 2' ( 'Item 3' 'Item 4' ) ) 'Item 5' )
  end
  object Edit1: TTestEdit
    EditLabel.Caption = 'Name:'
    Buddy = List1
  end
end
)");
    auto* form = dynamic_cast<TTestForm*>(root.get());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Name(), "Form1");
    EXPECT_EQ(form->Caption, "Main\r\nwindow");
    EXPECT_EQ(form->Left, -5);
    EXPECT_FALSE(form->Visible);
    EXPECT_EQ(form->Align, fixture::alClient);
    EXPECT_EQ(form->Font()->Name, "Arial");
    // A set becomes a bit mask, with one bit per element at the position of that element's
    // enumeration value.
    EXPECT_EQ(form->Font()->Style, (1 << fixture::fsBold) | (1 << fixture::fsUnderline));
    EXPECT_EQ(form->Font()->Charset, 204);
    // Height is not in the text, so -11 is the value the font already held: reading changes only
    // the properties that are written.
    EXPECT_EQ(form->Font()->Height, -11);

    auto* list = Child<TTestList>(form, "List1");
    ASSERT_NE(list, nullptr);
    // The string list lines come back joined, with "\r\n" after each line including the last.
    EXPECT_EQ(list->Items()->Text(), "String 1\r\nString 2\r\n");
    ASSERT_TRUE(list->OnClick);
    // ButtonClick is a method of the form, so calling the handler through the list adds to the
    // form's count.
    list->OnClick(list);
    EXPECT_EQ(form->Clicks, 1);

    auto* bar = Child<TTestBar>(form, "Bar1");
    ASSERT_EQ(bar->Panels()->Count(), 2);
    EXPECT_EQ(bar->Panels()->Items(0)->Text, "first");
    EXPECT_EQ(bar->Panels()->Items(0)->Width, 200);
    // The second item lists no properties, so its Width of 50 is the value a new item holds.
    EXPECT_EQ(bar->Panels()->Items(1)->Width, 50);

    // In Items.Nodes, a parenthesised list that follows a string holds that string's children. So
    // 'Item 1' has the child 'Item 2', which has 'Item 3' and 'Item 4', and 'Item 5' is a second
    // root.
    const auto& nodes = Child<TTestTree>(form, "Tree1")->Items()->Roots;
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0].Text, "Item 1");
    ASSERT_EQ(nodes[0].Children.size(), 1u);
    EXPECT_EQ(nodes[0].Children[0].Text, "Item 2");
    ASSERT_EQ(nodes[0].Children[0].Children.size(), 2u);
    EXPECT_EQ(nodes[0].Children[0].Children[1].Text, "Item 4");
    EXPECT_EQ(nodes[1].Text, "Item 5");

    auto* edit = Child<TTestEdit>(form, "Edit1");
    EXPECT_EQ(edit->EditLabel()->Caption, "Name:");
    // "Buddy = List1" resolves to the same object that the name finds.
    EXPECT_EQ(edit->Buddy(), list);
}

TEST_F(FormFiles, PropertiesAreReadWhileLoadingThenReferencesThenLoadedThenOnCreate) {
    RegisterFormResource("TTestForm", R"(object Form1: TTestForm
  OnCreate = FormCreate
  object Probe1: TProbe
    Text = 'first'
    Target = Probe2
  end
  object Probe2: TProbe
    Text = 'second'
    Target = Form1
  end
end
)",
                         "Order.xfm");
    TOwned<TTestForm> form = ConstructForm<TTestForm>();
    // Each Text is logged while its component is both loading and reading. References are resolved
    // only after every component exists, when only loading remains, which is why Probe1's
    // reference to the later Probe2 works. Loaded then runs on the root first and on the children
    // in file order, and OnCreate comes last.
    EXPECT_THAT(FLog, ElementsAre("Probe1.Text loading+reading", "Probe2.Text loading+reading",
                                  "Probe1.Target Probe2 loading", "Probe2.Target Form1 loading",
                                  "Form1 loaded -", "Probe1 loaded -", "Probe2 loaded -",
                                  "Form1 created"));
    // The finished form is registered as a root under its name, and that name is found in any
    // case.
    EXPECT_EQ(FindRoot("form1"), form.get());
}

TEST_F(FormFiles, NestedComponentsGetOwnersParentsAndNames) {
    TOwned<TComponent> root = ReadNew(R"(object Form1: TTestForm
  object Panel1: TTestControl
    object Button1: TTestControl
      Caption = 'OK'
    end
  end
  object Frame1: TTestFrame
    object Inner: TTestControl
      object Deep: TTestControl
      end
    end
  end
  object Probe1: TProbe
    Target = Frame1.Deep
  end
end
)");
    auto* form = dynamic_cast<TTestForm*>(root.get());
    // FindComponent matches names in any case: "panel1" and "BUTTON1" both find their components.
    auto* panel = Child<TTestControl>(form, "panel1");
    auto* button = Child<TTestControl>(form, "BUTTON1");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Caption, "OK");
    EXPECT_EQ(button->Owner(), form);
    // The owner is the root form at every depth, while the parent follows the nesting of objects
    // in the text.
    EXPECT_EQ(button->Parent(), panel);
    EXPECT_EQ(panel->Parent(), form);

    auto* frame = Child<TTestFrame>(form, "Frame1");
    // Components inside a frame are owned by the frame, so the form cannot find Inner by name. The
    // reference "Frame1.Deep" reaches Deep through the frame.
    EXPECT_EQ(form->FindComponent("Inner"), nullptr);
    auto* deep = Child<TTestControl>(frame, "Deep");
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(deep->Owner(), frame);
    EXPECT_EQ(deep->Parent(), Child<TTestControl>(frame, "Inner"));
    EXPECT_EQ(Child<TProbe>(form, "Probe1")->Target(), deep);
    // The four are Panel1, Button1, Frame1 and Probe1, because Inner and Deep belong to the frame.
    EXPECT_EQ(form->ComponentCount(), 4);
}

TEST_F(FormFiles, AGivenRootIsFilledAndMayBeOfADescendantClass) {
    TOwned<TEmbeddedForm> form(Create<TEmbeddedForm>(nullptr));
    // The text names a TTestForm, yet the given TEmbeddedForm is the object that gets filled,
    // taking its name and properties from the text.
    ReadComponentFromText(form.get(), "object Named: TTestForm\n  Left = 3\nend\n", "T.xfm");
    EXPECT_EQ(form->Name(), "Named");
    EXPECT_EQ(form->Left, 3);
    // Both the loading and the reading state are cleared once the read ends.
    EXPECT_FALSE(form->HasState(csLoading | csReading));
}

// --- Bad input -------------------------------------------------------------------------------

struct BadCase {
    const char* what;
    std::string text;
    const char* message;
    bool syntax; // an EParserError rather than a plain EReadError
};

std::string FormWith(const std::string& body) {
    return "object Form1: TTestForm\n" + body + "end\n";
}

// Messages point at the failing part: the class name for an unknown class (column 13 of "  object
// X: TNoSuch"), the property name for an unknown property or an out-of-range number, and the value
// for a type mismatch. In "éé" 'x' the second string starts at 18, each two-byte character
// counting once. -2147483649, one below the smallest 32-bit value, passes the lexer and fails only
// at its property. Of 300 parentheses the 199th, at column 217, fails.
const BadCase kBadCases[] = {
    {"unknown class", FormWith("  object X: TNoSuch\n  end\n"),
     "Bad.xfm:2:13: Class TNoSuch not found", false},
    {"unknown property", FormWith("  Captio = 'x'\n"),
     "Bad.xfm:2:3: Property Captio does not exist in TTestForm", false},
    {"unknown sub-property", FormWith("  object B: TTestControl\n    Font.Colour = 1\n  end\n"),
     "Bad.xfm:3:5: Property Colour does not exist in TTestFont", false},
    {"property through a plain value", FormWith("  Left.Low = 1\n"),
     "Bad.xfm:2:3: Property Left has no sub-properties", false},
    {"string for an integer", FormWith("  Left = 'x'\n"),
     "Bad.xfm:2:10: Property Left expects an integer, not a string", false},
    {"integer for a string", FormWith("  Caption = 12\n"),
     "Bad.xfm:2:13: Property Caption expects a string, not an integer", false},
    {"unknown enumeration value", FormWith("  Align = alMiddle\n"),
     "Bad.xfm:2:11: 'alMiddle' is not a value of TAlign", false},
    {"unknown set element", FormWith("  Font.Style = [fsBold, fsHeavy]\n"),
     "Bad.xfm:2:25: 'fsHeavy' is not a value of TFontStyle", false},
    {"value for an object", FormWith("  Font = 12\n"),
     "Bad.xfm:2:10: Property Font takes no value of its own, only sub-properties", false},
    {"list for a string list itself", FormWith("  object L: TTestList\n    Items = ('a')\n  end\n"),
     "Bad.xfm:3:13: Property Items takes no value of its own, only sub-properties", false},
    {"string list line of the wrong kind",
     FormWith("  object L: TTestList\n    Items.Strings = ('a' 2)\n  end\n"),
     "Bad.xfm:3:26: Property Strings expects strings, not an integer", false},
    {"collection given twice",
     FormWith("  object S: TTestBar\n    Panels = <item end>\n    Panels = <>\n  end\n"),
     "Bad.xfm:4:14: Collection Panels is given more than once", false},
    {"custom property rejecting its value",
     FormWith("  object T: TTestTree\n    Items.Nodes = ( ( 'orphan' ) )\n  end\n"),
     "Bad.xfm:3:21: A node's text expected", false},
    {"control in a component that holds no controls",
     FormWith("  object P: TProbe\n    object C: TTestControl\n    end\n  end\n"),
     "Bad.xfm:3:5: A TProbe cannot be the parent of a TTestControl", false},
    {"unresolved reference", FormWith("  Buddy = Nobody\n"),
     "Bad.xfm:2:11: Unresolved reference to Nobody", false},
    {"unknown handler", FormWith("  OnClick = FormCreat\n"),
     "Bad.xfm:2:13: Method FormCreat not found in TTestForm", false},
    {"handler of another signature", FormWith("  OnClick = ItemSelected\n"),
     "Bad.xfm:2:13: Method ItemSelected of TTestForm does not fit the event OnClick", false},
    {"duplicate component name",
     FormWith("  object B: TTestControl\n  end\n  object B: TTestControl\n  end\n"),
     "Bad.xfm:4:3: A component named B already exists", false},
    {"unterminated string", FormWith("  Caption = 'open\n"), "Bad.xfm:2:13: Unterminated string",
     true},
    {"missing end", "object Form1: TTestForm\n  object B: TTestControl\n  end\n",
     "Bad.xfm:4:1: 'end' expected but end of file found", true},
    {"missing value", FormWith("  Caption =\n"), "Bad.xfm:3:1: value expected but 'end' found",
     true},
    {"invalid character", FormWith("  Left = 1;\n"), "Bad.xfm:2:11: Invalid character ';'", true},
    {"columns count characters, not bytes", FormWith("  Caption = '\xC3\xA9\xC3\xA9' 'x'\n"),
     "Bad.xfm:2:18: 'end' expected but a string found", true},
    {"number out of range", FormWith("  Left = 99999999999999999999\n"),
     "Bad.xfm:2:10: Number out of range: 99999999999999999999", true},
    {"number beyond its property's type", FormWith("  Left = -2147483649\n"),
     "Bad.xfm:2:3: Value -2147483649 is out of range for property Left", false},
    {"character code out of range", FormWith("  Caption = #256\n"),
     "Bad.xfm:2:13: Invalid character code", true},
    {"text after the root", "object Form1: TTestForm\nend\nobject X: TTestControl\nend\n",
     "Bad.xfm:3:1: end of file expected but 'object' found", true},
    {"nesting too deep",
     FormWith("  object T: TTestTree\n    Items.Nodes = " + std::string(300, '(') + "\n  end\n"),
     "Bad.xfm:3:217: Nesting too deep", true},
};

TEST_F(FormFiles, BadFormFilesRaiseClearErrorsAndFreeWhatWasBuilt) {
    for (const BadCase& c : kBadCases) {
        SCOPED_TRACE(c.what);
        // Live counts the TTestControl objects alive, so any control built and not freed shows up
        // as a difference.
        const int live = TTestControl::Live;

        // Into a new root: everything is freed.
        try {
            // When the read fails into a new root, ReadNew must free the root and everything built
            // under it.
            ReadNew(c.text, "Bad.xfm");
            ADD_FAILURE() << "no error";
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), c.message);
            // Each syntax error is an EParserError, which this EReadError handler catches too, and
            // the syntax flag tells the two apart.
            EXPECT_EQ(dynamic_cast<const EParserError*>(&e) != nullptr, c.syntax);
        }
        EXPECT_EQ(TTestControl::Live, live);

        // Into a given root: it stays, without the components the read created.
        TOwned<TTestForm> form(Create<TTestForm>(nullptr));
        try {
            ReadComponentFromText(form.get(), c.text, "Bad.xfm");
            ADD_FAILURE() << "no error";
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        // The given form stays alive but keeps none of the components that the failed read
        // created, and its reading state is cleared.
        EXPECT_EQ(form->ComponentCount(), 0);
        EXPECT_FALSE(form->HasState(csReading));
        // The one extra live control is the form created above, which lives until the end of this
        // pass of the loop.
        EXPECT_EQ(TTestControl::Live, live + 1);
    }
}

TEST_F(FormFiles, ARootOfAnotherClassIsRefused) {
    TOwned<TTestForm> form(Create<TTestForm>(nullptr));
    try {
        // The error points at column 15, where the class name starts, and the form's name is left
        // as it was.
        ReadComponentFromText(form.get(), "object Form1: TTestList\nend\n", "Bad.xfm");
        FAIL() << "read a list into a form";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), "Bad.xfm:1:15: Cannot read a TTestList into a TTestForm");
    }
    EXPECT_EQ(form->Name(), "");
}

} // namespace
