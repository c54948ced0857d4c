// The desktop's default handler for web addresses, through Qt.
#include <QDesktopServices>
#include <QUrl>

#include "demos/common/MainF.h"

namespace xo {

std::function<void(const String& address)> OpenURL = [](const String& address) {
    QDesktopServices::openUrl(QUrl(QString::fromStdString(address)));
};

} // namespace xo
