// The thread tree's rows: the thread's messages, their levels and the depth-first order. A thread
// of thousands of messages must open at once, so nothing here scans the thread once per message:
// parents are found by binary search and each message's replies are listed once.

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "library/tables/tables.h"
#include "program/browse/thread_tree.h"
#include "runtime/core/date.h"
#include "runtime/core/error.h"
#include "runtime/core/picture.h"
#include "runtime/core/str.h"

namespace qy::browse::tree {

namespace {

// Turns a thread's records into the rows of the tree. ReadThread collects the messages, LevelNodes
// works out their depth, and BuildRows writes them out depth first; they must run in that order on
// the same vector, because rows start only from nodes of level 1. All the lookups rest on the
// nodes ascending by message number. Replies is the shared index of who answers whom, built
// separately by the two later steps.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// Returns a position in the vector, not a message number, or kNone when the thread lacks that
// message.
std::size_t indexOf(const std::vector<Node>& nodes, std::uint32_t number) {
    const auto it = std::lower_bound(nodes.begin(), nodes.end(), number,
                                     [](const Node& n, std::uint32_t v) { return n.MSGNMBR < v; });
    return it != nodes.end() && it->MSGNMBR == number ? static_cast<std::size_t>(it - nodes.begin()) : kNone;
}

// Each node's replies in ascending number, as index ranges into one array.
struct Replies {
    // Node i's replies are list[first[i]] up to, but without, list[first[i + 1]]. Take messages
    // 10, 11 and 12 answering 10, and 13 answering 11: first becomes 0, 2, 3, 3, 3 and list 1, 2,
    // 3, so node 0 has replies 1 and 2, and node 1 has reply 3.
    std::vector<std::size_t> first, list;
    // kNone for a message that answers nothing, itself, or one outside the thread.
    std::vector<std::size_t> parent;

    explicit Replies(const std::vector<Node>& nodes)
        : first(nodes.size() + 1, 0), parent(nodes.size(), kNone) {
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if (nodes[i].REPLYNMBR != 0) parent[i] = indexOf(nodes, nodes[i].REPLYNMBR);
            if (parent[i] == i) parent[i] = kNone;
            // Counted one place further on, so that the running sum below turns the counts into
            // start positions.
            if (parent[i] != kNone) ++first[parent[i] + 1];
        }
        for (std::size_t i = 1; i < first.size(); ++i) first[i] += first[i - 1];
        list.resize(first.back());
        // Write positions that move on as list is filled, while first keeps the starts. The extra
        // element of first keeps back() and end() - 1 valid without any nodes.
        std::vector<std::size_t> fill(first.begin(), first.end() - 1);
        // Nodes ascend, so every node's replies come out ascending.
        for (std::size_t i = 0; i < nodes.size(); ++i)
            if (parent[i] != kNone) list[fill[parent[i]]++] = i;
    }
};

// Levels below `top` (level 1), for nodes not levelled yet.
void levelFrom(std::vector<Node>& nodes, const Replies& r, std::size_t top) {
    // A stack of its own instead of recursion, so a long chain of replies does not deepen the call
    // stack.
    std::vector<std::size_t> stack{top};
    nodes[top].LEVEL = 1;
    while (!stack.empty()) {
        const std::size_t n = stack.back();
        stack.pop_back();
        for (std::size_t k = r.first[n]; k < r.first[n + 1]; ++k) {
            const std::size_t c = r.list[k];
            // Ends a loop: a message that already has a level keeps it and is not visited again.
            if (nodes[c].LEVEL != 0) continue;
            nodes[c].LEVEL = nodes[n].LEVEL + 1;
            nodes[n].REPLIES = 1;
            stack.push_back(c);
        }
    }
}

// Formats other than 2, 6, 10 and 17 give no text. For 5 March 2001, format 2 gives 03-05-2001, 6
// gives 05-03-2001 and 10 gives 2001-03-05.
std::string dateText(std::int32_t date, std::int32_t dateFormat) {
    if (dateFormat == 17) return rt::FORMAT(date, "@D17");
    if (dateFormat != 2 && dateFormat != 6 && dateFormat != 10) return "";
    char text[16];
    const long d = rt::DAY(date), m = rt::MONTH(date), y = rt::YEAR(date);
    if (dateFormat == 2) std::snprintf(text, sizeof text, "%02ld-%02ld-%04ld", m, d, y);
    if (dateFormat == 6) std::snprintf(text, sizeof text, "%02ld-%02ld-%04ld", d, m, y);
    if (dateFormat == 10) std::snprintf(text, sizeof text, "%04ld-%02ld-%02ld", y, m, d);
    return text;
}

}  // namespace

