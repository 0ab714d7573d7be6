// BrowseMsgNmbr: the message browse of a forum or newsgroup database, from the MsgNmbr table.

#include "library/tables/catalogue.h"
#include "library/tables/tables.h"
#include "program/browse/browse.h"
#include "program/browse/browse_window.h"

namespace qy::browse {

namespace {

// Describes the forum and newsgroup browse as data for the same MessageBrowse that runs the mail
// browse. SORTORDER counts these tabs from 1, and Navigation relies on the numbers: 1 is the
// message number, 6 the date, and 2 to 5 take typing on the list. A tab inserted or moved here
// needs those tests changed as well. The last three tabs are read through other tables than
// MsgNmbr.
constexpr TabDef kForumTabs[] = {
    {"Msg&No", "Sort by message number", TABLE::MsgNmbr, MsgNmbrBuffer::IdKey, Filter::None, " Find MsgNo ",
     kMsgNoEntry, "Enter message number to look up"},
    {"&Thread", "Sort by message thread", TABLE::MsgNmbr, MsgNmbrBuffer::Threadkey, Filter::Thread,
     " Filter Thread ", kThreadEntry, "Limit view to chosen thread"},
    {"S&ection", "Sort by message section", TABLE::MsgNmbr, MsgNmbrBuffer::SECkey, Filter::Section,
     " Filter Section ", kSectionEntry, "Limit view to chosen section"},
    {"&Sender", "Sort by message sender", TABLE::MsgNmbr, MsgNmbrBuffer::FromKey, Filter::Sender,
     " Filter Sender ", kSenderEntry, "Limit view to chosen sender"},
    {"&Receiver", "Sort by message receiver", TABLE::MsgNmbr, MsgNmbrBuffer::ToKey, Filter::Receiver,
     " Filter Receiver ", kReceiverEntry, "Limit view to chosen receiver"},
    {"&Date", "Sort by message date", TABLE::MsgNmbr, MsgNmbrBuffer::DateKey, Filter::None, " Find Date ",
     kDateEntry, ""},
    {"&KeyWord", "Filter by key word", TABLE::MasIdx, MasIdxBuffer::by_WordId, Filter::KeyWord,
     " Filter Key Word ", kKeyWordEntry, "View messages containing this key word"},
    {"T&opic", "Filter by topic", TABLE::SIndex, SIndexBuffer::IdKey, Filter::Topic, " Filter Topic ",
     kTopicEntry, "View messages associated with this topic"},
    {"Sear&ch", "Show search result set", TABLE::Search, SearchBuffer::IdKey, Filter::Search, " ", 0, ""},
};

}  // namespace

// The false makes Navigation work with msgContext, msgRows and MSG. The values stand in the same
// positions as in kMailTwin, so a change to the Twin type touches both.
const Twin kForumTwin = {
    "BrowseMsgNmbr",
    false,
    "Forum Messages []",
    "~Browsing_CompuServe_Forum_messages",
    295,
    153,
    kForumTabs,
    38,
    7,
    5,
    6,
    5,
    4,
    1,
};

}  // namespace qy::browse

void BrowseMsgNmbr() { qy::browse::MessageBrowse(qy::browse::kForumTwin); }
