// PO files through GNU gettext's libgettextpo: the library parses and writes them, so what
// translators' tools (msginit, msgmerge, Poedit, Weblate) produce reads back, with their line
// numbers in every complaint. The library works on named files only; it is given a file in
// memory, which the tool's own checked read fills and whose text the tool's atomic write stores.
#include "tools/xolocal/Formats.h"
#include "tools/xolocal/OutputFile.h"

#include <gettext-po.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

namespace xo::xolocal {

namespace {

// libgettextpo reports problems through callbacks without a user pointer; the one running call
// keeps its complaints here. Everything runs on one thread.
struct TComplaintSink {
    std::vector<String> List;
    // The name complaints give the file: the library reads and writes a memory file under a name
    // of its own, the user knows the file by the name given.
    String FileName;
};
TComplaintSink* gComplaints = nullptr;

String Where(const char* file, size_t line, const char* text) {
    String where = file == nullptr ? String("PO file")
                   : gComplaints->FileName.empty() ? String(file)
                                                   : gComplaints->FileName;
    if (file != nullptr && line != static_cast<size_t>(-1)) {
        where += Format(":%d", static_cast<int>(line));
    }
    String message = text != nullptr ? String(text) : String();
    while (!message.empty() && message.back() == '\n') {
        message.pop_back();
    }
    return where + ": " + message;
}

void Complain(int severity, po_message_t, const char* file, size_t line, size_t, int,
              const char* text) {
    if (severity == PO_SEVERITY_WARNING) {
        return;
    }
    String complaint = Where(file, line, text);
    if (severity == PO_SEVERITY_FATAL_ERROR) {
        // Must not return: the library's frames are plain C and hold nothing to release.
        String all;
        for (const String& c : gComplaints->List) {
            all += c + "\n";
        }
        throw EToolError(all + complaint);
    }
    gComplaints->List.push_back(std::move(complaint));
}

void Complain2(int severity, po_message_t m1, const char* file1, size_t line1, size_t column1,
               int multiline1, const char* text1, po_message_t, const char* file2, size_t line2,
               size_t, int, const char* text2) {
    if (severity == PO_SEVERITY_WARNING) {
        return;
    }
    String second = Where(file2, line2, text2);
    String first = Where(file1, line1, text1);
    Complain(severity, m1, file1, line1, column1, multiline1, (first + "; " + second).c_str());
}

const po_xerror_handler kHandler = {Complain, Complain2};

// Collects complaints for one call and raises them together at the end.
class TComplaints {
public:
    explicit TComplaints(const String& fileName) {
        FSink.FileName = fileName;
        gComplaints = &FSink;
    }
    ~TComplaints() { gComplaints = nullptr; }
    TComplaints(const TComplaints&) = delete;
    TComplaints& operator=(const TComplaints&) = delete;
    void Raise() const {
        if (FSink.List.empty()) {
            return;
        }
        String all;
        for (const String& c : FSink.List) {
            all += (all.empty() ? "" : "\n") + c;
        }
        throw EToolError(all);
    }

private:
    TComplaintSink FSink;
};

// A file in memory that the library opens by name (/proc/self/fd/N): it reads the bytes the
// tool's checked read gave (never a device or a FIFO, whatever the user named), and writes what
// the tool's atomic write then puts in place.
class TMemoryFile {
public:
    TMemoryFile()
        : FFd(::memfd_create("xolocal-po", MFD_CLOEXEC)) {
        if (FFd < 0) {
            throw EToolError(Format("Cannot make a file in memory: %s", std::strerror(errno)));
        }
    }
    ~TMemoryFile() { ::close(FFd); }
    TMemoryFile(const TMemoryFile&) = delete;
    TMemoryFile& operator=(const TMemoryFile&) = delete;

