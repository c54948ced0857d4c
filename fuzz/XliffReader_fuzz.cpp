// Arbitrary bytes read as XLIFF: either a clear error, or strings (and their notes) that, written as
// XLIFF 1.2 and as XLIFF 2.0 and read back, come back the same.
#include "tools/xolocal/Formats.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace xo;
using namespace xo::xolocal;

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "XliffReader_fuzz: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TCatalog read;
    try {
        read = ReadXliffText(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
    } catch (const EToolError&) {
        return 0;
    }
    for (int version : {1, 2}) {
        const TCatalog back = ReadXliffText(XliffText(read, version, {}, "fuzz"), "written");
        Check(back.Count() == read.Count(), "a string was lost");
        for (const TEntry* e : read.Entries()) {
            const TEntry* b = back.Find(e->Section, e->Name);
            Check(b != nullptr, "a string's name changed");
            Check(b->Source == e->Source, "a source changed");
            Check(b->Note == e->Note, "a note changed");
            Check(b->Translated == e->Translated, "a translation appeared or vanished");
            Check(!e->Translated || (b->Value == e->Value && b->Fuzzy == e->Fuzzy),
                  "a translation changed");
        }
    }
    return 0;
}
