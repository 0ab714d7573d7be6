// The lookups of the browses' filter entries: typed text to one record, or the selection list.

#include "program/browse/lookups.h"

#include <cstdio>
#include <string>

#include "library/tables/catalogue.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "program/browse/lookup_lists.h"
#include "runtime/core/error.h"
#include "runtime/core/str.h"

using namespace qy::browse::lookup;

namespace {

// Cuts the text to the length of the typed part before comparing: typed "CAT" against "Catalogue"
// compares "CAT" with "CAT". The caller passes the typed part already in upper case. An empty one
// matches any text, so callers deal with blank input first.
bool startsWith(std::string_view text, const std::string& typedUpper) {
    return rt::UPPER(text.substr(0, typedUpper.size())) == typedUpper;
}

// What sets the three keyed lookups apart.
struct Keyed {
    int table;
    rt::File& file;
    void (*clear)();
    std::size_t key;
    bool parenIsBlank;
    void (*putKey)(const std::string& typed);
    // Like `id` and `count`, this reads the table's global buffer, so its answer changes with each
    // record read.
    std::string (*text)();
    std::uint32_t (*id)();
    std::uint32_t (*count)();
    std::uint8_t (*list)(std::uint32_t& id, std::size_t length, char* text, std::uint32_t& count);
};

void clear(const Keyed& k) { k.clear(); }

// A failed read leaves a cleared buffer, so no field of the record before it can be taken for a
// result.
bool readNext(const Keyed& k) {
    k.file.next();
    if (rt::errorCode() == 0) return true;
    clear(k);
    return false;
}

std::uint8_t keyedLookup(const Keyed& k, std::uint32_t& id, std::size_t length, char* text,
                         std::uint32_t& count, std::uint8_t listMode) {
    // The 1 opens the table and the 0 at the end closes it; there is no return in between, so the
    // two stay paired.
    OP_CLOSE(1, k.table);
    std::string typed = rt::CLIP(std::string_view(text, length));
    // A bracketed text is the caption of an empty entry, not a name.
    if (k.parenIsBlank && !typed.empty() && typed.front() == '(') typed.clear();
    const std::string typedUpper = rt::UPPER(typed);
    // Overwrites the caller's text, which is why `typed` was copied out of it beforehand.
    const auto propose = [&] {
        id = k.id();
        count = k.count();
        putText(k.text(), length, text);
    };
    const auto list = [&] { return k.list(id, length, text, count); };

    clear(k);
    k.putKey(typed);
    k.file.setFromBuffer(k.key);
    readNext(k);
    std::uint8_t result = 0;
    // A blank text does not go through `propose`: with `listMode` 0 the caller's id, text and
    // count stay as they came in.
    if (typed.empty()) {
        result = listMode ? list() : 1;
    } else if (!startsWith(k.text(), typedUpper)) {
        // Nothing begins with the text: the list opens at the record before it.
        clear(k);
        // The first read has replaced the key value in the buffer, so the key is set again before
        // stepping backwards from it.
        k.putKey(typed);
        k.file.setFromBuffer(k.key);
        k.file.previous();
        if (rt::errorCode() != 0) clear(k);
        propose();
        result = list();
    } else {
        // The uniqueness test reads one record further and so moves the buffer. The position is
        // kept first, and `reget` brings the first match back before it is proposed and before the
        // list opens at it.
        const std::string first = k.file.position();
        const bool unique = !readNext(k) || !startsWith(k.text(), typedUpper);
        k.file.reget(first);
        propose();
        result = unique && !listMode ? 1 : list();
    }
    OP_CLOSE(0, k.table);
    return result;
}

// For the typed text "05 Gen" the key is section number 5, and the comparison then runs on the
// whole section text, description included.
const Keyed kSections{
    TABLE::Sections,
    Sections,
    [] { SEC = SectionsBuffer{}; },
    SectionsBuffer::SectionKey,
    true,
    [](const std::string& typed) {
        SEC.SECTIONNUMBER = static_cast<std::uint8_t>(typedSectionNumber(typed));
    },
    [] { return sectionText(SEC); },
    [] { return SEC.SECSYSID; },
    [] { return SEC.MSGCOUNT; },
    SelectSection,
};

// The key is ordered by ALPHA, while the match is tested on the full HEADING, so typed characters
// beyond the key's width still count.
const Keyed kThreads{
    TABLE::Threads,
    Threads,
    [] { THR = ThreadsBuffer{}; },
    ThreadsBuffer::AlphaKey,
    true,
    [](const std::string& typed) { THR.ALPHA = typed; },
    [] { return std::string(THR.HEADING.view()); },
    [] { return THR.THREADNUMBER; },
    [] { return THR.MSGCOUNT; },
    SelectThread,
};

// A word may itself begin with a bracket, so here such a text is looked up and not taken as blank.
const Keyed kWords{
    TABLE::WordList,
    WordList,
    [] { WOR = WordListBuffer{}; },
    WordListBuffer::by_theWord,
    false,
    [](const std::string& typed) { WOR.THEWORD = typed; },
    [] { return std::string(WOR.THEWORD.view()); },
    [] { return static_cast<std::uint32_t>(WOR.WORDID); },
    [] { return static_cast<std::uint32_t>(WOR.WORDCOUNT); },
    SelectIndexedWord,
};

}  // namespace

