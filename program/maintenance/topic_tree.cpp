// Classify: the topics of the browse's current message as a tree of tags, linked and unlinked
// with a double click.

#include "program/maintenance/topic_tree.h"

#include <algorithm>
#include <cstring>

#include "library/tables/events.h"
#include "library/tables/globals.h"
#include "library/tables/record_io.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/window_pos.h"
#include "program/browse/browse.h"
#include "program/frame/frame_controls.h"
#include "program/maintenance/maintenance.h"
#include "program/maintenance/topic_list.h"
#include "runtime/core/error.h"
#include "runtime/core/keys.h"
#include "runtime/core/str.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/events.h"
#include "runtime/ui/thread_registry.h"
#include "runtime/ui/ui.h"

namespace qy::maintenance::tree {

TopicTree::~TopicTree() {
    topics_.free();
    states_.free();
    rows_.free();
}

// Fills topics_ in key order by moving the shared COD buffer to the start of the type 2 rows and
// reading on until another type or an error. The tree itself stays as it was; build() must follow
// to show the new list.
void TopicTree::loadTopics() {
    topics_.free();
    COD = CodesBuffer{};
    COD.TYPE = 2;
    Codes.setFromBuffer(CodesBuffer::ClassKey);
    for (Codes.next(); rt::errorCode() == 0 && COD.TYPE == 2; Codes.next()) {
        topics_.buf.INDEX = COD.INDEX;
        topics_.buf.ID = COD.ID;
        topics_.add();
    }
    // Running off the end of the table leaves an error code behind, which later checks of
    // errorCode() would take for their own.
    rt::clearError();
}

// Gives 0 when there is no current message, which build() and messageThere() both test for.
std::uint32_t TopicTree::currentMessage() const { return mail_ ? mailContext_.XMAILID : msg_.XMSGID; }

// Fetches into the member for this database kind and compares it with the copy from the last
// build. copySet_ makes the first call build even when the fetched context equals the still
// untouched copy.
bool TopicTree::checkContext() {
    if (mail_) {
        MailContext(3, mailContext_);
        if (copySet_ && std::memcmp(&mailContext_, &mailCopy_, sizeof mailCopy_) == 0) return false;
        mailCopy_ = mailContext_;
    } else {
        Context(3, msg_);
        if (copySet_ && std::memcmp(&msg_, &msgCopy_, sizeof msgCopy_) == 0) return false;
        msgCopy_ = msg_;
    }
    copySet_ = true;
    build();
    return true;
}

// Reads the message's links from SIndex, then derives states_ from topics_ and rows_ from states_,
// one to one and in the same order. With topics of ID 5, 9 and 7 and links to 7 and 5, the tags
// come out as 1, 0, 1. Without a message every topic is untagged.
void TopicTree::build() {
    states_.free();
    rows_.free();
    linked_.clear();
    const std::uint32_t message = currentMessage();
    if (message != 0) {
        SIN = SIndexBuffer{};
        SIN.MSGNUMBER = message;
        SIndex.setFromBuffer(SIndexBuffer::MsgKey);
        for (SIndex.next(); rt::errorCode() == 0 && SIN.MSGNUMBER == message; SIndex.next())
            linked_.push_back(SIN.ID);
        // The binary search below and the one in toggle() need ascending IDs; the key read here is
        // chosen for the message, not for that order.
        std::sort(linked_.begin(), linked_.end());
    }
    rt::clearError();
    for (std::size_t i = 1; i <= topics_.records(); ++i) {
        TopicState& s = states_.buf;
        s = TopicState{};
        s.INDEX = topics_[i].INDEX;
        s.ID = topics_[i].ID;
        s.TAG = std::binary_search(linked_.begin(), linked_.end(), s.ID) ? 1 : 0;
        s.LEVEL = 1;
        states_.add();
    }
    for (std::size_t i = 1; i <= states_.records(); ++i) {
        const TopicState& s = states_[i];
        TopicTreeRow& r = rows_.buf;
        r = TopicTreeRow{};
        r.DISPLAY = rt::CLIP(s.INDEX.view());
        r.ICON = s.TAG ? kTagged : kUntagged;
        r.LEVEL = 1;
        r.ID = s.ID;
        r.INDEX = s.INDEX;
        rows_.add();
        // Each state is fetched, given the number of the row just added and written back, so
        // RECORDNR leads from a state to its tree row.
        states_.get(i);
        states_.buf.RECORDNR = static_cast<std::int16_t>(rows_.records());
        states_.put();
    }
}

// The context can still name a message that the table no longer has, so the number is looked up as
// well. The lookup overwrites the shared MAI or MSG buffer.
bool TopicTree::messageThere() const {
    const std::uint32_t message = currentMessage();
    if (message == 0) return false;
    if (mail_) {
        MAI = MailBuffer{};
        MAI.MAILID = message;
        Mail.get(MailBuffer::IdKey);
    } else {
        MSG = MsgNmbrBuffer{};
        MSG.MSGNUMBER = message;
        MsgNmbr.get(MsgNmbrBuffer::IdKey);
    }
    const bool there = rt::errorCode() == 0;
    rt::clearError();
    return there;
}

bool TopicTree::linkThere(std::uint32_t id) const {
    SIN = SIndexBuffer{};
    SIN.ID = id;
    SIN.MSGNUMBER = currentMessage();
    SIndex.get(SIndexBuffer::IdKey);
    const bool there = rt::errorCode() == 0;
    rt::clearError();
    return there;
}

// Holds the topic's row by type and name, then writes its count one higher or lower. toggle()
// ignores the result, so a link that was changed stands even when the count could not follow.
bool TopicTree::moveCount(const rt::Str<40>& name, int by) {
    COD = CodesBuffer{};
    COD.TYPE = 2;
    COD.INDEX = name;
    // A topic that cannot be held keeps its count; the topic list recounts.
    if (!HoldRec(Codes, CodesBuffer::ClassKey, 1, {})) return false;
    // A count of 0 is not taken lower. The row is already held at this point and no write follows,
    // so it has to be released here.
    if (by < 0 && COD.COUNT == 0) {
        Codes.release();
        return false;
    }
    COD.COUNT = by < 0 ? COD.COUNT - 1 : COD.COUNT + 1;
    return UppDat(Codes, 2, 7) == 1;
}

// The row's icon decides whether to add or delete the link, and the count moves only after that
// write succeeded. Then SIndex is asked again, and rows_, linked_ and states_ are all set to its
// answer, so they agree even after a failure. Rows count from 1.
Toggle TopicTree::toggle(std::size_t row) {
    if (row < 1 || row > rows_.records()) return Toggle::Nothing;
    // Without a current message there is nothing to link to.
    if (!messageThere()) {
        rt::BEEP();
        return Toggle::Nothing;
    }
    rows_.get(row);
    // A copy, because the buffer of rows_ is shared by everything that reads the queue; the row is
    // fetched again before it is written back.
    TopicTreeRow r = rows_.buf;
    Toggle done = Toggle::Failed;
    if (r.ICON == kTagged) {
        SIN = SIndexBuffer{};
        SIN.ID = r.ID;
        SIN.MSGNUMBER = currentMessage();
        if (HoldRec(SIndex, SIndexBuffer::IdKey, 1, {}) && UppDat(SIndex, 3, 7) == 1) {
            moveCount(r.INDEX, -1);
            done = Toggle::Unlinked;
        }
    } else {
        SIN = SIndexBuffer{};
        SIN.ID = r.ID;
        SIN.MSGNUMBER = currentMessage();
        if (UppDat(SIndex, 1, 7) == 1) {
            moveCount(r.INDEX, +1);
            done = Toggle::Linked;
        }
    }
    // The icon tells what the table holds, whatever became of the change.
    const bool linked = linkThere(r.ID);
    r.ICON = linked ? kTagged : kUntagged;
    rows_.get(row);
    rows_.buf = r;
    rows_.put();
    // The one search serves both cases: it finds the entry to erase or the place that keeps
    // linked_ ascending. With {3, 9} and ID 5 it points at 9, and inserting there gives {3, 5, 9}.
    const auto at = std::lower_bound(linked_.begin(), linked_.end(), r.ID);
    const bool listed = at != linked_.end() && *at == r.ID;
    if (linked && !listed) linked_.insert(at, r.ID);
    if (!linked && listed) linked_.erase(at);
    for (std::size_t i = 1; i <= states_.records(); ++i) {
        if (states_[i].ID != r.ID) continue;
        states_.get(i);
        states_.buf.TAG = linked ? 1 : 0;
        states_.put();
    }
    rt::clearError();
    return done;
}

// Takes the topic out of topics_ only and builds again; Codes and SIndex are not written. If the
// message is linked to the topic, its ID therefore stays in linked_ while no row shows it.
void TopicTree::hide(std::size_t row) {
    if (row < 1 || row > rows_.records()) return;
    const rt::Str<40> name = rows_[row].INDEX;
    for (std::size_t i = 1; i <= topics_.records(); ++i) {
        if (topics_[i].INDEX.clipped() == name.clipped()) {
            topics_.erase(i);
            // Erasing moves the later entries up, so the loop must not go on with the old index.
            break;
        }
    }
    build();
}

rt::WindowDesc TopicTreeWindow(rt::Queue<TopicTreeRow>& rows) {
    using namespace rt::build;
    using R = TopicTreeRow;
    // The fields follow the order the format string expects: the text, its four colours, the icon
    // and the tree level. The icon list is numbered from 1, so kTagged (1) shows the tag and
    // kUntagged (2) the blank entry.
    rt::ControlDesc tree = list(kTopicTree, {2, 2, 116, 76}, "800L*IT@s200@")
                               .from(rows, rt::fields(&R::DISPLAY, &R::NORMALFG, &R::NORMALBG, &R::SELECTEDFG,
                                                      &R::SELECTEDBG, &R::ICON, &R::LEVEL))
                               .iconList({"~Toptag.ICO", ""})
                               .vscroll()
                               .alert(rt::key::kMouseLeft2)
                               .alert(rt::key::kMouseRight)
                               .alert(kMouseRight2);
    // Alerting these keys brings them to Classify, which passes them to the browse, so the user
    // can move through messages while this window is active.
    for (int key : {rt::key::kUp, rt::key::kDown, rt::key::kPageUp, rt::key::kPageDown, rt::key::kCtrlPageUp,
                    rt::key::kCtrlPageDown})
        tree.alert(key);
    return window(" Topics", {0, 0, 120, 80})
        .system()
        .resizable()
        .minSize(100, 60)
        .icon("QUI7.ICO")
        .help("~Attach_Topics")
        .add(std::move(tree));
}

}  // namespace qy::maintenance::tree

