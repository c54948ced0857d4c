/*
 * Reads and writes the tool's files so that each failure carries a reason. During one
 * WriteFileAtomic or ReadBinaryFile call, a recording wrapper stands in for the platform file
 * system. It keeps the first nonzero error of its steps, and that error's strerror text becomes
 * the message. When no step failed, the name's status is examined to tell why. Inputs are refused
 * before reading unless they are regular files, and RefuseSameFile compares output and input by
 * file identity rather than by name.
 */
#include "tools/xolocal/OutputFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

namespace xo::xolocal {

namespace {

// Passes every call on to the file system in place and keeps the first error of the steps that
// open, write and rename: the platform's file routines report only that they failed, the user
// wants to know why.
class TRecordingFileSystem final : public TFileSystemWrapper {
public:
    explicit TRecordingFileSystem(TFileSystem& target)
        : TFileSystemWrapper(target) {}

    // Zero while no recorded step has failed.
    int FirstError() const { return FFirstError; }

    int Access(const String& path, int mode) override {
        return Record(TFileSystemWrapper::Access(path, mode));
    }
    int OpenForReading(const String& path, std::unique_ptr<TReadableFile>& file) override {
        return Record(TFileSystemWrapper::OpenForReading(path, file));
    }
    // The real temporary file is wrapped so that its writes, flushes, syncs and closes report into
    // this recorder too. On failure `file` is left untouched.
    int CreateTemporary(const String& folder, String& path,
                        std::unique_ptr<TWritableFile>& file) override {
        std::unique_ptr<TWritableFile> real;
        if (int error = Record(TFileSystemWrapper::CreateTemporary(folder, path, real))) {
            return error;
        }
        file = std::make_unique<TFile>(*this, std::move(real));
        return 0;
    }
    int Rename(const String& from, const String& to) override {
        return Record(TFileSystemWrapper::Rename(from, to));
    }

private:
    class TFile final : public TWritableFile {
    public:
        TFile(TRecordingFileSystem& owner, std::unique_ptr<TWritableFile> real)
            : FOwner(owner)
            , FReal(std::move(real)) {}
        int Append(std::string_view bytes) override { return FOwner.Record(FReal->Append(bytes)); }
        int Flush() override { return FOwner.Record(FReal->Flush()); }
        // Returns nothing, so there is nothing to record.
        void TakeOwner(unsigned uid, unsigned gid) override { FReal->TakeOwner(uid, gid); }
        int SetMode(unsigned mode) override { return FOwner.Record(FReal->SetMode(mode)); }
        int Sync() override { return FOwner.Record(FReal->Sync()); }
        int Close() override { return FOwner.Record(FReal->Close()); }

    private:
        // A reference: the recorder must outlive each file it hands out.
        TRecordingFileSystem& FOwner;
        std::unique_ptr<TWritableFile> FReal;
    };

    // Keeps only the first error, so failures of later cleanup steps do not hide the cause. The
    // error is returned unchanged to the caller.
    int Record(int error) {
        if (error != 0 && FFirstError == 0) {
            FFirstError = error;
        }
        return error;
    }

    int FFirstError = 0;
};

// "a/b/c.po" gives "a/b", "/c.po" gives "/" (slash 0 keeps one character), and "c.po" gives ".".
String FolderOf(const String& path) {
    const size_t slash = path.rfind('/');
    return slash == String::npos ? String(".") : path.substr(0, slash == 0 ? 1 : slash);
}

// Why a name cannot be read as a file, or empty when it can be opened.
String InputProblem(const String& fileName) {
    TFileStatus status;
    // Any status error, such as a missing file, is reported as its strerror text.
    if (int error = FileSystem().Status(NormalizePath(fileName), true, status)) {
        return std::strerror(error);
    }
    switch (status.Kind) {
    case TFileKind::Regular:
        return String();
    case TFileKind::Folder:
        return "it is a folder";
    default:
        return "it is not a regular file (a device, a FIFO or a socket)";
    }
}

// Why the atomic write refused a name when no step of the file system failed: what the name is.
String OutputProblem(const String& fileName) {
    const String path = NormalizePath(fileName);
    TFileSystem& fileSystem = FileSystem();
    TFileStatus status;
    // A name that does not exist skips these checks and goes on to its folder.
    if (fileSystem.Status(path, true, status) == 0) {
        if (status.Kind == TFileKind::Folder) {
            return "it is a folder";
        }
        if (status.Kind != TFileKind::Regular) {
            return "it is not a regular file (a device, a FIFO or a socket)";
        }
        // No write bit for anyone: mode 0444 is refused here, while 0644 passes.
        if ((status.Mode & 0222) == 0) {
            return "the file is read-only";
        }
    }
    if (int error = fileSystem.Status(FolderOf(path), true, status)) {
        return "its folder cannot be reached: " + String(std::strerror(error));
    }
    return "the name cannot be written (a link that goes round in circles?)";
}

} // namespace

void WriteOutputFile(const String& fileName, std::string_view bytes) {
    TRecordingFileSystem recorder(FileSystem());
    try {
        // `use` is local to the try block, so it is gone before the handler runs OutputProblem's
        // status calls.
        TUseFileSystem use(recorder);
        WriteFileAtomic(fileName, bytes);
    } catch (const Exception& e) {
        const String why = recorder.FirstError() != 0 ? String(std::strerror(recorder.FirstError()))
                                                      : OutputProblem(fileName);
        throw EToolError(Format("Cannot create file %s: %s", fileName, why));
    }
}

void CheckInputFile(const String& fileName) {
    if (String why = InputProblem(fileName); !why.empty()) {
        throw EToolError(Format("Cannot open file %s: %s", fileName, why));
    }
}

String ReadInputFile(const String& fileName) {
    // The kind is checked first, so a folder, device or FIFO is refused before anything opens it.
    CheckInputFile(fileName);
    TRecordingFileSystem recorder(FileSystem());
    try {
        TUseFileSystem use(recorder);
        return ReadBinaryFile(fileName);
    } catch (const Exception&) {
        // Not readable by this user, or changed since it was looked at.
        const String why = recorder.FirstError() != 0 ? String(std::strerror(recorder.FirstError()))
                                                      : String("it is no longer a regular file");
        throw EToolError(Format("Cannot open file %s: %s", fileName, why));
    }
}

void RefuseSameFile(const String& output, const String& input) {
    std::error_code error;
    // A missing file sets `error` and gives false, so nothing is refused unless both files exist
    // and match.
    if (std::filesystem::equivalent(NormalizePath(output), NormalizePath(input), error) &&
        !error) {
        throw EToolError(Format("%s is the same file as the input %s; writing it would destroy "
                                "what is read (name another output)",
                                output, input));
    }
}

} // namespace xo::xolocal
