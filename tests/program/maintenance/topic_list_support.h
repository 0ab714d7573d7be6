#pragma once
// Writers of topic rows and their links into the active database's open Codes and SIndex, and
// the count a topic holds, for the topic tests.

#include <gtest/gtest.h>

#include <cstdint>

#include "library/tables/tables.h"
#include "runtime/core/error.h"

namespace topictest {

inline void addCode(std::uint8_t type, const char* name, std::uint32_t id, std::uint32_t count) {
    COD = CodesBuffer{};
    COD.TYPE = type;
    COD.INDEX = name;
    COD.ID = id;
    COD.COUNT = count;
    Codes.add();
    ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
}

inline void addLink(std::uint32_t id, std::uint32_t message) {
    SIN = SIndexBuffer{id, message};
    SIndex.add();
    ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
}

inline std::uint32_t countOf(std::uint8_t type, const char* name) {
    COD = CodesBuffer{};
    COD.TYPE = type;
    COD.INDEX = name;
    Codes.get(CodesBuffer::ClassKey);
    EXPECT_EQ(rt::errorCode(), 0) << name;
    return COD.COUNT;
}

}  // namespace topictest