    String Name() const { return Format("/proc/self/fd/%d", FFd); }
    void Fill(std::string_view bytes) {
        for (size_t done = 0; done < bytes.size();) {
            const ssize_t n = ::pwrite(FFd, bytes.data() + done, bytes.size() - done,
                                       static_cast<off_t>(done));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                throw EToolError(Format("Cannot fill a file in memory: %s", std::strerror(errno)));
            }
            done += static_cast<size_t>(n);
        }
    }
    String Bytes() const {
        String bytes;
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::pread(FFd, buffer, sizeof buffer, static_cast<off_t>(bytes.size()));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                throw EToolError(Format("Cannot read a file in memory: %s", std::strerror(errno)));
            }
            if (n == 0) {
                return bytes;
            }
            bytes.append(buffer, static_cast<size_t>(n));
        }
    }

private:
    int FFd;
};

struct TPoFileFree {
    void operator()(po_file_t f) const { po_file_free(f); }
};
using TPoFile = std::unique_ptr<std::remove_pointer_t<po_file_t>, TPoFileFree>;
struct TIteratorFree {
    void operator()(po_message_iterator_t i) const { po_message_iterator_free(i); }
};
using TPoIterator = std::unique_ptr<std::remove_pointer_t<po_message_iterator_t>, TIteratorFree>;

bool ValidUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const size_t length = Utf8CharLength(s, i);
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

// A text a PO file can hold: no NUL byte (its strings are C strings) and UTF-8, the charset its
// header declares.
void CheckText(const TEntry& e, const String& text, const String& fileName) {
    if (text.find('\0') != String::npos) {
        throw EToolError(Format("%s: %s%s%s holds a NUL character, which a PO file cannot hold",
                                fileName, e.Section, kKeySeparator, e.Name));
    }
    if (!ValidUtf8(text)) {
        throw EToolError(Format("%s: %s%s%s is not UTF-8 text", fileName, e.Section,
                                kKeySeparator, e.Name));
    }
}

// The date the header carries, as msgfmt wants it ("2024-05-01 12:30+0000").
String Now() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M+0000", &utc);
    return text;
}

String Header(const TWriteOptions& options, const String& catalogLanguage, bool templateOnly) {
    // A template keeps the revision date's placeholder, as xgettext writes it: msginit fills it.
    String header = "Project-Id-Version: xolocal\n";
    header += templateOnly ? "POT-Creation-Date: " + Now() + "\n"
                               "PO-Revision-Date: YEAR-MO-DA HO:MI+ZONE\n"
                           : "PO-Revision-Date: " + Now() + "\n";
    header += "Last-Translator: \n"
              "Language-Team: \n";
    const String& language = options.TargetLanguage.empty() ? catalogLanguage
                                                            : options.TargetLanguage;
    header += "Language: " + (templateOnly ? String() : language) + "\n";
    header += "MIME-Version: 1.0\n"
              "Content-Type: text/plain; charset=UTF-8\n"
              "Content-Transfer-Encoding: 8bit\n"
              "X-Generator: xolocal\n";
    return header;
}

// The translator comment that tells a translation that is empty on purpose (the program shows an
// empty text) from an untranslated string (the program keeps its original text): msgstr "" is the
// same for both.
constexpr std::string_view kEmptyTranslationMark = "xolocal: translated as empty";

// The note that a list value keeps its syntax when it is translated.
constexpr const char* kListNote =
    "A list, one item after the other, separated by commas. Enclose an item that holds a blank, "
    "a comma or a double quote in double quotes, and double the quotes inside it: "
    "One,\"Two words\",\"Say \"\"hi\"\"\"";

