#include "platform/Strings.h"

#include <gtest/gtest.h>

using namespace xo;

TEST(StringListValues, FirstMatchIgnoringCaseWriteAndDelete) {
    TStringList list;
    list.SetText("Alpha=1\nÄrger=2\nalpha=3\n");
    EXPECT_EQ(list.Values("ALPHA"), "1");
    EXPECT_EQ(list.Values("ärger"), "2");
    list.SetValues("alpha", "x");
    EXPECT_EQ(list.Strings(0), "alpha=x");
    list.SetValues("ALPHA", "");
    EXPECT_EQ(list.Values("alpha"), "3");
    list.SetValues("New", "n");
    EXPECT_EQ(list.Strings(list.Count() - 1), "New=n");
}

TEST(StringListCommaText, RoundTrip) {
    TStringList list;
    list.SetCommaText(R"(One,"Two words",Three)");
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Strings(1), "Two words");
    EXPECT_EQ(list.CommaText(), R"(One,"Two words",Three)");
}

TEST(StringListSort, LocaleAwareIgnoringCase) {
    TStringList list;
    list.SetCommaText("b,Ä,a,C");
    list.Sort();
    EXPECT_EQ(list.CommaText(), "a,Ä,b,C");
}
