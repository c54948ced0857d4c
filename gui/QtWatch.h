// Live reload in a Qt program: connects a language watcher (TXoLanguageWatcher) to Qt's event loop,
// so that a translator's edit of the active language's file shows in the program's windows.
//
//     auto source = xo::MakeOwned<xo::TXoLanguageSource>(nullptr);   // as the window's localizer
//     auto* watcher = xo::Create<xo::TXoLanguageWatcher>(source.get());
//     watcher->SetSource(source.get());
//     xo::gui::WatchLanguageFiles(watcher);
//
// The loop then waits on the watcher's descriptor and calls ProcessChanges when it is readable and
// again when a waiting reload's quiet time (PendingTimeout) is over. Errors that the program's
// handlers raise during a reload, and the refusal of a language file too large to reload, go to
// Application()->HandleException, as errors of a widget's action do; Qt never sees them, and the
// loop goes on.
#pragma once

namespace xo {
class TXoLanguageWatcher;
} // namespace xo

namespace xo::gui {

// Call once, with the QApplication made (TQtView makes it). The connection is a component owned by
// the watcher: it goes when the watcher goes, before the watcher's descriptor closes. A second call
// for the same watcher does nothing; a null watcher does nothing.
void WatchLanguageFiles(TXoLanguageWatcher* watcher);

} // namespace xo::gui
