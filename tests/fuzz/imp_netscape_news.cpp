// Feeds outside bytes as a whole Netscape News file to its reader.

#include "tests/fuzz/fuzz_client_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzengine::ReadWholeFile(ImpNetscapeNews, "Netscape News", data, size);
    return 0;
}
