// Text, exceptions and routines of the platform layer.
//
// String holds UTF-8 text in the application's 8-bit code page: byte-level routines work on bytes
// 0-255; comparisons that ignore letter case treat non-ASCII letters correctly (the "Ansi"
// routines), except CompareText, which ignores ASCII case only.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/printf.h>

namespace xo {

using String = std::string;

// The line break of Text and of files written by the platform: CR LF.
inline constexpr std::string_view sLineBreak = "\r\n";

// printf-style formatting ("%s", "%d", ...). A format that does not fit its arguments raises
// EConvertError instead of producing undefined output.
template <class... A>
String Format(std::string_view format, const A&... args);

// Base of every error the platform and the suite raise. The message text is the one given,
// exactly; what() returns it too, so that generic handlers show the same text.
class Exception : public std::exception {
public:
    explicit Exception(String message) : FMessage(std::move(message)) {}
    // Formats the message with printf-style arguments (see Format).
    template <class A0, class... A>
    Exception(std::string_view format, const A0& arg0, const A&... args)
        : FMessage(Format(format, arg0, args...)) {}

    const String& Message() const noexcept { return FMessage; }
    void SetMessage(String message) { FMessage = std::move(message); }
    const char* what() const noexcept override { return FMessage.c_str(); }

private:
    String FMessage;
};

#define XO_DECLARE_EXCEPTION(Name, Base)                                                           \
    class Name : public Base {                                                                     \
    public:                                                                                        \
        using Base::Base;                                                                          \
    }

// A value that cannot be converted: bad integer text, an impossible Assign, a bad format.
XO_DECLARE_EXCEPTION(EConvertError, Exception);
// A list or collection index out of range, and other misuse of lists.
XO_DECLARE_EXCEPTION(EListError, Exception);
// Component naming and ownership errors.
XO_DECLARE_EXCEPTION(EComponentError, Exception);
// Errors of the published-property registry (unknown property, wrong kind).
XO_DECLARE_EXCEPTION(EPropertyError, Exception);
// File and stream errors.
XO_DECLARE_EXCEPTION(EStreamError, Exception);
// "Cannot open file %s".
XO_DECLARE_EXCEPTION(EFOpenError, EStreamError);
// "Cannot create file %s".
XO_DECLARE_EXCEPTION(EFCreateError, EStreamError);

template <class... A>
String Format(std::string_view format, const A&... args) {
    try {
        return fmt::sprintf(format, args...);
    } catch (const fmt::format_error&) {
        throw EConvertError("Format '" + String(format) + "' invalid or incompatible with argument");
    }
}

// Stores a new value of a property in its field and answers whether it differs from the old one:
// the test of a setter that tells others only of a real change,
//     if (ChangeValue(FCaption, caption)) { Changed(); }
template <class T, class U>
bool ChangeValue(T& field, U&& value) {
    if (field == value) {
        return false;
    }
    field = std::forward<U>(value);
    return true;
}

// --- Conversions --------------------------------------------------------------------------------

String IntToStr(std::int64_t value);
// Decimal digits with an optional sign, no blanks; anything else, or a value outside the 32-bit
// range, raises EConvertError "'%s' is not a valid integer value".
int StrToInt(std::string_view text);
// Like StrToInt, but answers false instead of raising.
bool TryStrToInt(std::string_view text, int& value);

// --- Text ----------------------------------------------------------------------------------------

// Removes leading and trailing characters with codes 0 to 32.
String Trim(std::string_view text);
String TrimLeft(std::string_view text);
String TrimRight(std::string_view text);
String UpperCase(std::string_view text); // ASCII letters only
String LowerCase(std::string_view text); // ASCII letters only

// Compares ignoring ASCII letter case only, by byte value otherwise: <0, 0, >0.
int CompareText(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);
// Locale-aware comparison ignoring letter case, correct for non-ASCII letters: <0, 0, >0. The
// case-folded texts (AnsiFoldCase) are ordered by the collation of the user's locale (the root
// collation under the C/POSIX locale) at the strength that tells accents apart but not letter
// case, and texts it calls equal by their folded bytes. So 0 means exactly what AnsiSameText
// says, and the order is a strict weak order for any bytes: a byte that is not part of valid
// UTF-8 collates as U+FFFD, and nothing raises.
int AnsiCompareText(std::string_view a, std::string_view b);
// Equality ignoring letter case, correct for non-ASCII letters (full case folding). Text that is
// not valid UTF-8 is compared byte by byte, ignoring ASCII letter case only.
bool AnsiSameText(std::string_view a, std::string_view b);
// A key under which texts that AnsiSameText calls equal are identical: full case folding of UTF-8
// text (ASCII lower case for text that is not valid UTF-8).
String AnsiFoldCase(std::string_view text);

// Encloses text in quote characters and doubles every quote character inside.
String AnsiQuotedStr(std::string_view text, char quote);
// Reads the quoted run at the start of text: the characters up to the first quote that is not
// doubled, doubled quotes reduced to one; whatever follows the closing quote is ignored. A text that
// does not start with the quote character gives the empty text. A run without a closing quote
// takes the rest of the text.
String AnsiExtractQuotedStr(std::string_view text, char quote);
// The same, for readers that go on after the run: `length` receives the number of characters the
// run took, closing quote included (0 when text does not start with the quote character).
String AnsiExtractQuotedStr(std::string_view text, char quote, size_t& length);

// --- File system ---------------------------------------------------------------------------------

// The file routines below reach the operating system only through a TFileSystem, so that tests can
// put another in its place (one that makes a chosen step of a save fail, or that honours permission
// bits as an ordinary user even when the tests run as root). The real one is in place by default.
// Every operation answers 0 on success and an errno value on failure; none raises.

enum class TFileKind { None, Regular, Folder, Link, Other };

// What the file routines learn of a name or an open file.
struct TFileStatus {
    TFileKind Kind = TFileKind::None;
    unsigned Mode = 0; // permission bits (07777)
    unsigned Uid = 0;
    unsigned Gid = 0;
    std::uint64_t Size = 0;
};

// A file open for reading; the destructor closes it.
class TReadableFile {
public:
    virtual ~TReadableFile() = default;
    virtual int Status(TFileStatus& status) = 0;
    // Reads up to `size` bytes; `got` is 0 at the end of the file.
    virtual int Read(char* buffer, size_t size, size_t& got) = 0;
};

// A file open for writing, written in the order of the calls. Append may keep the bytes in a
// buffer; Flush hands them to the system, Sync makes them durable, Close ends the use (and may
// report a late write error). The destructor closes a file that was not closed, silently.
class TWritableFile {
public:
    virtual ~TWritableFile() = default;
    virtual int Append(std::string_view bytes) = 0;
    virtual int Flush() = 0;
    // Gives the file to another owner where the user may (a privileged user); others keep it.
    virtual void TakeOwner(unsigned uid, unsigned gid) = 0;
    virtual int SetMode(unsigned mode) = 0; // permission bits