std::uint8_t SectionLookup(std::uint32_t& id, std::size_t length, char* text, std::uint32_t& count,
                           std::uint8_t listMode) {
    return keyedLookup(kSections, id, length, text, count, listMode);
}

std::uint8_t ThreadLookup(std::uint32_t& id, std::size_t length, char* text, std::uint32_t& count,
                          std::uint8_t listMode) {
    return keyedLookup(kThreads, id, length, text, count, listMode);
}

std::uint8_t WordLookup(std::uint32_t& id, std::size_t length, char* text, std::uint32_t& count,
                        std::uint8_t listMode) {
    return keyedLookup(kWords, id, length, text, count, listMode);
}

std::uint8_t PersonLookup(std::uint32_t& id, rt::Str<25>& lastName, rt::Str<25>& firstName,
                          std::uint32_t& sent, std::uint32_t& received, std::uint8_t listMode) {
    OP_CLOSE(1, TABLE::Person);
    // Both names are copied in upper case before `propose` can overwrite the caller's fields.
    const std::string last = rt::UPPER(lastName.str());
    const std::string first = rt::UPPER(firstName.str());
    const auto propose = [&] {
        lastName = PER.LASTNAME;
        firstName = PER.FIRSTNAME;
        id = PER.PERSONID;
        sent = PER.FROMCOUNT;
        received = PER.TOCOUNT;
    };
    const auto list = [&] { return SelectPerson(id, lastName, firstName, sent, received); };
    // With LASTNAME alone set in a cleared buffer, the read finds the first person at or after
    // that last name; past the end the buffer is cleared.
    const auto atName = [&] {
        PER = PersonBuffer{};
        PER.LASTNAME = lastName;
        Person.setFromBuffer(PersonBuffer::NameKey);
        Person.next();
        if (rt::errorCode() != 0) PER = PersonBuffer{};
    };

    std::uint8_t result = 1;
    if (id != 0) {
        PER = PersonBuffer{};
        PER.PERSONID = id;
        Person.get(PersonBuffer::PersonKey);
        if (rt::errorCode() == 0) {
            // An identifier counts as still valid when both names agree with its record, ignoring
            // case. If the user has changed a name, the identifier is stale and the list decides.
            if (rt::UPPER(PER.LASTNAME.str()) == last && rt::UPPER(PER.FIRSTNAME.str()) == first) {
                propose();
                if (listMode) result = list();
            } else if (!last.empty() || listMode) {
                result = list();
            } else {
                PER = PersonBuffer{};
                id = 0;
                lastName = "";
                firstName = "";
            }
        } else {
            atName();
            if (listMode || !last.empty()) result = list();
        }
    } else {
        atName();
        // Blank name, no identifier, `listMode` 0: the result stays 1 and the outputs are left
        // alone.
        if (last.empty()) {
            if (listMode) result = list();
        } else if (!startsWith(PER.LASTNAME.view(), last)) {
            PER = PersonBuffer{};
            PER.LASTNAME = lastName;
            Person.setFromBuffer(PersonBuffer::NameKey);
            Person.previous();
            if (rt::errorCode() != 0) PER = PersonBuffer{};
            propose();
            result = list();
        } else {
            // Same look-ahead as in keyedLookup: remember the first match, read one further, and
            // come back before proposing.
            const std::string firstFound = Person.position();
            Person.next();
            const bool unique = rt::errorCode() != 0 || !startsWith(PER.LASTNAME.view(), last);
            Person.reget(firstFound);
            propose();
            // A unique last name is taken even from the lookup button.
            if (!unique) result = list();
        }
    }
    OP_CLOSE(0, TABLE::Person);
    return result;
}
