// BUILDSEARCH: the professional search window. Step 1 finds indexed words, step 2 moves them into
// the OR and AND lists, step 3 runs the search (pro_search_engine.cpp) and closes the window.

#include <algorithm>
#include <cctype>
#include <mutex>
#include <string>

#include "library/tables/globals.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/window_pos.h"
#include "library/wordindex/find_indexed_words.h"
#include "library/wordindex/pro_search.h"
#include "library/wordindex/pro_search_windows.h"
#include "library/wordindex/stop_list_windows.h"
#include "runtime/core/error.h"
#include "runtime/core/keys.h"
#include "runtime/ui/builder.h"
#include "runtime/ui/ui.h"

namespace qy::wordindex {

// Runs the dialog in which a user gathers indexed words, sorts them into an OR and an AND list and
// starts the search. BUILDSEARCH copies the caller's lists, fills a per-process cache with the
// word file's description and runs SearchWindow, whose event loop turns clicks, keys, drops and
// buttons into changes of the queues. After an event the loop rebuilds separate shown queues from
// the real ones, so handlers change the real rows and leave the drawing to show(). DIRTYLIST and
// the saved position in the state decide whether a search may go on from its last block. The
// edited lists go back to the caller only when a search ran.
void AddToSearchList(rt::Queue<SearchListRow>& list, const FoundWordQRow& word) {
    // A word already in the list is left as it is, with its condition and mark, so adding the same
    // word twice has no effect.
    for (std::size_t i = 1; i <= list.records(); ++i)
        if (list[i].THEWORD == word.THEWORD) return;
    // Clearing the buffer first gives the new row an empty CONDITION and no mark; without it,
    // values of the row last held there would be carried over.
    list.buf = {};
    list.buf.THEWORD = word.THEWORD;
    list.buf.WORDCOUNT = word.WORDCOUNT;
    list.buf.WORDID = word.WORDID;
    list.add();
    // Sorting after each add keeps the list in word order, so row numbers taken before the call
    // may no longer point at the same words.
    list.sort(rt::asc(&SearchListRow::THEWORD));
}

}  // namespace qy::wordindex

namespace {

using namespace qy::wordindex;

// The word list's description, read once per process; a failed read is tried again next time.
struct SharedDescription {
    // Guards the three members below; BUILDSEARCH writes them and SearchWindow::insert copies them
    // out.
    std::mutex lock;
    bool read = false;
    DatFileDesc desc;
    rt::Queue<DatFieldQRow> fields;
};
SharedDescription& shared() {
    // A function-local static is built once, on first use, even when several threads get here
    // together.
    static SharedDescription s;
    return s;
}

}  // namespace

namespace {

// The keys the three lists mark by: the scrolling keys (with Shift and Ctrl as the marking uses
// them) and the characters that jump to a word.
rt::ControlDesc& armListKeys(rt::ControlDesc& list) {
    namespace k = rt::key;
    // An alerted key reaches the window as an AlertKey event, and listKey then moves the selection
    // itself. A scrolling key added here also needs its base in scrollingKey and, if it moves the
    // row, a case in listKey.
    for (int code :
         {k::kUp, k::kDown, k::kPageUp, k::kPageDown, k::kHome, k::kEnd, k::shift(k::kUp), k::shift(k::kDown),
          k::kCtrlHome, k::kCtrlEnd, k::kCtrlPageUp, k::kCtrlPageDown, k::kCtrlUp, k::kCtrlDown})
        list.alert(code);
    // These characters and the letters and digits below are the ones jumpCharacter can turn into a
    // character to look for.
    std::vector<int> typed = {'.', k::kKeypadMultiply, k::kKeypadPoint, k::kKeypadDivide};
    for (char c = 'A'; c <= 'Z'; ++c) typed.push_back(k::letter(c));
    for (int d = 0; d <= 9; ++d) {
        typed.push_back(k::digit(d));
        typed.push_back(k::keypad(d));
    }
    // The shifted form is armed as well, so a capital typed with Shift jumps in the same way as
    // the plain key.
    for (int code : typed) list.alert(code).alert(k::shift(code));
    return list;
}

}  // namespace

