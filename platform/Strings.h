// String lists: TStrings (the abstract list of lines, each with an optional object) and
// TStringList (the concrete list, optionally kept sorted).
//
// Name=Value lines: the name of a line is the text before its first "=", its value the text after
// it; a line without "=" has an empty name and value. Look-ups by name ignore letter case (also for
// non-ASCII letters) and take the first matching line.
#pragma once

#include <unordered_map>
#include <vector>

#include "platform/Classes.h"

namespace xo {

class TStrings : public TPersistent {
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
    void AddStrings(const TStrings& other);
    // Copies the lines and objects of another TStrings; anything else goes to TPersistent.
    void Assign(TPersistent* source) override;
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
    // Clears the list, then reads items from left to right: blanks between items are skipped; a
    // quoted item runs to its closing quote (doubled quotes stand for one); any other item runs to
    // the next comma or blank; two commas in a row give an empty line; a final comma adds none.
    void SetCommaText(std::string_view text);
    // Every line followed by CR LF.
    String Text() const;
    // Clears the list and adds the lines of text; a line ends at CR, LF or CR LF.
    void SetText(std::string_view text);

    // Bracket for many changes: change notifications wait for the outermost EndUpdate.
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }

    // Reads the lines of a file (EFOpenError "Cannot open file %s" when it cannot be read).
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
    void Put(int index, const String& text) override;
    TObject* GetObject(int index) const override;
    void PutObject(int index, TObject* object) override;
    void InsertItem(int index, const String& text, TObject* object) override;
    void Delete(int index) override;
    void Clear() override;

    int AddObject(const String& text, TObject* object) override;
    int IndexOf(std::string_view text) const override;
    int IndexOfName(std::string_view name) const override;

    // Sorts the lines by a locale-aware comparison of their whole text ignoring case. A sorted
    // list is always in order, so Sort does nothing there.
    virtual void Sort();
    bool Sorted() const { return FSorted; }
    // Keeps the list sorted from now on: additions go to their sorted place, and duplicates are
    // handled as Duplicates says (ignored by default). Inserting at an index raises EListError.
    void SetSorted(bool sorted);
    TDuplicates Duplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates duplicates) { FDuplicates = duplicates; }
    // In a sorted list: true when a line equal to text (ignoring case) exists; index receives its
    // position, or the position where it would be inserted.
    bool Find(std::string_view text, int& index) const;

    // Raised before and after each change (once per outermost update bracket).
    TNotifyEvent OnChanging;
    TNotifyEvent OnChange;

protected:
    void SetUpdateState(bool updating) override;
    virtual void Changing();
    virtual void Changed();

private:
    struct TItem {
        String Text;
        TObject* Object = nullptr;
    };

    void CheckIndex(int index) const;
    void InvalidateNameIndex();

    std::vector<TItem> FItems;
    bool FSorted = false;
    TDuplicates FDuplicates = dupIgnore;
    // First line of each name, ignoring case; built on demand, kept up to date by appends.
    mutable std::unordered_map<String, int> FNameIndex;
    mutable bool FNameIndexValid = false;
};

} // namespace xo
