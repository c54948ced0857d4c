// The localizer's text conversion against Qt's own converters: every length up to 40 (past two
// vector blocks of either direction and every tail), all ASCII and with a character beyond ASCII,
// or a byte that is not UTF-8, at each position. The same source is built a second time with the
// vector loops left out (XoQtText_scalar_test), so that both paths are held to Qt's results.
#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gui/XoQtText.h"

namespace xo {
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

// What goes into a UTF-16 text at a position: the ends of the ranges the vector test separates
// (0x80 and 0x100 have no bit in common with ASCII's top bit in their low byte), characters of
// Latin-1 made by Qt's Latin-1 converter, Cyrillic, Arabic, a surrogate pair, lone surrogates.
std::vector<QString> Utf16Inserts() {
    return {
        QString(QChar(0x0080)),
        QString(QChar(0x0100)),
        QString::fromLatin1("\xE9"),
        QString::fromLatin1("\xFF"),
        QString(QChar(0x0416)),
        QString(QChar(0x0639)),
        QString(QChar(0xFF80)),
        QString::fromUtf8("\xF0\x9F\x98\x80"),
        QString(QChar(0xD800)),
        QString(QChar(0xDC00)),
    };
}

// The text with insert written over it from position on (it grows when insert runs past its end).
template <class Text>
Text WithInsert(Text text, int position, const Text& insert) {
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

// AppendUtf8 appends to what out holds already, and says whether text was ASCII.
void ExpectAppendAsQt(const QString& text) {
    const std::string utf8 = text.toUtf8().toStdString();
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
    const std::vector<QString> inserts = Utf16Inserts();
    for (int length = 0; length <= kLongest; ++length) {
        const std::string bytes = AsciiText(length);
        const QString ascii = QString::fromLatin1(bytes.data(), length);
        ExpectAppendAsQt(ascii);
        for (int position = 0; position < length; ++position) {
            for (const QString& insert : inserts) {
                SCOPED_TRACE(testing::Message() << "position " << position << ", insert U+"
                                                << std::hex << static_cast<int>(insert.front().unicode()));
                ExpectAppendAsQt(WithInsert(ascii, position, insert));
            }
        }
    }
}

} // namespace
} // namespace xo

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
