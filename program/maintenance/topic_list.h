#pragma once
// The topic list's parts that a test reaches without the window: the recount of the topics'
// message counts, its rows and the window itself.

#include <cstdint>

#include "runtime/core/queue.h"
#include "runtime/core/str.h"
#include "runtime/ui/builder.h"
#include "runtime/ui/window.h"

namespace qy::maintenance::topics {

enum TopicListControl : int { kTopicList = 1, kTopicInsert = 2, kTopicUpdate = 3, kTopicDelete = 4 };

struct TopicRow {
    rt::Str<40> INDEX;
    std::uint32_t COUNT = 0;
    std::uint8_t TYPE = 0;
    std::uint32_t ID = 0;
    rt::Str<255> POSITION;
};

// Gives every topic (Codes rows of type 2) the number of its links in SIndex as its count and
// returns the number of topics. Key words keep theirs. Codes and SIndex are open. Under Codes'
// lock, when it is had within five seconds, the changes go out in one buffered write.
std::uint32_t RecountTopics();

rt::WindowDesc TopicListWindow(rt::Queue<TopicRow>& rows);

// Gives a control of an open window the font of display item `item` (33 lists, 35 entries, 36
// trees); a blank face or a size of 0 leaves the control's own. The topic windows and the
// address-book export window share it.
void SetDisplayFont(rt::Window& win, int control, std::uint8_t item);

}  // namespace qy::maintenance::topics
