// How the examples check themselves, so that the test command notices when one stops doing what
// it shows: each text is printed, and a text that differs from the one expected is reported and
// makes the program's exit code 1 (ExitCode()).
#pragma once

#include <cstdio>
#include <string>

namespace example {

inline bool& Failed() {
    static bool failed = false;
    return failed;
}

inline void Expect(const char* what, const std::string& actual, const std::string& expected) {
    std::printf("%s: %s\n", what, actual.c_str());
    if (actual != expected) {
        std::fprintf(stderr, "%s: \"%s\", expected \"%s\"\n", what, actual.c_str(), expected.c_str());
        Failed() = true;
    }
}

inline int ExitCode() { return Failed() ? 1 : 0; }

} // namespace example
