#include "platform/Classes.h"

#include <gtest/gtest.h>

using namespace xo;

TEST(ComponentModel, Placeholder) {
    TOwned<TComponent> root(Create<TComponent>(nullptr));
    auto* child = Create<TComponent>(root.get());
    child->SetName("Button1");
    EXPECT_EQ(root->FindComponent("BUTTON1"), child);
}