// The lists are bound to the queues passed in, so these must outlive the window; run() passes
// members of SearchWindow. In both field lists a text or number is followed by its four colour
// fields, and the colour flag in the column format relies on that order.
rt::WindowDesc qy::wordindex::ProSearchWindow(rt::Queue<ShownFoundRow>& found,
                                              rt::Queue<ShownListRow>& orList,
                                              rt::Queue<ShownListRow>& andList) {
    using namespace rt::build;
    using F = ShownFoundRow;
    using L = ShownListRow;
    // Each column carries the row's colours, which show its mark.
    rt::ControlDesc foundList =
        list(kPsFound, {8, 22, 102, 160}, "29L(1)|_M*~Hits~C(0)@n_6@160L(1)|_M*~ Search Word~@s40@")
            .from(found, rt::fields(&F::WORDCOUNT, &F::NFG, &F::NBG, &F::SFG, &F::SBG, &F::THEWORD, &F::NFG,
                                    &F::NBG, &F::SFG, &F::SBG))
            .dragId(kFoundDragId);
    // The two search lists differ only in number, place, format and queue. Their drop identifier
    // equals the drag identifier of the found list, which is also what run() checks on a Drop
    // event.
    const auto searchList = [](int feq, rt::Rect at, std::string_view format, rt::Queue<L>& q) {
        rt::ControlDesc c = list(feq, at, format)
                                .from(q, rt::fields(&L::CONDITION, &L::NFG, &L::NBG, &L::SFG, &L::SBG,
                                                    &L::THEWORD, &L::NFG, &L::NBG, &L::SFG, &L::SBG))
                                .dropId(kFoundDragId);
        armListKeys(c);
        return c;
    };
    // The keys have to be armed before the control is moved into the window below.
    armListKeys(foundList);
    return window(" Professional Search ", {0, 0, 330, 230})
        .system()
        .help("~Professional_Search")
        .add(group(kPsBox1, "", {4, 2, 110, 224}).boxed())
        .add(string(kPsStep1, " STEP 1 - Input Search Words ", {8, 8, 102, 10}))
        .add(std::move(foundList))
        .add(button(kPsInsert, "Insert", {8, 188, 50, 14}))
        .add(button(kPsSelectAll, "SelectAll", {60, 188, 50, 14}))
        .add(button(kPsFoundDelete, "Delete", {8, 206, 50, 14}))
        .add(group(kPsBox2, "", {118, 2, 208, 190}).boxed())
        .add(string(kPsStep2, " STEP 2 - Build Search Expression ", {122, 8, 200, 10}))
        .add(group(kPsOrGroup, "Must Contain One or More of These:", {122, 20, 140, 80})
                 .boxed()
                 .add(searchList(kPsOrList, {126, 32, 132, 64},
                                 "19L(1)|_M*@s3@160L(1)|_M*~ Search Word~@s40@", orList)))
        .add(group(kPsAndGroup, "Must Contain ALL of These:", {122, 104, 140, 84})
                 .boxed()
                 .add(searchList(kPsAndList, {126, 116, 132, 68},
                                 "16L(1)|_M*@s3@160L(1)|_M*~ Search Word~L(2)@s40@", andList)))
        .add(prompt(kPsAddPrompt1, "Add Highlighted", {266, 22, 58, 10}))
        .add(prompt(kPsAddPrompt2, "word(s) to a list:", {266, 32, 58, 10}))
        .add(button(kPsOr, "OR ---->", {266, 44, 56, 14}))
        .add(button(kPsAnd, "AND ---->", {266, 62, 56, 14}))
        .add(button(kPsDelete, "Delete", {266, 110, 56, 14}))
        .add(button(kPsDeleteAll, "DeleteAll", {266, 128, 56, 14}))
        .add(button(kPsNot, "Not", {266, 146, 56, 14}))
        .add(group(kPsBox3, "", {118, 194, 208, 32}).boxed())
        .add(string(kPsStep3, " STEP 3 - Get the Messages ", {122, 198, 100, 10}))
        .add(button(kPsGetMsgs, "Get Msgs", {122, 208, 60, 14}))
        .add(button(kPsNextBlock, "Next Block", {188, 208, 60, 14}))
        .add(button(kPsCancel, "Cancel", {254, 208, 60, 14}));
}

// The phrase line starts hidden; ProgressView::phraseMatching later swaps it for the message
// count.
rt::WindowDesc qy::wordindex::BuildingListWindow() {
    using namespace rt::build;
    return window(" Building Message List", {0, 0, 180, 60})
        .add(string(kBmText1, "Building a List of Messages that Contain", {8, 6, 164, 10}))
        .add(string(kBmText2, "the Requested Information.", {8, 18, 164, 10}))
        .add(string(kBmFoundPrompt, "Messages Found: ", {8, 34, 70, 10}))
        .add(string(kBmCount, "0", {80, 34, 60, 10}))
        .add(string(kBmPhrase, "Phrase Matching...", {8, 46, 164, 10}).hide());
}

