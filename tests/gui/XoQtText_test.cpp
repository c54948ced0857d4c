// The localizer's text conversion against Qt's own converters: every length up to 40 (past two
// blocks of sixteen characters and every tail), all ASCII and with a character beyond ASCII, or a
// byte or unit that is not valid, at each position.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gui/XoQtText.h"

namespace xo::qttext {
namespace {

constexpr int kLongest = 40;

// ASCII filler that runs through the whole range, the control characters and DEL included.
char AsciiAt(int i) {
    return static_cast<char>((i * 37 + 1) % 0x80);
}

std::string AsciiText(int length) {
    std::string text;
    for (int i = 0; i < length; ++i) {
        text += AsciiAt(i);
    }
    return text;
}

// What goes into a UTF-8 text at a position: characters of one to four bytes, and bytes that are
// not UTF-8 (a continuation byte alone, a byte UTF-8 never uses, a sequence cut short).
const std::vector<std::string> kUtf8Inserts = {
    "\xC2\x80",         // U+0080, the first character beyond ASCII
    "\xC3\xA9",         // é
    "\xD0\x96",         // Cyrillic Ж
    "\xD8\xB9",         // Arabic ع
    "\xE2\x82\xAC",     // €
    "\xF0\x9F\x98\x80", // a character beyond the BMP (a surrogate pair in UTF-16)
    "\x80",             // a continuation byte alone
    "\xFF",             // never in UTF-8
    "\xE2\x82",         // a sequence cut short
};

// What goes into a UTF-16 text at a position, with the UTF-8 it must give: the ends of the range
// one byte holds (0x80 and 0x100, whose low byte has no bit beyond ASCII), characters of Latin-1
// made by Qt's Latin-1 converter, Cyrillic, Arabic, a surrogate pair, each as Qt's toUtf8 encodes
// it; lone surrogates, which become the replacement character.
std::vector<std::pair<QString, std::string>> Utf16Inserts() {
    std::vector<std::pair<QString, std::string>> inserts;
    for (const QString& valid : {QString(QChar(0x0080)), QString(QChar(0x0100)),
                                 QString::fromLatin1("\xE9"), QString::fromLatin1("\xFF"),
                                 QString(QChar(0x0416)), QString(QChar(0x0639)),
                                 QString(QChar(0xFF80)), QString::fromUtf8("\xF0\x9F\x98\x80")}) {
        inserts.emplace_back(valid, valid.toUtf8().toStdString());
    }
    inserts.emplace_back(QString(QChar(0xD800)), "\xEF\xBF\xBD");
    inserts.emplace_back(QString(QChar(0xDC00)), "\xEF\xBF\xBD");
    return inserts;
}

// The text with insert written over it from position on (it grows when insert runs past its end).
QString WithInsert(const QString& text, int position, const QString& insert) {
    return text.left(position) + insert + text.mid(position + insert.size());
}

std::string WithInsert(const std::string& text, int position, const std::string& insert) {
    std::string out = text.substr(0, static_cast<size_t>(position)) + insert;
    if (static_cast<size_t>(position) + insert.size() < text.size()) {
        out += text.substr(static_cast<size_t>(position) + insert.size());
    }
    return out;
}

// ToQ reads text from a heap block of exactly its size, so that the address sanitizer sees a read
// past its end.
QString ToQExact(const std::string& text) {
    auto block = std::make_unique<char[]>(text.size() + (text.empty() ? 1 : 0));
    std::copy(text.begin(), text.end(), block.get());
    return ToQ(std::string_view(block.get(), text.size()));
}

void ExpectToQAsQt(const std::string& text) {
    const QString expected = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    ASSERT_EQ(ToQExact(text), expected) << "length " << text.size();
}

// AppendUtf8 appends utf8 to what out holds already, and says whether text was ASCII.
void ExpectAppend(const QString& text, const std::string& utf8) {
    bool ascii = true;
    for (QChar c : text) {
        ascii = ascii && c.unicode() < 0x80;
    }
    String out = "held ";
    ASSERT_EQ(AppendUtf8(out, text), ascii) << "length " << text.size();
    ASSERT_EQ(out, "held " + utf8) << "length " << text.size();
    ASSERT_EQ(FromQ(text), utf8) << "length " << text.size();
}

TEST(XoQtText, ToQIsQtsUtf8Decoder) {
    for (int length = 0; length <= kLongest; ++length) {
        const std::string ascii = AsciiText(length);
        ExpectToQAsQt(ascii);
        for (int position = 0; position < length; ++position) {
            for (const std::string& insert : kUtf8Inserts) {
                SCOPED_TRACE(testing::Message() << "position " << position << ", insert of "
                                                << insert.size() << " bytes");
                ExpectToQAsQt(WithInsert(ascii, position, insert));
            }
        }
    }
}

TEST(XoQtText, AppendUtf8AndFromQAreQtsUtf8Encoder) {
    const auto inserts = Utf16Inserts();
    for (int length = 0; length <= kLongest; ++length) {
        const std::string bytes = AsciiText(length);
        const QString ascii = QString::fromLatin1(bytes.data(), length);
        ExpectAppend(ascii, bytes);
        for (int position = 0; position < length; ++position) {
            for (const auto& [insert, utf8] : inserts) {
                SCOPED_TRACE(testing::Message()
                             << "position " << position << ", insert U+" << std::hex
                             << static_cast<int>(insert.front().unicode()));
                // The units around the insert are ASCII, one byte each.
                const auto after = static_cast<size_t>(position + insert.size());
                ExpectAppend(WithInsert(ascii, position, insert),
                             bytes.substr(0, static_cast<size_t>(position)) + utf8 +
                                 (after < bytes.size() ? bytes.substr(after) : std::string()));
            }
        }
    }
}

TEST(XoQtText, ListsTravelAsOneCommaText) {
    const QStringList items{"One", "Two words", "Grün, \"quoted\""};
    EXPECT_EQ(SplitComma(JoinComma(items)), items);
    EXPECT_EQ(JoinComma(items), "One,\"Two words\",\"Grün, \"\"quoted\"\"\"");
}

} // namespace
} // namespace xo::qttext

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