bool HasCommentLine(const char* comments, std::string_view line) {
    std::string_view rest = comments != nullptr ? comments : "";
    while (!rest.empty()) {
        const size_t end = std::min(rest.find('\n'), rest.size());
        if (Trim(String(rest.substr(0, end))) == line) {
            return true;
        }
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return false;
}

// The line of each message in the order the library gives them (the line of its msgid, "#~ msgid"
// for an obsolete one), header included; empty when the file has domains, whose messages the
// library gives domain by domain rather than in the order of the file.
std::vector<int> MessageLines(std::string_view text) {
    std::vector<int> lines;
    int line = 0;
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        std::string_view l = text.substr(at, end - at);
        at = end + 1;
        ++line;
        while (!l.empty() && (l.front() == ' ' || l.front() == '\t')) {
            l.remove_prefix(1);
        }
        if (l.starts_with("domain")) {
            return {};
        }
        if (l.starts_with("#~")) {
            l.remove_prefix(2);
            while (!l.empty() && (l.front() == ' ' || l.front() == '\t')) {
                l.remove_prefix(1);
            }
        }
        if (l.starts_with("msgid") && l.size() > 5 && (l[5] == ' ' || l[5] == '\t' || l[5] == '"')) {
            lines.push_back(line);
        }
    }
    return lines;
}

} // namespace

void WritePoFile(const TCatalog& catalog, const String& fileName, bool templateOnly,
                 const TWriteOptions& options) {
    WriteOutputFile(fileName, PoText(catalog, templateOnly, options, fileName));
}

String PoText(const TCatalog& catalog, bool templateOnly, const TWriteOptions& options,
              const String& fileName) {
    TMemoryFile memory;
    TComplaints complaints(fileName);
    TPoFile file(po_file_create());
    TPoIterator it(po_message_iterator(file.get(), nullptr));
    po_message_t header = po_message_create();
    po_message_set_msgid(header, "");
    po_message_set_msgstr(header, Header(options, catalog.Language(), templateOnly).c_str());
    po_message_insert(it.get(), header);
    for (const TEntry* e : catalog.Entries()) {
        if (templateOnly && e->Obsolete) {
            continue; // a template holds what is to be translated only
        }
        if (e->Section.find(kKeySeparator) != String::npos) {
            throw EToolError(Format("%s: section '%s' holds \"::\" and cannot be named in a PO "
                                    "context", fileName, e->Section));
        }
        const String& source = e->Source ? *e->Source : e->Value;
        const String target = templateOnly || !e->Translated ? String() : e->Value;
        CheckText(*e, e->Section + e->Name, fileName);
        CheckText(*e, source, fileName);
        CheckText(*e, target, fileName);
        po_message_t m = po_message_create();
        po_message_set_msgctxt(m, (e->Section + String(kKeySeparator) + e->Name).c_str());
        po_message_set_msgid(m, source.c_str());
        po_message_set_msgstr(m, target.c_str());
        // Notes for the translator: the developer's (a Designer comment) and, for a list, how
        // its items are written.
        String notes = e->Note;
        if (LooksLikeList(e->Name)) {
            notes += (notes.empty() ? "" : "\n") + String(kListNote);
        }
        if (!notes.empty()) {
            po_message_set_extracted_comments(m, notes.c_str());
        }
        if (!e->File.empty()) {
            po_message_add_filepos(m, e->File.c_str(), static_cast<size_t>(std::max(e->Line, 0)));
        }
        if (!templateOnly && e->Translated && e->Value.empty()) {
            po_message_set_comments(m, String(kEmptyTranslationMark).c_str());
        }
        po_message_set_fuzzy(m, !templateOnly && e->Translated && e->Fuzzy ? 1 : 0);
        po_message_set_obsolete(m, !templateOnly && e->Obsolete ? 1 : 0);
        po_message_insert(it.get(), m);
    }
    it.reset();
    if (po_file_write(file.get(), memory.Name().c_str(), &kHandler) == nullptr) {
        complaints.Raise();
        throw EToolError(Format("Cannot create file %s: the PO text could not be made",
                                fileName));
    }
    complaints.Raise();
    return memory.Bytes();
}

TCatalog ReadPoFile(const String& fileName, bool isTemplate) {
    return ReadPoText(ReadInputFile(fileName), fileName, isTemplate);
}

