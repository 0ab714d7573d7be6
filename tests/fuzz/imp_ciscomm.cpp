// Feeds outside bytes as a CISCOMM forum or mail table with its memo file to the CISCOMM reader
// (the first byte's lowest bit chooses the mail table), as the import opens and reads it.

#include "tests/fuzz/fuzz_dbase.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ImpFileType = "CISCOMM";
    const bool mail = size > 0 && (data[0] & 1) != 0;
    ImpTargetKind = mail ? 2 : 1;
    ImpTargetName = mail ? "Home Mail" : "Forum";
    ImpForumMsg = 1;
    fuzzdbase::run(data, size, mail ? TABLE::CMA : TABLE::CCO, ImpCISCOMM);
    return 0;
}
