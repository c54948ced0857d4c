// String lists: TStrings (the abstract list of lines, each with an optional object) and
// TStringList (the concrete list, optionally kept sorted).
//
// Name=Value lines: the name of a line is the text before its first "=", its value the text after
// it; a line without "=" has an empty name and value, and no look-up by name finds it. Look-ups by
// name ignore letter case (also for non-ASCII letters) and take the first matching line.
//
// A list does not own the objects it carries with its lines.
#pragma once

#include <vector>

#include "platform/Classes.h"
#include "platform/FoldedIndex.h"
#include "platform/ListValue.h"

namespace xo {

class TStrings : public TPersistent, public IListValue {
    XO_CLASS(TStrings, TPersistent)

    // --- the primitives a descendant provides ---
    virtual int Count() const = 0;
    // Line `index`; EListError "List index out of bounds (%d)" outside 0 to Count - 1.
    virtual String Get(int index) const = 0;
    // Replaces the text of line `index` only: its object stays.
    virtual void Put(int index, const String& text) = 0;
    virtual TObject* GetObject(int index) const = 0;
    virtual void PutObject(int index, TObject* object) = 0;
    // Inserts a line before `index` (0 to Count).
    virtual void InsertItem(int index, const String& text, TObject* object) = 0;
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;

    // --- operations built on them ---
    String Strings(int index) const { return Get(index); }
    void SetStrings(int index, const String& text) { Put(index, text); }
    TObject* Objects(int index) const { return GetObject(index); }
    void SetObjects(int index, TObject* object) { PutObject(index, object); }

    // Appends a line (a sorted list inserts it at its place); the index of the line.
    virtual int Add(const String& text);
    virtual int AddObject(const String& text, TObject* object);
    void Insert(int index, const String& text) { InsertItem(index, text, nullptr); }
    // Appends the lines and objects of another list (which may be this one), in one update bracket.
    void AddStrings(const TStrings& other);
    // Replaces the lines and objects with those of another TStrings, in one update bracket;
    // anything else goes to TPersistent (EConvertError).
    void Assign(TPersistent* source) override;
    // Same lines in the same order, letter case included; objects are not compared.
    bool Equals(const TStrings& other) const;

    // The first line equal to text, ignoring case; -1 when none.
    virtual int IndexOf(std::string_view text) const;
    // The first line whose name equals `name`, ignoring case; -1 when none.
    virtual int IndexOfName(std::string_view name) const;
    String Names(int index) const;
    String ValueFromIndex(int index) const;
    // The value of the first line named `name`, ignoring case; empty when none.
    String Values(std::string_view name) const;
    // Rewrites the first line named `name` as name=value, appends one when none, and deletes that
    // line when value is empty.
    void SetValues(std::string_view name, const String& value);

    // The lines joined by ","; a line holding a blank (codes 1 to 32), a comma or a double quote
    // is enclosed in double quotes with inner quotes doubled; a single empty line reads as "".
    String CommaText() const;
    // The list value (IListValue): the comma text, and the lines of a comma text written in place.
    String ListValue() const override { return CommaText(); }
    void SetListValue(std::string_view Value) override;
    // Clears the list, then reads items from left to right: blanks between items are skipped; a
    // quoted item runs to its closing quote (doubled quotes stand for one); any other item runs to
    // the next comma or blank; two commas in a row give an empty line; a final comma adds none.
    void SetCommaText(std::string_view text);
    // Every line followed by CR LF.
    String Text() const;
    // Clears the list and adds the lines of text; a line ends at CR, LF or CR LF.
    void SetText(std::string_view text);

    // Bracket for many changes: change notifications wait for the outermost EndUpdate. An
    // EndUpdate without BeginUpdate does nothing.
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }

