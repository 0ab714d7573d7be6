#pragma once
// The window descriptions of the person windows and their controls' equates.

#include <cstdint>
#include <functional>
#include <initializer_list>

#include "runtime/ui/builder.h"
#include "runtime/ui/window.h"

namespace qy::maintenance {

// Duplicates.
enum DuplicatesControl : int {
    kDupGroup = 4,
    kDupExistingPrompt = 6,
    kDupExisting = 7,
    kDupRemovedPrompt = 8,
    kDupRemoved = 9,
    kDupMergedPrompt = 10,
    kDupMerged = 11,
    kDupRemainingPrompt = 12,
    kDupRemaining = 13,
    kDupCaption = 14,
    kDupStart = 15,
    kDupAbort = 16,
    kDupProgress = 17,
    kDupLogo = 18,
};

// The texts that change with the database type.
struct PersonWords {
    const char* help;
    const char* group;
    const char* existing;
    const char* removed;
    const char* merged;
    const char* remaining;
};
const PersonWords& personWords(std::uint8_t databaseType);
// The person windows' help topic ("~Forum_Members" where duplicate merging says "~ForumMembers").
const char* personHelp(std::uint8_t databaseType);

rt::WindowDesc DuplicatesWindow();

// The font of display settings item `item` (35 entries, 33 lists) on the controls.
void applyFont(rt::Window& win, std::uint8_t item, std::initializer_list<int> controls);
// The events every person tool window handles alike: registering as `name` when it opened,
// redisplay on focus, a second start, and closing. True when the current event was one of them.
bool personWindowEvent(rt::Window& win, const char* name, const std::function<void()>& close);
// A resized window with a group holding one list above a row of buttons at its bottom right: the
// group and list take the new size, the buttons keep their distance from the corner.
void followSize(rt::Window& win, int group, int list, std::initializer_list<int> buttons);

}  // namespace qy::maintenance

namespace qy::maintenance {

// UpdatePerson.
enum UpdatePersonControl : int {
    kUpdString = 3,
    kUpdLast = 6,
    kUpdFirst = 8,
    kUpdAddress = 10,
    kUpdSent = 13,
    kUpdReceived = 15,
    kUpdOk = 16,
};

// The form over the calling thread's Person buffer.
rt::WindowDesc UpdatePersonWindow(std::uint8_t databaseType);

}  // namespace qy::maintenance

#include "runtime/core/queue.h"
#include "runtime/core/str.h"

namespace qy::maintenance {

// BrowsePerson.
enum BrowsePersonControl : int {
    kPerSheet = 1,
    kPerNameTab = 2,
    kPerAddressTab = 3,
    kPerList = 4,
    kPerShowAlias = 5,
    kPerMerge = 6,
    kPerShowMsg = 7,
    kPerUpdate = 8,
};

struct PersonRow {
    rt::Str<35> NAME;
    rt::Str<60> ADDRESS;
    std::uint32_t FROMCOUNT;
    std::uint32_t TOCOUNT;
    std::uint32_t PERSONID;
    rt::Str<255> POSITION;
};

rt::WindowDesc BrowsePersonWindow(rt::Queue<PersonRow>& rows);

// The person whose alias strings ShowAlias shows, and those strings, one per address. The person
// list fills them while no ShowAlias runs; ShowAlias works on them and empties them as it ends.
struct AliasOwner {
    rt::Str<35> NAME;
    rt::Str<60> ADDRESS;
    rt::Str<100> PERSONSTRING;
    std::uint32_t PERSONID = 0;
};
struct AliasRow {
    rt::Str<60> ADDRESS;
    rt::Str<100> PERSONSTRING;
};
extern AliasOwner AliasPerson;
extern rt::Queue<AliasRow> AliasQueue;

// ShowAlias.
enum ShowAliasControl : int {
    kAliasOwnerGroup = 2,
    kAliasAddress = 3,
    kAliasGroup = 4,
    kAliasList = 6,
    kAliasSwap = 8,
    kAliasOk = 9,
};
rt::WindowDesc ShowAliasWindow(rt::Str<60>& address);

// MergePersons.
enum MergePersonsControl : int {
    kMergeGroup = 2,
    kMergeList = 3,
    kMergeKeep = 5,
    kMergeRemove = 6,
    kMergeMerge = 7,
};
struct MergeRow {
    // Each cell: its normal foreground and background, selected foreground and background.
    rt::Str<6> STATUS;
    long S_NFG, S_NBG, S_SFG, S_SBG;
    rt::Str<40> NAME;
    long N_NFG, N_NBG, N_SFG, N_SBG;
    rt::Str<60> ADDRESS;
    long A_NFG, A_NBG, A_SFG, A_SBG;
    std::uint32_t PERSONID;
    rt::Str<25> LASTNAME;
    rt::Str<100> PERSONSTRING;
};
rt::WindowDesc MergePersonsWindow(rt::Queue<MergeRow>& rows);

}  // namespace qy::maintenance
