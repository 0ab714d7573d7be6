// The file lists of predefined import procedures: BatchFile rows, one per mask or file name.

#include <string>
#include <string_view>
#include <vector>

#include "library/setup/setup.h"
#include "library/tables/globals.h"
#include "library/tables/import_files.h"
#include "library/tables/import_request.h"
#include "library/tables/record_io.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "runtime/core/error.h"
#include "runtime/file/file.h"
#include "runtime/ui/dialogs.h"

namespace {

constexpr int kWaitSeconds = 5;

// The list a method keeps its entries in; null for a method of none.
std::string_view listOf(std::uint8_t method) {
    if (method == 0 || method == 1) return ImpMasks.clipped();
    if (method == 2) return ImpFileNames.clipped();
    return {};
}

// The entries as the rows' key holds them: each once, compared without regard to case.
std::vector<std::string> distinctEntries(std::string_view list) {
    std::vector<std::string> out;
    for (const std::string& entry : import_files_detail::SplitFromEnd(list, 1)) {
        const rt::Str<100> spec = entry;
        bool seen = false;
        for (const std::string& kept : out)
            if (rt::detail::compareFolded(rt::Str<100>(kept).view(), spec.view()) == 0) seen = true;
        if (!seen) out.push_back(std::string(spec.clipped()));
    }
    return out;
}

}  // namespace

std::uint8_t SaveFileList(std::uint8_t method, std::uint32_t id) {
    rt::LOGOUT(kWaitSeconds, {&BatchFile});
    if (CheckTransaction()) return 0;
    for (const std::string& entry : distinctEntries(listOf(method))) {
        FLI = BatchFileBuffer{};
        FLI.ID = id;
        FLI.FILESPEC = entry;
        if (!UppDat(BatchFile, 4, 8)) return 0;  // rolled back and reported
    }
    rt::COMMIT();
    BatchFile.lock(kWaitSeconds);
    BatchFile.build();
    const int error = rt::errorCode();
    const std::string text = rt::errorText();
    BatchFile.unlock();
    // A row the procedure had already holds its key once: that entry is stored.
    if (error != 0 && error != rt::err::kDuplicateKey) {
        if (!Unattended()) rt::MESSAGE(text + "\r\nImport file list can not be built!", "Key Build Error!");
        return 0;
    }
    return 1;
}

std::uint8_t LoadFileList(std::uint8_t method, std::uint32_t id) {
    OP_CLOSE(1, TABLE::BatchFile);
    if (method == 0 || method == 1) ImpMasks = "";
    if (method == 2) ImpFileNames = "";
    FLI = BatchFileBuffer{};
    FLI.ID = id;
    BatchFile.setFromBuffer(BatchFileBuffer::IDKEY);
    std::uint8_t found = 0;
    std::string list;
    for (BatchFile.next(); rt::errorCode() == 0 && FLI.ID == id; BatchFile.next()) {
        found = 1;
        // An empty list takes the entry as it is: an empty entry first adds no separator.
        if (!list.empty()) list.push_back(';');
        list.append(FLI.FILESPEC.clipped());
    }
    if (method == 0 || method == 1) ImpMasks = list;
    if (method == 2) ImpFileNames = list;
    OP_CLOSE(0, TABLE::BatchFile);
    return found;
}
