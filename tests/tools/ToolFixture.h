// A scratch folder for the tool's tests, and running xolocal's command line in the process.
#pragma once

#include "platform/SysUtils.h"
#include "tools/xolocal/Commands.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

namespace tooltest {

using xo::String;

class ToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        String pattern =
            (std::filesystem::path(::testing::TempDir()) / "xo_tool_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        Dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(Dir); }

    String Path(const String& name) const { return (std::filesystem::path(Dir) / name).string(); }
    String Write(const String& name, std::string_view bytes) const {
        xo::WriteFileAtomic(Path(name), bytes);
        return Path(name);
    }
    String Read(const String& name) const { return xo::ReadFileBytes(Path(name)); }

    struct Result {
        int Code;
        String Out;
        String Err;
    };
    // Runs the command line "xolocal <args>" through the library.
    static Result Run(std::vector<String> args) {
        args.insert(args.begin(), "xolocal");
        std::vector<const char*> argv;
        for (const String& a : args) {
            argv.push_back(a.c_str());
        }
        std::ostringstream out;
        std::ostringstream err;
        const int code = xo::xolocal::Run(static_cast<int>(argv.size()), argv.data(), out, err);
        return {code, out.str(), err.str()};
    }
    // A program of the system (msgfmt, msginit, xmllint): its exit code, output to a file.
    int Shell(const String& command) const {
        const int status = std::system((command + " >" + Path("shell.log") + " 2>&1").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    String Dir;
};

} // namespace tooltest
