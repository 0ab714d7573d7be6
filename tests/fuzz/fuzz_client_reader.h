#pragma once
// What the fuzz targets of the mail and news client readers share: outside bytes written as a whole input file,
// opened through the raw file driver as an import opens it, and read to its end by the reader,
// which must end the file in time: every work call moves on, never more calls than bytes.

#include <fstream>
#include <string>

#include "tests/fuzz/fuzz_engine.h"

namespace fuzzengine {

using RawReader = bool (*)(std::uint8_t& subState, ImportDbQueue& queue, std::uint32_t& counter,
                           double& position);

inline void ReadWholeFile(RawReader reader, const char* type, const std::uint8_t* data, std::size_t size) {
    Engine& e = engine();
    e.nextInput();
    const std::string path = e.dir + "/SOURCE.IN";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    FileTmpName = e.dir + "\\SOURCE.IN";
    if (!OP_CLOSE(1, TABLE::DOS)) __builtin_trap();
    InFileSize = static_cast<std::uint32_t>(size);
    ImportCounters = ImportCountersGroup{};
    ImpFileType = type;
    ImpMailMsg = 1;
    ImpNewsMsg = 1;
    std::uint32_t counter = 1000;
    double position = 0;
    std::uint8_t sub = 199;
    reader(sub, e.queue, counter, position);
    std::size_t calls = 0;
    for (sub = 99;;) {
        const double before = position;
        if (reader(sub, e.queue, counter, position)) break;
        if (sub != 99 || ++calls > size + 1 || position <= before) __builtin_trap();
    }
    if (sub != 99 || position > static_cast<double>(size) + 1) __builtin_trap();
    OP_CLOSE(0, TABLE::DOS);
}

}  // namespace fuzzengine