// Reads the thread along its key in a first pass and looks up the senders in a second. Leaves the
// MSG and PER buffers changed.
std::vector<Node> ReadThread(const rt::Str<10>& threadAlpha, std::uint32_t threadNumber) {
    std::vector<Node> nodes;
    std::vector<std::uint32_t> senders;
    MSG = MsgNmbrBuffer{};
    MSG.THREADALPHA = threadAlpha;
    MSG.THREADNUMBER = threadNumber;
    MsgNmbr.setFromBuffer(MsgNmbrBuffer::Threadkey);
    const std::string alpha = rt::UPPER(threadAlpha.str());
    // The key orders a thread's messages by number.
    for (MsgNmbr.next(); rt::errorCode() == 0; MsgNmbr.next()) {
        // The key runs on into the next thread, so the first record of another thread ends the
        // reading. The alpha is compared without regard to case.
        if (MSG.THREADNUMBER != threadNumber || rt::UPPER(MSG.THREADALPHA.str()) != alpha) break;
        Node n;
        n.MSGNMBR = MSG.MSGNUMBER;
        n.REPLYNMBR = MSG.REFNUMBER == MSG.MSGNUMBER ? 0 : MSG.REFNUMBER;
        n.DATE = MSG.DATE;
        nodes.push_back(n);
        senders.push_back(MSG.FROMID);
    }
    // Each sender is read once: 500 messages from three people cost three reads of Person. A
    // person not found is kept as a blank name and not looked up again.
    std::unordered_map<std::uint32_t, std::string> names;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        auto it = names.find(senders[i]);
        if (it == names.end()) {
            PER = PersonBuffer{};
            PER.PERSONID = senders[i];
            Person.get(PersonBuffer::PersonKey);
            if (rt::errorCode() != 0) PER = PersonBuffer{};
            it =
                names
                    .emplace(senders[i], rt::CLIP(PER.FIRSTNAME.view()) + " " + rt::CLIP(PER.LASTNAME.view()))
                    .first;
        }
        nodes[i].SENDERNAME = it->second;
    }
    return nodes;
}

// Expects every LEVEL to be 0 on entry, since 0 means not reached yet. If 20 answers 30 and 30
// answers 20, both have a parent and the first pass misses them; the second gives 20 level 1 and
// 30 level 2.
void LevelNodes(std::vector<Node>& nodes) {
    const Replies r(nodes);
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (r.parent[i] == kNone) levelFrom(nodes, r, i);
    // What is left answers in a loop: its lowest-numbered message heads it.
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].LEVEL == 0) levelFrom(nodes, r, i);
}

// Needs nodes fresh from LevelNodes: a node with LOADED already set gets no row. With 11 and 12
// answering 10, and 13 answering 11, the rows after the empty one are 10, 11, 13, 12.
void BuildRows(std::vector<Node>& nodes, rt::Queue<TreeRow>& rows, std::int32_t itemFormat,
               std::int32_t dateFormat) {
    rows.free();
    rows.buf = TreeRow{};
    rows.add();
    const Replies r(nodes);
    std::vector<std::size_t> next(nodes.size());  // the next reply to look at, per node
    for (std::size_t i = 0; i < nodes.size(); ++i) next[i] = r.first[i];
    std::vector<std::size_t> stack;
    for (std::size_t top = 0; top < nodes.size(); ++top) {
        if (nodes[top].LEVEL != 1 || nodes[top].LOADED) continue;
        stack.push_back(top);
        while (!stack.empty()) {
            const std::size_t n = stack.back();
            Node& node = nodes[n];
            // A node returns to the top of the stack after each of its replies, but gets its row
            // only the first time, ahead of them.
            if (!node.LOADED) {
                TreeRow& row = rows.buf;
                row = TreeRow{};
                row.LEVEL = node.LEVEL - 1;
                row.ICON = row.LEVEL == 0 ? 1 : 2;
                row.MSGNMBR = node.MSGNMBR;
                row.DISPLAY = NodeText(node, itemFormat, dateFormat);
                rows.add();
                node.LOADED = 1;
                // Taken after the add, so it is the row's own number; the first message is row 2,
                // behind the empty row.
                node.RECORDNR = static_cast<std::int32_t>(rows.records());
            }
            // A reference, so the position survives until this node is on top again and no reply
            // is looked at from the start twice.
            std::size_t& k = next[n];
            // Passes over a reply that has its row already or is not exactly one level down, such
            // as the one that closes a loop.
            while (k < r.first[n + 1] &&
                   (nodes[r.list[k]].LOADED || nodes[r.list[k]].LEVEL != node.LEVEL + 1))
                ++k;
            if (k < r.first[n + 1])
                stack.push_back(r.list[k]);
            else
                stack.pop_back();
        }
    }
}

// An item format outside 1 to 5 gives an empty text; the row itself is still added.
std::string NodeText(const Node& node, std::int32_t itemFormat, std::int32_t dateFormat) {
    const std::string name = node.SENDERNAME.str();
    const std::string number = std::to_string(node.MSGNMBR);
    const std::string date = rt::Str<10>(dateText(node.DATE, dateFormat)).str();
    switch (itemFormat) {
        case 1:
            return name;
        case 2:
            return name + " " + number;
        case 3:
            return name + " " + date;
        case 4:
            return name + " " + number + " " + date;
        case 5:
            return name + " " + date + " " + number;
        default:
            return "";
    }
}

}  // namespace qy::browse::tree
