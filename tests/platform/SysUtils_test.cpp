#include "platform/SysUtils.h"

#include <gtest/gtest.h>

using namespace xo;

TEST(AnsiText, CompareAndSame) {
    EXPECT_EQ(AnsiCompareText("apple", "APPLE"), 0);
    EXPECT_LT(AnsiCompareText("apple", "Banana"), 0);
    EXPECT_TRUE(AnsiSameText("ÄRGER", "ärger"));
    EXPECT_TRUE(AnsiSameText("STRASSE", "straße"));
    EXPECT_FALSE(AnsiSameText("\xff", "\xfe"));
}

TEST(QuotedText, RoundTrip) {
    EXPECT_EQ(AnsiQuotedStr("a'b", '\''), "'a''b'");
    EXPECT_EQ(AnsiExtractQuotedStr("'a''b' rest", '\''), "a'b");
}

TEST(AtomicWrite, MissingFolder) {
    EXPECT_THROW(WriteFileAtomic("/tmp/xo_smoke/none/x.txt", "x"), EFCreateError);
    WriteFileAtomic("/tmp/xo_smoke/x.txt", "hello");
    EXPECT_EQ(ReadFileBytes("/tmp/xo_smoke/x.txt"), "hello");
}
