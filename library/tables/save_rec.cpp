#include <cstring>
#include <string>
#include <vector>

#include "library/tables/globals.h"
#include "library/tables/record_io.h"
#include "runtime/core/str.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"

namespace {

// Record and save area are assigned to each other as texts: cut, or padded with blanks.
void assign(char* to, std::size_t toSize, const char* from, std::size_t fromSize) {
    const std::size_t n = std::min(toSize, fromSize);
    std::memmove(to, from, n);
    std::memset(to + n, ' ', toSize - n);
}

bool same(const char* a, std::size_t aSize, const char* b, std::size_t bSize) {
    return rt::comparePadded({a, aSize}, {b, bSize}) == 0;
}

// The save area over row 2 whatever row the caller last touched.
void putWorkingCopy(EditQueue& q) {
    std::vector<char> area(q.saveArea(), q.saveArea() + q.saveSize());
    q.get(2);
    std::memcpy(q.saveArea(), area.data(), area.size());
    q.put();
}

}  // namespace

std::string SaveRec(void* recordBuffer, std::size_t recordSize, EditQueue& queue, std::uint8_t prepare,
                    std::uint8_t request, rt::File& table, std::string_view position) {
    char* record = static_cast<char*>(recordBuffer);

    assign(queue.saveArea(), queue.saveSize(), record, recordSize);
    if (prepare == 1) {
        queue.free();
        queue.add();
        queue.add();
        rt::DISPLAY();
        return GlobalRequest == 2 || GlobalRequest == 3 ? table.position() : std::string();
    }

    putWorkingCopy(queue);
    queue.get(1);
    if (!HoldRec(table, 0, 0, position)) return {};

    if (!same(record, recordSize, queue.saveArea(), queue.saveSize())) {
        if (!Unattended())
            rt::MESSAGE("The record has just been changed by another user!\r\nTry again!", "Warning!");
        assign(queue.saveArea(), queue.saveSize(), record, recordSize);
        queue.put();  // row 1: the next attempt compares with the version now stored
        rt::DISPLAY();
        table.release();
        queue.get(2);
        return {};
    }

    switch (request) {
        case 2:
            queue.get(2);
            assign(record, recordSize, queue.saveArea(), queue.saveSize());
            return UppDat(table, 2, 7) ? "OK" : "0";
        case 3:
            return UppDat(table, 3, 7) ? "OK" : "0";
        default:
            // Nothing to write: the record must not stay held.
            table.release();
            return "OK";
    }
}
