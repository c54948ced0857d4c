#include "suite/XoLocalWatch.h"

#include "platform/SysUtils.h"
#include "suite/XoLocalUtils.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace xo {

XO_PUBLISH(TXoLanguageWatcher) {
    TXoLocalizerPublisher<TXoLanguageWatcher> x(p);
    x.About().Source().Version();
    p.Int("Debounce", &TXoLanguageWatcher::Debounce, &TXoLanguageWatcher::SetDebounce, 150);
}

namespace {

// A writer that keeps the file open is waited for this many quiet times before the file is read
// anyway.
constexpr int kOpenWriterFactor = 10;

constexpr std::uint32_t kFolderEvents = IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM |
                                        IN_CREATE | IN_DELETE | IN_ATTRIB | IN_DELETE_SELF |
                                        IN_MOVE_SELF | IN_ONLYDIR;
// Above a missing folder: whatever may bring it (or a folder on the way to it) back.
constexpr std::uint32_t kAncestorEvents =
    IN_CREATE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

bool IsFolder(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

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

std::optional<TXoLanguageWatcher::TFileState> TXoLanguageWatcher::StateOf(const String& File) {
    struct stat st {};
    if (::stat(File.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return std::nullopt;
    }
    return TFileState{st.st_dev, st.st_ino, st.st_size,
                      static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 +
                          st.st_mtim.tv_nsec};
}

// Sections are counted as the lines that begin with "[": the same count for the same file, which
// is all a comparison of two reads needs.
TXoLanguageWatcher::TShape TXoLanguageWatcher::ShapeOf(std::string_view Bytes) {
    TShape shape{Bytes.size(), 0};
    for (size_t at = Bytes.find('['); at != std::string_view::npos; at = Bytes.find('[', at + 1)) {
        if (at == 0 || Bytes[at - 1] == '\n' || Bytes[at - 1] == '\r') {
            ++shape.Sections;
        }
    }
    return shape;
}

bool TXoLanguageWatcher::Suspect(const TShape& Read) const {
    if (!FGood) {
        return Read.Size == 0;
    }
    return (Read.Size == 0 && FGood->Size != 0) || Read.Sections < FGood->Sections ||
           Read.Size * 2 < FGood->Size;
}

TXoLanguageWatcher::TClock::time_point TXoLanguageWatcher::Now() const {
    return FNow ? FNow() : TClock::now();
}

void TXoLanguageWatcher::NoteChange() {
    ++FChanges;
    FPending = true;
    FLastChange = Now();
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

void TXoLanguageWatcher::DropWatch(int& Watch) {
    if (Watch >= 0) {
        ::inotify_rm_watch(FHandle, Watch); // fails harmlessly for a watch the system dropped
    }
    Watch = -1;
}

void TXoLanguageWatcher::Disarm() {
    DropWatch(FWatch);
    DropWatch(FAncestorWatch);
    FDir.clear();
    FName.clear();
    FFile.clear();
    FPending = false;
    FWriterOpen = false;
    FGood.reset();
    FSuspectState.reset();
}

// Watches FDir, or, while it is missing, the nearest folder above it that exists: a notice there
// brings the next call. A folder made between the look and the watch sends no notice, so each step
// looks again below the folder it has just watched (each step a folder deeper, so a path's depth
// bounds the steps but for folders made and removed meanwhile).
void TXoLanguageWatcher::WatchFolder() {
    const std::filesystem::path dir(FDir);
    for (int step = 0; step < 256; ++step) {
        FWatch = ::inotify_add_watch(FHandle, FDir.c_str(), kFolderEvents);
        if (FWatch >= 0) {
            DropWatch(FAncestorWatch);
            return;
        }
        if (errno != ENOENT && errno != ENOTDIR) {
            DropWatch(FAncestorWatch); // refused (no permission): tried again at the next call
            return;
        }
        std::filesystem::path above = dir.parent_path();
        std::filesystem::path below = dir;
        while (!above.empty() && above != above.root_path() && !IsFolder(above)) {
            below = above;
            above = above.parent_path();
        }
        const int watch =
            ::inotify_add_watch(FHandle, above.empty() ? "." : above.c_str(), kAncestorEvents);
        if (watch != FAncestorWatch) {
            DropWatch(FAncestorWatch); // (the same folder answers the same watch)
        }
        FAncestorWatch = watch;
        if (watch < 0 || !IsFolder(below)) {
            return;
        }
    }
}

void TXoLanguageWatcher::Arm() {
    const String file = ActiveFile();
    if (file == FFile && (file.empty() || FWatch >= 0 || FAncestorWatch >= 0)) {
        return;
    }
    if (file != FFile) {
        Disarm();
        if (file.empty()) {
            return;
        }
        const std::filesystem::path path(file);
        FFile = file;
        FDir = path.parent_path().string();
        FName = path.filename().string();
        // What the source has just read: the measure of the next reads.
        try {
            FGood = ShapeOf(ReadBinaryFile(FFile, FMaxFileSize));
        } catch (const Exception&) {
            FGood.reset();
        }
    }
    WatchFolder();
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
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - Now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

void TXoLanguageWatcher::ReadNotices() {
    alignas(inotify_event) std::array<char, 8192> buffer{};
    bool folderGone = false;
    bool aboveChanged = false;
    for (;;) {
        const ssize_t length = ::read(FHandle, buffer.data(), buffer.size());
        if (length <= 0) {
            break; // EAGAIN: nothing more for now
        }
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if ((event->mask & IN_Q_OVERFLOW) != 0) {
                NoteChange(); // notices were lost: read the file to be sure
                continue;
            }
            if (event->wd >= 0 && event->wd == FAncestorWatch) {
                aboveChanged = true;
                continue;
            }
            if (event->wd < 0 || event->wd != FWatch) {
                continue;
            }
            if ((event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) != 0) {
                folderGone = true;
                continue;
            }
            if (event->len == 0 || FName != event->name) {
                continue;
            }
            if ((event->mask & (IN_MODIFY | IN_CREATE)) != 0) {
                FWriterOpen = true;
            }
            if ((event->mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) != 0) {
                FWriterOpen = false;
            }
            NoteChange();
        }
    }
    if (folderGone) {
        DropWatch(FWatch); // a folder renamed away would otherwise still be followed
    }
    if ((folderGone || aboveChanged) && FWatch < 0 && !FFile.empty()) {
        WatchFolder();
        if (FWatch >= 0) {
            NoteChange(); // the file may have come with its folder, unseen
        }
    }
}

bool TXoLanguageWatcher::ProcessChanges() {
    Arm();
    ReadNotices();
    if (FPending && PendingTimeout() == 0) {
        if (Reload()) {
            return true;
        }
        if (FPending) {
            FLastChange = Now(); // not readable as a whole yet: once more after a quiet time
        }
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
    // A notice about the file from now until the read is done means a writer is at work: what was
    // read may be its first part. Notices are looked at before the read too, since a writer may
    // have started between the caller's last look and this one.
    const unsigned changes = FChanges;
    auto quiet = [&] {
        ReadNotices();
        return FChanges == changes;
    };
    if (!quiet()) {
        return false;
    }
    const std::optional<TFileState> before = StateOf(file);
    if (!before) {
        FPending = false; // between a delete and the rename that brings the new file
        return false;
    }
    if (static_cast<std::uint64_t>(before->Size) > FMaxFileSize) {
        FPending = false;
        FWriterOpen = false;
        throw EXoLocalError("Language file %s is too large to reload (%s bytes; at most %s)", file,
                            std::to_string(before->Size), std::to_string(FMaxFileSize));
    }
    TShape read;
    try {
        read = ShapeOf(ReadBinaryFile(file, FMaxFileSize));
    } catch (const Exception&) {
        return false; // grown past the limit while read: refused at the next look
    }
    if (!quiet()) {
        return false;
    }
    if (Suspect(read) && FSuspectState != before) {
        FSuspectState = before; // shown if it is still so after the time a writer is given
        FWriterOpen = true;
        return false;
    }
    try {
        source->CloseLanguage();
        source->OpenLanguage();
    } catch (const Exception&) {
        return false;
    }
    if (StateOf(file) != before || !quiet()) {
        return false; // changed while it was read: what was read may be half of it
    }
    FPending = false;
    FWriterOpen = false;
    FSuspectState.reset();
    if (file == FFile) {
        FGood = read;
    }
    ShowReloaded(source);
    return true;
}

void TXoLanguageWatcher::ShowReloaded(TXoCustomLanguageSource* source) {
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
    }
    // A path the edited file no longer holds gets its designed text back in the pass itself, as
    // at every switch between languages.
    source->Localize();
    source->LanguageChanged();
    if (OnReloaded) {
        OnReloaded(this);
    }
}

} // namespace xo
