// Live reload: a component a program places next to its language source so that a translator's
// edit of the active language's file shows in the running program at once.
//
// The watcher follows the file of the source's active language (GetLanguageFile of a file source,
// the language's value for other sources) through the operating system's file notifications. When
// the file has been written completely (closed by its writer, or put in place by a rename) and has
// then stayed unchanged for Debounce() milliseconds, the watcher reopens the language and every
// bound localizer shows the edited text: form localizers first restore the designed texts (so a
// string the translator removed shows its original again), keeping their buffer of originals as it
// was, so that switching to the original language still restores the designed texts. The source's
// OnLanguageChanged runs afterwards, as after a switch (the program's title follows). A file that
// changes while it is being read, or is missing for a moment, is read again later: a half-written
// file is never shown.
//
// Nothing happens by itself: the program's event loop waits on Handle() for reading and calls
// ProcessChanges() when it is readable, and also once PendingTimeout() milliseconds have passed
// while a reload waits (the quiet time). With Qt:
//
//     QSocketNotifier notifier(watcher->Handle(), QSocketNotifier::Read);
//     QTimer timer;
//     timer.setSingleShot(true);
//     auto process = [&] {
//         watcher->ProcessChanges();
//         if (int ms = watcher->PendingTimeout(); ms >= 0) timer.start(ms);
//     };
//     QObject::connect(&notifier, &QSocketNotifier::activated, process);
//     QObject::connect(&timer, &QTimer::timeout, process);
//
// A plain poll() loop does the same with poll(Handle(), PendingTimeout()).
//
// The watcher is a localizer of the source (Source, SetSource): it learns of every language switch
// and moves its watch to the new file; it saves nothing and shows nothing itself. It changes nothing
// for a program that does not place one. Linux only (inotify).
#pragma once

#include "suite/XoLocal.h"

#include <chrono>

namespace xo {

class TXoLanguageWatcher : public TXoCustomLocalizer {
    XO_CLASS(TXoLanguageWatcher, TXoCustomLocalizer)

    // Opens the notification descriptor. EXoLocalError when the system refuses one (too many
    // open).
    explicit TXoLanguageWatcher(TComponent* AOwner);
    ~TXoLanguageWatcher() override;

    // Moves the watch to the file of the source's active language (none at the original language).
    void Localize() override;

    // The descriptor the event loop waits on for reading; valid for the watcher's lifetime.
    int Handle() const { return FHandle; }
    // Reads the pending notifications and reloads when the active language's file is due (written
    // completely and quiet for Debounce() ms). Returns True when it reloaded. Never blocks. Errors
    // of the program's handlers (OnLanguageChanged, the localizers' events) pass through; a file
    // that cannot be read is tried again later.
    bool ProcessChanges();
    // Milliseconds until a waiting reload is due (0: now), or -1 when none waits.
    int PendingTimeout() const;
    // Reopens the active language now, if its file reads the same before and after (else False,
    // and the reload waits for the next change or quiet time).
    bool Reload();

    // The quiet time after the last change before the file is read (default 150 ms). A writer
    // that keeps the file open is waited for, up to ten times as long.
    int Debounce() const { return FDebounce; }
    void SetDebounce(int Milliseconds) { FDebounce = Milliseconds < 0 ? 0 : Milliseconds; }

    // The file being watched (empty at the original language).
    const String& WatchedFile() const { return FFile; }

    // Raised after a reload, with the watcher as Sender.
    TNotifyEvent OnReloaded;

private:
    using TClock = std::chrono::steady_clock;

    void Arm();
    void Disarm();
    String ActiveFile() const;

    int FHandle = -1;
    int FWatch = -1;
    String FDir;
    String FName;
    String FFile;
    int FDebounce = 150;
    bool FPending = false;
    bool FWriterOpen = false;
    TClock::time_point FLastChange;
};

} // namespace xo
