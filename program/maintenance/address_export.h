#pragma once
// The address-book export window's parts that a test reaches without the window: the formats each
// database type offers, what picking one proposes, the file-name check, and the window itself.

#include <cstdint>
#include <string_view>

#include "runtime/core/str.h"
#include "runtime/ui/builder.h"

namespace qy::maintenance::address_export {

enum Control : int {
    kFormatGroup = 1,
    kFormatList = 2,
    kNameGroup = 3,
    kNameEntry = 4,
    kPanel = 5,
    kStart = 6
};

// The formats of a database type (Mem.ForumType): the list's rows and the one it starts at.
struct Formats {
    const char* rows;
    const char* start;
};
Formats FormatsOf(std::uint8_t databaseType);

// The export format item of the database type (61 forum, 62 mail, 63 newsgroup).
std::uint8_t FormatItem(std::uint8_t databaseType);

// A format by its list name: its code and the file name it proposes; code 0 for no such format.
struct Format {
    std::int32_t code = 0;
    const char* fileName = "";
};
Format FormatNamed(std::string_view name);

// The list name of `code` when the database type offers it; empty otherwise.
std::string_view OfferedName(std::uint8_t databaseType, std::int32_t code);

// True when `name` names a file without a path: no "\", "/", NUL or other control character, and
// not "." or "..". A blank name passes: the writer then takes its own.
bool PlainFileName(std::string_view name);

struct WindowVars {
    rt::Str<22>& formatName;
    rt::Str<40>& fileName;
};
rt::WindowDesc AddressExportWindow(WindowVars vars);

}  // namespace qy::maintenance::address_export
