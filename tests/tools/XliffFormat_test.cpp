#include "tests/tools/ToolFixture.h"
#include "tools/xolocal/Formats.h"

#include <gmock/gmock.h>

using namespace xo;
using namespace xo::xolocal;
using ::testing::HasSubstr;

namespace {

class XliffFormat : public tooltest::ToolTest {};

TEST_F(XliffFormat, OutputOfBothVersionsIsWellFormedAndReadsBack) {
    TCatalog catalog;
    TEntry& fuzzy = catalog.Set("General Settings", "x&y <z>", "Zeile\r\neins\x01\x1F");
    fuzzy.Source = "Line\r\none\x01";
    fuzzy.Fuzzy = true;
    TEntry& open = catalog.Set("fmMain", "lb_List.Items[0]", "");
    open.Source = "\"One\",\"Two\"";
    open.Translated = false;
    TEntry& empty = catalog.Set("fmMain", "laEmpty.Caption", ""); // translated as empty text
    empty.Source = "Something";
    for (int version : {1, 2}) {
        SCOPED_TRACE(version);
        const String file = Write("out.xlf", XliffText(catalog, version, {"en", "de"}, "de.lng"));
        EXPECT_EQ(Shell("xmllint --noout " + file), 0) << Read("shell.log");
        const TCatalog back = ReadXliffFile(file);
        ASSERT_EQ(back.Count(), 3u);
        const TEntry* f = back.Find("General Settings", "x&y <z>");
        EXPECT_EQ(f->Value, "Zeile\r\neins\x01\x1F");
        EXPECT_EQ(*f->Source, "Line\r\none\x01");
        EXPECT_TRUE(f->Fuzzy);
        EXPECT_FALSE(back.Find("fmMain", "lb_List.Items[0]")->Translated);
        EXPECT_EQ(*back.Find("fmMain", "lb_List.Items[0]")->Source, "\"One\",\"Two\"");
        EXPECT_TRUE(back.Find("fmMain", "laEmpty.Caption")->Translated);
    }
}

TEST_F(XliffFormat, ReadsWhatOtherToolsWrite) {
    const TCatalog catalog = ReadXliffText(
        "<?xml version='1.0'?>\n"
        "<xliff version='1.2' xmlns='urn:oasis:names:tc:xliff:document:1.2'>\n"
        " <file original='x' source-language='en' datatype='plaintext'><body>\n"
        "  <trans-unit id='fmMain::laTitle.Caption'>\n"
        "   <source>Title</source>\n"
        "   <target state='needs-review-translation'><g id='1'>Tit</g>el<![CDATA[ <x>]]></target>\n"
        "  </trans-unit>\n"
        " </body></file>\n"
        "</xliff>\n",
        "cat.xlf");
    const TEntry* e = catalog.Find("fmMain", "laTitle.Caption");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Value, "Titel <x>");
    EXPECT_TRUE(e->Fuzzy);
    EXPECT_EQ(e->Line, 4);
}

TEST_F(XliffFormat, BadFilesAreReportedWithFileAndLine) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"<xliff version='1.2'>\n<file>\n<body>\n</file></xliff>", "cat.xlf:4: "},
        {"<xliff version='3.0'/>", "cat.xlf:1: XLIFF version '3.0' is not read"},
        {"<xliff version='1.2'><file><body>\n<trans-unit id='nokey'><source>a</source>"
         "</trans-unit></body></file></xliff>",
         "cat.xlf:2: the unit 'nokey' names no section"},
        {"<xliff version='2.0'><file id='f'><group id='g' name='fmMain'>\n\n<unit id='u' "
         "name='a'><segment><source>a<ph id='1'/></source></segment></unit></group></file>"
         "</xliff>",
         "cat.xlf:3: the inline element <ph> cannot be turned into text"},
    };
    for (const Case& c : cases) {
        try {
            ReadXliffText(c.text, "cat.xlf");
            ADD_FAILURE() << "read " << c.text;
        } catch (const EToolError& e) {
            EXPECT_THAT(e.Message(), HasSubstr(c.message));
        }
    }
}

} // namespace
