/*
 * Tests the XLIFF 1.2 and 2.0 reader and writer on catalogs of strings. Written files are checked
 * by xmllint for well-formedness and then read back field by field. Hand-written documents check
 * what the reader accepts, how it joins segments and flattens inline markup, and which files it
 * refuses with a "file:line:" message. Other tests run the xolocal command line through the
 * fixture's Run, to follow language and origin from one format to the next and to check that
 * refused input leaves no output file. A second fixture converts through lconvert and expects
 * translated, fuzzy and untranslated strings to keep their state.
 */
#include "tests/tools/ToolFixture.h"
#include "tools/xolocal/Formats.h"

#include <gmock/gmock.h>

#include <cstdlib>

using namespace xo;
using namespace xo::xolocal;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// An empty subclass, so these tests get the fixture's scratch folder under their own suite name.
class XliffFormat : public tooltest::ToolTest {};

TEST_F(XliffFormat, OutputOfBothVersionsIsWellFormedAndReadsBack) {
    TCatalog catalog;
    // The name holds "&" and "<", which the writer must escape, and the value holds CR LF and
    // control bytes that XML cannot hold as plain text, so they have to survive the round trip in
    // another form.
    TEntry& fuzzy = catalog.Set("General Settings", "x&y <z>", "Zeile\r\neins\x01\x1F");
    fuzzy.Source = "Line\r\none\x01";
    fuzzy.Fuzzy = true;
    TEntry& open = catalog.Set("fmMain", "lb_List.Items[0]", "");
    open.Source = "\"One\",\"Two\"";
    // Marked untranslated with an empty value, to be told apart from the next entry, which keeps
    // the empty value as its translation.
    open.Translated = false;
    // Set leaves this one translated; the reader must give back a translated empty string, not an
    // untranslated one.
    TEntry& empty = catalog.Set("fmMain", "laEmpty.Caption", ""); // translated as empty text
    empty.Source = "Something";
    // The same catalog goes through both writers: 1 selects XLIFF 1.2 and 2 selects XLIFF 2.0.
    for (int version : {1, 2}) {
        SCOPED_TRACE(version);
        const String file = Write("out.xlf", XliffText(catalog, version, {"en", "de"}, "de.lng"));
        // xmllint exits with 0 only for a well-formed file; on failure its messages, gathered in
        // shell.log, are printed.
        EXPECT_EQ(Shell("xmllint --noout " + file), 0) << Read("shell.log");
        const TCatalog back = ReadXliffFile(file);
        // All three come back, including the untranslated entry and the empty translation.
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
    // A unit as another tool might write it: the id carries "section::name", a review state, an
    // inline <g> element and a CDATA part.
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
    // The text of <g> and of the CDATA section are both kept in order, without the markup: "Tit" +
    // "el" + " <x>".
    EXPECT_EQ(e->Value, "Titel <x>");
    // The target's state 'needs-review-translation' is expected to read as fuzzy.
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
        // What would be read wrongly is refused.
        {"<?xml version='1.0'?>\n<!DOCTYPE xliff [<!ENTITY app 'Demo'>]>\n<xliff version='1.2'/>",
         "cat.xlf:2: the document type declares entities"},
        {"<?xml version='1.0' encoding='windows-1252'?><xliff version='1.2'/>",
         "cat.xlf:1: the file is in windows-1252"},
        {"<xliff version='1.2' xmlns='urn:example:other'/>",
         "cat.xlf:1: the root element is in the namespace 'urn:example:other'"},
        {"<xliff version='2.0' xmlns='urn:oasis:names:tc:xliff:document:1.2'/>",
         "the root element is in the namespace"},
        {"<x:xliff version='1.2'/>", "cat.xlf:1: the prefix of <x:xliff> is not declared"},
        {"<xliff version='1.2'/>\n<xliff version='1.2'/>", "cat.xlf:2: a second root element"},
        {"<xliff version='1.2'>\n<file><body><trans-unit id='a::b'><source>caf\xE9</source>"
         "</trans-unit></body></file></xliff>",
         "cat.xlf:2: bytes that are not UTF-8 text"},
        {"<xliff version='1.2'><file><body>\n<trans-unit id='a::b'><source>&#xD800;</source>"
         "</trans-unit></body></file></xliff>",
         "cat.xlf:2: a character reference of the unit names no character"},
        {"<xliff version='2.0'><file id='f'>\n<unit id='a::b'><segment><source>a</source>"
         "<target order='3'>b</target></segment><segment><source>c</source></segment></unit>"
         "</file></xliff>",
         "cat.xlf:2: the targets of the unit 'a::b' give an order that is out of range"},
        {"<xliff version='1.2'>\n<file original='de\x0Exlf'><body/></file></xliff>",
         "cat.xlf:2: the file's original name or language holds control characters"},
        {"<xliff version='2.0' trgLang='d&#x1;e'>\n<file id='f'/></xliff>",
         "cat.xlf:2: the file's original name or language holds control characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Only EToolError is caught; any other exception escapes the loop and fails the test.
        try {
            ReadXliffText(c.text, "cat.xlf");
            // Reaching this line means the reader accepted a text it should have refused.
            ADD_FAILURE() << "read " << c.text;
        } catch (const EToolError& e) {
            EXPECT_THAT(e.Message(), HasSubstr(c.message));
        }
    }
}

// The hostile files of the same shape: nesting far beyond any real file, refused with the line
// where it goes too deep, by the reader and by convert.
String Nested(const String& head, const String& open, const String& close, int depth,
              const String& tail) {
    // Builds head, then depth copies of open, then "x", then depth copies of close, then tail;
    // depth 2 with "<g>" gives head<g><g>x</g></g>tail.
    String text = head;
    for (int i = 0; i < depth; ++i) {
        text += open;
    }
    text += "x";
    for (int i = 0; i < depth; ++i) {
        text += close;
    }
    return text + tail;
}

TEST_F(XliffFormat, DeepNestingIsRefusedWithoutExhaustingTheStack) {
    const String unitHead = "<xliff version='1.2'><file><body>\n<trans-unit id='a::b'>"
                            "<source>s</source><target>";
    const String unitTail = "</target></trans-unit></body></file></xliff>";
    const String texts[] = {
        Nested(unitHead, "<g id='1'>", "</g>", 40000, unitTail),
        Nested("<xliff version='2.0'><file id='f'>\n", "<group id='g'>", "</group>", 100000,
               "</file></xliff>"),
    };
    for (const String& text : texts) {
        try {
            ReadXliffText(text, "deep.xlf");
            ADD_FAILURE() << "read";
        } catch (const EToolError& e) {
            EXPECT_THAT(e.Message(), HasSubstr("deep.xlf:2: elements nested more than 1000 deep"));
        }
        // The same text through the convert command must fail with the error exit code and the
        // nesting message on the error stream.
        const auto r = Run({"convert", Write("deep.xlf", text), Path("deep.lng")});
        EXPECT_EQ(r.Code, kExitError);
        EXPECT_THAT(r.Err, HasSubstr("nested more than"));
    }
    // Nesting within the bound reads.
    const TCatalog shallow = ReadXliffText(Nested(unitHead, "<g id='1'>", "</g>", 900, unitTail),
                                           "ok.xlf");
    EXPECT_EQ(shallow.Find("a", "b")->Value, "x");
}

TEST_F(XliffFormat, SegmentsAndIgnorablePartsOfAUnitAreJoinedInOrder) {
    // Wraps the given segments in an XLIFF 2.0 document with one unit whose id names section
    // fmMain and name a.
    const auto unit = [](const String& parts) {
        return ReadXliffText("<xliff version='2.0' xmlns='urn:oasis:names:tc:xliff:document:2.0' "
                             "srcLang='en' trgLang='de'><file id='f'><unit id='fmMain::a'>" +
                                 parts + "</unit></file></xliff>",
                             "seg.xlf");
    };
    struct Case {
        const char* parts;
        const char* source;
        const char* value; // null: untranslated
        bool fuzzy;
    };
    // Second case traced: the first segment's target has order 3, the ignorable part's target
    // keeps its own place 2, and the second segment's target has order 1. This gives "a" "+" "c",
    // while the sources join in document order as "A-B".
    const Case cases[] = {
        {"<segment state='translated'><source>One.</source><target>Eins.</target></segment>"
         "<ignorable><source> </source></ignorable>"
         "<segment state='translated'><source>Two.</source><target>Zwei.</target></segment>",
         "One. Two.", "Eins. Zwei.", false},
        // Targets placed by their order; one segment still initial makes the whole fuzzy.
        {"<segment><source>A</source><target order='3'>c</target></segment>"
         "<ignorable><source>-</source><target>+</target></ignorable>"
         "<segment state='initial'><source>B</source><target order='1'>a</target></segment>",
         "A-B", "a+c", true},
        // A segment not yet translated lends its source, to be reviewed.
        {"<segment><source>A</source><target>a</target></segment>"
         "<segment><source>B</source></segment>",
         "AB", "aB", true},
        {"<segment><source>A</source></segment><segment><source>B</source></segment>", "AB",
         nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parts);
        // Each case reads a fresh catalog, so no entry carries over from the case before.
        const TCatalog catalog = unit(c.parts);
        const TEntry* e = catalog.Find("fmMain", "a");
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(*e->Source, c.source);
        // A null value in the table means the whole unit is expected to be untranslated; fuzzy is
        // checked only when there is a value.
        EXPECT_EQ(e->Translated, c.value != nullptr);
        if (c.value != nullptr) {
            EXPECT_EQ(e->Value, c.value);
            EXPECT_EQ(e->Fuzzy, c.fuzzy);
        }
    }
}

TEST_F(XliffFormat, PrefixedRootsAndLatin1FilesReadAsWhatTheySay) {
    // The root uses prefix x, bound to the XLIFF 1.2 namespace, while the default namespace is
    // another one. Only elements in the XLIFF namespace count, whatever their prefix.
    const TCatalog prefixed = ReadXliffText(
        "<x:xliff version='1.2' xmlns:x='urn:oasis:names:tc:xliff:document:1.2' "
        "xmlns='urn:example:other'><x:file><x:body>"
        "<x:trans-unit id='fmMain::a'><x:source>A</x:source><x:target>Ä</x:target>"
        // an element of another namespace that looks like a unit is none
        "</x:trans-unit><trans-unit id='fmMain::b'><source>B</source></trans-unit>"
        "</x:body></x:file></x:xliff>",
        "prefixed.xlf");
    // Only the prefixed unit counts; the unprefixed <trans-unit> sits in the other namespace.
    ASSERT_EQ(prefixed.Count(), 1u);
    EXPECT_EQ(prefixed.Find("fmMain", "a")->Value, "Ä");

    // The declaration names ISO-8859-1, so single non-ASCII bytes are expected to come out as
    // UTF-8 text.
    const TCatalog latin1 = ReadXliffText(
        "<?xml version='1.0' encoding='ISO-8859-1'?>\n<xliff version='1.2'><file><body>\n"
        "<trans-unit id='fmMain::a'><source>caf\xE9</source><target>K\xE4se</target>"
        "</trans-unit></body></file></xliff>",
        "latin1.xlf");
    EXPECT_EQ(*latin1.Find("fmMain", "a")->Source, "café");
    EXPECT_EQ(latin1.Find("fmMain", "a")->Value, "Käse");
    EXPECT_EQ(latin1.Find("fmMain", "a")->Line, 3);
}

TEST_F(XliffFormat, WhatXmlCannotHoldIsEscapedOrRefused) {
    TCatalog catalog;
    // Value and source hold byte sequences that the writer must escape so that the file stays
    // valid XML and the reader gives back the same bytes.
    catalog.Set("fmMain", "a", "x\xEF\xBF\xBEy\xEF\xBF\xBF").Source = "\xEF\xBF\xBE";
    for (int version : {1, 2}) {
        SCOPED_TRACE(version);
        const String file = Write("nc.xlf", XliffText(catalog, version, {}, "nc.xlf"));
        EXPECT_EQ(Shell("xmllint --noout " + file), 0) << Read("shell.log");
        const TCatalog read = ReadXliffFile(file);
        const TEntry* back = read.Find("fmMain", "a");
        EXPECT_EQ(back->Value, "x\xEF\xBF\xBEy\xEF\xBF\xBF");
        EXPECT_EQ(*back->Source, "\xEF\xBF\xBE");
    }
    struct Case {
        const char* section;
        const char* name;
        const char* value;
        const char* message;
    };
    // Invalid UTF-8 in a value or a name, and control characters in a name or a section, must be
    // refused by both writers with the string's section::name in the message.
    const Case cases[] = {
        {"fmMain", "a", "K\xE4se", "out.xlf: fmMain::a is not UTF-8 text"},
        {"fmMain", "a\xFF", "x", "is not UTF-8 text"},
        {"fmMain", "b\x01", "x", "out.xlf: fmMain::b\x01 is named with control characters"},
        {"fm\xEF\xBF\xBF", "a", "x", "is named with control characters"},
    };
    for (const Case& c : cases) {
        TCatalog bad;
        bad.Set(c.section, c.name, c.value);
        for (int version : {1, 2}) {
            try {
                XliffText(bad, version, {}, "out.xlf");
                ADD_FAILURE() << c.message;
            } catch (const EToolError& e) {
                EXPECT_THAT(e.Message(), HasSubstr(c.message));
            }
        }
        // The same string written as a language file and converted from the command line must fail
        // as well.
        const auto r = Run({"convert", Write("bad.lng", String("[") + c.section + "]\n" + c.name +
                                                            "=\"" + c.value + "\"\n"),
                            Path("bad.xlf")});
        EXPECT_EQ(r.Code, kExitError) << c.message;
        // No output file may be left behind when the conversion fails.
        EXPECT_FALSE(FileExists(Path("bad.xlf")));
    }
}

TEST_F(XliffFormat, LanguageAndOriginTravelWithTheStrings) {
    // Without --target-lang the language file gives no language, so the 2.0 writer must still
    // write a trgLang, and the origin comes from the input's file name.
    Write("german.lng", "[fmMain]\nlaA.Caption=\"A\"\n");
    // The language of the translation is required in XLIFF 2.0 where there are targets.
    ASSERT_EQ(Run({"convert", Path("german.lng"), Path("de.xlf"), "--to", "xliff2"}).Code,
              kExitOk);
    EXPECT_THAT(Read("de.xlf"), HasSubstr("trgLang=\"und\""));
    EXPECT_THAT(Read("de.xlf"), HasSubstr("original=\"german.lng\""));
    // The default format for .xlf is 1.2, and this run names the language on the command line.
    ASSERT_EQ(Run({"convert", Path("german.lng"), Path("de.xlf"), "--target-lang", "de"}).Code,
              kExitOk);
    // A language read from the file goes on to the next one.
    ASSERT_EQ(Run({"convert", Path("de.xlf"), Path("de.po")}).Code, kExitOk);
    EXPECT_THAT(Read("de.po"), HasSubstr("\"Language: de\\n\""));
    ASSERT_EQ(Run({"convert", Path("de.xlf"), Path("de2.xlf"), "--to", "xliff2"}).Code, kExitOk);
    EXPECT_THAT(Read("de2.xlf"), HasSubstr("trgLang=\"de\""));
    // The origin read from de.xlf stays german.lng instead of becoming the name of the file that
    // was read.
    EXPECT_THAT(Read("de2.xlf"), HasSubstr("original=\"german.lng\""));
}

TEST_F(XliffFormat, NotesTravelAsXliffNotes) {
    TCatalog catalog;
    TEntry& e = catalog.Set("fmMain", "a", "A");
    // A note with a line break must come back unchanged from both versions.
    e.Note = "Shown on the title bar\nkeep it short";
    for (int version : {1, 2}) {
        SCOPED_TRACE(version);
        const String file = Write("n.xlf", XliffText(catalog, version, {}, "n.xlf"));
        EXPECT_EQ(Shell("xmllint --noout " + file), 0) << Read("shell.log");
        EXPECT_EQ(ReadXliffFile(file).Find("fmMain", "a")->Note, e.Note);
    }
}

// Qt's lconvert (qt6-l10n-tools) between our files and its own: what is translated stays
// translated, what is to be reviewed stays so, and untranslated strings stay untranslated.
class XliffLconvert : public tooltest::ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        // Four entries with the language set to de: a finished translation, a fuzzy one, an empty
        // msgstr (untranslated), and a settings entry whose translation equals its source.
        Write("german.po",
              "msgid \"\"\nmsgstr \"\"\n\"Language: de\\n\"\n"
              "\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
              "msgctxt \"fmMain::laTitle.Caption\"\nmsgid \"Title\"\nmsgstr \"Titel\"\n\n"
              "#, fuzzy\nmsgctxt \"fmMain::btOk.Caption\"\nmsgid \"&OK\"\nmsgstr \"&Gut\"\n\n"
              "msgctxt \"fmMain::laOpen.Caption\"\nmsgid \"Open\"\nmsgstr \"\"\n\n"
              "msgctxt \"General Settings::BiDiMode\"\nmsgid \"0\"\nmsgstr \"0\"\n");
    }
    int Lconvert(const String& from, const String& to) const {
        // The converter's path comes from the XO_LCONVERT_PROGRAM macro, and its output goes to
        // shell.log through Shell.
        return Shell(String(XO_LCONVERT_PROGRAM) + " -i " + Path(from) + " -o " + Path(to));
    }
    // The states every round trip must keep: Titel finished, &Gut fuzzy, laOpen untranslated,
    // BiDiMode translated.
    void ExpectTheStrings(const TCatalog& catalog) const {
        ASSERT_EQ(catalog.Count(), 4u);
        const TEntry* title = catalog.Find("fmMain", "laTitle.Caption");
        EXPECT_EQ(title->Value, "Titel");
        EXPECT_TRUE(title->Translated && !title->Fuzzy);
        const TEntry* ok = catalog.Find("fmMain", "btOk.Caption");
        EXPECT_EQ(ok->Value, "&Gut");
        EXPECT_TRUE(ok->Translated && ok->Fuzzy);
        EXPECT_FALSE(catalog.Find("fmMain", "laOpen.Caption")->Translated);
        EXPECT_TRUE(catalog.Find("General Settings", "BiDiMode")->Translated);
    }
};