TCatalog ReadPoText(std::string_view text, const String& sourceName, bool isTemplate) {
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3); // editors on other systems write it; the library does not skip it
    }
    const std::vector<int> lines = MessageLines(text);
    TMemoryFile memory;
    memory.Fill(text);
    TComplaints complaints(sourceName);
    TPoFile file(po_file_read(memory.Name().c_str(), &kHandler));
    complaints.Raise();
    if (!file) {
        throw EToolError(Format("Cannot open file %s", sourceName));
    }
    TCatalog catalog;
    size_t index = 0;
    for (const char* const* domain = po_file_domains(file.get()); *domain != nullptr; ++domain) {
        if (const char* header = po_file_domain_header(file.get(), *domain)) {
            std::unique_ptr<char, decltype(&std::free)> type(
                po_header_field(header, "Content-Type"), &std::free);
            String charset = type ? LowerCase(type.get()) : String();
            const size_t at = charset.find("charset=");
            charset = at == String::npos ? String() : Trim(charset.substr(at + 8));
            if (!charset.empty() && charset != "utf-8" && charset != "ascii" &&
                charset != "us-ascii" && charset != "charset") {
                throw EToolError(Format("%s: the file is in %s; xolocal reads UTF-8 "
                                        "(msgconv --to-code=UTF-8 converts it)",
                                        sourceName, charset));
            }
            std::unique_ptr<char, decltype(&std::free)> language(
                po_header_field(header, "Language"), &std::free);
            if (language && !isTemplate) {
                catalog.SetLanguage(Trim(language.get()));
            }
        }
        TPoIterator it(po_message_iterator(file.get(), *domain));
        while (po_message_t m = po_next_message(it.get())) {
            const int line = index < lines.size() ? lines[index] : 0;
            ++index;
            const char* context = po_message_msgctxt(m);
            const String msgid = po_message_msgid(m);
            if (context == nullptr && msgid.empty()) {
                continue; // the header
            }
            const String key = context != nullptr ? String(context) : String();
            const size_t sep = key.find(kKeySeparator);
            if (sep == String::npos) {
                throw EToolError::At(sourceName, line,
                                     Format("the message \"%s\" has no context naming its "
                                            "section and string (msgctxt \"Section::Name\")",
                                            msgid));
            }
            if (po_message_msgid_plural(m) != nullptr) {
                throw EToolError::At(sourceName, line,
                                     Format("the message %s has plural forms (msgid_plural), "
                                            "which a language file cannot hold",
                                            key));
            }
            TEntry entry;
            entry.Section = key.substr(0, sep);
            entry.Name = key.substr(sep + kKeySeparator.size());
            entry.Source = msgid;
            entry.Value = po_message_msgstr(m);
            entry.Fuzzy = po_message_is_fuzzy(m) != 0;
            entry.Translated = !entry.Value.empty() ||
                               HasCommentLine(po_message_comments(m), kEmptyTranslationMark);
            entry.Obsolete = po_message_is_obsolete(m) != 0;
            entry.Line = line;
            for (const String* text : {&key, &msgid, static_cast<const String*>(&entry.Value)}) {
                if (!ValidUtf8(*text)) {
                    throw EToolError::At(sourceName, line,
                                         "the message is not UTF-8 text, which the header "
                                         "declares");
                }
            }
            // A template's texts are its msgids: as a base it gives them as its values.
            if (isTemplate && entry.Value.empty()) {
                entry.Value = msgid;
                entry.Translated = true;
            }
            // msgmerge keeps the old translation of a string whose text changed beyond
            // recognition as an obsolete message beside the new one: the live one counts.
            if (const TEntry* seen = catalog.Find(entry.Section, entry.Name)) {
                if (entry.Obsolete) {
                    continue;
                }
                if (!seen->Obsolete) {
                    throw EToolError::At(sourceName, line,
                                         Format("the context %s occurs again (first on line %d)",
                                                key, seen->Line));
                }
            }
            catalog.Put(entry);
        }
    }
    return catalog;
}

} // namespace xo::xolocal

// libgettextpo keeps a few of its own allocations past po_file_free (copies it hands out as const,
// parser buffers); the leak checker of the sanitizer builds is told so, for that library only.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libgettextpo\n";
}
