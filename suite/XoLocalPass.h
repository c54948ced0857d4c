// The toolkit-independent steps that every localizer of named objects shares: the case-folded
// name sets it tests paths against, the one pass over a section's Name=Value lines, the buffer of
// original values (learned at the first overwrite, written back at the original language) and the
// failed write that a pass reports once everything else is written. The form localizer and the Qt
// window localizer both run their passes through these, so the two cannot drift apart.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "platform/FoldedIndex.h"
#include "platform/Strings.h"
#include "suite/XoLocal.h"

namespace xo {

// The encoding of values in a localizer's buffer of originals (see GetEncodedString).
inline constexpr char kXoQuoteChar = '"';
inline constexpr char kXoEscapeChar = '#';

// Case-folded membership in the lines of a list, so that a test per line of a section or per
// object costs a hash look-up however long the list is. Built once per pass, from the list as it
// is then; a null list gives the empty set.
class TXoNameSet {
public:
    explicit TXoNameSet(const TStrings* list);
    bool Empty() const { return FNames.empty(); }
    bool Contains(std::string_view name) const;

private:
    struct TNameAt {
        const std::vector<String>* Names;
        std::string_view operator()(int i) const { return (*Names)[static_cast<size_t>(i)]; }
    };
    TNameAt NameAt() const { return TNameAt{&FNames}; }

    std::vector<String> FNames;
    TFoldedIndex<int> FIndex;
};

// Adds to Result the lines of From that Of does not hold (letter case ignored), in their order:
// the property names that leave or join a localizer's PropNames.
void AddNamesMissingFrom(const TStrings* From, const TStrings* Of, TStrings* Result);

// The first value of a pass that could not be written: remembered while the pass writes every other
// value, then raised as EXoPropertyWriteError "Cannot localize <path>: <reason>".
struct TXoWriteFailure {
    bool Failed = false;
    String Path;
    String Reason;

    // Keeps the first failure only.
    void Remember(std::string_view path, const String& reason);
    void RaiseIfFailed() const;
};

// One pass over the Name=Value lines of a section, in order: Apply(path, value, first) for every
// line with a name that Excluded does not hold; value is the raw text of the first line of that
// name, so a name that occurs twice applies its first value both times, and first tells whether
// the line is the first of its name. Lines without a name are skipped. Linear in the number of
// lines. A string list is read in place (any other list is copied first), so Apply may not change
// the list; path and value stay valid for the pass.
void ForEachSectionValue(
    TStrings* Lines, const TXoNameSet& Excluded,
    const std::function<void(std::string_view, std::string_view, bool)>& Apply);

// The entries of the current section of a source as one localizing pass reads them: through the
// source's reader when it offers one (see TXoCustomLanguageSource::OpenSectionReader), else loaded
// with LoadStrings into a list.
class TXoSectionValues {
public:
    // Opens the section Source is at. Without a reader the entries are loaded into Scratch, an
    // empty list given room for Expected lines first (null: a list of the reader's own).
    TXoSectionValues(TXoCustomLanguageSource& Source, TStringList* Scratch, int Expected);
    // The entries the pass may meet, at most.
    int Count() const;
    // ForEachSectionValue over the entries, once; path and value may be valid only while Apply
    // runs (a reader gives them one at a time).
    void ForEach(const TXoNameSet& Excluded,
                 const std::function<void(std::string_view, std::string_view, bool)>& Apply);

private:
    std::unique_ptr<TXoSectionReader> FReader;
    TOwned<TStringList> FOwnLines;
    TStringList* FLines = nullptr; // without a reader
};

// A buffer of originals as one pass fills it. A pass meets the values in the order of its section,
// and the buffer holds them mostly in the order a walk of the same form learned them: the line
// after the last one met is tried first, and only a path not found there is looked up by name.
//
// It also tells which of the lines the buffer held when the reader was made the pass's section
// supplies: a line counts as supplied once Lacks or Buffered found its path there. A pass that
// asks one of them for every value of its section it meets can then give the designed text back
// to every path its language lacks (RestoreUnsupplied).
class TXoOriginals {
public:
    explicit TXoOriginals(TStrings* Lines);
    // Buffers the designed value of Path (Current, encoded here) unless the buffer holds the path
    // already: called right before a language overwrites a value, so that the original language
    // gives back whatever any language changed, also what the saving walk did not reach.
    void Keep(std::string_view Path, std::string_view Current);
    // Keep in two steps, for a caller that reads the value only when it is to be buffered.
    // Lacks: whether the buffer lacks Path (an empty path is never buffered). First tells that
    // Path is the first line of its name in the section of the pass: while the buffer holds
    // nothing but what this reader added to it, empty at the start, such a path cannot be there
    // yet and is not looked up by name (the buffer's name index is not even built).
    bool Lacks(std::string_view Path, bool First);
    // Adds the line of a path the buffer lacks, with its value Current, and answers the line
    // (valid until the next call).
    const String& Add(std::string_view Path, std::string_view Current);
    // Adds a line that Add answered before, for the same path, which the buffer lacks, and the
    // same value: a caller that knows the value did not change spares encoding it again.
    void AddMade(const String& Line);
    // Whether the buffer holds Path (never an empty one), for a value the pass meets but does not
    // buffer (a handler refused it, or its text is empty): the line counts as supplied.
    bool Buffered(std::string_view Path);
    // Restore(path, decoded value) for each line the buffer held when the reader was made whose
    // path was not supplied, in the buffer's order; the lines stay in the buffer. Nothing when
    // the buffer was changed by anything but Add meanwhile (a handler): which lines were
    // supplied is not known then. The lines are copied before the first call, so Restore may
    // change the buffer.
    void RestoreUnsupplied(const std::function<void(std::string_view, const String&)>& Restore);

private:
    bool Holds(std::string_view Path);

    TStrings* FLines;
    const TStringList* FList; // FLines when it is a string list, whose lines are read in place
    int FNext = 0;            // the line tried first
    String FLine;             // the line being added, kept for its room
    bool FFresh;              // the buffer was empty when the reader was made
    int FAdded = 0;           // lines this reader added
    int FHeld;                // lines the buffer held when the reader was made
    std::vector<bool> FSupplied; // of those lines, by line
};

// Writes buffered originals back: Restore(path, decoded value) answers true when the line stays in
// the buffer (not restored now, or its write failed) and false when it is done. The lines are
// taken out of the buffer when the call begins, so the buffer is empty while Restore runs, and
// what stays is put back once at the end, or where Restore raises (the lines restored before are
// gone, the raising one and those after it stay); what Restore added to the buffer meanwhile is
// dropped.
// The call is linear and copies no line that is restored. The path and the value handed to
// Restore are valid for that call only.
void RestoreBuffered(TStringList* Originals,
                     const std::function<bool(std::string_view, const String&)>& Restore);

} // namespace xo
