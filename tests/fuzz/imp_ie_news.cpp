// Feeds outside bytes as a whole IE News file to its reader (as "Outlook Express News" when the
// size is odd).

#include "tests/fuzz/fuzz_engine.h"
#include "tests/fuzz/fuzz_raw_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzengine::engine().nextInput();
    ImpFileType = size % 2 == 0 ? "IE News" : "Outlook Express News";
    ImpNewsMsg = 1;
    fuzzengine::readRawFile(ImpIENews, "SOURCE.NCH", reinterpret_cast<const char*>(data), size);
    return 0;
}
