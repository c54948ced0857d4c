/*
 * Publishes the event-driven language source's properties and events for form files and registers
 * its class. Unlike the file source, it exposes the base's storage and settings events, such as
 * OnLoadString, OnSaveStrings and OnClear, so its handlers do the work.
 */
#include "suite/XoLocalUserSource.h"

namespace xo {

XO_PUBLISH(TXoUserLanguageSource) {
    using B = TXoCustomLanguageSource;
    TXoSourcePublisher<TXoUserLanguageSource> x(p);
    // Each event name is paired with the base member that holds its handler; the events are listed
    // alphabetically.
    x.About()
        .Languages()
        .Event("OnClear", &B::OnClear)
        .Event("OnClearAll", &B::OnClearAll)
        .Event("OnGetBiDiMode", &B::OnGetBiDiMode)
        .Event("OnGetFontCharSet", &B::OnGetFontCharSet)
        .Event("OnGetFormSection", &B::OnGetFormSection)
        .Event("OnLanguageChanged", &B::OnLanguageChanged)
        .Event("OnLanguageChanging", &B::OnLanguageChanging)
        .Event("OnLanguageClose", &B::OnLanguageClose)
        .Event("OnLanguageOpen", &B::OnLanguageOpen)
        .Event("OnLoadString", &B::OnLoadString)
        .Event("OnLoadStrings", &B::OnLoadStrings)
        .Event("OnSaveString", &B::OnSaveString)
        .Event("OnSaveStrings", &B::OnSaveStrings)
        .Event("OnSetBiDiMode", &B::OnSetBiDiMode)
        .Event("OnSetFontCharSet", &B::OnSetFontCharSet)
        .Event("OnSetFormSection", &B::OnSetFormSection)
        .Version();
}

// RegisterXoLocalClasses calls this together with the other units' registrations.
void RegisterXoLocalUserSourceClasses() {
    RegisterClass(TXoUserLanguageSource::StaticClass());
}

} // namespace xo
