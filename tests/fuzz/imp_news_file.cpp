// Feeds outside bytes as a whole newsreader export file to its reader, through the raw file driver
// as an import opens it; the first byte chooses the type ("V" VirtualAccess, "A" Agent News, "U"
// Unix News, others by their value). Each call but the last must stage a message, so the reader
// ends the file in time.

#include <fstream>

#include "tests/fuzz/fuzz_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    fuzzengine::Engine& e = fuzzengine::engine();
    e.nextInput();
    static constexpr const char* kTypes[] = {"VirtualAccess", "Agent News", "Unix News"};
    const char* type = data[0] == 'V'   ? kTypes[0]
                       : data[0] == 'A' ? kTypes[1]
                       : data[0] == 'U' ? kTypes[2]
                                        : kTypes[data[0] % 3];
    ++data;
    --size;
    const std::string path = e.dir + "/SOURCE.TXT";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    FileTmpName = e.dir + "\\SOURCE.TXT";
    if (!OP_CLOSE(1, TABLE::DOS)) __builtin_trap();
    InFileSize = static_cast<std::uint32_t>(size);
    ImportCounters = ImportCountersGroup{};
    ImpFileType = type;
    ImpForumMsg = ImpNewsMsg = ImpMailMsg = 1;
    std::uint32_t counter = 1000;
    double position = 0;
    std::uint8_t sub = 199;
    const long before = NewHR.records();
    ImpNewsFile(sub, e.queue, counter, position);
    std::size_t calls = 0;
    for (sub = 99; !ImpNewsFile(sub, e.queue, counter, position);) {
        if (sub != 99 || ++calls > size + 1) __builtin_trap();
    }
    const long staged = NewHR.records() - before;
    if (position > static_cast<double>(size) + 1 || static_cast<std::size_t>(staged) < calls ||
        static_cast<std::size_t>(staged) + ImportCounters.skipped > size)
        __builtin_trap();
    OP_CLOSE(0, TABLE::DOS);
    return 0;
}
