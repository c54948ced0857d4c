#include "suite/XoLocalWatch.h"

#include "suite/XoFormLocal.h"
#include "suite/XoLocalUtils.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

namespace xo {

XO_PUBLISH(TXoLanguageWatcher) {
    TXoLocalizerPublisher<TXoLanguageWatcher> x(p);
    x.About().Source().Version();
    p.Int("Debounce", &TXoLanguageWatcher::Debounce, &TXoLanguageWatcher::SetDebounce, 150);
}

namespace {

// What tells one state of a file from another: a writer changes the size or the modification
// time, a rename brings another inode.
struct TFileState {
    dev_t Device;
    ino_t Inode;
    off_t Size;
    std::int64_t Modified; // nanoseconds
    bool operator==(const TFileState&) const = default;
};

std::optional<TFileState> StateOf(const String& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return std::nullopt;
    }
    return TFileState{st.st_dev, st.st_ino, st.st_size,
                      static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 +
                          st.st_mtim.tv_nsec};
}

// A writer that keeps the file open is waited for this many quiet times before the file is read
// anyway.
constexpr int kOpenWriterFactor = 10;

} // namespace

TXoLanguageWatcher::TXoLanguageWatcher(TComponent* AOwner)
    : TXoCustomLocalizer(AOwner) {
    FHandle = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (FHandle < 0) {
        throw EXoLocalError("Cannot watch language files: %s", String(std::strerror(errno)));
    }
}

TXoLanguageWatcher::~TXoLanguageWatcher() {
    ::close(FHandle);
}

String TXoLanguageWatcher::ActiveFile() const {
    TXoCustomLanguageSource* source = Source();
    if (source == nullptr || source->ActiveLanguage() < 0 ||
        source->ActiveLanguage() >= source->Languages()->Count()) {
        return String();
    }
    const int index = source->ActiveLanguage();
    String name;
    if (auto* file = dynamic_cast<TXoFileLanguageSource*>(source)) {
        name = file->GetLanguageFile(index);
    } else {
        name = source->GetLanguageValue(index);
    }
    if (name.empty()) {
        return String();
    }
    std::error_code error;
    const std::filesystem::path path =
        std::filesystem::absolute(std::filesystem::path(NormalizePath(name)), error);
    return error ? String() : path.lexically_normal().string();
}

void TXoLanguageWatcher::Disarm() {
    if (FWatch >= 0) {
        ::inotify_rm_watch(FHandle, FWatch);
    }
    FWatch = -1;
    FDir.clear();
    FName.clear();
    FFile.clear();
    FPending = false;
    FWriterOpen = false;
}

// The folder is watched rather than the file, so that a file replaced by a rename (how most
// editors save) is still seen.
void TXoLanguageWatcher::Arm() {
    const String file = ActiveFile();
    if (file == FFile && (file.empty() || FWatch >= 0)) {
        return;
    }
    Disarm();
    if (file.empty()) {
        return;
    }
    const std::filesystem::path path(file);
    FFile = file;
    FDir = path.parent_path().string();
    FName = path.filename().string();
    FWatch = ::inotify_add_watch(FHandle, FDir.c_str(),
                                 IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM |
                                     IN_CREATE | IN_DELETE | IN_ATTRIB);
    // A folder that does not exist (yet) is tried again at the next call.
}

void TXoLanguageWatcher::Localize() {
    Arm();
}

int TXoLanguageWatcher::PendingTimeout() const {
    if (!FPending) {
        return -1;
    }
    const int wait = FWriterOpen ? FDebounce * kOpenWriterFactor : FDebounce;
    const auto due = FLastChange + std::chrono::milliseconds(wait);
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(due - TClock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

bool TXoLanguageWatcher::ProcessChanges() {
    Arm();
    alignas(inotify_event) std::array<char, 8192> buffer{};
    for (;;) {
        const ssize_t length = ::read(FHandle, buffer.data(), buffer.size());
        if (length <= 0) {
            break; // EAGAIN: nothing more for now
        }
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if ((event->mask & IN_Q_OVERFLOW) != 0) {
                FPending = true; // events were lost: read the file to be sure
                FLastChange = TClock::now();
                continue;
            }
            if (event->wd != FWatch || event->len == 0 || FName != event->name) {
                continue;
            }
            if ((event->mask & (IN_MODIFY | IN_CREATE)) != 0) {
                FWriterOpen = true;
            }
            if ((event->mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) != 0) {
                FWriterOpen = false;
            }
            FPending = true;
            FLastChange = TClock::now();
        }
    }
    if (FPending && PendingTimeout() == 0) {
        if (Reload()) {
            return true;
        }
        FLastChange = TClock::now(); // not readable as a whole yet: once more after a quiet time
    }
    return false;
}

bool TXoLanguageWatcher::Reload() {
    TXoCustomLanguageSource* source = Source();
    const String file = ActiveFile();
    if (source == nullptr || file.empty()) {
        FPending = false;
        return false;
    }
    const std::optional<TFileState> before = StateOf(file);
    if (!before) {
        return false; // between a delete and the rename that brings the new file
    }
    try {
        source->CloseLanguage();
        source->OpenLanguage();
    } catch (const Exception&) {
        return false;
    }
    if (StateOf(file) != before) {
        return false; // changed while it was read: what was read may be half of it
    }
    FPending = false;
    FWriterOpen = false;

    const int language = source->ActiveLanguage();
    std::vector<TXoCustomLocalizer*> localizers;
    for (int i = 0; i < source->LocalizerCount(); ++i) {
        localizers.push_back(source->Localizers(i));
    }
    for (TXoCustomLocalizer* localizer : localizers) {
        if (localizer == this) {
            continue;
        }
        bool allow = true;
        localizer->LanguageChanging(language, allow);
        // The designed texts come back first, from a copy of the buffer that is then put back:
        // the buffer stays what "Original" restores.
        if (auto* form = dynamic_cast<TXoFormLocalizer*>(localizer)) {
            TOwned<TStringList> originals = MakeOwned<TStringList>();
            originals->Assign(form->Originals());
            form->LoadAllFromBuffer();
            form->SetOriginals(originals.get());
        }
    }
    source->Localize();
    source->LanguageChanged();
    if (OnReloaded) {
        OnReloaded(this);
    }
    return true;
}

} // namespace xo
