// The file-type table: the 31 types of message files the import reads, with their default masks,
// and the presets the wizard takes from a type.

#include <array>
#include <cstring>
#include <string_view>

#include "library/setup/setup.h"
#include "library/tables/import_request.h"

namespace {

// One constant table ties a file type's name, its three-digit code and its file masks together,
// and the functions below answer questions about a type from its code. FillFileTypes copies the
// usable rows into the caller's queue and writes the name that belongs to the current code.
// SetDefaultMasks puts a type's masks into the shared ImpMasks. PresetOf and the two Fixed tests
// sort the codes into groups, so a new type needs a row in the table and a place in the groups as
// well.
struct TypeRow {
    std::string_view row;  // the name in 22 characters, then the code in three digits
    std::string_view masks;
};

// Row n carries code n, because SetDefaultMasks finds a row by its position: code 17 reads index
// 16, WinCIM. A row put in the middle would shift the masks of those after it.
constexpr std::array<TypeRow, 35> kTypes{{
    {"AUTOSIG               001", "*.ATO"},
    {"CISCOMM               002", "*.DBF"},
    {"CompuServe 3.x        003", "FCABINET.DAT"},
    {"CSNav                 004", "*.THD;*.MSG;*.PLX"},
    {"DOSCIM                005", "*.THD;*.MSG;*.PLX"},
    {"Eudora                006", "*.MBX"},
    {"GoldenCompass         007", "*.MSG"},
    {"IE Mail               008", "*.MBX"},
    {"IE News               009", "*.NCH"},
    {"NavCIS 1.6x           010", "RECV.DBF"},
    {"NavCIS 1.7x-          011", "HRECV.DBF"},
    {"OzCIS                 012", "*.MSG;*.PRG;*.OBS"},
    {"OzWin I               013", "*.MSG;*.PRG;*.OBS"},
    {"OzWin II              014", "*.MSG;*.PRG;*.OBS"},
    {"TAPCIS 5.x            015", "*.MSG;*.OLD"},
    {"VirtualAccess         016", "*."},
    {"WinCIM                017", "*.THD;*.MSG;*.PLX"},
    {"Agent News            018", "*.*"},
    {"TAPCIS 6.x            019", "*.MSG;*.OLD"},
    {"Pegasus               020", "*.PMM"},
    {"Netscape News         021", "*.SNM"},
    {"Netscape Mail         022", "*.*"},
    {"Outlook Express Mail  023", "*.MBX"},
    {"Outlook Express News  024", "*.NCH"},
    {"NavCIS Save format    025", "*.SAV"},
    {"Unix Mail             026", "*.*"},
    {"Becky Mail            027", "*.MBX"},
    {"Unix News             028", "*.*"},
    {"Gravity               029", "*.*"},
    {"Agent Mail            030", "*.*"},
    {"OUI                   031", "MESSAGE.DBF"},
    {"Reserv                032", ""},
    {"Reserv                033", ""},
    {"Reserv                034", ""},
    {"Reserv                035", ""},
}};

// A row with a blank too many or too few stops the build, since nameOf and codeOf cut at the fixed
// column 22.
static_assert([] {
    for (const TypeRow& t : kTypes)
        if (t.row.size() != 25) return false;
    return true;
}());

std::string_view nameOf(const TypeRow& t) { return t.row.substr(0, 22); }
std::uint32_t codeOf(const TypeRow& t) {
    // "031" gives 0 + 30 + 1 = 31.
    const std::string_view digits = t.row.substr(22);
    return static_cast<std::uint32_t>((digits[0] - '0') * 100 + (digits[1] - '0') * 10 + (digits[2] - '0'));
}

bool codeIn(std::uint32_t code, std::initializer_list<std::uint32_t> codes) {
    for (std::uint32_t c : codes)
        if (c == code) return true;
    return false;
}

}  // namespace

void FillFileTypes(std::uint32_t& code, std::size_t nameLength, char* name, FileTypeQueue& list) {
    list.free();
    const auto putName = [&](std::string_view text) {
        // Blanks fill the field first, so a shorter name leaves nothing of the old one behind; a
        // longer one is cut at nameLength. No terminating zero is written.
        std::memset(name, ' ', nameLength);
        // An empty name has no data to copy (and may have no pointer).
        if (!text.empty()) std::memcpy(name, text.data(), std::min(nameLength, text.size()));
    };
    // The code is a reference: the caller gets 17 back in place of 0.
    if (code == 0) {
        code = 17;
        putName("WinCIM");
        return;
    }
    // A code without a usable row, such as 33, leaves the name blank, and the unattended run takes
    // that as a failure.
    putName({});
    for (const TypeRow& t : kTypes) {
        if (nameOf(t).starts_with("Reserv")) continue;
        list.buf = FileTypeRow{};
        list.buf.TYPESTRING = nameOf(t);
        list.buf.TYPENUMBER = static_cast<std::uint8_t>(codeOf(t));
        list.add();
        if (codeOf(t) == code) putName(nameOf(t));
    }
}

void SetDefaultMasks(std::uint32_t code) {
    // Outside 1 to 31 the masks stay as they were.
    if (code < 1 || code > 31) return;
    ImpMasks = kTypes[code - 1].masks;
}

namespace qy::setup {

// A request for these types names a single target, a forum or a mail database. The codes stand in
// FixedFileType too, so the types also skip page 4.
bool FixedTargetType(std::uint32_t code) { return codeIn(code, {1, 2, 7, 12, 15, 19}); }

bool FixedFileType(std::uint32_t code) { return codeIn(code, {1, 2, 3, 7, 10, 11, 12, 15, 19, 31}); }

// The groups cover 1 to 31 without overlap; another code returns false with p reset to its
// defaults.
bool PresetOf(std::uint32_t code, TypePreset& p) {
    p = TypePreset{};
    if (FixedTargetType(code)) {
        // The values go in by position, so these lists depend on the order of the fields in
        // TypePreset.
        p = {0, 1, 0, 2, true, true, false, true, false, false};
        // The mail check box stays enabled: ticking it moves the import to a mail database.
        p.mailLine = true;
    } else if (codeIn(code, {4, 5, 17})) {
        p = {1, 1, 0, 1, false, true, true, true, false, true};
    } else if (codeIn(code, {3, 10, 11, 13, 14, 25})) {
        p = {1, 1, 0, 2, false, true, true, true, false, true};
    } else if (codeIn(code, {6, 8, 20, 22, 23, 26, 27, 30})) {
        p = {1, 0, 0, 2, false, true, true, false, false, false};
    } else if (codeIn(code, {9, 18, 21, 24, 28, 29})) {
        p = {0, 0, 1, 2, false, false, false, false, true, true};
    } else if (code == 16) {
        p = {1, 1, 1, 2, false, true, true, true, true, true};
    } else if (code == 31) {
        p = {1, 0, 1, 2, false, true, true, false, true, true};
    } else {
        return false;
    }
    return true;
}

}  // namespace qy::setup
