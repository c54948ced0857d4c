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
// OnLanguageChanged runs afterwards, as after a switch (the program's title follows).
//
// What is shown is never half a file:
// - A file that changes while it is being read (a notice about it, or another size, modification
//   time or inode afterwards) is read again after a quiet time; a file that is missing (between
//   a delete and the rename that brings its successor) waits for the next notice.
// - A suspect read is not shown at once. Editors that save in place truncate the file, then write
//   it, and the system tells of each step only after it is done: a read just after the truncation
//   finds an empty file, one in the middle of the write its first part, and neither need have
//   been told of yet. So a read is suspect when, against the last good read (the file as the
//   watcher reads it once more at the switch to the language, then at each reload), it is empty,
//   has fewer sections ("[...]" lines), or has less than half the bytes. A suspect file is looked
//   at again after ten quiet times, as for a writer that keeps the file open, and shown only if
//   it is then exactly as it was (same size, modification time and inode): a writer would have
//   changed it by then, so what stays is what the translator meant. A section cut, or most of a
//   file, thus shows ten quiet times later than other edits.
// - A file of more than MaxFileSize() bytes is refused before a byte of it is read: the reload
//   raises EXoLocalError "Language file %s is too large to reload (<size> bytes; at most <max>)"
//   once, the program goes on with what it shows, and the next change of the file is looked at
//   anew. Reading and parsing stay on the program's thread (as at a switch), so MaxFileSize is
//   what bounds how long a reload holds the event loop: the default 8 MiB, read twice (once to
//   judge it, once by the source) and parsed, took 66-77 ms on a loaded test machine, under half
//   the default quiet time. A real language file is a few hundred kilobytes.
//
// The folder of the file is watched (so that a file replaced by a rename is still seen). When the
// folder itself goes (deleted, renamed away), the watcher watches the nearest folder above it that
// still exists and takes up the folder again as soon as it is made anew, reading the file then.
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
// and moves its watch to the new file; it saves nothing and shows nothing itself. It changes
// nothing for a program that does not place one. Linux only (inotify).
#pragma once

#include "suite/XoLocal.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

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
    // completely and quiet for Debounce() ms). Returns True when it reloaded. Never waits. Errors
    // of the program's handlers (OnLanguageChanged, the localizers' events) pass through, as does
    // the EXoLocalError of a file over MaxFileSize; a file that cannot be read is tried again
    // later.
    bool ProcessChanges();
    // Milliseconds until a waiting reload is due (0: now), or -1 when none waits.
    int PendingTimeout() const;
    // Reopens the active language now, if no notice about its file arrives from the call until
    // the file is read (none waiting either), the file reads the same before and after, and it
    // is not suspect (see above); else False, and the reload waits for the next change or quiet
    // time. EXoLocalError, reading nothing, for a file over MaxFileSize.
    bool Reload();

    // The quiet time after the last change before the file is read (default 150 ms). A writer
    // that keeps the file open is waited for, up to ten times as long.
    int Debounce() const { return FDebounce; }
    void SetDebounce(int Milliseconds) { FDebounce = Milliseconds < 0 ? 0 : Milliseconds; }

    // The largest language file a reload reads, in bytes (default 8 MiB). Set in code.
    std::uint64_t MaxFileSize() const { return FMaxFileSize; }
    void SetMaxFileSize(std::uint64_t Bytes) { FMaxFileSize = Bytes; }

    // The file being watched (empty at the original language).
    const String& WatchedFile() const { return FFile; }

    // The time quiet times are measured by: steady_clock::now unless the program (or a test)
    // puts its own in place; an empty function puts the steady clock back.
    using TClock = std::chrono::steady_clock;
    using TTimeSource = std::function<TClock::time_point()>;
    void SetTimeSource(TTimeSource Now) { FNow = std::move(Now); }

    // Raised after a reload, with the watcher as Sender.
    TNotifyEvent OnReloaded;

private:
    // What tells one state of a file from another: a writer changes the size or the modification
    // time, a rename brings another inode.
    struct TFileState {
        std::uint64_t Device = 0;
        std::uint64_t Inode = 0;
        std::int64_t Size = 0;
        std::int64_t Modified = 0; // nanoseconds
        bool operator==(const TFileState&) const = default;
    };
    // What a read found, to tell a suspect read from the last good one.
    struct TShape {
        size_t Size = 0;
        size_t Sections = 0;
    };

    static std::optional<TFileState> StateOf(const String& File);
    static TShape ShapeOf(std::string_view Bytes);
    bool Suspect(const TShape& Read) const;
    TClock::time_point Now() const;
    void NoteChange();
    void ReadNotices();
    void Arm();
    void Disarm();
    void WatchFolder();
    void DropWatch(int& Watch);
    String ActiveFile() const;
    void ShowReloaded(TXoCustomLanguageSource* source);

    int FHandle = -1;
    int FWatch = -1;         // the file's folder
    int FAncestorWatch = -1; // while the folder is missing: the nearest folder above it
    String FDir;
    String FName;
    String FFile;
    int FDebounce = 150;
    std::uint64_t FMaxFileSize = 8u << 20;
    bool FPending = false;
    bool FWriterOpen = false;
    unsigned FChanges = 0; // notices that the file changed, ever
    TClock::time_point FLastChange;
    TTimeSource FNow;
    std::optional<TShape> FGood;             // the last good read of FFile
    std::optional<TFileState> FSuspectState; // a suspect read waiting for its second look
};

} // namespace xo
