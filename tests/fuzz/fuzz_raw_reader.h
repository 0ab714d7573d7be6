#pragma once
// What the fuzz targets of the sliced raw readers share: the bytes as a whole input file read by
// the reader as the import calls it, through the raw file driver. The reader must end the file in
// time: every work call but the last stages a message, the position stays within the file, and
// no file gives more messages than it has bytes.

#include <fstream>
#include <string>

#include "tests/fuzz/fuzz_engine.h"

namespace fuzzengine {

using RawReader = bool (*)(std::uint8_t&, ImportDbQueue&, std::uint32_t&, double&);

inline void readRawFile(RawReader reader, const std::string& name, const char* bytes, std::size_t size) {
    Engine& e = engine();
    std::ofstream(e.dir + "/" + name, std::ios::binary | std::ios::trunc)
        .write(bytes, static_cast<std::streamsize>(size));
    FileTmpName = e.dir + "\\" + name;
    if (!OP_CLOSE(1, TABLE::DOS)) __builtin_trap();
    InFileSize = static_cast<std::uint32_t>(size);
    ImportCounters = ImportCountersGroup{};
    std::uint32_t counter = 1000;
    double position = 0;
    std::uint8_t sub = 199;
    const long before = NewHR.records();
    reader(sub, e.queue, counter, position);
    std::size_t calls = 0;
    for (sub = 99; !reader(sub, e.queue, counter, position);) {
        if (sub != 99 || ++calls > size + 1) __builtin_trap();
    }
    const auto staged = static_cast<std::size_t>(NewHR.records() - before);
    if (position > static_cast<double>(size) + 1 || staged < calls || staged + ImportCounters.skipped > size)
        __builtin_trap();
    OP_CLOSE(0, TABLE::DOS);
}

}  // namespace fuzzengine
