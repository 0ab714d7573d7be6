#pragma once
// Files under the resource directory (runtime/qt/qt.h, resourceDir), found as the system names
// them: without regard to case, with or without an extension.

#include <QString>
#include <initializer_list>
#include <string_view>

namespace rt::qt::detail {

// The file `name` (code page 1252; a leading "~" and any extension dropped) with one of the
// extensions in resources/<folder>; empty when there is none. Names that reach outside the
// folder find nothing.
QString findResource(std::string_view folder, std::string_view name,
                     std::initializer_list<const char*> extensions);

// A resource name without its "~", folder and extension, upper case: "~SPLTNS.CUR" -> "SPLTNS".
std::string resourceStem(std::string_view name);

}  // namespace rt::qt::detail
