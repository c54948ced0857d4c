// The registration of all the suite's component classes for form files, apart from the classes:
// a program that does not call it links only the units it uses (the event-driven source without
// the file source or the form localizer, say). Each unit registers its own classes alone too.
#include "suite/XoFormLocal.h"
#include "suite/XoLocal.h"
#include "suite/XoLocalDBSource.h"
#include "suite/XoLocalSource.h"
#include "suite/XoLocalUserSource.h"

namespace xo {

void RegisterXoLocalClasses() {
    RegisterXoFormLocalClasses();
    RegisterXoLocalSourceClasses();
    RegisterXoLocalDBSourceClasses();
    RegisterXoLocalUserSourceClasses();
}

} // namespace xo
