// File systems for tests: put in place for a scope, they make the platform's file routines meet
// the failures that real file systems produce only for some users or on a full disk, so that the
// tests of those failures run as any user, root included.
#pragma once

#include "platform/SysUtils.h"

#include <cerrno>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace xo::test {

// Honours the owner's permission bits as they stop an ordinary user who owns the files: a file
// without the read bit cannot be opened, a folder without the write bit takes no new entry, a file
// without the write bit is not writable. Root is stopped by none of these on a real file system.
class TOrdinaryUserFileSystem : public TFileSystemWrapper {
public:
    int Access(const String& path, int mode) override {
        if (int error = Denied(path, mode)) {
            return error;
        }
        return TFileSystemWrapper::Access(path, mode);
    }
    int OpenForReading(const String& path, std::unique_ptr<TReadableFile>& file) override {
        if (int error = Denied(path, R_OK)) {
            return error;
        }
        return TFileSystemWrapper::OpenForReading(path, file);
    }
    int CreateTemporary(const String& folder, String& path,
                        std::unique_ptr<TWritableFile>& file) override {
        if (int error = Denied(folder.empty() ? "." : folder, W_OK)) {
            return error;
        }
        return TFileSystemWrapper::CreateTemporary(folder, path, file);
    }
    int Rename(const String& from, const String& to) override {
        if (int error = Denied(FolderOf(to), W_OK)) {
            return error;
        }
        return TFileSystemWrapper::Rename(from, to);
    }
    int Remove(const String& path) override {
        if (int error = Denied(FolderOf(path), W_OK)) {
            return error;
        }
        return TFileSystemWrapper::Remove(path);
    }

private:
    static String FolderOf(const String& path) {
        size_t slash = path.rfind('/');
        return slash == String::npos ? String(".") : path.substr(0, slash == 0 ? 1 : slash);
    }
    int Denied(const String& path, int mode) {
        TFileStatus status;
        if (Target().Status(path, true, status) != 0) {
            return 0; // the real call reports what is missing
        }
        bool denied = ((mode & R_OK) != 0 && (status.Mode & S_IRUSR) == 0) ||
                      ((mode & W_OK) != 0 && (status.Mode & S_IWUSR) == 0);
        return denied ? EACCES : 0;
    }
};

// The steps of a save, in their order.
enum class TSaveStep { Open, Write, Flush, Mode, Sync, Close, Rename };

inline const char* NameOf(TSaveStep step) {
    switch (step) {
    case TSaveStep::Open:
        return "open";
    case TSaveStep::Write:
        return "write";
    case TSaveStep::Flush:
        return "flush";
    case TSaveStep::Mode:
        return "mode";
    case TSaveStep::Sync:
        return "sync";
    case TSaveStep::Close:
        return "close";
    case TSaveStep::Rename:
        return "rename";
    }
    return "?";
}

inline constexpr TSaveStep kEverySaveStep[] = {TSaveStep::Open,  TSaveStep::Write, TSaveStep::Flush,
                                               TSaveStep::Mode,  TSaveStep::Sync,  TSaveStep::Close,
                                               TSaveStep::Rename};

// Makes one step of the next save fail with `error` (a write fails after half of its bytes, as on
// a full disk; a failed close still releases the file). Later saves succeed.
class TFaultFileSystem : public TFileSystemWrapper {
public:
    TFaultFileSystem(TSaveStep step, int error)
        : FStep(step)
        , FError(error) {}

    // How many times the fault struck.
    int Faults() const { return FFaults; }

    int CreateTemporary(const String& folder, String& path,
                        std::unique_ptr<TWritableFile>& file) override {
        if (Strikes(TSaveStep::Open)) {
            return FError;
        }
        std::unique_ptr<TWritableFile> real;
        if (int error = TFileSystemWrapper::CreateTemporary(folder, path, real)) {
            return error;
        }
        file = std::make_unique<TFile>(*this, std::move(real));
        return 0;
    }
    int Rename(const String& from, const String& to) override {
        return Strikes(TSaveStep::Rename) ? FError : TFileSystemWrapper::Rename(from, to);
    }

private:
    class TFile : public TWritableFile {
    public:
        TFile(TFaultFileSystem& owner, std::unique_ptr<TWritableFile> real)
            : FOwner(owner)
            , FReal(std::move(real)) {}
        int Append(std::string_view bytes) override {
            if (FOwner.Strikes(TSaveStep::Write)) {
                (void)FReal->Append(bytes.substr(0, bytes.size() / 2));
                (void)FReal->Flush();
                return FOwner.FError;
            }
            return FReal->Append(bytes);
        }
        int Flush() override {
            return FOwner.Strikes(TSaveStep::Flush) ? FOwner.FError : FReal->Flush();
        }
        void TakeOwner(unsigned uid, unsigned gid) override { FReal->TakeOwner(uid, gid); }
        int SetMode(unsigned mode) override {
            return FOwner.Strikes(TSaveStep::Mode) ? FOwner.FError : FReal->SetMode(mode);
        }
        int Sync() override {
            return FOwner.Strikes(TSaveStep::Sync) ? FOwner.FError : FReal->Sync();
        }
        int Close() override {
            int error = FReal->Close();
            return FOwner.Strikes(TSaveStep::Close) ? FOwner.FError : error;
        }

    private:
        TFaultFileSystem& FOwner;
        std::unique_ptr<TWritableFile> FReal;
    };

    bool Strikes(TSaveStep step) {
        if (step != FStep || FFaults > 0) {
            return false;
        }
        ++FFaults;
        return true;
    }

    TSaveStep FStep;
    int FError;
    int FFaults = 0;
};

} // namespace xo::test
