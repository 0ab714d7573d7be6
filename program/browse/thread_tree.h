#pragma once
// The thread tree beside the forum and newsgroup browse: ThreadTree, the window, and the building
// of its rows, which a test or a benchmark drives without the window. Private to program/browse.

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/core/queue.h"
#include "runtime/core/str.h"
#include "runtime/ui/builder.h"

// The window " Thread Tree", a thread procedure without arguments that BrowseMsgNmbr starts. It
// registers as "ThreadTree" in "FindGroup", shows the thread of the browse's current message (the
// browse context), follows the browse on EVENT::ShowThreadTree, and posts EVENT::TreeSelect or
// EVENT::GoToContext (a double click), the navigation buttons' Accepted events (keys),
// EVENT::FocusList and EVENT::ThreadTreeClosed to the browse registered as "BrowseMsgNmbr".
void ThreadTree();

// The browse's side: starts the tree, or brings a running one to the front.
void StartThreadTree();
// Tells a running tree that the browse's current row changed; without a tree nothing is sent.
void FollowInThreadTree();

namespace qy::browse::tree {

// One message of the shown thread.
struct Node {
    std::uint32_t MSGNMBR = 0;
    std::uint32_t REPLYNMBR = 0;  // the message it answers; 0 when it names itself
    rt::Str<35> SENDERNAME;
    std::int32_t DATE = 0;
    std::int32_t LEVEL = 0;  // 1 for a top message
    std::uint8_t REPLIES = 0;
    std::uint8_t LOADED = 0;
    std::int32_t RECORDNR = 0;  // its row in the tree list
};

// A row of the tree list; the first row is always an empty one.
struct TreeRow {
    rt::Str<200> DISPLAY;
    long NORMALFG = -1, NORMALBG = -1, SELECTEDFG = -1, SELECTEDBG = -1;
    std::int16_t ICON = 0;  // 1 "~File.ico" at level 0, 2 "~Folder.ico" below
    std::int32_t LEVEL = 0;
    std::uint32_t MSGNMBR = 0;
};

// The messages of thread `threadNumber` (alpha `threadAlpha`) in ascending number, with their
// senders' names. MsgNmbr and Person must be open.
std::vector<Node> ReadThread(const rt::Str<10>& threadAlpha, std::uint32_t threadNumber);

// Gives every node its level and replies flag. `nodes` ascend by MSGNMBR. A reply hangs below the
// message it answers; a message whose parent is not in the thread is a top message; messages that
// answer each other in a loop are reached by making the lowest-numbered of them a top message.
void LevelNodes(std::vector<Node>& nodes);

// The tree list's rows after the empty first one: every top message in ascending number followed
// by its replies, depth first, each message's replies in ascending number. Sets LOADED and RECORDNR.
void BuildRows(std::vector<Node>& nodes, rt::Queue<TreeRow>& rows, std::int32_t itemFormat,
               std::int32_t dateFormat);

// A row's text by the tree item format (general item 16) and the date format (item 10).
std::string NodeText(const Node& node, std::int32_t itemFormat, std::int32_t dateFormat);

// The window's controls and description.
enum TreeControl { kTreeList = 1 };
rt::WindowDesc ThreadTreeWindow(rt::Queue<TreeRow>& rows);

}  // namespace qy::browse::tree
