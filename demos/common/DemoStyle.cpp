// The demonstration programs' look beyond their forms.
#include <QApplication>

#include "demos/common/MainF.h"

namespace xo {

void ApplyDemoStyle() {
    // The selected tab in white, raised, with a coloured edge on top; the others sunk and grey.
    qApp->setStyleSheet(QStringLiteral(
        "QTabBar::tab { background: #dcd9d2; color: #303030; border: 1px solid #9a9a9a;"
        " margin-top: 3px; }"
        "QTabBar::tab:selected { background: #ffffff; color: #000000; border-color: #8c8c8c;"
        " border-top: 3px solid #2f5f9e; border-bottom-color: #ffffff; margin-top: 0px; }"));
}

} // namespace xo
