// The form writer (FormWriter.cpp) and the round trip through the reader.
#include "tests/platform/FormFilesTest.h"

namespace {

// --- Writing and the round trip --------------------------------------------------------------

TEST_F(FormFiles, WritesOnlyWhatDiffersFromDefaultsAndReadsBackEqual) {
    // fmOther must be a live root, so that Bar1's "Buddy = fmOther.Source" resolves when the text
    // is read.
    TOwned<TComponent> other =
        ReadNew("object fmOther: TTestForm\n  object Source: TProbe\n  end\nend\n");
    // The text is in exactly the writer's form, so reading and writing give it back byte for byte.
    // Values a new component already holds are left out, such as the empty Probe1 and the first
    // item's Width. Visible = False is written because it differs. The unnamed TProbe inside the
    // frame keeps no name, and #0 stays a code outside the quotes.
    const String text = "object Form1: TTestForm\r\n"
                        "  Caption = 'It''s'#13#10'two lines'\r\n"
                        "  Align = alClient\r\n"
                        "  Font.Style = [fsItalic]\r\n"
                        "  OnCreate = FormCreate\r\n"
                        "  object List1: TTestList\r\n"
                        "    Left = -4\r\n"
                        "    Visible = False\r\n"
                        "    Buddy = Frame1.Deep\r\n"
                        "    OnClick = ButtonClick\r\n"
                        "    Items.Strings = (\r\n"
                        "      'String 1'\r\n"
                        "      '')\r\n"
                        "  end\r\n"
                        "  object Bar1: TTestBar\r\n"
                        "    Buddy = fmOther.Source\r\n"
                        "    Panels = <\r\n"
                        "      item\r\n"
                        "        Text = 'first'\r\n"
                        "        OnClick = ButtonClick\r\n"
                        "      end\r\n"
                        "      item\r\n"
                        "        Width = 200\r\n"
                        "      end>\r\n"
                        "  end\r\n"
                        "  object Tree1: TTestTree\r\n"
                        "    Items.Nodes = (\r\n"
                        "      'Item 1'\r\n"
                        "      (\r\n"
                        "        'Item 2')\r\n"
                        "      'Item 3')\r\n"
                        "  end\r\n"
                        "  object Edit1: TTestEdit\r\n"
                        "    Buddy = Form1\r\n"
                        "    EditLabel.Caption = 'Name:'\r\n"
                        "  end\r\n"
                        "  object Frame1: TTestFrame\r\n"
                        "    object Deep: TTestControl\r\n"
                        "      Font.Charset = 204\r\n"
                        "    end\r\n"
                        "    object TProbe\r\n"
                        "      Text = #0'\xC3\xA9'\r\n"
                        "    end\r\n"
                        "  end\r\n"
                        "  object Probe1: TProbe\r\n"
                        "  end\r\n"
                        "end\r\n";
    TOwned<TComponent> first = ReadNew(text);
    // Equal text shows the read restored every value and the write added nothing and dropped
    // nothing.
    EXPECT_EQ(WriteComponentToText(first.get()), text);

    // A handler assigned in code has no method name: it is not written.
    auto* deep = Child<TTestControl>(first->FindComponent("Frame1"), "Deep");
    deep->OnClick = [](TObject*) {};
    EXPECT_EQ(WriteComponentToText(first.get()), text);

    const std::string path =
        (std::filesystem::temp_directory_path() / "xo_formfiles_roundtrip.xfm").string();
    // The round trip through a file uses the temporary directory. ReadComponentFromFile with a
    // null root returns a new root of the class the file names.
    WriteComponentToFile(first.get(), path);
    TOwned<TComponent> second(ReadComponentFromFile(nullptr, path));
    // The file is deleted as soon as it has been read back.
    std::remove(path.c_str());
    // SameComponentTree compares the two trees down to the string list lines, so adding one line
    // makes them differ.
    EXPECT_TRUE(SameComponentTree(first.get(), second.get()));
    Child<TTestList>(second.get(), "List1")->Items()->Add("changed");
    EXPECT_FALSE(SameComponentTree(first.get(), second.get()));
}

TEST_F(FormFiles, WriterRefusesAnEnumerationOutsideItsType) {
    TOwned<TTestControl> control(Create<TTestControl>(nullptr));
    // The value 9 is forced into TAlign although it is none of the type's names, so the writer
    // raises EWriteError and writes no text.
    control->Align = static_cast<fixture::TAlign>(9);
    try {
        WriteComponentToText(control.get());
        FAIL() << "wrote a value that no reader accepts";
    } catch (const EWriteError& e) {
        EXPECT_EQ(e.Message(), "Property Align holds 9, which is not a value of TAlign");
    }
}

} // namespace
