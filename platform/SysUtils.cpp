#include "platform/SysUtils.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <unicode/ucasemap.h>
#include <unicode/ustring.h>
#include <unicode/ucol.h>
#include <unicode/uloc.h>
#include <unicode/utf8.h>

namespace xo {

using namespace std::string_view_literals;

namespace {

bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

char AsciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

String IntToStr(std::int64_t value) {
    return std::to_string(value);
}

bool TryStrToInt(std::string_view text, int& value) {
    std::string_view digits = text;
    // from_chars takes a minus sign only; a plus sign is ours to skip, and only one sign at all.
    if (digits.starts_with('+')) {
        digits.remove_prefix(1);
        if (digits.starts_with('-')) {
            return false;
        }
    }
    int result = 0;
    const char* end = digits.data() + digits.size();
    auto [stop, error] = std::from_chars(digits.data(), end, result);
    if (error != std::errc() || stop != end) {
        return false;
    }
    value = result;
    return true;
}

int StrToInt(std::string_view text) {
    int value = 0;
    if (!TryStrToInt(text, value)) {
        throw EConvertError("'%s' is not a valid integer value", String(text));
    }
    return value;
}

String TrimLeft(std::string_view text) {
    size_t first = 0;
    while (first < text.size() && IsBlank(text[first])) {
        ++first;
    }
    return String(text.substr(first));
}

String TrimRight(std::string_view text) {
    size_t end = text.size();
    while (end > 0 && IsBlank(text[end - 1])) {
        --end;
    }
    return String(text.substr(0, end));
}

String Trim(std::string_view text) {
    return TrimLeft(TrimRight(text));
}

String UpperCase(std::string_view text) {
    String result(text);
    for (char& c : result) {
        c = AsciiUpper(c);
    }
    return result;
}

String LowerCase(std::string_view text) {
    String result(text);
    for (char& c : result) {
        c = AsciiLower(c);
    }
    return result;
}

int CompareText(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        auto ca = static_cast<unsigned char>(AsciiUpper(a[i]));
        auto cb = static_cast<unsigned char>(AsciiUpper(b[i]));
        if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
    }
    if (a.size() == b.size()) {
        return 0;
    }
    return a.size() < b.size() ? -1 : 1;
}

bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CompareText(a, b) == 0;
}

// --- Locale-aware text ---------------------------------------------------------------------------

namespace {

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Printable ASCII (space to '~'): the characters for which a locale without tailoring collates
// one character to one weight, so that a table of weights gives the collator's answer.
bool IsPrintableAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u >= 0x20 && u < 0x7F;
    });
}

bool IsValidUtf8(std::string_view text) {
    if (text.size() > static_cast<size_t>(INT32_MAX)) {
        return false;
    }
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0) {
            return false;
        }
    }
    return true;
}

