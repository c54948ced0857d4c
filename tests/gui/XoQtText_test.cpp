// The Qt window localizer's text conversion against Qt's own converters: every length up to 40,
// ASCII alone and with a character beyond ASCII at each position, so that every split between the
// wide fast path, its tail and the fallback is met.
#include "gui/XoQtText.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <string>

namespace xo::qttext {
namespace {

// length ASCII letters, with `other` (UTF-8) in place of the letter at position at (none: -1).
std::string TextOf(int length, int at, const std::string& other) {
    std::string text;
    for (int i = 0; i < length; ++i) {
        text += i == at ? other : std::string(1, static_cast<char>('a' + i % 26));
    }
    return text;
}

TEST(XoQtText, ConvertsAsQtDoesAtEveryLengthAndPosition) {
    // Two, three and four bytes in UTF-8; the last one a surrogate pair in UTF-16.
    for (const std::string other : {"\xC3\xA9", "\xD0\xB6", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"}) {
        for (int length = 0; length <= 40; ++length) {
            for (int at = -1; at < length; ++at) {
                const std::string utf8 = TextOf(length, at, other);
                const QString expected = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
                EXPECT_EQ(ToQ(utf8), expected) << length << ' ' << at;
                String out = "x";
                EXPECT_EQ(AppendUtf8(out, expected), at < 0) << length << ' ' << at;
                EXPECT_EQ(out, "x" + expected.toStdString()) << length << ' ' << at;
                EXPECT_EQ(FromQ(expected), utf8) << length << ' ' << at;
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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
