// What the form reader, the form writer and the registry of live roots share (FormReader.cpp,
// FormWriter.cpp, FormRoots.cpp). Not for applications: they use FormFiles.h.
#pragma once

#include "platform/FormFiles.h"

namespace xo::form_detail {

// Declares the custom properties of an object to a filer: the platform's own (a string list's
// Strings), then those of the object's DefineProperties.
void DefineAllProperties(TPersistent& object, TFiler& filer);

// True while the root is in the registry of live roots.
bool IsRegisteredRoot(const TComponent* component);

} // namespace xo::form_detail