namespace {

using namespace qy::wordindex;

// Shows the progress of BuildMessageList, which gets it as a SearchView. The window exists only
// between opened() and closed(), and the null checks let the other calls arrive outside that span
// without effect.
class ProgressView : public SearchView {
  public:
    void opened() override {
        win_ = std::make_unique<rt::Window>(BuildingListWindow());
        win_->open();
        rt::DISPLAY();
    }
    void count(long found) override {
        if (win_) win_->setProp(kBmCount, rt::prop::Text, std::to_string(found));
    }
    void phraseMatching() override {
        if (!win_) return;
        // The count and its prompt give way to the phrase line, so the last number found does not
        // stay on screen during matching.
        win_->setProp(kBmFoundPrompt, rt::prop::Hide, 1);
        win_->setProp(kBmCount, rt::prop::Hide, 1);
        win_->setProp(kBmPhrase, rt::prop::Hide, 0);
    }
    void closed() override {
        if (win_) win_->close();
        win_.reset();
    }

  private:
    std::unique_ptr<rt::Window> win_;
};

// Marked rows are drawn as selected ones.
constexpr std::int32_t kMarkFg = 0xFFFFFF, kMarkBg = 0x800000;

// Works for both shown row types because they name their colour fields alike. A marked row gets
// the same pair for its normal and selected look; -1, the fields' initial value, stands for an
// unmarked one.
template <class Shown>
void markColours(Shown& row, bool marked) {
    row.NFG = row.SFG = marked ? kMarkFg : -1;
    row.NBG = row.SBG = marked ? kMarkBg : -1;
}

// The character a key jumps to in a list: the key's own character; the keypad's keys type theirs.
char jumpCharacter(int base) {
    namespace k = rt::key;
    // Keypad digits are mapped by their distance from keypad 0: keypad 7 gives '0' + 7, which is
    // '7'.
    if (base >= k::kKeypad0 && base <= k::kKeypad9) return static_cast<char>('0' + base - k::kKeypad0);
    switch (base) {
        case k::kKeypadMultiply:
            return '*';
        case k::kKeypadPoint:
            return '.';
        case k::kKeypadDivide:
            return '/';
        default:
            // Letters are compared in upper case, so the jump finds words that begin with a
            // capital letter as stored.
            return static_cast<char>(std::toupper(base));
    }
}

// The left mouse button counts as a scrolling key because a click marks rows by the same rules as
// a cursor movement.
bool scrollingKey(int base) {
    namespace k = rt::key;
    switch (base) {
        case k::kMouseLeft:
        case k::kPageUp:
        case k::kPageDown:
        case k::kEnd:
        case k::kHome:
        case k::kUp:
        case k::kDown:
            return true;
        default:
            return false;
    }
}

// One run of the dialog. It works on the queues and the state held in SearchLists and on the
// caller's found words, all by reference, so changes to the found words, the phrase and the state
// reach the caller at once, while the OR and AND lists are copies made by BUILDSEARCH.
class SearchWindow {
  public:
    SearchWindow(SearchLists& l, rt::Queue<FoundWordQRow>& found) : l_(l), found_(found) {}

    void run(rt::Queue<SearchListRow>& orX, rt::Queue<SearchListRow>& andX);

  private:
    void rules();
    // To be called after a change of the OR or AND list. A saved position belongs to the old
    // expression, so it is blanked, and the raised flag keeps Next Block disabled in rules().
    void changed() {
        l_.state.DIRTYLIST = 1;
        l_.state.blankPositions();
    }
    void insert();
    void addMarked(rt::Queue<SearchListRow>& list);
    void dropOn(rt::Queue<SearchListRow>& list);
    void listAction(bool erase);
    template <class Row>
    void listKey(rt::Queue<Row>& q, int feq, bool alerted);
    void show();
    void search() {
        ProgressView view;
        std::int32_t pause = 10'000;
        // A setting that is absent, zero or negative falls back to 10,000, so BuildMessageList is
        // never handed a pause below 1.
        if (!WSVars(3, 50, pause) || pause < 1) pause = 10'000;
        BuildMessageList(l_, pause, view);
        // Set before closing, because run() reads it after the loop to decide whether the lists go
        // back to the caller.
        result_ = 1;
        close();
    }
    // After a change of the found words: their list takes the focus, or Insert when it is empty.
    void focusFound() { rt::SELECT(found_.records() ? kPsFound : kPsInsert); }
    // The place is stored while the window is still open. Event handlers may end up here, so code
    // that runs after them has to test isOpen() before touching controls.
    void close() {
        qy::tables::storeWindowPlace(*win_, 2, kPlaceSlot);
        win_->close();
    }
    // Maps a control number to its slot: found words 0, OR list 1, and anything else 2, the AND
    // list.
    long& selected(int feq) { return selected_[feq == kPsFound ? 0 : feq == kPsOrList ? 1 : 2]; }