TEST_F(XliffLconvert, OurXliffThroughQtsToolsComesBackFinished) {
    // The chain runs PO, then our XLIFF, then lconvert's .ts, then lconvert's XLIFF, which is read
    // back.
    ASSERT_EQ(Run({"convert", Path("german.po"), Path("german.xlf")}).Code, kExitOk);
    ASSERT_EQ(Lconvert("german.xlf", "german.ts"), 0) << Read("shell.log");
    // Qt's own file marks only unfinished translations so.
    EXPECT_THAT(Read("german.ts"), Not(HasSubstr("<translation type=\"unfinished\">Titel")));
    ASSERT_EQ(Lconvert("german.ts", "back.xlf"), 0) << Read("shell.log");
    ExpectTheStrings(ReadXliffFile(Path("back.xlf")));
    const auto stats = Run({"stats", Path("german.po"), Path("back.xlf"), "--json"});
    // Compares the original PO with the file that came back, and expects one translated, one fuzzy
    // and one missing string.
    EXPECT_THAT(stats.Out, HasSubstr("\"translated\": 1, \"fuzzy\": 1, \"missing\": 1"));
}

TEST_F(XliffLconvert, QtsXliffOfOurPoFileReads) {
    // Here lconvert writes the XLIFF from our PO file, and our reader must read it.
    ASSERT_EQ(Lconvert("german.po", "qt.xlf"), 0) << Read("shell.log");
    const TCatalog catalog = ReadXliffFile(Path("qt.xlf"));
    ExpectTheStrings(catalog);
    EXPECT_EQ(catalog.Find("fmMain", "laTitle.Caption")->Source, "Title");
    // The fuzzy guess stays out of the language file unless asked for.
    ASSERT_EQ(Run({"convert", Path("qt.xlf"), Path("german.lng")}).Code, kExitOk);
    // Language files come out with CRLF line ends and an empty line after each section.
    EXPECT_EQ(Read("german.lng"), "[fmMain]\r\nlaTitle.Caption=\"Titel\"\r\n\r\n"
                                  "[General Settings]\r\nBiDiMode=\"0\"\r\n\r\n");
    // --include-fuzzy adds the fuzzy string in its place within its section.
    ASSERT_EQ(Run({"convert", Path("qt.xlf"), Path("fuzzy.lng"), "--include-fuzzy"}).Code, kExitOk);
    EXPECT_EQ(Read("fuzzy.lng"), "[fmMain]\r\nlaTitle.Caption=\"Titel\"\r\nbtOk.Caption=\"&Gut\"\r\n\r\n"
                                 "[General Settings]\r\nBiDiMode=\"0\"\r\n\r\n");
}

} // namespace
