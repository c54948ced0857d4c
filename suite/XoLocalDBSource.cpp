/*
 * Stores a language source's translated strings in an application-supplied dataset, one row per
 * language key, form section and string name, with the text in a fourth column.
 * TXoDBLanguageFields holds the four column names and is published for form streaming.
 * TXoDBLanguageSource checks those names with CheckParams before storage operations, finds single
 * rows with a case-insensitive Locate, and reads or deletes a section through the dataset's
 * SelectRows or DeleteRows, or scans row by row when those answer false. Bulk saves run through
 * InTransaction, which opens and ends a transaction or savepoint only at the outermost call.
 */
#include "suite/XoLocalDBSource.h"

#include "suite/XoLocalRConsts.h"
#include "suite/XoLocalUtils.h"

namespace xo {

// --- TXoDBLanguageFields -----------------------------------------------------------------------------

XO_PUBLISH(TXoDBLanguageFields) {
    using F = TXoDBLanguageFields;
    p.Str("SectionField", &F::SectionField, &F::SetSectionField, true);
    p.Str("LanguageField", &F::LanguageField, &F::SetLanguageField, true);
    p.Str("NameField", &F::NameField, &F::SetNameField, true);
    p.Str("ValueField", &F::ValueField, &F::SetValueField, true);
}

TXoDBLanguageFields::TXoDBLanguageFields(TXoDBLanguageSource* AOwner) : FOwner(AOwner) {}

TPersistent* TXoDBLanguageFields::GetOwner() const {
    return FOwner;
}

void TXoDBLanguageFields::Assign(TPersistent* Source) {
    // Only another TXoDBLanguageFields is copied; any other source goes to the inherited Assign.
    if (auto* other = dynamic_cast<TXoDBLanguageFields*>(Source)) {
        FNameField = other->FNameField;
        FLanguageField = other->FLanguageField;
        FValueField = other->FValueField;
        FSectionField = other->FSectionField;
        return;
    }
    inherited::Assign(Source);
}

// --- TXoDBLanguageSource -----------------------------------------------------------------------------

XO_PUBLISH(TXoDBLanguageSource) {
    using B = TXoCustomLanguageSource;
    using S = TXoDBLanguageSource;
    TXoSourcePublisher<S> x(p);
    p.Obj<TDataSet>("DataSet", &S::DataSet, &S::SetDataSet);
    p.Obj<TXoDBLanguageFields>("DataFields", &S::DataFields, &S::SetDataFields);
    x.About()
        .ActiveLanguage()
        .ActiveSettings()
        .Languages()
        .OriginalName()
        .Event("OnLanguageChanging", &B::OnLanguageChanging)
        .Event("OnLanguageChanged", &B::OnLanguageChanged)
        .Version();
}

TXoDBLanguageSource::TXoDBLanguageSource(TComponent* AOwner)
    : TXoCustomLanguageSource(AOwner), FDataFields(MakeOwned<TXoDBLanguageFields>(this)) {}

TXoDBLanguageSource::~TXoDBLanguageSource() = default;

void TXoDBLanguageSource::SetDataSet(TDataSet* Value) {
    if (Value == FDataSet) {
        return;
    }
    FDataSet = Value;
    if (Value != nullptr) {
        // FreeNotification makes the dataset send opRemove to Notification when it is destroyed,
        // which clears FDataSet there.
        Value->FreeNotification(this);
    }
}

void TXoDBLanguageSource::SetDataFields(TXoDBLanguageFields* Value) {
    if (Value != FDataFields.get()) {
        // The owned object is kept and only its four names are copied; passing the object itself
        // does nothing.
        FDataFields->Assign(Value);
    }
}

void TXoDBLanguageSource::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FDataSet) {
        FDataSet = nullptr;
    }
}

namespace {

// Look-ups name their key fields in one list separated by ";".
constexpr const char* sSeparatorInFieldName =
    "%s '%s' cannot name a column: ';' separates the names of the key fields";

} // namespace

void TXoDBLanguageSource::CheckParams() {
    if (FDataSet == nullptr) {
        throw EXoLocalError(sMustBeSpecified, "DataSet");
    }
    // The order of this table is the order of the checks, so "LanguageField" is reported before
    // "SectionField" when both are missing.
    const std::pair<const char*, const String*> fields[] = {
        {"LanguageField", &FDataFields->LanguageField()},
        {"SectionField", &FDataFields->SectionField()},
        {"NameField", &FDataFields->NameField()},
        {"ValueField", &FDataFields->ValueField()},
    };
    for (const auto& [name, value] : fields) {
        if (Trim(*value).empty()) {
            throw EXoLocalError(sMustBeSpecified, name);
        }
        if (FDataSet->FieldDefs().Find(*value) == nullptr) {
            // The columns of a dataset never opened are not known yet: ask its storage.
            FDataSet->UpdateFieldDefs();
            if (FDataSet->FieldDefs().Find(*value) == nullptr) {
                throw EXoLocalError(sMustBeSpecified, name);
            }
        }
        // This check runs after the column lookup, so a name holding ';' that names no column
        // reports "must be specified" instead.
        if (value->find(';') != String::npos) {
            throw EXoLocalError(sSeparatorInFieldName, name, *value);
        }
    }
}

