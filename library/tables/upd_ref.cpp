#include <cstring>
#include <string>

#include "library/tables/catalogue.h"
#include "library/tables/database_list.h"
#include "library/tables/database_list_windows.h"
#include "library/tables/file_utils.h"
#include "library/tables/globals.h"
#include "library/tables/record_io.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "runtime/core/error.h"
#include "runtime/core/str.h"
#include "runtime/ui/dialogs.h"

namespace {
constexpr int kMail = 2;

DbRefBuffer describe(const ForumsBuffer& database) {
    DbRefBuffer ref{};
    ref.TYPE = database.TYPE;
    ref.DESCRIPTION = database.DESCRIPTION;
    if (database.TYPE == kMail) {
        ref.PERSONID = static_cast<std::int32_t>(database.PERSONID);
        ref.MAILADDRESS = database.MAILADDRESS;
        // Every address keeps its position: a rebuilt list gives them back where the user put them.
        for (std::size_t i = 0; i < 10; ++i) ref.ALTADDRESS[i] = database.ALTADDRESS[i];
    }
    return ref;
}

// A record 1 that cannot be read is written over: the list is what the file describes, and
// leaving the damage would lose the description at the next rebuild.
std::uint8_t writeOver(const DbRefBuffer& ref, std::uint8_t mode) {
    DbRef.empty();
    if (const int code = rt::errorCode(); code != 0) {
        const std::string text = rt::errorText();
        std::string message = "Record update error!\r\n" + text.substr(0, 50);
        if (mode == 8) {
            rt::ROLLBACK();
            message += "\r\nThe last transaction is rolled back.";
        }
        if ((mode == 7 || mode == 8) && !Unattended()) rt::MESSAGE(message, rt::CLIP(DbRef.name()));
        rt::setError(code, text);
        return 0;
    }
    REF = ref;
    return UppDat(DbRef, 1, mode);
}

// A file that is no self-description any more (its header damaged, another layout) would halt the
// table manager's open; it describes nothing the list does not, so it goes and is written anew.
void dropDamagedFile() {
    if (TableReferenceCount(TABLE::DbRef) > 0) return;
    const std::string path = rt::CLIP(TableFileName(TABLE::DbRef).view());
    DbRef.setName(path);
    DbRef.open(rt::access::kReadWriteDenyNone);
    const int code = rt::errorCode();
    if (code == 0) {
        DbRef.close();
    } else if (code == rt::err::kDriverError || code == rt::err::kLayoutDiffers) {
        DOSFunc(3, {}, path);
    }
    rt::clearError();
}

}  // namespace

std::uint8_t UpdREF(std::uint8_t mode) {
    const DbRefBuffer ref = describe(FOR);
    if (database_list_detail::openElsewhere({TABLE::DbRef})) {
        // Its record would land in the other database's description.
        if (mode == 8) rt::ROLLBACK();
        if ((mode == 7 || mode == 8) && !Unattended())
            database_list_detail::refuseOpenElsewhere(" Self-description");
        rt::setError(rt::err::kAlreadyOpen, "open on another database's file");
        return 0;
    }
    dropDamagedFile();
    OP_CLOSE(1, TABLE::DbRef);
    std::uint8_t result = 0;
    if (DbRef.records() > 0) {
        REF = DbRefBuffer{};
        DbRef.get(rt::RecordPosition{1});
        if (rt::errorCode() != 0) {
            result = writeOver(ref, mode);
        } else if (std::memcmp(&REF, &ref, sizeof ref) == 0) {
            result = 1;
        } else {
            REF = ref;
            result = UppDat(DbRef, 2, mode);
        }
    } else {
        REF = ref;
        result = UppDat(DbRef, 1, mode);
    }
    const int code = rt::errorCode();
    const std::string text = rt::errorText();
    OP_CLOSE(0, TABLE::DbRef);
    rt::setError(code, text);
    return result;
}