namespace {

using namespace qy::maintenance::tree;

constexpr std::uint8_t kWindowSlot = 6;

long browseThread(bool mail) { return TmGetId(mail ? "BrowseMail" : "BrowseMsgNmbr", "", "NotToolsGroup"); }

// With no browse thread found the number is 0 and nothing is posted.
void toBrowse(bool mail, int event, int control = 0) {
    if (const long thread = browseThread(mail)) rt::post(event, control, static_cast<int>(thread));
}

void tellTopicList() {
    if (const long list = TmGetId("BrowseTopics", "", "NotToolsGroup"))
        rt::post(EVENT::TopicsChanged, 0, static_cast<int>(list));
}

// Leaves the margin of 2 on each side that the window description starts with: 120 by 80 gives a
// tree of 116 by 76.
void fit(rt::Window& win) {
    const long width = win.prop(0, rt::prop::Width).num();
    const long height = win.prop(0, rt::prop::Height).num();
    win.setProp(kTopicTree, rt::prop::Width, width - 4);
    win.setProp(kTopicTree, rt::prop::Height, height - 4);
}

}  // namespace

void Classify() {
    GlobalRequest = 0;
    GlobalResponse = 0;
    // Read once, so the tables closed at the end are the ones opened here even if Mem.ForumType
    // changes meanwhile.
    const bool mail = Mem.ForumType == 2;
    OP_CLOSE(1, TABLE::Codes, TABLE::SIndex, mail ? TABLE::Mail : TABLE::MsgNmbr);
    // Declared before the window, so the queue behind the list outlives the window that shows it.
    TopicTree t(mail);
    // The topics come first because checkContext() builds from whatever topics_ holds.
    t.loadTopics();
    rt::Window win(TopicTreeWindow(t.rows()));
    win.open();
    t.checkContext();
    qy::tables::fetchWindowPlace(win, 2, kWindowSlot, true);
    fit(win);
    qy::maintenance::topics::SetDisplayFont(win, kTopicTree, 36);
    rt::DISPLAY(kTopicTree);
    rt::SELECT(kTopicTree);

    // No selection becomes 0, a row that toggle() and hide() both turn away.
    const auto selected = [] { return static_cast<std::size_t>(std::max(0L, rt::CHOICE(kTopicTree))); };
    const auto closeWindow = [&] {
        // The place is stored while the window is still open to be asked for it.
        qy::tables::storeWindowPlace(win, 2, kWindowSlot);
        toBrowse(mail, EVENT::CloseClassify);
        TmDestroy(rt::THREAD());
        win.close();
    };
    while (win.accept()) {
        const int field = rt::FIELD();
        switch (rt::EVENT()) {
            case rt::event::OpenWindow:
                TmCreate(rt::THREAD(), static_cast<long>(win.id()), "Classify", "", "FindGroup");
                break;
            case EVENT::StartClassify:
                if (t.checkContext()) rt::DISPLAY(kTopicTree);
                break;
            case EVENT::TopicsChanged:
                // Loading again also brings back the topics hidden by a right click.
                t.loadTopics();
                t.build();
                rt::DISPLAY(kTopicTree);
                break;
            case EVENT::BringToFront:
                qy::tables::bringToFront(win);
                break;
            case EVENT::Refocus:
                rt::DISPLAY(kTopicTree);
                break;
            case rt::event::Sized:
                fit(win);
                break;
            case rt::event::CloseWindow:
            case rt::event::CloseDown:
                closeWindow();
                break;
            default:
                if (field != kTopicTree) break;
                if (rt::EVENT() == rt::event::Accepted || rt::EVENT() == rt::event::AlertKey) {
                    const int key = rt::KEYCODE();
                    if (key == rt::key::kMouseLeft2) {
                        const Toggle done = t.toggle(selected());
                        // Only a changed link can have moved a count, so the topic list hears
                        // nothing of a failed toggle. The tree is redrawn in each case, since the
                        // icon may have been corrected.
                        if (done == Toggle::Linked || done == Toggle::Unlinked) tellTopicList();
                        rt::DISPLAY(kTopicTree);
                    } else if (key == rt::key::kMouseRight) {
                        t.hide(selected());
                        rt::DISPLAY(kTopicTree);
                    } else if (key == kMouseRight2) {
                        t.loadTopics();
                        t.build();
                        rt::DISPLAY(kTopicTree);
                    } else if (const int button = NavigationButton(key)) {
                        // To the browse itself: the frame would hand them to the active window, this one.
                        toBrowse(mail, rt::event::Accepted, button);
                    }
                }
                // Reached after each event of the tree, handled or not, so the browse's list is
                // asked to take the focus back.
                toBrowse(mail, EVENT::FocusList);
                break;
        }
    }
    OP_CLOSE(0, TABLE::Codes, TABLE::SIndex, mail ? TABLE::Mail : TABLE::MsgNmbr);
    GlobalResponse = 2;
}
