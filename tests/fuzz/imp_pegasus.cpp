// Feeds outside bytes as a whole Pegasus folder to its reader.

#include "tests/fuzz/fuzz_client_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzengine::ReadWholeFile(ImpPegasus, "Pegasus", data, size);
    return 0;
}
