#include <span>

#include "library/tables/settings.h"
#include "library/tables/settings_group.h"
#include "runtime/core/thread.h"

namespace {

using settings_detail::Group;

enum class Kind : std::uint8_t {
    Long,
    Text,  // 100 characters
    Font,  // a face of 20 characters, its size a LONG right after it
};

struct Item {
    std::uint8_t number;
    std::uint8_t offset;
    Kind kind;
    std::int32_t byDefault;  // for a font: its size
};

constexpr std::size_t kTextSize = 100;
constexpr std::size_t kFaceSize = 20;
constexpr std::string_view kDefaultFace = "Arial";

constexpr Item kGeneral[] = {
    {2, 0, Kind::Long, 1},   {3, 4, Kind::Long, 15},   {4, 8, Kind::Long, 1},   {6, 16, Kind::Long, 0},
    {9, 28, Kind::Long, 1},  {10, 32, Kind::Long, 17}, {11, 36, Kind::Long, 0}, {12, 40, Kind::Long, 17},
    {13, 44, Kind::Long, 7}, {16, 48, Kind::Long, 2},  {14, 56, Kind::Text, 0}, {19, 156, Kind::Long, 0},
};

constexpr Item kDisplay[] = {
    {22, 0, Kind::Long, 255},  {23, 4, Kind::Long, 0xC0C0C0}, {24, 8, Kind::Long, 0x800000},
    {25, 12, Kind::Long, 255}, {26, 16, Kind::Long, 4},       {27, 20, Kind::Long, 4},
    {28, 24, Kind::Long, 4},   {29, 28, Kind::Long, 4},       {30, 32, Kind::Long, 4},
    {32, 36, Kind::Long, 0},   {33, 40, Kind::Font, 8},       {34, 64, Kind::Font, 8},
    {35, 88, Kind::Font, 8},   {36, 112, Kind::Font, 8},      {37, 136, Kind::Long, 0},
    {38, 140, Kind::Long, 1},  {39, 144, Kind::Long, 1},      {40, 148, Kind::Long, 0},
    {42, 167, Kind::Long, 0},  {46, 171, Kind::Long, 0},      {47, 175, Kind::Long, 0},
    {48, 179, Kind::Long, 0},  {57, 183, Kind::Long, 0},      {58, 187, Kind::Long, 78},
    {59, 191, Kind::Long, 1},  {60, 195, Kind::Long, 0},
};

constexpr Item kExport[] = {
    {61, 0, Kind::Long, 1},
    {62, 4, Kind::Long, 1},
    {63, 8, Kind::Long, 3},
};

const Item* find(std::span<const Item> items, std::uint8_t number) {
    for (const Item& i : items) {
        if (i.number == number) return &i;
    }
    return nullptr;
}

// Items stored as 0 take their defaults. Text items count as empty when blank or when they hold
// the zero bytes of a freshly created record, which no caller could use as a name.
void applyDefaults(std::span<const Item> items, Group& g) {
    using namespace settings_detail;
    for (const Item& i : items) {
        switch (i.kind) {
            case Kind::Long:
                if (getLong(g, i.offset) == 0) setLong(g, i.offset, i.byDefault);
                break;
            case Kind::Text:
                if (textEmpty(g, i.offset, kTextSize)) fillBlank(g, i.offset, kTextSize);
                break;
            case Kind::Font:
                if (textEmpty(g, i.offset, kFaceSize)) {
                    textIn(g, i.offset, kFaceSize, kDefaultFace.data(), kDefaultFace.size());
                }
                if (getLong(g, i.offset + kFaceSize) == 0) setLong(g, i.offset + kFaceSize, i.byDefault);
                break;
        }
    }
}

// Before the first load the numbers are 0 and the texts blank.
Group initial(std::span<const Item> items) {
    Group g{};
    for (const Item& i : items) {
        if (i.kind == Kind::Text) settings_detail::fillBlank(g, i.offset, kTextSize);
        if (i.kind == Kind::Font) settings_detail::fillBlank(g, i.offset, kFaceSize);
    }
    return g;
}

struct GroupOf {
    std::uint8_t record;
    std::span<const Item> items;
    void (*defaults)(Group&);
    bool unknownHalts;  // the general group's callers never pass a number it lacks
    Group memory;
};

GroupOf g_general{settings_detail::kGeneralRecord, kGeneral, [](Group& g) { applyDefaults(kGeneral, g); },
                  true, initial(kGeneral)};
GroupOf g_display{settings_detail::kDisplayRecord, kDisplay, [](Group& g) { applyDefaults(kDisplay, g); },
                  false, initial(kDisplay)};
GroupOf g_export{settings_detail::kExportRecord, kExport, [](Group& g) { applyDefaults(kExport, g); }, false,
                 initial(kExport)};

std::uint8_t setItem(GroupOf& group, std::uint8_t number, std::int32_t value, std::size_t length,
                     const char* text) {
    using namespace settings_detail;
    const Item* i = find(group.items, number);
    if (!i) {
        if (group.unknownHalts) InvalidItem();
        return 1;
    }
    switch (i->kind) {
        case Kind::Long:
            setLong(group.memory, i->offset, value);
            break;
        case Kind::Text:
            if (text) textIn(group.memory, i->offset, kTextSize, text, length);
            break;
        case Kind::Font:
            if (text) textIn(group.memory, i->offset, kFaceSize, text, length);
            setLong(group.memory, i->offset + kFaceSize, value);
            break;
    }
    return 1;
}

std::uint8_t getItem(const GroupOf& group, std::uint8_t number, std::int32_t& value, std::size_t length,
                     char* text) {
    using namespace settings_detail;
    const Item* i = find(group.items, number);
    if (!i) {
        if (group.unknownHalts) InvalidItem();
        return 1;
    }
    switch (i->kind) {
        case Kind::Long:
            value = getLong(group.memory, i->offset);
            break;
        case Kind::Text:
            textOut(group.memory, i->offset, kTextSize, text, length);
            break;
        case Kind::Font:
            textOut(group.memory, i->offset, kFaceSize, text, length);
            value = getLong(group.memory, i->offset + kFaceSize);
            break;
    }
    return 1;
}

}  // namespace

std::uint8_t Konfig(std::uint8_t operation, std::uint8_t item, std::int32_t& value, std::size_t length,
                    char* text) {
    QY_REQUIRE_RUNTIME_LOCK();
    using namespace settings_detail;
    GroupOf* group = nullptr;
    int step = 0;  // 1 load, 2 set, 3 get, 4 save
    if (operation >= 1 && operation <= 4) {
        group = &g_general;
        step = operation;
    } else if (operation >= 6 && operation <= 9) {
        group = &g_display;
        step = operation - 5;
    } else if (operation >= 23 && operation <= 26) {
        group = &g_export;
        step = operation - 22;
    } else {
        return 0;
    }
    switch (step) {
        case 1:
            return Reported(LoadGroup(group->record, group->memory, group->defaults));
        case 2:
            return setItem(*group, item, value, length, text);
        case 3:
            return getItem(*group, item, value, length, text);
        default:
            return Reported(SaveGroup(group->record, group->memory));
    }
}

std::uint8_t Konfig(std::uint8_t operation, std::uint8_t item) {
    std::int32_t value = 0;
    return Konfig(operation, item, value, 0, nullptr);
}
