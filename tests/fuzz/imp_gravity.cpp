// Feeds outside bytes as a whole Gravity file to its reader.

#include "tests/fuzz/fuzz_client_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzengine::ReadWholeFile(ImpGravity, "Gravity", data, size);
    return 0;
}
