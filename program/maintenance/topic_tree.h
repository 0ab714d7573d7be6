#pragma once
// The topic attachment tree's parts that a test reaches without the window: its queues, the
// context check that rebuilds them, the toggle of a topic on the current message and the hiding
// of a topic; and the window itself.

#include <cstdint>
#include <vector>

#include "library/tables/browse_context.h"
#include "runtime/core/queue.h"
#include "runtime/core/str.h"
#include "runtime/ui/builder.h"

namespace qy::maintenance::tree {

enum TopicTreeControl : int { kTopicTree = 1 };

// A right double click, as the mouse reports it.
constexpr int kMouseRight2 = 6;

// The icons of the tree's rows.
constexpr std::int16_t kTagged = 1, kUntagged = 2;

struct TopicEntry {
    rt::Str<40> INDEX;
    std::uint32_t ID = 0;
};

struct TopicState {
    rt::Str<40> INDEX;
    std::uint32_t ID = 0;
    std::uint8_t TAG = 0;
    std::int32_t LEVEL = 0;
    std::int16_t RECORDNR = 0;
};

struct TopicTreeRow {
    rt::Str<200> DISPLAY;
    long NORMALFG = -1, NORMALBG = -1, SELECTEDFG = -1, SELECTEDBG = -1;
    std::int16_t ICON = kUntagged;
    std::int32_t LEVEL = 1;
    std::uint32_t ID = 0;
    rt::Str<40> INDEX;
};

// What a toggle did.
enum class Toggle { Nothing, Linked, Unlinked, Failed };

// The tree of one database kind over the calling thread's Codes and SIndex (open, shared), and
// for the check of a current message MsgNmbr or Mail.
class TopicTree {
  public:
    explicit TopicTree(bool mail) : mail_(mail) {}
    ~TopicTree();

    // Every topic again, by name.
    void loadTopics();
    // Fetches the browse context; a context equal byte for byte to the last one changes nothing,
    // another is kept and the tree built. True when it built. The first check always builds.
    bool checkContext();
    // The tags of the current message over the loaded topics.
    void build();
    // Links the topic of tree row `row` to the current message, or unlinks it, moving its count by
    // one when the link changed. Without a current message only a beep. Afterwards the row's icon
    // shows whether the link is there.
    Toggle toggle(std::size_t row);
    // Leaves the topic of tree row `row` out until the topics are loaded again.
    void hide(std::size_t row);

    std::uint32_t currentMessage() const;
    rt::Queue<TopicTreeRow>& rows() { return rows_; }
    const rt::Queue<TopicEntry>& topics() const { return topics_; }
    const rt::Queue<TopicState>& states() const { return states_; }
    const std::vector<std::uint32_t>& linked() const { return linked_; }

  private:
    bool messageThere() const;
    bool linkThere(std::uint32_t id) const;
    bool moveCount(const rt::Str<40>& name, int by);

    bool mail_;
    bool copySet_ = false;
    MsgBrowseContext msg_, msgCopy_;
    MailBrowseContext mailContext_, mailCopy_;
    rt::Queue<TopicEntry> topics_;       // every topic, by name
    std::vector<std::uint32_t> linked_;  // the current message's topics, ascending
    rt::Queue<TopicState> states_;       // one per topic, by name
    rt::Queue<TopicTreeRow> rows_;       // the tree list's rows
};

rt::WindowDesc TopicTreeWindow(rt::Queue<TopicTreeRow>& rows);

}  // namespace qy::maintenance::tree
