// Feeds outside bytes to the Eudora reader as a mailbox and its table of contents: the first two
// bytes give the table's length (little-endian, cut to what follows), the table is the input's
// last bytes and the mailbox what lies between; a length of 0 leaves the mailbox without a table.

#include <filesystem>
#include <fstream>

#include "tests/fuzz/fuzz_engine.h"
#include "tests/fuzz/fuzz_raw_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    fuzzengine::Engine& e = fuzzengine::engine();
    e.nextInput();
    const std::size_t tocSize = (data[0] | std::size_t{data[1]} << 8) % (size - 1);
    const char* bytes = reinterpret_cast<const char*>(data + 2);
    const std::size_t mailbox = size - 2 - tocSize;
    std::filesystem::remove(e.dir + "/SOURCE.TOC");
    if (tocSize > 0)
        std::ofstream(e.dir + "/SOURCE.TOC", std::ios::binary | std::ios::trunc)
            .write(bytes + mailbox, static_cast<std::streamsize>(tocSize));
    ImpFileType = "Eudora";
    fuzzengine::readRawFile(ImpEudora, "SOURCE.MBX", bytes, mailbox);
    return 0;
}
