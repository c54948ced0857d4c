// The files xolocal reads and writes, reached through the platform's file system (so that tests
// can make a disk fill up or a step fail), with the reason of every failure in its message.
#pragma once

#include "tools/xolocal/Catalog.h"

#include <string_view>

namespace xo::xolocal {

// Replaces the content of a file in one step: the bytes go to a temporary file in the same folder,
// which is flushed, synced and renamed into place. On any failure the old file (or no file, when
// there was none) stays as it was, and EToolError "Cannot create file X: <why>" is raised.
void WriteOutputFile(const String& fileName, std::string_view bytes);

// The bytes of a regular file (or of a link to one). EToolError "Cannot open file X: <why>" for a
// missing or unreadable file and for anything that is not a regular file (a device, a FIFO, a
// folder), which is refused before it is opened.
String ReadInputFile(const String& fileName);
// The same refusal without the read, for readers that open the file themselves.
void CheckInputFile(const String& fileName);

// EToolError when `output` names the same file as `input` (the same device and inode, whatever
// the names or links), so that writing it would destroy what is being read. Nothing when either
// does not exist.
void RefuseSameFile(const String& output, const String& input);

} // namespace xo::xolocal
