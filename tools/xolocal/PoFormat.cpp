// PO files through GNU gettext's libgettextpo: the library parses and writes them, so what
// translators' tools (msginit, msgmerge, Poedit, Weblate) produce reads back, with their line
// numbers in every complaint.
#include "tools/xolocal/Formats.h"

#include <gettext-po.h>

#include <memory>
#include <vector>

namespace xo::xolocal {

namespace {

// libgettextpo reports problems through callbacks without a user pointer; the one running call
// keeps its complaints here. Everything runs on one thread.
std::vector<String>* gComplaints = nullptr;

String Where(const char* file, size_t line, const char* text) {
    String where = file != nullptr ? String(file) : String("PO file");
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
        for (const String& c : *gComplaints) {
            all += c + "\n";
        }
        throw EToolError(all + complaint);
    }
    gComplaints->push_back(std::move(complaint));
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
    TComplaints() { gComplaints = &FList; }
    ~TComplaints() { gComplaints = nullptr; }
    TComplaints(const TComplaints&) = delete;
    TComplaints& operator=(const TComplaints&) = delete;
    void Raise() const {
        if (FList.empty()) {
            return;
        }
        String all;
        for (const String& c : FList) {
            all += (all.empty() ? "" : "\n") + c;
        }
        throw EToolError(all);
    }

private:
    std::vector<String> FList;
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
        const auto c = static_cast<unsigned char>(s[i]);
        const int more = c < 0x80 ? 0 : c >= 0xC2 && c <= 0xDF ? 1 : (c & 0xF0) == 0xE0 ? 2
                       : c >= 0xF0 && c <= 0xF4                ? 3 : -1;
        if (more < 0 || i + static_cast<size_t>(more) >= s.size() + (more == 0 ? 1 : 0)) {
            return false;
        }
        for (int k = 1; k <= more; ++k) {
            if ((static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += static_cast<size_t>(more) + 1;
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

String Header(const TWriteOptions& options) {
    String header = "Project-Id-Version: xolocal\n"
                    "PO-Revision-Date: YEAR-MO-DA HO:MI+ZONE\n"
                    "Last-Translator: \n"
                    "Language-Team: \n";
    header += "Language: " + options.TargetLanguage + "\n";
    header += "MIME-Version: 1.0\n"
              "Content-Type: text/plain; charset=UTF-8\n"
              "Content-Transfer-Encoding: 8bit\n"
              "X-Generator: xolocal\n";
    return header;
}

} // namespace

void WritePoFile(const TCatalog& catalog, const String& fileName, bool templateOnly,
                 const TWriteOptions& options) {
    TComplaints complaints;
    TPoFile file(po_file_create());
    TPoIterator it(po_message_iterator(file.get(), nullptr));
    po_message_t header = po_message_create();
    po_message_set_msgid(header, "");
    po_message_set_msgstr(header, Header(options).c_str());
    po_message_insert(it.get(), header);
    for (const TEntry* e : catalog.Entries()) {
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
        po_message_set_fuzzy(m, !templateOnly && e->Translated && e->Fuzzy ? 1 : 0);
        po_message_set_obsolete(m, !templateOnly && e->Obsolete ? 1 : 0);
        po_message_insert(it.get(), m);
    }
    it.reset();
    if (po_file_write(file.get(), fileName.c_str(), &kHandler) == nullptr) {
        complaints.Raise();
        throw EToolError(Format("Cannot create file %s", fileName));
    }
    complaints.Raise();
}

TCatalog ReadPoFile(const String& fileName) {
    if (!FileExists(fileName)) {
        throw EToolError(Format("Cannot open file %s", fileName));
    }
    TComplaints complaints;
    TPoFile file(po_file_read(fileName.c_str(), &kHandler));
    complaints.Raise();
    if (!file) {
        throw EToolError(Format("Cannot open file %s", fileName));
    }
    TCatalog catalog;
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
                                        fileName, charset));
            }
        }
        TPoIterator it(po_message_iterator(file.get(), *domain));
        while (po_message_t m = po_next_message(it.get())) {
            const char* context = po_message_msgctxt(m);
            const String msgid = po_message_msgid(m);
            if (context == nullptr && msgid.empty()) {
                continue; // the header
            }
            const String key = context != nullptr ? String(context) : String();
            const size_t sep = key.find(kKeySeparator);
            if (sep == String::npos) {
                throw EToolError(Format("%s: the message \"%s\" has no context naming its "
                                        "section and string (msgctxt \"Section::Name\")",
                                        fileName, msgid));
            }
            if (po_message_msgid_plural(m) != nullptr) {
                throw EToolError(Format("%s: the message %s has plural forms, which a language "
                                        "does not have", fileName, key));
            }
            TEntry entry;
            entry.Section = key.substr(0, sep);
            entry.Name = key.substr(sep + kKeySeparator.size());
            entry.Source = msgid;
            entry.Value = po_message_msgstr(m);
            entry.Fuzzy = po_message_is_fuzzy(m) != 0;
            entry.Translated = !entry.Value.empty();
            entry.Obsolete = po_message_is_obsolete(m) != 0;
            // msgmerge keeps the old translation of a string whose text changed beyond
            // recognition as an obsolete message beside the new one: the live one counts.
            if (const TEntry* seen = catalog.Find(entry.Section, entry.Name)) {
                if (entry.Obsolete) {
                    continue;
                }
                if (!seen->Obsolete) {
                    throw EToolError(Format("%s: the context %s occurs twice", fileName, key));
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
