// Arbitrary bytes read as a Qt Designer file: either a clear error, or entries that each name a
// value by its path.
#include "tools/xolocal/UiExtract.h"

#include <cstdint>

#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace xo;
    using namespace xo::xolocal;
    TCatalog catalog;
    std::vector<String> unnamed;
    try {
        ExtractUiText("fuzz.ui", String(reinterpret_cast<const char*>(data), size), {}, catalog,
                      &unnamed);
    } catch (const EToolError&) {
        return 0;
    }
    for (const TEntry* e : catalog.Entries()) {
        fuzz::Check(!e->Name.empty(), "UiExtract_fuzz", "an entry without a path");
    }
    return 0;
}