// Byte order of two texts: <0, 0, >0.
int CompareBytes(std::string_view a, std::string_view b) {
    int r = a.compare(b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

struct TCollatorCloser {
    void operator()(UCollator* c) const { ucol_close(c); }
};

struct TCaseMapCloser {
    void operator()(UCaseMap* m) const { ucasemap_close(m); }
};

// The collator of the user's locale at secondary strength (accents count, case does not), and,
// where it is safe, the weights of the printable ASCII characters for the fast path.
class TCollation {
public:
    TCollation() {
        const char* locale = uloc_getDefault();
        // ICU maps the C locale to en_US_POSIX, whose tailoring orders upper case before all lower
        // case letters; that is byte order, not the language's order, so take the root instead.
        if (locale == nullptr || std::strstr(locale, "POSIX") != nullptr) {
            locale = "";
        }
        UErrorCode status = U_ZERO_ERROR;
        FCollator.reset(ucol_open(locale, &status));
        if (U_FAILURE(status) || !FCollator) {
            status = U_ZERO_ERROR;
            FCollator.reset(ucol_open("", &status));
        }
        if (U_FAILURE(status) || !FCollator) {
            FCollator.reset();
            return;
        }
        ucol_setStrength(FCollator.get(), UCOL_SECONDARY);
        BuildAsciiWeights();
    }

    UCollator* Collator() const { return FCollator.get(); }
    bool HasAsciiWeights() const { return FAsciiWeights; }

    // Only for printable ASCII, and only when HasAsciiWeights.
    int CompareAscii(std::string_view a, std::string_view b) const {
        size_t n = std::min(a.size(), b.size());
        for (size_t i = 0; i < n; ++i) {
            uint8_t wa = FWeight[static_cast<unsigned char>(a[i])];
            uint8_t wb = FWeight[static_cast<unsigned char>(b[i])];
            if (wa != wb) {
                return wa < wb ? -1 : 1;
            }
        }
        if (a.size() == b.size()) {
            return 0;
        }
        return a.size() < b.size() ? -1 : 1;
    }

private:
    // A locale without tailoring rules and with the default settings has no contractions or
    // expansions among printable ASCII, so ranking the single characters with the collator
    // itself yields a table that answers exactly as the collator does.
    void BuildAsciiWeights() {
        UCollator* c = FCollator.get();
        int32_t rulesLength = 0;
        ucol_getRules(c, &rulesLength);
        UErrorCode status = U_ZERO_ERROR;
        bool plain = rulesLength == 0 &&
                     ucol_getAttribute(c, UCOL_ALTERNATE_HANDLING, &status) == UCOL_NON_IGNORABLE &&
                     ucol_getAttribute(c, UCOL_NUMERIC_COLLATION, &status) == UCOL_OFF &&
                     U_SUCCESS(status);
        if (!plain) {
            return;
        }
        std::array<char, 0x7F - 0x20> chars{};
        for (size_t i = 0; i < chars.size(); ++i) {
            chars[i] = static_cast<char>(0x20 + i);
        }
        auto coll = [c](char x, char y) {
            UErrorCode st = U_ZERO_ERROR;
            return ucol_strcollUTF8(c, &x, 1, &y, 1, &st);
        };
        std::stable_sort(chars.begin(), chars.end(),
                         [&](char x, char y) { return coll(x, y) == UCOL_LESS; });
        uint8_t weight = 0;
        for (size_t i = 0; i < chars.size(); ++i) {
            if (i > 0 && coll(chars[i - 1], chars[i]) != UCOL_EQUAL) {
                ++weight;
            }
            FWeight[static_cast<unsigned char>(chars[i])] = weight;
        }
        FAsciiWeights = true;
    }

    std::unique_ptr<UCollator, TCollatorCloser> FCollator;
    std::array<uint8_t, 128> FWeight{};
    bool FAsciiWeights = false;
};

const TCollation& Collation() {
    static const TCollation collation;
    return collation;
}

UCaseMap* CaseMap() {
    static const std::unique_ptr<UCaseMap, TCaseMapCloser> caseMap = [] {
        UErrorCode status = U_ZERO_ERROR;
        UCaseMap* m = ucasemap_open("", U_FOLD_CASE_DEFAULT, &status);
        if (U_FAILURE(status)) {
            ucasemap_close(m);
            m = nullptr;
        }
        return std::unique_ptr<UCaseMap, TCaseMapCloser>(m);
    }();
    return caseMap.get();
}

// Compares the lower-case forms of two ASCII texts byte by byte: the tie-break of the fast path.
int CompareAsciiFolded(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        auto ca = static_cast<unsigned char>(AsciiLower(a[i]));
        auto cb = static_cast<unsigned char>(AsciiLower(b[i]));
        if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace

String AnsiFoldCase(std::string_view text) {
    if (IsAscii(text) || !IsValidUtf8(text)) {
        return LowerCase(text);
    }
    UCaseMap* caseMap = CaseMap();
    if (caseMap == nullptr) {
        return LowerCase(text);
    }
    // Folding rarely changes the length much; one retry covers the rest.
    String result(text.size() + text.size() / 2 + 4, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        int32_t length = ucasemap_utf8FoldCase(caseMap, result.data(),
                                               static_cast<int32_t>(result.size()), text.data(),
                                               static_cast<int32_t>(text.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            result.assign(static_cast<size_t>(length), '\0');
            continue;
        }
        if (U_FAILURE(status)) {
            break;
        }
        result.resize(static_cast<size_t>(length));
        return result;
    }
    return LowerCase(text);
}

bool AnsiSameText(std::string_view a, std::string_view b) {
    if (IsAscii(a) && IsAscii(b)) {
        return SameText(a, b);
    }
    return a == b || AnsiFoldCase(a) == AnsiFoldCase(b);
}

int AnsiCompareText(std::string_view a, std::string_view b) {
    const TCollation& collation = Collation();
    if (collation.HasAsciiWeights() && IsPrintableAscii(a) && IsPrintableAscii(b)) {
        // Case pairs share a weight, so the originals collate as their folded forms would.
        int result = collation.CompareAscii(a, b);
        return result != 0 ? result : CompareAsciiFolded(a, b);
    }
    // Collating the folded forms (rather than the texts) makes texts that fold alike, such as
    // "ss" and "ß", equal here too: the collation alone tells those two apart.
    String foldedA = AnsiFoldCase(a);
    String foldedB = AnsiFoldCase(b);
    if (collation.Collator() != nullptr && foldedA.size() <= static_cast<size_t>(INT32_MAX) &&
        foldedB.size() <= static_cast<size_t>(INT32_MAX)) {
        UErrorCode status = U_ZERO_ERROR;
        UCollationResult r = ucol_strcollUTF8(collation.Collator(), foldedA.data(),
                                              static_cast<int32_t>(foldedA.size()), foldedB.data(),
                                              static_cast<int32_t>(foldedB.size()), &status);
        if (U_SUCCESS(status) && r != UCOL_EQUAL) {
            return r == UCOL_LESS ? -1 : 1;
        }
    }
    return CompareBytes(foldedA, foldedB);
}

// --- Quoted text ---------------------------------------------------------------------------------

String AnsiQuotedStr(std::string_view text, char quote) {
    String result;
    result.reserve(text.size() + 2);
    result += quote;
    for (char c : text) {
        result += c;
        if (c == quote) {
            result += quote;
        }
    }
    result += quote;
    return result;
}

String AnsiExtractQuotedStr(std::string_view text, char quote, size_t& length) {
    length = 0;
    String result;
    if (text.empty() || text.front() != quote) {
        return result;
    }
    size_t i = 1;
    while (i < text.size()) {
        size_t next = text.find(quote, i);
        if (next == std::string_view::npos) {
            break;
        }
        result.append(text.substr(i, next - i));
        if (next + 1 < text.size() && text[next + 1] == quote) {
            result += quote;
            i = next + 2;
        } else {
            length = next + 1;
            return result;
        }
    }
    if (i < text.size()) {
        result.append(text.substr(i));
    }
    length = text.size();
    return result;
}

String AnsiExtractQuotedStr(std::string_view text, char quote) {
    size_t length = 0;
    return AnsiExtractQuotedStr(text, quote, length);
}

// --- File system ---------------------------------------------------------------------------------

namespace {

// Answers the errno value of a failed call, or 0.
int ErrorOf(bool ok) {
    return ok ? 0 : (errno != 0 ? errno : EIO);
}

TFileStatus StatusOf(const struct stat& st) {
    TFileStatus status;
    if (S_ISREG(st.st_mode)) {
        status.Kind = TFileKind::Regular;
    } else if (S_ISDIR(st.st_mode)) {
        status.Kind = TFileKind::Folder;
    } else if (S_ISLNK(st.st_mode)) {
        status.Kind = TFileKind::Link;
    } else {
        status.Kind = TFileKind::Other;
    }
    status.Mode = st.st_mode & 07777;
    status.Uid = st.st_uid;
    status.Gid = st.st_gid;
    status.Size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    return status;
}

class TPosixReadableFile final : public TReadableFile {
public:
    explicit TPosixReadableFile(int fd) : FFd(fd) {}
    ~TPosixReadableFile() override { ::close(FFd); }
    TPosixReadableFile(const TPosixReadableFile&) = delete;
    TPosixReadableFile& operator=(const TPosixReadableFile&) = delete;

    int Status(TFileStatus& status) override {
        struct stat st {};
        if (::fstat(FFd, &st) != 0) {
            return ErrorOf(false);
        }
        status = StatusOf(st);
        return 0;
    }

    int Read(char* buffer, size_t size, size_t& got) override {
        for (;;) {
            ssize_t n = ::read(FFd, buffer, size);
            if (n >= 0) {
                got = static_cast<size_t>(n);
                return 0;
            }
            if (errno != EINTR) {
                return ErrorOf(false);
            }
        }
    }

private:
    int FFd;
};

// Keeps small writes in a buffer, so that a save costs one write call.
class TPosixWritableFile final : public TWritableFile {
public:
    explicit TPosixWritableFile(int fd) : FFd(fd) {}
    ~TPosixWritableFile() override {
        if (FFd >= 0) {
            ::close(FFd);
        }
    }
    TPosixWritableFile(const TPosixWritableFile&) = delete;
    TPosixWritableFile& operator=(const TPosixWritableFile&) = delete;

    int Append(std::string_view bytes) override {
        if (FBuffer.size() + bytes.size() <= kBufferSize) {
            FBuffer.append(bytes);
            return 0;
        }
        if (int error = Flush()) {
            return error;
        }
        if (bytes.size() <= kBufferSize) {
            FBuffer.append(bytes);
            return 0;
        }
        return WriteAll(bytes);
    }

    int Flush() override {
        int error = WriteAll(FBuffer);
        FBuffer.clear();
        return error;
    }

    void TakeOwner(unsigned uid, unsigned gid) override {
        struct stat now {};
        if (::fstat(FFd, &now) == 0 && (now.st_uid != uid || now.st_gid != gid)) {
            (void)!::fchown(FFd, uid, gid);
        }
    }

    int SetMode(unsigned mode) override { return ErrorOf(::fchmod(FFd, mode & 07777) == 0); }

    int Sync() override {
        if (int error = Flush()) {
            return error;
        }
        return ErrorOf(::fsync(FFd) == 0);
    }

    // Close reports late write errors on some file systems; the descriptor is gone either way.
    int Close() override {
        int error = Flush();
        int fd = FFd;
        FFd = -1;
        int closed = ErrorOf(::close(fd) == 0);
        return error != 0 ? error : closed;
    }

private:
    static constexpr size_t kBufferSize = 65536;

    int WriteAll(std::string_view bytes) {
        while (!bytes.empty()) {
            ssize_t n = ::write(FFd, bytes.data(), bytes.size());
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return ErrorOf(false);
            }
            bytes.remove_prefix(static_cast<size_t>(n));
        }
        return 0;
    }

    int FFd;
    String FBuffer;
};

class TPosixFileSystem final : public TFileSystem {
public:
    int Status(const String& path, bool followLinks, TFileStatus& status) override {
        struct stat st {};
        if ((followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) {
            return ErrorOf(false);
        }
        status = StatusOf(st);
        return 0;
    }

    int ReadLink(const String& path, String& target) override {
        String buffer(PATH_MAX, '\0');
        ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (n < 0) {
            return ErrorOf(false);
        }
        if (static_cast<size_t>(n) >= buffer.size()) {
            return ENAMETOOLONG;
        }
        buffer.resize(static_cast<size_t>(n));
        target = std::move(buffer);
        return 0;
    }

    int Access(const String& path, int mode) override {
        return ErrorOf(::access(path.c_str(), mode) == 0);
    }

    int OpenForReading(const String& path, std::unique_ptr<TReadableFile>& file) override {
        int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            return ErrorOf(false);
        }
        file = std::make_unique<TPosixReadableFile>(fd);
        return 0;
    }

    int CreateTemporary(const String& folder, String& path,
                        std::unique_ptr<TWritableFile>& file) override {
        String name = (folder.empty() ? String() : folder + "/") + ".xo.XXXXXX";
        int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) {
            return ErrorOf(false);
        }
        path = std::move(name);
        file = std::make_unique<TPosixWritableFile>(fd);
        return 0;
    }

    int Rename(const String& from, const String& to) override {
        return ErrorOf(::rename(from.c_str(), to.c_str()) == 0);
    }

    int Remove(const String& path) override { return ErrorOf(::unlink(path.c_str()) == 0); }

    int SyncFolder(const String& folder) override {
        int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            return ErrorOf(false);
        }
        int error = ErrorOf(::fsync(fd) == 0);
        ::close(fd);
        return error;
    }
};

TFileSystem* gFileSystem = nullptr;

} // namespace

TFileSystem& DefaultFileSystem() {
    static TPosixFileSystem fileSystem;
    return fileSystem;
}

TFileSystem& FileSystem() {
    return gFileSystem != nullptr ? *gFileSystem : DefaultFileSystem();
}

TFileSystem* SetFileSystem(TFileSystem* fileSystem) {
    TFileSystem* previous = &FileSystem();
    gFileSystem = fileSystem;
    return previous;
}

// --- Files ---------------------------------------------------------------------------------------

namespace {

// The folder part of a normalized name: "" for a name without one, "/" for a name in the root.
String FolderOf(const String& path) {
    size_t slash = path.rfind('/');
    if (slash == String::npos) {
        return String();
    }
    return slash == 0 ? String("/") : path.substr(0, slash);
}

// Follows a chain of symbolic links to the name that is not a link (which need not exist yet);
// false for a chain that does not end.
bool ResolveLinks(TFileSystem& fileSystem, String& path) {
    for (int hop = 0; hop < 40; ++hop) {
        TFileStatus status;
        if (fileSystem.Status(path, false, status) != 0 || status.Kind != TFileKind::Link) {
            return true;
        }
        String target;
        if (fileSystem.ReadLink(path, target) != 0 || target.empty()) {
            return false;
        }
        if (target.front() == '/') {
            path = std::move(target);
        } else {
            String folder = FolderOf(path);
            path = folder.empty() ? target : (folder == "/" ? "/" : folder + "/") + target;
        }
    }
    return false;
}

// The permission bits a new file gets: what the umask leaves of 0666.
unsigned ModeOfNewFile() {
    // The umask can only be read by setting it; nothing runs in between (one thread).
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666u & ~static_cast<unsigned>(mask);
}

// The content of a regular file, or an error.
// EFBIG: larger than maxSize, found before a byte is read, or while reading should the file grow.
int ReadRegularFile(TFileSystem& fileSystem, const String& path, std::uint64_t maxSize,
                    String& bytes) {
    TFileStatus status;
    // The name is looked at before it is opened, so that opening a device has no side effect.
    if (int error = fileSystem.Status(path, true, status)) {
        return error;
    }
    if (status.Kind != TFileKind::Regular) {
        return EINVAL;
    }
    if (status.Size > maxSize) {
        return EFBIG;
    }
    std::unique_ptr<TReadableFile> file;
    if (int error = fileSystem.OpenForReading(path, file)) {
        return error;
    }
    // What was opened may no longer be what was looked at.
    if (int error = file->Status(status)) {
        return error;
    }
    if (status.Kind != TFileKind::Regular) {
        return EINVAL;
    }
    if (status.Size > maxSize) {
        return EFBIG;
    }
    bytes.clear();
    bytes.reserve(static_cast<size_t>(status.Size));
    char buffer[65536];
    for (;;) {
        size_t got = 0;
        if (int error = file->Read(buffer, sizeof buffer, got)) {
            return error;
        }
        if (got == 0) {
            return 0;
        }
        if (bytes.size() + got > maxSize) {
            return EFBIG;
        }
        bytes.append(buffer, got);
    }
}

String ReadFileOrRaise(std::string_view fileName, std::uint64_t maxSize) {
    String path = NormalizePath(fileName);
    String bytes;
    const int error = path.empty() ? ENOENT : ReadRegularFile(FileSystem(), path, maxSize, bytes);
    if (error == EFBIG) {
        throw EFOpenError("Cannot read file %s: larger than %s bytes", String(fileName),
                          std::to_string(maxSize));
    }
    if (error != 0) {
        throw EFOpenError("Cannot open file %s", String(fileName));
    }
    return bytes;
}

// UTF-16 text (after its byte-order mark) as UTF-8; false for text that is not well-formed.
bool Utf16ToUtf8(std::string_view bytes, bool bigEndian, String& text) {
    if (bytes.size() % 2 != 0) {
        return false;
    }
    std::u16string units(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i) {
        auto hi = static_cast<unsigned char>(bytes[2 * i + (bigEndian ? 0 : 1)]);
        auto lo = static_cast<unsigned char>(bytes[2 * i + (bigEndian ? 1 : 0)]);
        units[i] = static_cast<char16_t>((hi << 8) | lo);
    }
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strToUTF8(nullptr, 0, &length, units.data(), static_cast<int32_t>(units.size()), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) {
        return false;
    }
    text.assign(static_cast<size_t>(length), '\0');
    status = U_ZERO_ERROR;
    u_strToUTF8(text.data(), length, nullptr, units.data(), static_cast<int32_t>(units.size()),
                &status);
    return U_SUCCESS(status);
}

bool IsPrintableByte(char c) {
    return c >= 0x20 && c < 0x7f;
}

// Text as UTF-8: UTF-16 with a byte-order mark is converted; an empty `why` means the text could
// be read, otherwise it says why not.
String DecodeText(String bytes, String& why) {
    std::string_view view = bytes;
    if (view.starts_with("\xFF\xFE\x00\x00"sv) || view.starts_with("\x00\x00\xFE\xFF"sv)) {
        why = "UTF-32 text is not supported";
        return String();
    }
    bool littleEndian = view.starts_with("\xFF\xFE"sv);
    if (littleEndian || view.starts_with("\xFE\xFF"sv)) {
        String text;
        if (!Utf16ToUtf8(view.substr(2), !littleEndian, text)) {
            why = "the UTF-16 text is malformed";
        }
        return text;
    }
    // A text character followed or preceded by a zero byte is how UTF-16 without a byte-order
    // mark begins; read byte for byte, it would lose every line.
    if (view.size() >= 2 && ((IsPrintableByte(view[0]) && view[1] == '\0') ||
                             (view[0] == '\0' && IsPrintableByte(view[1])))) {
        why = "UTF-16 text needs a byte-order mark";
        return String();
    }
    return bytes;
}

} // namespace

String NormalizePath(std::string_view fileName) {
    String result(fileName);
    std::replace(result.begin(), result.end(), '\\', '/');
    return result;
}

bool FileExists(std::string_view fileName) {
    if (fileName.empty()) {
        return false;
    }
    TFileStatus status;
    return FileSystem().Status(NormalizePath(fileName), true, status) == 0 &&
           status.Kind != TFileKind::Folder;
}

String ReadBinaryFile(std::string_view fileName, std::uint64_t maxSize) {
    return ReadFileOrRaise(fileName, maxSize);
}

String ReadFileBytes(std::string_view fileName, std::uint64_t maxSize) {
    String why;
    String text = DecodeText(ReadFileOrRaise(fileName, maxSize), why);
    if (!why.empty()) {
        throw EFOpenError("Cannot read file %s: %s", String(fileName), why);
    }
    return text;
}

void WriteFileAtomic(std::string_view fileName, std::string_view bytes) {
    auto fail = [&] { return EFCreateError("Cannot create file %s", String(fileName)); };
    TFileSystem& fileSystem = FileSystem();
    String target = NormalizePath(fileName);
    if (target.empty() || target.back() == '/' || !ResolveLinks(fileSystem, target)) {
        throw fail();
    }
    TFileStatus old;
    bool exists = fileSystem.Status(target, true, old) == 0;
    if (exists && (old.Kind != TFileKind::Regular || (old.Mode & 0222) == 0 ||
                   fileSystem.Access(target, W_OK) != 0)) {
        throw fail();
    }
    if (!exists) {
        old.Mode = ModeOfNewFile();
    }

    const String folder = FolderOf(target);
    String temporary;
    std::unique_ptr<TWritableFile> file;
    if (fileSystem.CreateTemporary(folder, temporary, file) != 0) {
        throw fail();
    }
    // Every step must succeed before the temporary file takes the target's place; after the first
    // failure it is closed and removed.
    if (exists) {
        file->TakeOwner(old.Uid, old.Gid);
    }
    bool done = file->Append(bytes) == 0 && file->Flush() == 0 && file->SetMode(old.Mode) == 0 &&
                file->Sync() == 0;
    int closed = file->Close();
    file.reset();
    if (!done || closed != 0 || fileSystem.Rename(temporary, target) != 0) {
        (void)fileSystem.Remove(temporary);
        throw fail();
    }
    // The new content is in place; a folder that cannot be synced changes nothing of that.
    (void)fileSystem.SyncFolder(folder);
}

} // namespace xo