void TXoDBLanguageSource::OpenLanguage() {
    if (FDataSet == nullptr) {
        return;
    }
    // The inherited work runs first, and the dataset is activated only after it returns without
    // raising.
    inherited::OpenLanguage();
    FDataSet->SetActive(true);
}

void TXoDBLanguageSource::CloseLanguage() {
    if (FDataSet == nullptr) {
        return;
    }
    inherited::CloseLanguage();
    FDataSet->SetActive(false);
}

String TXoDBLanguageSource::LanguageKey() const {
    // The first line with the active line's name, as Values finds it.
    const int index = ActiveLanguage();
    // An index out of range gives an empty key, which LanguageFilter also matches against NULL
    // language cells.
    if (index < 0 || index >= Languages()->Count()) {
        return String();
    }
    // For the line "German=DE" the name is "German", and Values returns "DE" from the first line
    // with that name.
    return Languages()->Values(Languages()->Names(index));
}

TFieldFilter TXoDBLanguageSource::LanguageFilter(const String& Key) const {
    // A NULL language reads as empty text, so it is the language of the empty key.
    return {FDataFields->LanguageField(), {Key}, Key.empty()};
}

bool TXoDBLanguageSource::Locate(const String& StringName) {
    const TXoDBLanguageFields& f = *FDataFields;
    // The key list "Language;Section;Name" pairs with the three values in the same order;
    // CheckParams has refused ';' in any name, so the list splits where intended.
    return FDataSet->Locate(f.LanguageField() + ";" + f.SectionField() + ";" + f.NameField(),
                            VarArrayOf({LanguageKey(), GetFormSection(), StringName}),
                            loCaseInsensitive);
}

String TXoDBLanguageSource::LoadString(const String& StringName, const String& Default) {
    String result = inherited::LoadString(StringName, Default);
    // CheckParams runs outside the try below, so a missing setting raises instead of answering the
    // default.
    CheckParams();
    if (ActiveLanguage() < 0) {
        return result;
    }
    try {
        if (Locate(StringName)) {
            result = FDataSet->FieldByName(FDataFields->ValueField())->AsString();
        }
    } catch (const std::exception&) {
        // A string that cannot be read is the default, as a missing one is.
    }
    return result;
}

void TXoDBLanguageSource::SaveString(const String& StringName, const String& Value) {
    CheckParams();
    inherited::SaveString(StringName, Value);
    if (ActiveLanguage() < 0) {
        return;
    }
    const TXoDBLanguageFields& f = *FDataFields;
    const String key = LanguageKey();
    // A successful Locate leaves the cursor on the found row, so Edit changes that row; otherwise
    // Append starts a new row whose key columns are filled below.
    const bool found = Locate(StringName);
    if (found) {
        FDataSet->Edit();
    } else {
        FDataSet->Append();
    }
    try {
        if (!found) {
            FDataSet->FieldByName(f.LanguageField())->SetAsString(key);
            FDataSet->FieldByName(f.SectionField())->SetAsString(GetFormSection());
            FDataSet->FieldByName(f.NameField())->SetAsString(StringName);
        }
        FDataSet->FieldByName(f.ValueField())->SetAsString(Value);
        FDataSet->Post();
    } catch (...) {
        // Cancel drops the begun edit or new row before the error is raised again.
        FDataSet->Cancel();
        throw;
    }
}

