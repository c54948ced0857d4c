// Arbitrary bytes read as a Qt Designer file: either a clear error, or entries that each name a
// value by its path.
#include "tools/xolocal/UiExtract.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace xo;
using namespace xo::xolocal;

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "UiExtract_fuzz: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TCatalog catalog;
    std::vector<String> unnamed;
    try {
        ExtractUiText("fuzz.ui", String(reinterpret_cast<const char*>(data), size), {}, catalog,
                      &unnamed);
    } catch (const EToolError&) {
        return 0;
    }
    for (const TEntry* e : catalog.Entries()) {
        Check(!e->Name.empty(), "an entry without a path");
    }
    return 0;
}
