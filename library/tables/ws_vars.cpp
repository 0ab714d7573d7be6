/*
 * Keeps the word-index settings as one group of bytes in memory and serves them by item number.
 * Operation 1 loads the group or creates it with defaults, 2 and 3 set and get one item in memory,
 * and 4 saves the group. Loading and saving take the word character tables along. The group is
 * shared by the whole process, so callers must hold the runtime lock.
 */
#include <cstring>

#include "library/tables/globals.h"
#include "library/tables/settings.h"
#include "library/tables/settings_group.h"
#include "runtime/core/thread.h"

namespace {

using settings_detail::Group;

// The group runs: directory in bytes 0 to 99, item 49 at 100, item 50 in 101 to 104, items 51 to
// 56 in 105 to 110, blanks from 111. Item 50 lies at an odd offset, so it is reached through
// setLong() and getLong().
constexpr std::size_t kDirSize = 100;      // item 44 at offset 0
constexpr std::size_t kBlockOffset = 101;  // item 50, the one LONG
constexpr std::int32_t kBlockDefault = 10000;
constexpr std::size_t kOptionsOffset = 100;   // item 49, the first option byte
constexpr std::size_t kReservedOffset = 111;  // after item 56
// Only the first 199 bytes are the group's; the 200th stays a blank in memory and on file.
constexpr std::size_t kStoredBytes = 199;
constexpr std::uint8_t kBlank = ' ';

struct ByteItem {
    std::uint8_t number;
    std::uint8_t offset;
    std::uint8_t byDefault;
};
// Items 49 and 51 to 56; item 56 only gets its value when the record is created.
constexpr ByteItem kBytes[] = {{49, 100, 1}, {51, 105, 0}, {52, 106, 0}, {53, 107, 1},
                               {54, 108, 1}, {55, 109, 1}, {56, 110, 1}};

// Until the first load the directory is blank and the numeric items read 0.
Group initial() {
    Group g{};
    settings_detail::fillBlank(g, 0, kDirSize);
    g[kStoredBytes] = kBlank;
    return g;
}

Group g_wordIndex = initial();

void optionDefaults(Group& g, bool withReserved) {
    for (const ByteItem& b : kBytes) {
        // When an older record is completed, item 56 keeps its stored byte; a blank there reads as
        // 32.
        if (b.number != 56 || withReserved) g[b.offset] = b.byDefault;
    }
    settings_detail::setLong(g, kBlockOffset, kBlockDefault);
}

void create(Group& g) {
    using namespace settings_detail;
    // A new record takes the directory from Mem.FileDir as it is at that moment, so that global
    // must be set before the first load.
    textIn(g, 0, kDirSize, Mem.FileDir.data(), Mem.FileDir.size());
    optionDefaults(g, true);
    fillBlank(g, kReservedOffset, kGroupSize - kReservedOffset);
}

const ByteItem* byteItem(std::uint8_t item) {
    for (const ByteItem& b : kBytes) {
        if (b.number == item) return &b;
    }
    return nullptr;
}

}  // namespace

std::uint8_t WSVars(std::uint8_t operation, std::uint8_t item, std::int32_t& value, std::size_t length,
                    char* text) {
    QY_REQUIRE_RUNTIME_LOCK();
    using namespace settings_detail;
    switch (operation) {
        case 1: {
            LoadWordCharTables();
            const std::uint8_t ok = LoadOrCreateGroup(kWordIndexRecord, g_wordIndex, kStoredBytes, create);
            // A record written before the option bytes existed holds blanks there.
            if (g_wordIndex[kOptionsOffset] == kBlank) optionDefaults(g_wordIndex, false);
            return Reported(ok);
        }
        case 2:
        case 3:
            break;
        case 4: {
            // The group's result is kept while the character tables are saved too; they have no
            // say in what is returned.
            const std::uint8_t ok = SaveGroup(kWordIndexRecord, g_wordIndex);
            SaveWordCharTables();
            return Reported(ok);
        }
        default:
            return 0;
    }
    const bool set = operation == 2;
    if (item == 44) {
        if (set) {
            // Without a text the stored directory stays as it is.
            if (text) textIn(g_wordIndex, 0, kDirSize, text, length);
        } else {
            textOut(g_wordIndex, 0, kDirSize, text, length);
        }
    } else if (item == 50) {
        if (set) {
            setLong(g_wordIndex, kBlockOffset, value);
        } else {
            value = getLong(g_wordIndex, kBlockOffset);
        }
    } else if (const ByteItem* b = byteItem(item)) {
        if (set) {
            // Only the low eight bits are kept: 257 is stored as 1.
            g_wordIndex[b->offset] = static_cast<std::uint8_t>(value);
        } else {
            value = g_wordIndex[b->offset];
        }
    } else {
        // An unknown item goes to InvalidItem() and the call still returns 1, while an unknown
        // operation returns 0.
        InvalidItem();
    }
    return 1;
}

// Suits operations 1 and 4, which use no value. Setting a numeric item this way stores 0, and a
// fetched number is dropped.
std::uint8_t WSVars(std::uint8_t operation, std::uint8_t item) {
    std::int32_t value = 0;
    return WSVars(operation, item, value, 0, nullptr);
}