    virtual int Sync() = 0;
    virtual int Close() = 0;
};

class TFileSystem {
public:
    virtual ~TFileSystem() = default;
    // The status of a name, of the name itself (a link) when followLinks is false. A missing name
    // answers ENOENT.
    virtual int Status(const String& path, bool followLinks, TFileStatus& status) = 0;
    virtual int ReadLink(const String& path, String& target) = 0;
    // access(2): whether the user may read (R_OK) or write (W_OK) the name.
    virtual int Access(const String& path, int mode) = 0;
    // Opens for reading without waiting for a writer (a FIFO) and without taking a terminal.
    virtual int OpenForReading(const String& path, std::unique_ptr<TReadableFile>& file) = 0;
    // Creates a new, empty file with a short unique name in `folder` ("" is the current folder),
    // readable and writable by its owner only; `path` receives its name.
    virtual int CreateTemporary(const String& folder, String& path,
                                std::unique_ptr<TWritableFile>& file) = 0;
    virtual int Rename(const String& from, const String& to) = 0;
    virtual int Remove(const String& path) = 0;
    // Makes the entries of a folder (a rename into it) durable.
    virtual int SyncFolder(const String& folder) = 0;
};

// The real file system of the process.
TFileSystem& DefaultFileSystem();
// The file system the file routines use now.
TFileSystem& FileSystem();
// Puts `fileSystem` in place (nullptr: the real one) and answers the one it replaces. The caller
// keeps ownership and keeps it alive while it is in place.
TFileSystem* SetFileSystem(TFileSystem* fileSystem);

// Puts a file system in place for the lifetime of the object, then the one it replaced.
class TUseFileSystem {
public:
    explicit TUseFileSystem(TFileSystem& fileSystem) : FPrevious(SetFileSystem(&fileSystem)) {}
    ~TUseFileSystem() { SetFileSystem(FPrevious); }
    TUseFileSystem(const TUseFileSystem&) = delete;
    TUseFileSystem& operator=(const TUseFileSystem&) = delete;

private:
    TFileSystem* FPrevious;
};

// Passes every call on to another file system (by default the real one): the base of file systems
// that change a few calls only.
class TFileSystemWrapper : public TFileSystem {
public:
    explicit TFileSystemWrapper(TFileSystem& target = DefaultFileSystem()) : FTarget(target) {}
    int Status(const String& path, bool followLinks, TFileStatus& status) override {
        return FTarget.Status(path, followLinks, status);
    }
    int ReadLink(const String& path, String& target) override {
        return FTarget.ReadLink(path, target);
    }
    int Access(const String& path, int mode) override { return FTarget.Access(path, mode); }
    int OpenForReading(const String& path, std::unique_ptr<TReadableFile>& file) override {
        return FTarget.OpenForReading(path, file);
    }
    int CreateTemporary(const String& folder, String& path,
                        std::unique_ptr<TWritableFile>& file) override {
        return FTarget.CreateTemporary(folder, path, file);
    }
    int Rename(const String& from, const String& to) override { return FTarget.Rename(from, to); }
    int Remove(const String& path) override { return FTarget.Remove(path); }
    int SyncFolder(const String& folder) override { return FTarget.SyncFolder(folder); }

