#include "gui/QtWatch.h"

#include "platform/Forms.h"
#include "suite/XoLocalWatch.h"

#include <QSocketNotifier>
#include <QTimer>

#include <memory>

namespace xo::gui {

// The notifier and the timer of one watcher; owned by the watcher.
class TQtWatchLink : public TComponent {
    XO_CLASS(TQtWatchLink, TComponent)

    explicit TQtWatchLink(TComponent* owner)
        : TComponent(owner), FWatcher(dynamic_cast<TXoLanguageWatcher*>(owner)) {
        FNotifier = std::make_unique<QSocketNotifier>(FWatcher->Handle(), QSocketNotifier::Read);
        FTimer.setSingleShot(true);
        QObject::connect(FNotifier.get(), &QSocketNotifier::activated, [this] { Process(); });
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Process(); });
    }

private:
    void Process() {
        try {
            FWatcher->ProcessChanges();
        } catch (...) {
            Application()->HandleException(FWatcher);
        }
        // A reload that waits for its quiet time (or for a file caught half-written) comes back
        // here when the time is over, also when the file sends no further notice.
        if (const int ms = FWatcher->PendingTimeout(); ms >= 0) {
            FTimer.start(ms);
        } else {
            FTimer.stop();
        }
    }

    TXoLanguageWatcher* FWatcher;
    std::unique_ptr<QSocketNotifier> FNotifier;
    QTimer FTimer;
};

XO_PUBLISH(TQtWatchLink) {}

void WatchLanguageFiles(TXoLanguageWatcher* watcher) {
    if (watcher == nullptr) {
        return;
    }
    for (int i = 0; i < watcher->ComponentCount(); ++i) {
        if (dynamic_cast<TQtWatchLink*>(watcher->Components(i)) != nullptr) {
            return;
        }
    }
    Create<TQtWatchLink>(watcher);
}

} // namespace xo::gui