    static constexpr std::uint8_t kPlaceSlot = 10;

    SearchLists& l_;
    rt::Queue<FoundWordQRow>& found_;
    rt::Queue<ShownFoundRow> shownFound_;
    rt::Queue<ShownListRow> shownOr_, shownAnd_;
    // Points at a local of run() and is valid only while run() is active; run() clears it at the
    // end.
    rt::Window* win_ = nullptr;
    int lastList_ = 0;       // the search list "Delete" and "Not" act on
    long selected_[3] = {};  // each list's row as the last event left it: the next key's anchor
    // Starts as 2, so leaving by Cancel or by closing the window counts as a cancel unless
    // search() has set it to 1.
    int result_ = 2;
    // True once this window has its own copy of the shared description, which later finds then
    // reuse without the lock.
    bool copied_ = false;
    DatFileDesc desc_;
    rt::Queue<DatFieldQRow> fields_;
};

// The shown rows follow the caller's after every event; the found words' drag takes the cursors
// of how many are marked.
void SearchWindow::show() {
    // The shown queues are emptied and refilled in the same order as the real ones, so row n on
    // screen is row n in the real queue; listKey depends on that.
    shownFound_.free();
    long marked = 0;
    for (std::size_t i = 1; i <= found_.records(); ++i) {
        shownFound_.buf = {};
        shownFound_.buf.WORDCOUNT = found_[i].WORDCOUNT;
        shownFound_.buf.THEWORD = found_[i].THEWORD;
        markColours(shownFound_.buf, found_[i].MARKFLAG != 0);
        marked += found_[i].MARKFLAG != 0;
        shownFound_.add();
    }
    for (auto [from, to] : {std::pair{&l_.orList, &shownOr_}, std::pair{&l_.andList, &shownAnd_}}) {
        to->free();
        for (std::size_t i = 1; i <= from->records(); ++i) {
            to->buf = {};
            to->buf.CONDITION = (*from)[i].CONDITION;
            to->buf.THEWORD = (*from)[i].THEWORD;
            markColours(to->buf, (*from)[i].MARKFLAG != 0);
            to->add();
        }
    }
    // With two or more marked words the drag uses the multiple-word cursors; with none or one it
    // uses the plain key, and index 1 is reset to an empty name.
    win_->setProp(kPsFound, rt::prop::Cursor, marked > 1 ? kMultDropCursor : "", 1);
    win_->setProp(kPsFound, rt::prop::Cursor, marked > 1 ? kMultKeyCursor : kKeyCursor, 2);
}

// A click or key on one of the three lists. The anchor is the row selected before it: for a key
// the list has not moved, for a click it has. Scrolling keys and clicks mark, other keys jump to
// the next word beginning with their character.
template <class Row>
void SearchWindow::listKey(rt::Queue<Row>& q, int feq, bool alerted) {
    namespace k = rt::key;
    const long rows = static_cast<long>(q.records());
    // An alerted event takes the key as it is. A new selection that comes with no key code is
    // treated as a left click.
    const int code = alerted ? rt::KEYCODE() : (rt::KEYCODE() ? rt::KEYCODE() : k::kMouseLeft);
    const int base = k::base(code);
    const bool shift = (code & k::kShift) != 0, ctrl = (code & k::kCtrl) != 0;
    const long anchor = alerted ? rt::CHOICE(feq) : selected(feq);
    // An empty list has no row to mark or jump to, and the modulo below would divide by zero.
    if (rows == 0) return;
    if (!scrollingKey(base)) {
        // A jump marks a row but does not make this the list that Delete and Not act on; they ask
        // for a pick until a scroll key or click sets it again.
        lastList_ = 0;
        const char c = jumpCharacter(base);
        for (long n = 1; n <= rows; ++n) {
            // Starts just after the anchor and wraps, reaching the anchor last. With 5 rows and
            // anchor 4, n from 1 to 5 visits rows 5, 1, 2, 3 and 4, so repeating a key steps
            // through the words with that letter.
            const long r = (anchor + n - 1) % rows + 1;
            if (q[static_cast<std::size_t>(r)].THEWORD.view().front() != c) continue;
            // The match becomes the only marked row. Marks are changed by loading a row into the
            // buffer and putting it back.
            for (long i = 1; i <= rows; ++i) {
                q.get(static_cast<std::size_t>(i));
                q.buf.MARKFLAG = i == r;
                q.put();
            }
            win_->setProp(feq, rt::prop::Selected, r);
            return;
        }
        rt::BEEP();
        return;
    }
    // Remembers which search list was used last; the found words reset it to 0, since they have a
    // Delete button of their own.
    lastList_ = feq == kPsFound ? 0 : feq;
    long now = rt::CHOICE(feq);
    if (alerted) {
        // The list does not move on its alerted keys: the window moves it.
        const long page = std::max(1L, win_->prop(feq, rt::prop::Items).num());
        // The anchor is still the old row here. With 12 rows, 5 visible and anchor 10, Page Down
        // gives 15, which the clamp below brings back to 12.
        switch (base) {
            case k::kUp:
                now = anchor - 1;
                break;
            case k::kDown:
                now = anchor + 1;
                break;
            case k::kPageUp:
                now = anchor - page;
                break;
            case k::kPageDown:
                now = anchor + page;
                break;
            case k::kHome:
                now = 1;
                break;
            case k::kEnd:
                now = rows;
                break;
        }
        now = std::clamp(now, 1L, rows);
        win_->setProp(feq, rt::prop::Selected, now);
    }
    // A CHOICE of 0 means no row is selected, so the marks stay as they are.
    if (now < 1) return;
    const auto marked = [&](long r) { return q[static_cast<std::size_t>(r)].MARKFLAG != 0; };
    // The remembered row can be 0 or lie past the end after rows were deleted, so it is forced
    // into the list before it is used as an index.
    long from = std::clamp(anchor, 1L, rows);
    if (shift) {
        // The range starts at the end of the marked run the anchor lies in.
        long end = from;
        while (end < rows && marked(end + 1)) ++end;
        if (end == from)
            while (end > 1 && marked(end - 1)) --end;
        // With rows 3 to 5 marked and anchor 5, the run has no further end below, so from becomes
        // 3: moving to 6 marks 3 to 6, and moving to 4 shrinks the marks to 3 to 4. With anchor 3,
        // from becomes 5 and the range grows or shrinks at the top.
        from = end;
    }
    for (long r = 1; r <= rows; ++r) {
        q.get(static_cast<std::size_t>(r));
        // Shift replaces the marks by the range, and Shift with Ctrl adds the range to them. Ctrl
        // alone changes no mark, so the selection can move without losing them. With neither, only
        // the current row stays marked.
        if (shift)
            q.buf.MARKFLAG =
                (r >= std::min(from, now) && r <= std::max(from, now)) || (ctrl && q.buf.MARKFLAG);
        else if (!ctrl)
            q.buf.MARKFLAG = r == now;
        q.put();
    }
}

// Enables buttons from the state of the queues, so it has to run after an event that may have
// changed them, as the loop in run() does.
void SearchWindow::rules() {
    const bool words = found_.records() != 0;
    for (int feq : {kPsSelectAll, kPsFoundDelete, kPsOr, kPsAnd})
        win_->setProp(feq, rt::prop::Disable, !words);
    const bool lists = l_.orList.records() != 0 || l_.andList.records() != 0;
    for (int feq : {kPsGetMsgs, kPsDelete, kPsNot, kPsDeleteAll})
        win_->setProp(feq, rt::prop::Disable, !lists);
    // Next Block needs a position to go on from and lists that have not changed since it was
    // saved.
    win_->setProp(kPsNextBlock, rt::prop::Disable, !(l_.state.positionSaved() && l_.state.DIRTYLIST == 0));
}

void SearchWindow::insert() {
    // The description is copied under the lock on the first successful Insert. If BUILDSEARCH
    // could not read the header, the user is told so on each Insert and no find is started.
    if (!copied_) {
        SharedDescription& s = shared();
        std::lock_guard<std::mutex> g(s.lock);
        if (!s.read) {
            rt::MESSAGE("Search Could not be initialized.|Try Again Later.", "Search Not Available",
                        rt::icon::Exclamation);
            return;
        }
        desc_ = s.desc;
        fields_ = s.fields;
        desc_.ASSELECT = 0;
        copied_ = true;
    }
    rt::Queue<HitPtrQRow> hits;
    FindIndexedWords(hits, WordList, fields_, l_.state, l_.phrase, desc_);
    // A response other than 1 ends the insert with the found words, the lists and the phrase
    // handling below left alone.
    if (GlobalResponse != 1) return;
    // With a saved position the found words and the lists are kept, because the search is to go on
    // with them.
    if (!l_.state.positionSaved()) {
        rt::SETCURSOR(rt::cursor::Wait);
        // The old words are dropped only when there are new hits, so a find without results leaves
        // the previous words on screen.
        if (hits.records()) found_.free();
        for (std::size_t i = 1; i <= hits.records(); ++i) {
            // HITPTR is used as the record position in WordList, and the record read arrives in
            // WOR. A record that can't be read is skipped and its error cleared, so that it isn't
            // taken for a failure of the next read.
            WordList.get(static_cast<rt::RecordPosition>(hits[i].HITPTR));
            if (rt::errorCode() != 0) {
                rt::clearError();
                continue;
            }
            // Different hits can carry the same word; only the first of them becomes a row, with
            // its count and identifier.
            bool there = false;
            for (std::size_t k = 1; k <= found_.records() && !there; ++k)
                there = found_[k].THEWORD == WOR.THEWORD;
            if (there) continue;
            found_.buf = {};
            found_.buf.WORDCOUNT = WOR.WORDCOUNT;
            found_.buf.THEWORD = WOR.THEWORD;
            found_.buf.WORDID = WOR.WORDID;
            found_.add();
        }
        found_.sort(rt::asc(&FoundWordQRow::THEWORD));
        rt::SETCURSOR();
    }
    // A phrase skips step 2: its words all go into the AND list, replacing what the user had
    // built, and the search starts at once. That closes the window, so the caller checks isOpen()
    // afterwards.
    if (l_.state.PHRASEMODE == 1) {
        l_.hitWords.free();
        // With no words there is nothing to match, so phrase mode is switched off and later
        // searches run as ordinary ones.
        if (found_.records() == 0) {
            l_.state.PHRASEMODE = 0;
            l_.phrase.free();
            return;
        }
        if (!l_.state.positionSaved()) {
            l_.orList.free();
            l_.andList.free();
            for (std::size_t k = 1; k <= found_.records(); ++k) AddToSearchList(l_.andList, found_[k]);
            changed();
        }
        search();
        return;
    }
    // An ordinary find discards a phrase left over from an earlier one.
    l_.phrase.free();
}

void SearchWindow::addMarked(rt::Queue<SearchListRow>& list) {
    if (found_.records() == 0) {
        rt::MESSAGE("Please use the Insert Button to Locate words of Interest!|Then Try Again.",
                    "No Search Words", rt::icon::Exclamation);
        rt::SELECT(kPsFound);
        return;
    }
    bool any = false;
    for (std::size_t i = 1; i <= found_.records(); ++i) {
        // A single found word is taken even when it isn't marked, so the user need not click on
        // the only choice.
        if (!found_[i].MARKFLAG && !(found_.records() == 1)) continue;
        any = true;
        found_.get(i);
        // The mark is removed as the word is taken, so the next OR or AND click does not add it to
        // a second list by accident.
        found_.buf.MARKFLAG = 0;
        found_.put();
        AddToSearchList(list, found_[i]);
    }
    if (!any) {
        rt::MESSAGE("Please Click on a Search Word to Select it then Try Again", "Nothing Selected",
                    rt::icon::Exclamation);
        rt::SELECT(kPsFound);
        return;
    }
    changed();
}

// Found words dropped on a search list: the marked ones are added and keep their marks.
void SearchWindow::dropOn(rt::Queue<SearchListRow>& list) {
    // Unlike addMarked, a drop without marked words is ignored without a message, and a lone
    // unmarked word is not taken.
    bool any = false;
    for (std::size_t i = 1; i <= found_.records(); ++i)
        if (found_[i].MARKFLAG) {
            AddToSearchList(list, found_[i]);
            any = true;
        }
    if (any) changed();
}

void SearchWindow::listAction(bool erase) {
    if (lastList_ == 0) {
        rt::MESSAGE("Please Pick an Entry in one of the Lists Above to Delete and Try Again.",
                    "Pick One First", rt::icon::Exclamation);
        rt::SELECT(kPsFound);
        return;
    }
    // lastList_ is 0 or one of the two search lists, and 0 was dealt with above, so anything but
    // the OR list is the AND list.
    rt::Queue<SearchListRow>& list = lastList_ == kPsOrList ? l_.orList : l_.andList;
    bool any = false;
    // Runs backwards so that erasing a row doesn't shift those still to be visited: with rows 2
    // and 3 marked, 3 goes first and 2 keeps its number.
    for (std::size_t i = list.records(); i >= 1; --i) {
        if (!list[i].MARKFLAG) continue;
        any = true;
        if (erase) {
            list.erase(i);
            continue;
        }
        list.get(i);
        // Not is a toggle: a second use on the same word takes the condition away again. The mark
        // is cleared, so the word has to be picked anew.
        list.buf.CONDITION = list.buf.CONDITION == "NOT" ? "" : "NOT";
        list.buf.MARKFLAG = 0;
        list.put();
    }
    if (!any) {
        rt::MESSAGE(erase ? "Please Click on a Search Word in one of the Lists Above to Delete and Try Again."
                          : "Please Click on a Search Word in one of the Lists Above to NOT and Try Again.",
                    "Nothing Selected", rt::icon::Exclamation);
        rt::SELECT(lastList_);
        return;
    }
    changed();
}

void SearchWindow::run(rt::Queue<SearchListRow>& orX, rt::Queue<SearchListRow>& andX) {
    rt::Window win(ProSearchWindow(shownFound_, shownOr_, shownAnd_));
    win_ = &win;
    win.open();
    qy::tables::fetchWindowPlace(win, 2, kPlaceSlot, true);
    std::int32_t readOnly = 0;
    // The setting replaces the colour of the three step titles only when it is above zero;
    // otherwise they keep their default.
    if (Konfig(8, 23, readOnly) && readOnly > 0)
        for (int feq : {kPsStep1, kPsStep2, kPsStep3}) win.setProp(feq, rt::prop::Color, readOnly);
    const ListFont font = DisplayFontOf(33);
    if (!font.face.empty())
        for (int feq : {kPsFound, kPsOrList, kPsAndList}) {
            win.setProp(feq, rt::prop::FontName, font.face);
            win.setProp(feq, rt::prop::FontSize, font.size);
        }
    rules();
    focusFound();
    show();
    rt::DISPLAY();
    // Presses Insert on the user's behalf, so the word finder comes up as soon as the loop starts.
    rt::post(rt::event::Accepted, kPsInsert);
    while (win.accept()) {
        const int event = rt::EVENT();
        const int feq = rt::FIELD();
        switch (event) {
            case rt::event::NewSelection:
            case rt::event::AlertKey:
                if (feq == kPsFound) listKey(found_, feq, event == rt::event::AlertKey);
                if (feq == kPsOrList) listKey(l_.orList, feq, event == rt::event::AlertKey);
                if (feq == kPsAndList) listKey(l_.andList, feq, event == rt::event::AlertKey);
                break;
            case rt::event::Drop:
                if (rt::DRAGID() == kFoundDragId && (feq == kPsOrList || feq == kPsAndList))
                    dropOn(feq == kPsOrList ? l_.orList : l_.andList);
                break;
            case rt::event::CloseWindow:
                close();
                break;
            default:
                break;
        }
        if (event != rt::event::Accepted) {
            if (win.isOpen()) {
                // Records where each list stands after the event. On a later click the list has
                // already moved, so listKey needs this value as its anchor.
                for (int f : {kPsFound, kPsOrList, kPsAndList}) selected(f) = rt::CHOICE(f);
                rules();
                show();
                rt::DISPLAY();
            }
            continue;
        }
        if (event != rt::event::Accepted) continue;
        switch (rt::FIELD()) {
            case kPsInsert:
                insert();
                if (win.isOpen()) focusFound();
                break;
            case kPsSelectAll:
                for (std::size_t i = 1; i <= found_.records(); ++i) {
                    found_.get(i);
                    found_.buf.MARKFLAG = 1;
                    found_.put();
                }
                break;
            case kPsFoundDelete: {
                bool any = false;
                // Backwards for the same reason as in listAction; if no word was marked, a beep is
                // the only answer.
                for (std::size_t i = found_.records(); i >= 1; --i)
                    if (found_[i].MARKFLAG) {
                        found_.erase(i);
                        any = true;
                    }
                if (!any) rt::BEEP();
                focusFound();
                break;
            }
            case kPsOr:
                addMarked(l_.orList);
                break;
            case kPsAnd:
                addMarked(l_.andList);
                break;
            case kPsDelete:
                listAction(true);
                break;
            case kPsNot:
                listAction(false);
                break;
            case kPsDeleteAll:
                l_.orList.free();
                l_.andList.free();
                changed();
                break;
            case kPsGetMsgs:
                // Blanks the position so that the search starts from the beginning, whereas Next
                // Block below calls search() directly and goes on from the saved one.
                changed();
                search();
                break;
            case kPsNextBlock:
                search();
                break;
            case kPsCancel:
                close();
                break;
        }
        // Cancel, a search and a phrase insert close the window, and its controls must not be read
        // or set after that.
        if (win.isOpen()) {
            for (int f : {kPsFound, kPsOrList, kPsAndList}) selected(f) = rt::CHOICE(f);
            rules();
            show();
            rt::DISPLAY();
        }
    }
    win_ = nullptr;
    // The caller's lists were emptied in BUILDSEARCH, so after a cancel they come back empty, not
    // as they were passed in.
    if (result_ == 1) {
        andX.free();
        orX.free();
        for (std::size_t i = 1; i <= l_.andList.records(); ++i) {
            andX.buf = l_.andList[i];
            andX.add();
        }
        for (std::size_t i = 1; i <= l_.orList.records(); ++i) {
            orX.buf = l_.orList[i];
            orX.add();
        }
    } else {
        // A cancel also drops the results of earlier searches and resets the state, with the flag
        // raised so that no later search tries to continue.
        l_.ids.free();
        l_.hitWords.free();
        l_.state = SearchState{};
        l_.state.DIRTYLIST = 1;
    }
    // Set last, because the word finder uses the same global while the window is open. The caller
    // sees 1 for a search and 2 for a cancel.
    GlobalResponse = static_cast<std::uint8_t>(result_);
}

}  // namespace

