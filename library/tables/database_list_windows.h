#pragma once
// The windows of the database list services: their descriptions (one file each, beside the
// procedure) and the display settings they take their fonts and colours from. Private to
// library/tables.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "library/tables/settings.h"
#include "runtime/core/queue.h"
#include "runtime/core/str.h"
#include "runtime/ui/builder.h"
#include "runtime/ui/window.h"

namespace database_list_detail {

struct DisplayFont {
    std::string face;
    long size = 0;
};

// A font item of the display group (33 lists, 35 entry fields).
inline DisplayFont displayFont(std::uint8_t item) {
    std::int32_t size = 0;
    rt::Str<40> face;
    Konfig(8, item, size, face);
    return {face.str(), size};
}

// A colour item of the display group (22 sort tab text, 23 read-only background).
inline long displayColor(std::uint8_t item) {
    std::int32_t value = 0;
    Konfig(8, item, value);
    return value;
}

// A text out-parameter of `length` bytes: cut or padded with blanks.
void putText(std::string_view text, std::size_t length, char* out);

// True when one of the tables is open already on the files of another directory than the one the
// active-database globals name now. The table manager fixes a table's file at its first open, so
// such a table would take the rows of the database being written into another database.
bool openElsewhere(std::initializer_list<int> tables);
// The box that says why such a write does not run.
void refuseOpenElsewhere(std::string_view title);

// "Database Selection".
// Numbers of their own: the page-loaded list state is kept per thread and control, and the caller's
// window on the same thread may have a list of its own.
enum SelectForumControl { kSelHeader = 701, kSelSheet, kSelByName, kSelByDir, kSelList, kSelInsert };

struct SelectRow {
    rt::Str<100> NAME;
    rt::Str<30> DIRNAME;
    std::uint32_t MSGCOUNT = 0;
    rt::Str<3> COUNTED;
    rt::Str<3> IMPORT;
    std::uint8_t NOIMPORT = 0;
    rt::Str<40> POSITION;
    std::uint32_t ID = 0;
};

rt::WindowDesc SelectForumWindow(std::string_view title, std::string_view header, rt::Queue<SelectRow>& rows);

// " Add New Forum".
enum AddForumControl { kAddPrompt = 1, kAddName, kAddSave };

rt::WindowDesc AddForumWindow(rt::Str<100>& name);

// The mail database form.
enum MailFormControl {
    kMailInstructions = 1,
    kMailNamePrompt,
    kMailName,
    kMailAddressPrompt,
    kMailAddress,
    kMailAltPrompt,
    kMailOk,
    kMailHeading,
    kMailAlt1,  // kMailAlt1 + 0 to 9: the ten alternative addresses
};

struct MailFormVars {
    rt::Str<100>& name;
    rt::Str<60>& address;
    rt::Str<60> (&alt)[10];
    std::string instructions;
};

rt::WindowDesc MailDatabaseWindow(std::uint8_t request, MailFormVars& vars);

}  // namespace database_list_detail
