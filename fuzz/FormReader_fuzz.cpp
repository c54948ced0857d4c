// The form reader on arbitrary bytes, with the test classes and the control model registered. It
// either raises a platform error, having freed what it built, or builds a tree; then the text
// written from that tree must read back into a tree that writes the same text.
#include "platform/FormFiles.h"
#include "platform/Forms.h"
#include "tests/platform/FormFilesFixture.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered =
        (fixture::RegisterFixtureClasses(), xo::RegisterControlClasses(), true);
    (void)registered;

    std::string_view text(reinterpret_cast<const char*>(data), size);
    xo::TOwned<xo::TComponent> root;
    try {
        root.reset(xo::ReadComponentFromText(nullptr, text, "fuzz.xfm"));
    } catch (const xo::Exception&) {
        return 0;
    }
    const xo::String written = xo::WriteComponentToText(root.get());
    try {
        xo::TOwned<xo::TComponent> again(
            xo::ReadComponentFromText(nullptr, written, "written.xfm"));
        if (xo::WriteComponentToText(again.get()) != written) {
            std::fprintf(stderr, "written text reads back differently:\n%s", written.c_str());
            std::abort();
        }
    } catch (const xo::Exception& e) {
        std::fprintf(stderr, "written text does not read back: %s\n%s", e.what(), written.c_str());
        std::abort();
    }
    return 0;
}