void TXoDBLanguageSource::LoadStrings(TStrings* Strings) {
    if (Strings == nullptr) {
        return;
    }
    CheckParams();
    inherited::LoadStrings(Strings);
    // The list is cleared after the inherited call, so it ends up holding only lines read from the
    // dataset.
    Strings->Clear();
    const TXoDBLanguageFields& f = *FDataFields;
    const String key = LanguageKey();
    const String section = GetFormSection();
    if (ActiveLanguage() < 0) {
        // The original language has no rows; a closed dataset still says so.
        FDataSet->First();
        return;
    }
    {
        // The section filter matches rows whose section is empty, NULL or this form's section, the
        // same rule as the row-by-row scan below.
        const TRowFilter filter = {
            LanguageFilter(key),
            {f.SectionField(), {String(), section}, true},
        };
        // A false answer means the dataset cannot serve this query, and the scan below gives the
        // same lines; row[0] and row[1] follow the requested column order, and a missing cell
        // counts as empty.
        if (FDataSet->SelectRows(filter, {f.NameField(), f.ValueField()},
                                 [&](const TRowValues& row) {
                                     Strings->SetValues(row[0].value_or(String()),
                                                        row[1].value_or(String()));
                                 })) {
            return;
        }
    }
    FDataSet->First();
    while (!FDataSet->Eof()) {
        try {
            TField* section_ = FDataSet->FieldByName(f.SectionField());
            if (FDataSet->FieldByName(f.LanguageField())->AsString() == key &&
                (section_->IsNull() || section_->AsString().empty() ||
                 section_->AsString() == section)) {
                Strings->SetValues(FDataSet->FieldByName(f.NameField())->AsString(),
                                   FDataSet->FieldByName(f.ValueField())->AsString());
            }
        } catch (const std::exception&) {
            return; // the lines gathered so far stay
        }
        FDataSet->Next();
    }
}

template <class F>
void TXoDBLanguageSource::InTransaction(F work) {
    TDataSet* dataSet = FDataSet;
    // Only the outermost call on an active dataset starts and ends anything; nested calls, such as
    // a SaveStrings inside Save, only change the depth.
    const bool outer = FTransactionDepth == 0 && dataSet != nullptr && dataSet->Active();
    // A transaction of the application is joined, never ended: a savepoint in it makes the save
    // all or nothing while the application keeps its own commit or rollback.
    const bool joined = outer && dataSet->InTransaction();
    if (joined) {
        dataSet->StartSavepoint();
    } else if (outer) {
        dataSet->StartTransaction();
    }
    // The depth is raised before work runs, so calls nested inside it see a non-zero depth and do
    // not start their own transaction.
    ++FTransactionDepth;
    try {
        work();
    } catch (...) {
        --FTransactionDepth;
        // The dataset may have gone with the error (a handler freed it).
        if (outer && FDataSet == dataSet) {
            try {
                if (joined) {
                    dataSet->RollbackToSavepoint();
                } else {
                    dataSet->Rollback();
                }
            } catch (const std::exception&) {
                // The first error is the one to report.
            }
        }
        throw;
    }
    --FTransactionDepth;
    // The commit or release is skipped when the dataset was replaced or cleared during work.
    if (outer && FDataSet == dataSet) {
        if (joined) {
            dataSet->ReleaseSavepoint();
        } else {
            dataSet->Commit();
        }
    }
}

void TXoDBLanguageSource::SaveStrings(TStrings* Strings) {
    if (Strings == nullptr) {
        return;
    }
    CheckParams();
    inherited::SaveStrings(Strings);
    // Every SaveString of the list runs inside one transaction, so a failing string rolls back the
    // ones already posted.
    InTransaction([&] {
        for (int i = 0; i < Strings->Count(); ++i) {
            const String name = Strings->Names(i);
            SaveString(name, Strings->Values(name));
        }
    });
}

void TXoDBLanguageSource::Save() {
    InTransaction([&] { inherited::Save(); });
}

void TXoDBLanguageSource::DeleteRows(bool wholeLanguage) {
    const TXoDBLanguageFields& f = *FDataFields;
    const String section = GetFormSection();
    // With no active language or an empty form section nothing is deleted, and this also applies
    // to ClearAll.
    if (ActiveLanguage() < 0 || section.empty()) {
        return;
    }
    const String key = LanguageKey();
    TRowFilter filter = {LanguageFilter(key)};
    if (!wholeLanguage) {
        // Unlike the load filter, the section must equal this form's section exactly, so rows with
        // an empty or NULL section are kept.
        filter.push_back({f.SectionField(), {section}, false});
    }
    if (FDataSet->DeleteRows(filter)) {
        return;
    }
    FDataSet->First();
    while (!FDataSet->Eof()) {
        if (FDataSet->FieldByName(f.LanguageField())->AsString() == key &&
            (wholeLanguage || FDataSet->FieldByName(f.SectionField())->AsString() == section)) {
            // Delete leaves the cursor on the following row, so this branch does not call Next.
            FDataSet->Delete();
        } else {
            FDataSet->Next();
        }
    }
}

void TXoDBLanguageSource::Clear() {
    CheckParams();
    inherited::Clear();
    // Deletes only this form section's rows of the active language.
    DeleteRows(false);
}

void TXoDBLanguageSource::ClearAll() {
    CheckParams();
    inherited::ClearAll();
    // Deletes every row of the active language, in all sections.
    DeleteRows(true);
}

void RegisterXoLocalDBSourceClasses() {
    // Registration lets form files create TXoDBLanguageSource by its class name.
    RegisterClass(TXoDBLanguageSource::StaticClass());
}

} // namespace xo
