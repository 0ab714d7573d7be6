// Feeds outside bytes as a NavCIS message table with its memo file to the NavCIS reader (the first
// byte's lowest bit chooses version 1.6x), as the import opens and reads it.

#include "tests/fuzz/fuzz_dbase.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const bool old = size > 0 && (data[0] & 1) != 0;
    ImpFileType = old ? "NavCIS 1.6x" : "NavCIS 1.7x-";
    ImpForumMsg = 1;
    fuzzdbase::run(data, size, TABLE::HRE,
                   [old](ImportDbQueue& q, std::uint32_t& c) { ImpNavCIS(old ? 62 : 76, q, c); });
    return 0;
}
