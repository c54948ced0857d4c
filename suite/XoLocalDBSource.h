// The language source that keeps all languages in one table of a dataset the application supplies,
// one row per string per language:
//
//     Section (SectionField)   Language (LanguageField)   Name (NameField)   Value (ValueField)
//     fmMain                   English                    tbuLanguage.Hint   Select language
//     General Settings         English                    FontCharSet        RUSSIAN_CHARSET
//     (empty or NULL)          English                    buOK.Caption       &OK
//
// A row with an empty or NULL section belongs to every section when a whole section is loaded.
// Values are stored as plain text, line breaks and quotes included. Each language's rows carry its
// language key, the value part of its Languages line ("German=DE": "DE"); the original language
// has no rows. Every read and write goes to the dataset: nothing is cached here.
#pragma once

#include "platform/DB.h"
#include "suite/XoLocal.h"

namespace xo {

class TXoDBLanguageSource;

// The names of the four columns. All empty after construction: the application names them.
class TXoDBLanguageFields : public TPersistent {
    XO_CLASS(TXoDBLanguageFields, TPersistent)

    // AOwner: the source that creates and owns the object.
    explicit TXoDBLanguageFields(TXoDBLanguageSource* AOwner);

    const String& NameField() const { return FNameField; }
    void SetNameField(const String& Value) { FNameField = Value; }
    const String& LanguageField() const { return FLanguageField; }
    void SetLanguageField(const String& Value) { FLanguageField = Value; }
    const String& ValueField() const { return FValueField; }
    void SetValueField(const String& Value) { FValueField = Value; }
    const String& SectionField() const { return FSectionField; }
    void SetSectionField(const String& Value) { FSectionField = Value; }

    // Copies the four names from another TXoDBLanguageFields; anything else raises the platform's
    // "Cannot assign a %s to a %s".
    void Assign(TPersistent* Source) override;
    TPersistent* GetOwner() const override;

private:
    String FNameField;
    String FLanguageField;
    String FValueField;
    String FSectionField;
    TPersistent* FOwner;
};

// Opening a language opens the dataset and closing it closes the dataset, also when the
// application had opened it. The dataset is referenced, not owned; its destruction makes DataSet
// null, after which opening and closing do nothing and the storage operations raise "Value for
// DataSet must be specified!".
//
// Every storage operation except OpenLanguage and CloseLanguage first checks the configuration
// (CheckParams). Errors:
//   - LoadString answers the default when locating or reading fails; LoadStrings ends its scan
//     quietly at a row it cannot read (the lines so far stay), but a dataset that cannot move (a
//     closed one) raises.
//   - SaveString (and so SaveStrings and a localizer's Save) cancels the begun edit or new row and
//     raises the dataset's error: a translation that was not stored is never reported as saved.
//   - Clear and ClearAll raise the dataset's error; rows deleted before it stay deleted.
//
// Look-ups: LoadString and SaveString find a row with the dataset's Locate, letters compared
// without regard to case; LoadStrings, Clear and ClearAll match language and section exactly.
// A dataset that answers SelectRows and DeleteRows serves the section scans and the deletions by
// a query; others are scanned row by row, with the same result. A NULL column reads as empty
// text: rows with a NULL language belong to a language whose key is empty. Save and SaveStrings
// run in one transaction of the dataset: all of it is stored, or, when a string fails, nothing of
// it. When the application has a transaction under way on the dataset, they join it (through a
// savepoint) and leave its commit or rollback to the application.
//
// CheckParams reads the field definitions of a dataset never opened from its storage, and refuses
// a column name holding ';' (the separator of the key field list of Locate).
//
// A form localizer needs nothing assigned here but DataSet and the four field names: the overrides
// below answer what it relies on (LoadStrings to localize a form's section, SaveString to save it,
// Clear for ClearBeforeSave, LoadString and SaveString for the language's settings in "General
// Settings").
class TXoDBLanguageSource : public TXoCustomLanguageSource {
    XO_CLASS(TXoDBLanguageSource, TXoCustomLanguageSource)

    explicit TXoDBLanguageSource(TComponent* AOwner);
    ~TXoDBLanguageSource() override;

    TDataSet* DataSet() const { return FDataSet; }
    // The previous dataset is not told anything, and no language is closed or reopened.
    void SetDataSet(TDataSet* Value);
    // Owned, never replaced; SetDataFields copies the four names.
    TXoDBLanguageFields* DataFields() const { return FDataFields.get(); }
    void SetDataFields(TXoDBLanguageFields* Value);

    // EXoLocalError "Value for %s must be specified!" with the first missing setting: "DataSet",
    // then "LanguageField", "SectionField", "NameField", "ValueField" (each empty after trimming,
    // or naming no field of the dataset).
    void CheckParams();

    void OpenLanguage() override;
    void CloseLanguage() override;
    bool GetReadOnly() override { return false; }
    String LoadString(const String& StringName, const String& Default) override;
    void SaveString(const String& StringName, const String& Value) override;
    void LoadStrings(TStrings* Strings) override;
    void SaveStrings(TStrings* Strings) override;
    void Clear() override;
    void ClearAll() override;
    // Every bound localizer's Save, in one transaction of the dataset.
    void Save() override;

    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    String LanguageKey() const;
    // The rows of that language key in the section scans.
    TFieldFilter LanguageFilter(const String& Key) const;
    bool Locate(const String& StringName);
    // Runs `work` in one transaction (nested calls join the outer one).
    template <class F>
    void InTransaction(F work);
    void DeleteRows(bool wholeLanguage);

    TDataSet* FDataSet = nullptr;
    TOwned<TXoDBLanguageFields> FDataFields;
    int FTransactionDepth = 0;
};

// Registers this unit's classes for form files. Idempotent.
void RegisterXoLocalDBSourceClasses();

} // namespace xo
