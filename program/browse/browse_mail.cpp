// BrowseMail: the message browse of a mail database, from the Mail table.

#include "library/tables/catalogue.h"
#include "library/tables/tables.h"
#include "program/browse/browse.h"
#include "program/browse/browse_window.h"

namespace qy::browse {

namespace {

// Describes the mail browse as data, a table of tabs and a record of settings, and hands it to
// MessageBrowse, which also serves the forum browse. The order of the tabs matters: SORTORDER
// counts them from 1, and Navigation tests for Date as tab 1 and for typing on tabs 2 to 5.
// Subject and Search have 0 where the others name an entry control.
constexpr TabDef kMailTabs[] = {
    {"&Date", "Sort by mail date", TABLE::Mail, MailBuffer::DateKey, Filter::None, "Find Date", kDateEntry,
     ""},
    {"Su&bject", "Sort by mail subject", TABLE::Mail, MailBuffer::SubjectKey, Filter::None, "", 0, ""},
    {"&Partner", "Sort by mail partner", TABLE::Mail, MailBuffer::PairKey, Filter::Pair, "Filter Partner",
     kPairEntry, "Limit view to chosen mail partner"},
    {"&Sender", "Sort by mail sender", TABLE::Mail, MailBuffer::FromKey, Filter::Sender, "Filter Sender",
     kSenderEntry, "Limit view to chosen sender"},
    {"&Receiver", "Sort by mail receiver", TABLE::Mail, MailBuffer::ToKey, Filter::Receiver,
     "Filter Receiver", kReceiverEntry, "Limit view to chosen receiver"},
    {"&KeyWord", "Filter by key word string", TABLE::MasIdx, MasIdxBuffer::by_WordId, Filter::KeyWord,
     "Filter KeyWord", kKeyWordEntry, "View mail messages containing this key word"},
    {"&Topic", "Filter by topic", TABLE::SIndex, SIndexBuffer::IdKey, Filter::Topic, "Filter Topic",
     kTopicEntry, "View mail messages associated with this topic"},
    {"Sear&ch", "Show search result set", TABLE::Search, SearchBuffer::IdKey, Filter::Search, " ", 0, ""},
};

}  // namespace

// The true marks the mail twin, for which Navigation uses mailContext, mailRows and MAI. The
// values are given by position, so their order must follow the Twin type.
const Twin kMailTwin = {
    "BrowseMail",
    true,
    "Mail Messages []",
    "~Browsing_Mail_Messages",
    350,
    153,
    kMailTabs,
    39,
    5,
    22,
    23,
    10,
    5,
    2,
};

}  // namespace qy::browse

void BrowseMail() { qy::browse::MessageBrowse(qy::browse::kMailTwin); }
