// What the tests that show real windows share: their main, and the user's ways into a widget that
// QTest has no call for.
#pragma once

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QTest>
#include <QToolButton>
#include <QWidget>

#include "gui/QtView.h"
#include "platform/Classes.h"

namespace xo::gui {

// The component of that name that owner owns, as a T; a test failure when there is none.
template <class T>
T* Owned(const TComponent* owner, const char* name) {
    auto* found = dynamic_cast<T*>(owner->FindComponent(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Clicks the arrow of a drop-down tool button, which opens its menu.
inline void ClickDropDownArrow(QToolButton* button) {
    QStyleOptionToolButton option;
    option.initFrom(button);
    option.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
    option.features = QStyleOptionToolButton::MenuButtonPopup | QStyleOptionToolButton::HasMenu;
    const QRect arrow = button->style()->subControlRect(QStyle::CC_ToolButton, &option,
                                                        QStyle::SC_ToolButtonMenu, button);
    QTest::mouseClick(button, Qt::LeftButton, {}, arrow.center());
}

// The text of `window`'s title bar as a desktop shows it. Qt's platform windows add " — " and the
// application's display name to a title that does not end with it, when a program has set a
// display name (which is then not the application's name, unless set to it); an empty title shows
// the application's name.
inline QString TitleBar(const QWidget& window) {
    QString title = window.windowTitle();
    const QString display = QGuiApplication::applicationDisplayName();
    if (display != QCoreApplication::applicationName() && !title.endsWith(display)) {
        if (!title.isEmpty()) {
            title += QString::fromUtf8(" \u2014 ");
        }
        return title + display;
    }
    return title.isEmpty() ? QCoreApplication::applicationName() : title;
}

// Runs the tests with Qt's view attached (view points to it meanwhile); listing them needs none.
inline int RunTestsWithView(int argc, char** argv, TQtView*& view) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) {
        return RUN_ALL_TESTS();
    }
    TQtView attached(argc, argv);
    view = &attached;
    const int result = RUN_ALL_TESTS();
    view = nullptr;
    return result;
}

} // namespace xo::gui
