// Feeds outside bytes as a whole IE News file to its reader, through the raw file driver as an
// import opens it (as "Outlook Express News" when the size is odd). Each call but the last must
// stage an article, so the reader ends the file in time.

#include <fstream>

#include "tests/fuzz/fuzz_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzengine::Engine& e = fuzzengine::engine();
    e.nextInput();
    const std::string path = e.dir + "/SOURCE.NCH";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    FileTmpName = e.dir + "\\SOURCE.NCH";
    if (!OP_CLOSE(1, TABLE::DOS)) __builtin_trap();
    InFileSize = static_cast<std::uint32_t>(size);
    ImportCounters = ImportCountersGroup{};
    ImpFileType = size % 2 == 0 ? "IE News" : "Outlook Express News";
    ImpNewsMsg = 1;
    std::uint32_t counter = 1000;
    double position = 0;
    std::uint8_t sub = 199;
    const long before = NewHR.records();
    ImpIENews(sub, e.queue, counter, position);
    std::size_t calls = 0;
    for (sub = 99; !ImpIENews(sub, e.queue, counter, position);) {
        if (sub != 99 || ++calls > size + 1) __builtin_trap();
    }
    const long staged = NewHR.records() - before;
    if (position > static_cast<double>(size) + 1 || static_cast<std::size_t>(staged) < calls ||
        static_cast<std::size_t>(staged) + ImportCounters.skipped > size)
        __builtin_trap();
    OP_CLOSE(0, TABLE::DOS);
    return 0;
}
