#pragma once
// What the lookups and their selection lists share (lookups.cpp, lookup_lists.cpp): the list rows,
// the window descriptions (lookup_lists_window.cpp) and the section text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "library/tables/tables.h"
#include "runtime/core/queue.h"
#include "runtime/core/str.h"
#include "runtime/ui/builder.h"

namespace qy::browse::lookup {

// Numbers of their own: the page-loaded list state is kept per thread and control, and the
// browse on the same thread has its list.
enum LookupControl { kLookPanel = 760, kLookList, kLookSort, kLookByName, kLookByAddress };

struct SectionRow {
    rt::Str<35> TEXT;
    long TEXT_NFG, TEXT_NBG, TEXT_SFG, TEXT_SBG;
    std::uint32_t MSGCOUNT;
    long MSGCOUNT_NFG, MSGCOUNT_NBG, MSGCOUNT_SFG, MSGCOUNT_SBG;
    std::uint8_t STATUS;
    std::uint32_t SECSYSID;
    rt::Str<255> POSITION;
};

struct ThreadRow {
    rt::Str<55> TEXT;  // the heading
    long TEXT_NFG, TEXT_NBG, TEXT_SFG, TEXT_SBG;
    std::uint32_t MSGCOUNT;
    long MSGCOUNT_NFG, MSGCOUNT_NBG, MSGCOUNT_SFG, MSGCOUNT_SBG;
    std::uint8_t STATUS;
    std::uint32_t THREADNUMBER;
    rt::Str<255> POSITION;
};

struct WordRow {
    rt::Str<40> WORD;
    std::uint32_t COUNT;
    std::uint32_t WORDID;
    rt::Str<255> POSITION;
};

struct PersonRow {
    rt::Str<35> NAME;
    long NAME_NFG, NAME_NBG, NAME_SFG, NAME_SBG;
    rt::Str<60> ADDRESS;
    long ADDRESS_NFG, ADDRESS_NBG, ADDRESS_SFG, ADDRESS_SBG;
    std::uint32_t SENT;
    long SENT_NFG, SENT_NBG, SENT_SFG, SENT_SBG;
    std::uint32_t RECEIVED;
    long RECEIVED_NFG, RECEIVED_NBG, RECEIVED_SFG, RECEIVED_SBG;
    std::uint32_t PERSONID;
    std::uint8_t STATUS;
    rt::Str<255> POSITION;
};

// The window of each list: its title and help topic are set at opening.
rt::WindowDesc SelectSectionWindow(rt::Queue<SectionRow>& rows);
rt::WindowDesc SelectThreadWindow(rt::Queue<ThreadRow>& rows);
rt::WindowDesc SelectIndexedWordWindow(rt::Queue<WordRow>& rows);
// `order` is the sort option's value: "1" by last name, "2" by address.
rt::WindowDesc SelectPersonWindow(rt::Queue<PersonRow>& rows, rt::Str<1>& order);

// "nn description": the section number in two digits, a blank, the description.
inline std::string sectionText(const SectionsBuffer& s) {
    const unsigned n = s.SECTIONNUMBER;
    return std::string{static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10), ' '} +
           rt::CLIP(s.DESCRIPTION.view());
}

// The section number of a typed text: its first two characters taken as a number.
inline long typedSectionNumber(std::string_view typed) {
    const long n = rt::toLong(typed.substr(0, 2));
    return n >= 0 && n <= 255 ? n : 0;
}

// An out-text of `length` bytes: cut or padded with blanks.
void putText(std::string_view text, std::size_t length, char* out);

}  // namespace qy::browse::lookup
