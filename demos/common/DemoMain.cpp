// The program entry of each demonstration program: a real window through Qt.
#include "demos/common/MainF.h"
#include "gui/QtView.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

int main(int argc, char** argv) {
    xo::gui::TQtView view(argc, argv);
    const xo::String icon = xo::MainIcon();
    QPixmap pixmap;
    pixmap.loadFromData(reinterpret_cast<const uchar*>(icon.data()), static_cast<uint>(icon.size()));
    QApplication::setWindowIcon(QIcon(pixmap));
    xo::ApplyDemoStyle();
    xo::RunDemo();
    return 0;
}
