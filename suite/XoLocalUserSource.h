// The language source whose storage belongs entirely to the application: every storage operation
// is the base operation, which raises an application event, and all of those events are
// published so that forms can bind them.
#pragma once

#include "suite/XoLocal.h"

namespace xo {

// Differs from the base source only in reporting itself writable, so that the writing operations
// reach their events instead of failing, and in answering False to DesignTime. With no handler
// assigned it finds nothing, stores nothing and raises nothing.
//
// ActiveLanguage, ActiveSettings and OriginalName are not published: a form holding this source
// always loads at the original language, and the application selects a language in code.
class TXoUserLanguageSource : public TXoCustomLanguageSource {
    XO_CLASS(TXoUserLanguageSource, TXoCustomLanguageSource)

    explicit TXoUserLanguageSource(TComponent* AOwner) : TXoCustomLanguageSource(AOwner) {}

    bool GetReadOnly() override { return false; }
    bool DesignTime() const override { return false; }
};

// Registers this unit's component classes for form files. Idempotent.
void RegisterXoLocalUserSourceClasses();

} // namespace xo
