#include "platform/Collections.h"

#include <gtest/gtest.h>

using namespace xo;

TEST(Collection, AddDeleteItems) {
    TTypedCollection<TCollectionItem> c(nullptr);
    int changes = 0;
    c.OnChange = [&](TObject*) { ++changes; };
    c.Add();
    c.Add();
    EXPECT_EQ(c.Count(), 2);
    EXPECT_EQ(c.Items(1)->Index(), 1);
    c.Delete(0);
    EXPECT_EQ(c.Count(), 1);
    EXPECT_THROW(c.Items(1), EListError);
    EXPECT_EQ(changes, 3);
}