    // Replaces the lines with those of a file, split as SetText does; a UTF-8 byte order mark at
    // its start is skipped. EFOpenError "Cannot open file %s" when it cannot be read, and then the
    // list is unchanged.
    void LoadFromFile(std::string_view fileName);
    // Writes every line followed by CR LF, replacing the file (EFCreateError on failure).
    void SaveToFile(std::string_view fileName) const;

protected:
    // Told when the outermost update bracket opens (true) and closes (false).
    virtual void SetUpdateState(bool updating) { (void)updating; }

private:
    int FUpdateCount = 0;
};

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList : public TStrings {
    XO_CLASS(TStringList, TStrings)

    TStringList() = default;
    ~TStringList() override;

    int Count() const override { return static_cast<int>(FItems.size()); }
    String Get(int index) const override;
    // Line `index` without a copy, valid until the list changes; EListError as Get.
    const String& LineRef(int index) const;
    // Makes room for `capacity` lines, so that filling the list up to that many does not move
    // the lines held, nor grow its name index when it is looked up by name while it fills;
    // changes nothing else (a smaller number does nothing). The room stays when the list is
    // cleared, and so does the memory of the cleared lines' texts (up to `capacity` texts of a
    // few hundred bytes at most), which lines added later are written into: a list filled again
    // and again to about the same length allocates once. Each build of the name index then costs
    // time in proportion to the room, not only to the lines.
    void SetCapacity(int capacity);
    // Hands every line (with its object) to `target` without copying one, and leaves this list
    // empty: one change of each list. The room made for lines goes with them (the two lists
    // trade rooms), also from an empty list (which is then no change at all): a list emptied
    // after use can hand its room back.
    // `target` must be another list, empty and not sorted (EListError "Operation not allowed on
    // sorted list" for a sorted one, "List is not empty" otherwise).
    void MoveLinesTo(TStringList& target);
    void Put(int index, const String& text) override;
    TObject* GetObject(int index) const override;
    void PutObject(int index, TObject* object) override;
    void InsertItem(int index, const String& text, TObject* object) override;
    void Delete(int index) override;
    void Clear() override;

    int AddObject(const String& text, TObject* object) override;
    int IndexOf(std::string_view text) const override;
    int IndexOfName(std::string_view name) const override;

    // Sorts the lines (with their objects) by AnsiCompareText of their whole text; lines that
    // compare equal keep their order. A sorted list is always in order, so Sort does nothing there.
    virtual void Sort();
    bool Sorted() const { return FSorted; }
    // Keeps the list sorted from now on (sorting it first): additions go to their sorted place,
    // and duplicates (AnsiCompareText answers 0) are handled as Duplicates says: dupIgnore drops
    // the new line and Add answers the index of the one held; dupError raises EListError "String
    // list does not allow duplicates"; dupAccept puts it after the equal lines. Duplicates held
    // before sorting was switched on stay. Inserting at an index or rewriting a line in a sorted
    // list raises EListError "Operation not allowed on sorted list".
    void SetSorted(bool sorted);
    TDuplicates Duplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates duplicates) { FDuplicates = duplicates; }
    // In a sorted list: true when a line equal to text (ignoring case) exists; index receives the
    // position of the first such line, or the position where text would be inserted.
    bool Find(std::string_view text, int& index) const;

    // Raised before and after each change. Inside an update bracket, OnChanging comes before the
    // first change and OnChange at the outermost EndUpdate, once each, and neither when nothing
    // changed. A handler that raises before a change prevents it.
    TNotifyEvent OnChanging;
    TNotifyEvent OnChange;

protected:
    void SetUpdateState(bool updating) override;
    // Raise OnChanging and OnChange.
    virtual void Changing();
    virtual void Changed();

private:
    struct TItem {
        String Text;
        TObject* Object = nullptr;
    };

    void CheckIndex(int index) const;
    void CheckNotSorted() const;
    // Bracket every change of the items: they send the notifications the update state asks for.
    void BeginChange();
    void EndChange();
    void InsertAt(int index, const String& text, TObject* object);
    void SortItems();
    void InvalidateNameIndex();
    void BuildNameIndex() const;
    // The name part of line `index`, and a function giving it, for the name index.
    std::string_view NameAt(int index) const;
    auto LineNames() const {
        return [this](int index) { return NameAt(index); };
    }

    std::vector<TItem> FItems;
    bool FSorted = false;
    TDuplicates FDuplicates = dupIgnore;
    // OnChanging went out inside the current update bracket, so OnChange is owed at its end.
    bool FChangingSent = false;
    // First line of each case-folded name. Built by the first look-up by name, valid from then
    // on while FNameIndexValid: insertions, rewrites that keep the name and removals at the end
    // keep it valid, other changes (Clear too) drop it, and the next look-up by name builds it
    // again. Filling a list by name costs time linear in its length (a sorted one: what moving
    // the lines down costs); filling it by Add costs no index at all.
    mutable TFoldedIndex<int> FNameIndex;
    mutable bool FNameIndexValid = false;
    size_t FNameRoom = 0; // the names the index is built for at least (SetCapacity)
    // Texts of cleared lines, kept for their memory while a capacity is set (see SetCapacity).
    std::vector<String> FSpareTexts;
};

} // namespace xo
