// Feeds outside bytes as an OUI message table with its memo file to the OUI reader, as the import
// opens and reads it.

#include "tests/fuzz/fuzz_dbase.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ImpFileType = "OUI";
    ImpNewsMsg = 1;
    fuzzdbase::run(data, size, TABLE::OUI, ImpOUI);
    return 0;
}
