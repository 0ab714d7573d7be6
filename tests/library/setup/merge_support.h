#pragma once
// What the merge tests share: a person written as AddPers keys it, so that the writer finds it.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "library/tables/tables.h"
#include "runtime/core/error.h"
#include "runtime/core/str.h"

namespace mergetest {

// A person of the open Person table: its person string is the name and the address, upper case.
inline void addPersonRow(std::uint32_t id, const std::string& first, const std::string& last,
                         const std::string& address) {
    PER = PersonBuffer{};
    PER.PERSONID = id;
    PER.FIRSTNAME = first;
    PER.LASTNAME = last;
    PER.ADDRESS = address;
    PER.PERSONSTRING = rt::UPPER(first.empty() ? last : first + " " + last) + " " + rt::UPPER(address);
    Person.add();
    ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
}

}  // namespace mergetest
