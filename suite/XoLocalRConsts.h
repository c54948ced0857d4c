// The suite's message texts. Used exactly as they stand, formatted with Format where they take
// arguments.
#pragma once

namespace xo {

inline constexpr const char* sOwnerNotSpecified = "Owner is not specified!";
inline constexpr const char* sOwnerAlreadyContainsInstance = "'%s' already contains instance of %s class!";
inline constexpr const char* sIndexOutOfBounds = "Index out of bounds (%d)";
inline constexpr const char* sCannotWriteToReadOnly = "Cannot write to source file (ReadOnly = True)!";
inline constexpr const char* sMustBeSpecified = "Value for %s must be specified!";
inline constexpr const char* sSourceMustBeSpecified = "Language source must be specified!";
// A property that a localizer could not write: its path, then the reason.
inline constexpr const char* sCannotLocalizeProperty = "Cannot localize %s: %s";

} // namespace xo
