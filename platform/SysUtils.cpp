#include "platform/SysUtils.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <unicode/ucasemap.h>
#include <unicode/ucol.h>
#include <unicode/uloc.h>
#include <unicode/utf8.h>

namespace xo {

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
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty()) {
        return false;
    }
    std::int64_t magnitude = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') {
            return false;
        }
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > static_cast<std::int64_t>(std::numeric_limits<int>::max()) + 1) {
            return false;
        }
    }
    std::int64_t result = negative ? -magnitude : magnitude;
    if (result > std::numeric_limits<int>::max() || result < std::numeric_limits<int>::min()) {
        return false;
    }
    value = static_cast<int>(result);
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

// --- Files ---------------------------------------------------------------------------------------

namespace {

namespace fs = std::filesystem;

// Closes a descriptor and removes a temporary file unless released: the clean-up of every
// failure path of WriteFileAtomic.
class TTempFile {
public:
    TTempFile() = default;
    TTempFile(const TTempFile&) = delete;
    TTempFile& operator=(const TTempFile&) = delete;
    ~TTempFile() {
        CloseFd();
        if (!FPath.empty()) {
            ::unlink(FPath.c_str());
        }
    }

    // Creates a fresh file beside `target`; false when the folder does not take one.
    bool Create(const fs::path& target) {
        static std::atomic<unsigned> counter{0};
        static const unsigned salt = std::random_device{}();
        fs::path folder = target.parent_path();
        for (int attempt = 0; attempt < 100; ++attempt) {
            String name = Format(".%s.%d.%x%x.tmp", target.filename().string(),
                                 static_cast<int>(::getpid()), salt, counter++);
            fs::path candidate = folder.empty() ? fs::path(name) : folder / name;
            // 0666 lets the umask decide the mode of a new file, as for any other file created.
            int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                FFd = fd;
                FPath = candidate.string();
                return true;
            }
            if (errno != EEXIST) {
                return false;
            }
        }
        return false;
    }

    bool Write(std::string_view bytes) {
        while (!bytes.empty()) {
            ssize_t n = ::write(FFd, bytes.data(), bytes.size());
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return false;
            }
            bytes.remove_prefix(static_cast<size_t>(n));
        }
        return true;
    }

    // Gives the new file the owner and mode of the one it replaces.
    bool CopyAttributes(const struct stat& old) {
        struct stat now {};
        if (::fstat(FFd, &now) != 0) {
            return false;
        }
        if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) {
            // Only a privileged user may give the file away; others keep their own ownership.
            (void)!::fchown(FFd, old.st_uid, old.st_gid);
        }
        return ::fchmod(FFd, old.st_mode & 07777) == 0;
    }

    // Flushes and closes; close reports late write errors on some file systems.
    bool Finish() {
        if (::fsync(FFd) != 0) {
            return false;
        }
        int fd = FFd;
        FFd = -1;
        return ::close(fd) == 0;
    }

    bool RenameTo(const fs::path& target) {
        if (::rename(FPath.c_str(), target.c_str()) != 0) {
            return false;
        }
        FPath.clear();
        return true;
    }

private:
    void CloseFd() {
        if (FFd >= 0) {
            ::close(FFd);
            FFd = -1;
        }
    }

    int FFd = -1;
    String FPath;
};

void SyncFolder(const fs::path& target) {
    fs::path folder = target.parent_path();
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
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
    struct stat st {};
    return ::stat(NormalizePath(fileName).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

String ReadFileBytes(std::string_view fileName) {
    auto fail = [&] { return EFOpenError("Cannot open file %s", String(fileName)); };
    String path = NormalizePath(fileName);
    int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw fail();
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        throw fail();
    }
    String result;
    if (st.st_size > 0) {
        result.reserve(static_cast<size_t>(st.st_size));
    }
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            ::close(fd);
            throw fail();
        }
        if (n == 0) {
            break;
        }
        result.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return result;
}

void WriteFileAtomic(std::string_view fileName, std::string_view bytes) {
    auto fail = [&] { return EFCreateError("Cannot create file %s", String(fileName)); };
    String path = NormalizePath(fileName);
    if (path.empty() || path.back() == '/') {
        throw fail();
    }
    fs::path target(path);
    std::error_code ec;
    if (fs::is_symlink(target, ec)) {
        fs::path resolved = fs::canonical(target, ec);
        if (!ec) {
            target = resolved;
        }
    }
    struct stat old {};
    bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && (!S_ISREG(old.st_mode) || (old.st_mode & 0222) == 0 ||
                   ::access(target.c_str(), W_OK) != 0)) {
        throw fail();
    }
    TTempFile temp;
    if (!temp.Create(target) || !temp.Write(bytes) || (exists && !temp.CopyAttributes(old)) ||
        !temp.Finish() || !temp.RenameTo(target)) {
        throw fail();
    }
    SyncFolder(target);
}

} // namespace xo
