#include <array>
#include <string>

#include "library/tables/file_utils.h"
#include "library/tables/globals.h"
#include "library/tables/halt_box.h"
#include "library/tables/owner_passwords.h"
#include "library/tables/table_fields.h"
#include "library/tables/table_manager.h"
#include "runtime/core/error.h"
#include "runtime/core/str.h"
#include "runtime/core/thread.h"
#include "runtime/file/file.h"

namespace {

// An exclusive open of a source file only reads it.
constexpr int kReadOnlyDenyAll = 0x10;

// One count per table number; process-wide like the files they count.
std::array<std::int32_t, 44> g_counts{};

[[noreturn]] void undefinedTable(int n) {
    HaltAfterBox(rt::CENTER(rt::CLIP("File no " + std::to_string(n) + " not defined!\r\n"), 40) +
                     rt::CENTER("Quillery will terminate!", 40),
                 "Program Failure!", "Program Failure!");
}

void closeFile(const TableEntry& t) {
    if (t.file->isOpen()) t.file->close();
}

// FileName, then the File's name and owner password from it: every open, create, empty, pack and
// delete names its file this way. False for a source table without a file to name.
bool nameFile(const TableEntry& t) {
    if (IsSourceTable(t.number) && FileTmpName.blank()) {
        rt::setError(rt::err::kInvalidName, "no import source file is named");
        return false;
    }
    FileName = TableFileName(t.number);
    t.file->setName(FileName.clipped());
    t.file->setOwner(OwnerPasswordOf(t.password));
    return true;
}

// Other programs' files are only read: emptying, packing or removing one is refused.
bool refuseWrite() {
    rt::setError(rt::err::kAccessDenied, "an import source file is only read");
    return false;
}

bool openShared(const TableEntry& t, bool exclusive) {
    std::int32_t& count = g_counts[t.number];
    if (count <= 0) {
        count = 0;
        const bool source = IsSourceTable(t.number);
        const int access = source
                               ? (exclusive ? kReadOnlyDenyAll : rt::access::kReadOnlyDenyNone)
                               : (exclusive ? rt::access::kReadWriteDenyAll : rt::access::kReadWriteDenyNone);
        if (!nameFile(t) || !OpenTableChecked(t, access, 1)) return false;
        RegisterTableFields(t);
    }
    ++count;
    return true;
}

bool emptyOrPack(const TableEntry& t, std::uint8_t mode) {
    g_counts[t.number] = 0;
    closeFile(t);
    if (IsSourceTable(t.number)) return refuseWrite();
    nameFile(t);
    OpenTableChecked(t, rt::access::kReadWriteDenyWrite, mode);
    closeFile(t);
    return true;
}

bool deleteTable(const TableEntry& t) {
    g_counts[t.number] = 0;
    closeFile(t);
    if (IsSourceTable(t.number)) return refuseWrite();
    nameFile(t);
    DOSFunc(3, {}, FileName.clipped());
    return true;
}

bool probe(const TableEntry& t) {
    g_counts[t.number] = 0;
    closeFile(t);
    if (!nameFile(t)) return false;
    t.file->open(IsSourceTable(t.number) ? rt::access::kReadOnlyDenyWrite : rt::access::kReadWriteDenyWrite);
    const int code = rt::errorCode();
    const std::string why = rt::errorText();
    closeFile(t);
    rt::setError(code, why);
    return code == 0;
}

bool apply(std::uint8_t mode, int n) {
    if (mode > 7) return true;
    const TableEntry* t = TableCatalogue(n);
    if (!t || !t->file || t->number != n) undefinedTable(n);
    std::int32_t& count = g_counts[t->number];
    switch (mode) {
        case 0:
            if (--count <= 0) {
                count = 0;
                closeFile(*t);
            }
            return true;
        case 1:
            return openShared(*t, false);
        case 2:
            return openShared(*t, true);
        case 3:
        case 5:
            return emptyOrPack(*t, mode);
        case 4:
            count = 0;
            closeFile(*t);
            return true;
        case 6:
            return deleteTable(*t);
        case 7:
            if (!probe(*t) && rt::errorCode() == rt::err::kLayoutDiffers) IndexingInProgress = 1;
            return true;
    }
    return true;
}

}  // namespace

bool OP_CLOSE(std::uint8_t mode, std::span<const int> tables) {
    QY_REQUIRE_RUNTIME_LOCK();
    for (int n : tables) {
        if (!apply(mode, n)) return false;
    }
    return true;
}

bool ProbeTable(int table) {
    QY_REQUIRE_RUNTIME_LOCK();
    const TableEntry* t = TableCatalogue(table);
    if (!t || !t->file || t->number != table) undefinedTable(table);
    return probe(*t);
}

std::int32_t TableReferenceCount(int table) {
    return table >= 0 && table < static_cast<int>(g_counts.size()) ? g_counts[table] : 0;
}
