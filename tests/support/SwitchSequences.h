// The switches a test of "the result does not depend on what came before" runs: every sequence of
// three switches over the original language (-1) and two languages (0 and 1).
#pragma once

#include <functional>
#include <string>

namespace xo::test {

// For each sequence: SwitchTo(-1), then for each of its three languages SwitchTo(language) and
// Check(language, trace), trace naming the sequence and the step for a failure message.
inline void ForEachSwitchSequence(const std::function<void(int)>& SwitchTo,
                                  const std::function<void(int, const std::string&)>& Check) {
    for (int a = -1; a <= 1; ++a) {
        for (int b = -1; b <= 1; ++b) {
            for (int c = -1; c <= 1; ++c) {
                SwitchTo(-1);
                for (const int language : {a, b, c}) {
                    SwitchTo(language);
                    Check(language, "switches " + std::to_string(a) + ' ' + std::to_string(b) +
                                        ' ' + std::to_string(c) + ", at " +
                                        std::to_string(language));
                }
            }
        }
    }
}

} // namespace xo::test