    TFileSystem& Target() const { return FTarget; }

private:
    TFileSystem& FTarget;
};

// --- Files ---------------------------------------------------------------------------------------

// No limit on the size of a file read.
inline constexpr std::uint64_t kAnyFileSize = UINT64_MAX;

// File names accept both '\' and '/' as separators; relative names are resolved against the
// current directory. NormalizePath gives the name with '/' separators, otherwise unchanged.
String NormalizePath(std::string_view fileName);
// True when the name denotes something that exists and is not a folder.
bool FileExists(std::string_view fileName);
// The whole content of a text file, as UTF-8. Only a regular file (or a link to one) is read:
// anything else (a folder, a FIFO, a device), or a file that cannot be read, raises EFOpenError
// "Cannot open file %s". Text in UTF-16 with a byte-order mark (either byte order) is converted
// to UTF-8 without the mark; UTF-8 and 8-bit text are given byte for byte. Text in an encoding
// that cannot be read (UTF-32, UTF-16 without a byte-order mark, malformed UTF-16) raises
// EFOpenError "Cannot read file %s: <why>" instead of reading as something else. A file of more
// than maxSize bytes raises EFOpenError "Cannot read file %s: larger than <maxSize> bytes": found
// from the file's size before a byte is read (a huge or sparse file is refused at once), and
// while reading should the file grow.
String ReadFileBytes(std::string_view fileName, std::uint64_t maxSize = kAnyFileSize);
// The whole content of a file, byte for byte (binary data such as icons). Raises as ReadFileBytes
// for anything that is not a readable regular file or is larger than maxSize.
String ReadBinaryFile(std::string_view fileName, std::uint64_t maxSize = kAnyFileSize);
// Replaces the content of a file as one step: the bytes go to a temporary file with a short name in
// the same folder, which then takes the file's place, keeping the old file's permissions. On any
// failure the old file is left as it was, no temporary file remains, and EFCreateError "Cannot
// create file %s" is raised. Failures include a missing or unwritable folder, a full disk, a name
// that is a folder or anything else but a regular file, and a read-only file (one without any
// write permission bit, which is refused even where the user could replace it, as the read-only
// attribute is elsewhere). A symbolic link stays a link, even one whose target does not exist
// yet: the file it points to gets the new content.
void WriteFileAtomic(std::string_view fileName, std::string_view bytes);

} // namespace xo
