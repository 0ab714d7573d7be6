#pragma once
// What the database selection window (change_forum.cpp) shares with its window descriptions and
// the rename window (change_db_name.cpp). Both run on the selection window's thread.

#include <cstdint>

#include "runtime/core/queue.h"
#include "runtime/core/str.h"
#include "runtime/ui/builder.h"

namespace frame {

// ChangeForum's controls.
enum ChangeForumControl : int { kForumList = 1, kSortSheet = 2, kByNameTab = 3, kByDirectoryTab = 4 };
// ChangeDbName's.
enum ChangeDbNameControl : int { kNameGroup = 1, kNameEntry = 2, kNameOk = 3 };

// One row of the list per Forums record; each shown column carries its four colours (normal
// foreground and background, selected foreground and background).
struct ForumRow {
    rt::Str<100> DESCRIPTION;
    long DESCRIPTION_NFG, DESCRIPTION_NBG, DESCRIPTION_SFG, DESCRIPTION_SBG;
    rt::Str<9> DBTYPE;
    long DBTYPE_NFG, DBTYPE_NBG, DBTYPE_SFG, DBTYPE_SBG;
    // "F" and up to ten digits: every directory number shows whole.
    rt::Str<11> DIRNAMN;
    long DIRNAMN_NFG, DIRNAMN_NBG, DIRNAMN_SFG, DIRNAMN_SBG;
    std::uint32_t MSGCOUNT;
    long MSGCOUNT_NFG, MSGCOUNT_NBG, MSGCOUNT_SFG, MSGCOUNT_SBG;
    rt::Str<3> COUNTSTRING;
    long COUNTSTRING_NFG, COUNTSTRING_NBG, COUNTSTRING_SFG, COUNTSTRING_SBG;
    rt::Str<3> ALLOWIMPORT;
    long ALLOWIMPORT_NFG, ALLOWIMPORT_NBG, ALLOWIMPORT_SFG, ALLOWIMPORT_SBG;
    std::uint32_t ID;
    std::uint32_t DIRNUMBER;
    std::uint8_t NOIMPORT;
    std::uint8_t STATUS;  // FOR.DUMMY: 0 normal, 1 keep, 2 delete
    rt::Str<512> POSITION;
};

rt::WindowDesc ChangeForumWindow(rt::Queue<ForumRow>& rows);
rt::WindowDesc ChangeDbNameWindow(rt::Str<100>& name);

}  // namespace frame
