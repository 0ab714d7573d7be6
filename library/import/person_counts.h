#pragma once
// What the two person recounts share: the walk over a key from a person's first entry.

#include <cstdint>
#include <string>

#include "library/tables/tables.h"
#include "runtime/core/error.h"
#include "runtime/core/str.h"

namespace qy::import {

// The records of `key` that belong to the person in the Person buffer; `position` sets the key's
// components after the person's to their first value in key order.
template <class Buffer, class Position>
std::uint32_t countPerson(rt::File& table, Buffer& buffer, std::size_t key, rt::Str<10> Buffer::*alpha,
                          std::uint32_t Buffer::*id, Position position) {
    const std::string sortName = rt::UPPER(rt::CLIP(rt::Str<10>(PER.LASTNAME.view()).view()));
    buffer = Buffer{};
    buffer.*alpha = PER.LASTNAME.view();
    buffer.*id = PER.PERSONID;
    position(buffer);
    table.setFromBuffer(key);
    std::uint32_t count = 0;
    // The keys fold case: the sort name matches without regard to it.
    for (table.next(); rt::errorCode() == 0; table.next()) {
        if (buffer.*id != PER.PERSONID || rt::UPPER(rt::CLIP((buffer.*alpha).view())) != sortName) break;
        ++count;
    }
    return count;
}

inline std::uint8_t storeCounts(std::uint32_t from, std::uint32_t to) {
    if (from == PER.FROMCOUNT && to == PER.TOCOUNT) return 0;
    PER.FROMCOUNT = from;
    PER.TOCOUNT = to;
    return 2;
}

}  // namespace qy::import
