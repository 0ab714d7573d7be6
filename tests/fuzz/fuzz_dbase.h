#pragma once
// What the dBase reader targets share: an input split into a table and its memo file (the first
// two bytes give the table's length, little-endian; the rest after the table is the memo file,
// written as .DBT and as .FPT), opened as the import opens a reader's table and read to its end
// as the import reads it, each readable record handed to the reader. Every table ends: never more
// reads than its record count and a few, never more numbers drawn than its records take.

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>

#include "tests/fuzz/fuzz_engine.h"

namespace fuzzdbase {

inline void run(const std::uint8_t* data, std::size_t size, int table,
                const std::function<void(ImportDbQueue&, std::uint32_t&)>& reader) {
    fuzzengine::Engine& e = fuzzengine::engine();
    e.nextInput();
    if (size < 2) return;
    const std::size_t tableBytes = std::min<std::size_t>(data[0] | (data[1] << 8), size - 2);
    const char* bytes = reinterpret_cast<const char*>(data) + 2;
    const auto write = [&](const std::string& name, const char* from, std::size_t n) {
        std::ofstream(e.dir + "/" + name, std::ios::binary | std::ios::trunc)
            .write(from, static_cast<std::streamsize>(n));
    };
    write("SOURCE.DBF", bytes, tableBytes);
    write("SOURCE.DBT", bytes + tableBytes, size - 2 - tableBytes);
    write("SOURCE.FPT", bytes + tableBytes, size - 2 - tableBytes);
    FileTmpName = e.dir + "\\SOURCE.DBF";
    ImportCounters = ImportCountersGroup{};
    if (!OP_CLOSE(1, table)) {
        rt::clearError();
        return;
    }
    rt::File& file = *TableCatalogue(table)->file;
    const long count = std::max<long>(file.records(), 0);
    std::uint32_t counter = 1000;
    CheckBadRecords(0);
    file.set();
    for (long read = 0;; ++read) {
        if (read > count + 5) __builtin_trap();
        file.next();
        const int code = rt::errorCode();
        if (code == 0) {
            reader(e.queue, counter);
        } else if (read >= count || code == rt::err::kNotAvailable || !CheckBadRecords(1, 0, 0, "")) {
            break;
        }
    }
    // A record takes at most three numbers: its own, its message id's and its reference's.
    if (counter - 1000 > 3 * static_cast<std::uint32_t>(count)) __builtin_trap();
    OP_CLOSE(0, table);
    rt::clearError();
}

}  // namespace fuzzdbase
