// The main of a GUI test program: listing the tests needs no Qt; running them makes the view (and
// with it the QApplication) that every test of the program reads its widgets from.
#pragma once

#include "gui/QtView.h"

#include <gtest/gtest.h>

namespace xo::test {

inline int RunWithQtView(int argc, char** argv, gui::TQtView*& view) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) {
        return RUN_ALL_TESTS();
    }
    gui::TQtView qt(argc, argv);
    view = &qt;
    const int result = RUN_ALL_TESTS();
    view = nullptr;
    return result;
}

} // namespace xo::test
