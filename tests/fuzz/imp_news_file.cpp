// Feeds outside bytes as a whole newsreader export file to its reader; the first byte chooses the
// type ("V" VirtualAccess, "A" Agent News, "U" Unix News, others by their value).

#include "tests/fuzz/fuzz_engine.h"
#include "tests/fuzz/fuzz_raw_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    fuzzengine::engine().nextInput();
    static constexpr const char* kTypes[] = {"VirtualAccess", "Agent News", "Unix News"};
    const std::uint8_t first = data[0];
    ImpFileType = first == 'V'   ? kTypes[0]
                  : first == 'A' ? kTypes[1]
                  : first == 'U' ? kTypes[2]
                                 : kTypes[first % 3];
    ImpForumMsg = ImpNewsMsg = ImpMailMsg = 1;
    fuzzengine::readRawFile(ImpNewsFile, "SOURCE.TXT", reinterpret_cast<const char*>(data + 1), size - 1);
    return 0;
}