void BUILDSEARCH(rt::Queue<SearchIdQRow>& ids, rt::Queue<HitWordQRow>& hitWords,
                 rt::Queue<SearchListRow>& orX, rt::Queue<SearchListRow>& andX,
                 rt::Queue<PhraseWordQRow>& phrase, std::uint8_t kind, rt::Queue<FoundWordQRow>& found,
                 SearchState& state) {
    GlobalRequest = 0;
    GlobalResponse = 0;
    // The window edits these copies; the caller's two queues are emptied here and refilled by
    // run() only after a search.
    rt::Queue<SearchListRow> orList, andList;
    for (std::size_t i = 1; i <= andX.records(); ++i) {
        andList.buf = andX[i];
        andList.add();
    }
    andX.free();
    for (std::size_t i = 1; i <= orX.records(); ++i) {
        orList.buf = orX[i];
        orList.add();
    }
    orX.free();
    OP_CLOSE(1, TABLE::MsgText, TABLE::MasIdx, TABLE::WordList);
    SharedDescription& s = shared();
    // The flag is sampled under the lock, which is then released for the read. Two threads may
    // therefore both read the header; the later one simply stores its result over the earlier.
    bool read;
    {
        std::lock_guard<std::mutex> g(s.lock);
        read = s.read;
    }
    if (!read) {
        // Read outside the lock: a failure shows a box.
        DatFileDesc desc;
        rt::Queue<DatFieldQRow> fields;
        // On failure the flag stays false and the window opens all the same; Insert then reports
        // that searching isn't available.
        if (ReadDatHeader(WordList, fields, desc) == 1) {
            desc.FILEPRE = "WOR";
            desc.ISOEM = 0;
            std::lock_guard<std::mutex> g(s.lock);
            s.desc = desc;
            s.fields = fields;
            s.read = true;
        }
    }
    // Holds the queues and the state for the window and the search engine, so the locals above
    // must live until run() returns.
    SearchLists lists{ids, hitWords, orList, andList, phrase, state, kind};
    SearchWindow w(lists, found);
    w.run(orX, andX);
    OP_CLOSE(0, TABLE::MsgText, TABLE::MasIdx, TABLE::WordList);
}
