// What the fuzz targets that check more than "no crash" share: a check that aborts with a message
// (libFuzzer then keeps the input), the lines of a list, and a scratch folder for targets that
// go through real files.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Strings.h"

namespace fuzz {

inline void Check(bool condition, const char* target, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "%s: %s\n", target, what);
        std::abort();
    }
}

inline std::vector<xo::String> Lines(const xo::TStrings& strings) {
    std::vector<xo::String> lines;
    for (int i = 0; i < strings.Count(); ++i) {
        lines.push_back(strings.Strings(i));
    }
    return lines;
}

// A folder of this process under the system's temporary folder, removed when the process ends
// normally. The same for every call.
inline const std::filesystem::path& ScratchFolder() {
    struct TFolder {
        std::filesystem::path Path;
        TFolder() {
            std::string pattern = (std::filesystem::temp_directory_path() / "xo-fuzz-XXXXXX").string();
            if (mkdtemp(pattern.data()) == nullptr) {
                std::perror("mkdtemp");
                std::abort();
            }
            Path = pattern;
        }
        ~TFolder() {
            std::error_code ignored;
            std::filesystem::remove_all(Path, ignored);
        }
    };
    static const TFolder folder;
    return folder.Path;
}

inline void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    Check(static_cast<bool>(out), "fuzz", "cannot write a scratch file");
}

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace fuzz
