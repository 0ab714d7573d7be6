// The search run of the professional search: the driving word's postings read block by block,
// the other words tested by key lookups on the ids found, and the scan over all messages when no
// word can drive.

#include <algorithm>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "library/tables/tables.h"
#include "library/wordindex/pro_search.h"
#include "runtime/core/error.h"
#include "runtime/core/halt.h"
#include "runtime/file/file.h"
#include "runtime/ui/dialogs.h"

namespace qy::wordindex {

namespace {

constexpr long kRefreshEvery = 50;
constexpr int kTransactionWait = 1;

bool isNot(const SearchListRow& r) { return r.CONDITION == "NOT"; }

// One search run. The ids found are collected in ids_, narrowed there by the lists that did not
// drive, and copied to the caller's queues by publish(). What must outlast the run, such as
// positions, row pointers and done flags, is kept in the caller's SearchState.
class Run {
  public:
    // The caller's hit words are taken over so that a continued search keeps the words of its
    // earlier blocks; go() clears them when no posting position is saved.
    Run(SearchLists& l, long pause, SearchView& view) : l_(l), s_(l.state), pause_(pause), view_(view) {
        for (std::size_t i = 1; i <= l_.hitWords.records(); ++i)
            hitWords_.insert(l_.hitWords[i].THEWORD.str());
    }

    long go();

  private:
    void addHit(const rt::Str<40>& word) { hitWords_.insert(word.str()); }
    void count(long by) {
        counter_ += by;
        if (counter_ % kRefreshEvery == 0) view_.count(counter_);
    }
    // A posting's message; each id once, but every posting counts for the block.
    void addId(std::uint32_t id) {
        // An id met under two OR words gives one entry in ids_ but adds 2 to counter_, so the
        // block limit follows the reading done, not the messages found.
        if (seen_.insert(id).second) ids_.push_back(id);
        count(1);
    }
    // Whether message `id` holds the word: a key look-up, without reading the posting.
    bool hasPosting(std::uint32_t id, std::int32_t wordId) {
        MAS.SYSID = id;
        MAS.WORDID = static_cast<std::uint32_t>(wordId);
        const bool found = MasIdx.exists(MasIdxBuffer::by_SysID);
        rt::clearError();
        return found;
    }
    // The same look-up for every result id at once (found[i] for ids_[i]); a failed one counts as
    // missing.
    void postings(std::int32_t wordId, std::vector<char>& found) {
        // found[i] belongs to ids_[i], so ids_ must not be reordered or compacted until the
        // answers have been used.
        MasIdx.exists(
            MasIdxBuffer::by_SysID, ids_.size(),
            [&](std::size_t i) {
                MAS.SYSID = ids_[i];
                MAS.WORDID = static_cast<std::uint32_t>(wordId);
            },
            found);
        rt::clearError();
    }
    // Marks ids_[i] for removal; compact() then closes the gaps in one pass.
    void removeAt(std::size_t i) {
        // Forgetting the id lets a later block bring it in again through another posting; it is
        // then filtered like a new one.
        seen_.erase(ids_[i]);
        gone_[i] = 1;
        count(-1);
    }
    // Keeps the order of what remains: ids 4, 7, 9 with marks 0, 1, 0 become 4, 9. gone_ must have
    // been sized to ids_ before the marking.
    void compact() {
        std::size_t to = 0;
        for (std::size_t i = 0; i < ids_.size(); ++i)
            if (!gone_[i]) ids_[to++] = ids_[i];
        ids_.resize(to);
    }
    void begin() {
        if (!rt::inTransaction()) rt::LOGOUT(kTransactionWait, {&MasIdx});
        rt::clearError();
    }
    void commit() {
        if (rt::inTransaction()) rt::COMMIT();
        rt::clearError();
    }
    // Reads the postings of `wordId` from `saved` (or its first) until the block is full; true when
    // the word's postings ended.
    bool readWord(std::int32_t wordId, rt::Str<256>& saved);
    void scanDriverBlock();
    void filterByAndList();
    void filterByOrList();
    void scanAllMessages();
    bool passes(const rt::Queue<SearchListRow>& list, bool all, std::vector<const SearchListRow*>& present,
                std::uint32_t id);
    void publish();

    SearchLists& l_;
    SearchState& s_;
    long pause_;
    SearchView& view_;
    // Postings taken in the current block, less the ids removed by the filters; go() sets it back
    // to 0 before the next block.
    long counter_ = 0;
    std::vector<std::uint32_t> ids_;
    // Holds the same ids as ids_ while blocks are read and filtered, for the duplicate test in
    // addId().
    std::unordered_set<std::uint32_t> seen_;
    std::set<std::string> hitWords_;
    std::vector<char> gone_, found_;
};

// `saved` carries the place from block to block: blank on entry means start at the word's first
// posting, and it is blank again on return once the word is used up. The scan and go() both rely
// on that blank to tell a finished word from a paused one.
bool Run::readWord(std::int32_t wordId, rt::Str<256>& saved) {
    if (!saved.blank()) {
        MasIdx.reset(MasIdxBuffer::by_WordId, saved.clipped());
        MasIdx.next();  // the posting at the position was taken in the last block
        if (rt::errorCode() == 0) MasIdx.next();
    } else {
        MAS.WORDID = static_cast<std::uint32_t>(wordId);
        MAS.SYSID = 0;
        MasIdx.setFromBuffer(MasIdxBuffer::by_WordId);
        MasIdx.next();
    }
    while (rt::errorCode() == 0 && MAS.WORDID == static_cast<std::uint32_t>(wordId)) {
        addId(MAS.SYSID);
        if (counter_ >= pause_) {
            saved = MasIdx.position();
            // Looks one posting ahead before pausing. With a pause of 100, a word of exactly 100
            // postings ends here and no question is asked; with 101 the 100th stays saved and the
            // next call steps past it.
            MasIdx.next();
            if (rt::errorCode() == 0 && MAS.WORDID == static_cast<std::uint32_t>(wordId)) {
                view_.count(counter_);
                rt::clearError();
                return false;
            }
            break;
        }
        MasIdx.next();
    }
    // Running off the end of the file is a normal end of the word, so its error must not reach the
    // caller.
    rt::clearError();
    saved = "";
    return true;
}

void Run::scanDriverBlock() {
    // The list with fewer postings to read drives: AND 20 against OR 500 reads the AND word, AND
    // 500 against OR 20 reads the OR words. A count of 0 means that list cannot drive. The counts
    // stay as they are while a position is saved, so a continued search keeps its driver.
    const bool andDrives = s_.ORLISTCOUNT == 0 || (s_.ANDLISTCOUNT != 0 && s_.ANDLISTCOUNT <= s_.ORLISTCOUNT);
    if (andDrives) {
        if (s_.ANDLISTDONE == 1 || s_.ANDLISTINITIALLOADDONE == 1) return;
        const auto row = static_cast<std::size_t>(s_.ANDLISTPTR);
        // A pointer outside the list no longer fits the saved state, and reading on would take the
        // wrong word's postings.
        if (row < 1 || row > l_.andList.records()) {
            rt::MESSAGE("Error Reading AndQ", "Internal Error", rt::icon::Hand);
            rt::HALT();
        }
        const SearchListRow entry = l_.andList[row];
        addHit(entry.THEWORD);
        begin();
        const bool ended = readWord(entry.WORDID, s_.ANDMASPOSITION);
        commit();
        view_.count(counter_);
        if (ended) {
            s_.ANDLISTINITIALLOADDONE = 1;
            // With no other AND word there is nothing left to test, and go() skips the AND filter.
            if (l_.andList.records() == 1) s_.ANDLISTDONE = 1;
        }
        return;
    }
    // No AND row has driven, so filterByAndList() must skip none of them.
    s_.ANDLISTPTR = 0;
    if (s_.ORLISTDONE == 1) return;
    begin();
    // Resumes at the row where the last block paused. readWord() blanks the position when a word
    // ends, so the following row starts at its own first posting.
    for (auto row = static_cast<std::size_t>(std::max(1, s_.ORLISTPTR)); row <= l_.orList.records(); ++row) {
        const SearchListRow entry = l_.orList[row];
        if (isNot(entry)) {
            rt::MESSAGE("Logic Error - should not have NOTS on OR list here!", "Internal Error",
                        rt::icon::Hand);
            rt::HALT();
        }
        addHit(entry.THEWORD);
        // Set before reading, so that a pause leaves the pointer on the row to which the saved
        // position belongs.
        s_.ORLISTPTR = static_cast<std::int32_t>(row);
        if (!readWord(entry.WORDID, s_.ORMASPOSITION)) {
            // Committed before go() asks whether to continue, so the transaction is not held open
            // while the box waits.
            commit();
            return;
        }
        view_.count(counter_);
        s_.ORLISTPTR = static_cast<std::int32_t>(row + 1);
    }
    commit();
    s_.ORMASPOSITION = "";
    s_.ORLISTDONE = 1;
}

// Each row narrows ids_ for the next, so later words need fewer look-ups and an empty result ends
// the loop.
void Run::filterByAndList() {
    for (std::size_t row = 1; row <= l_.andList.records() && !ids_.empty(); ++row) {
        // The ids came from the driving word's own postings, so they hold it already.
        if (static_cast<std::int32_t>(row) == s_.ANDLISTPTR) continue;
        const SearchListRow entry = l_.andList[row];
        const bool wanted = !isNot(entry);
        postings(entry.WORDID, found_);
        gone_.assign(ids_.size(), 0);
        for (std::size_t i = ids_.size(); i-- > 0;)
            if ((found_[i] != 0) != wanted) removeAt(i);
        compact();
        view_.count(counter_);
        // A NOT word is absent from the messages kept, so it is no word to mark in them.
        if (!ids_.empty() && wanted) addHit(entry.THEWORD);
    }
}

// An id stays when at least one row holds for it, and a NOT row holds when its word is missing.
// With the rows A and NOT B, a message with neither word stays and one with B alone goes.
void Run::filterByOrList() {
    std::vector<bool> used(l_.orList.records() + 1, false);
    // Every entry is tested on every id, so the look-ups go entry by entry.
    std::vector<std::vector<char>> present(l_.orList.records() + 1);
    for (std::size_t row = 1; row <= l_.orList.records(); ++row)
        postings(l_.orList[row].WORDID, present[row]);
    gone_.assign(ids_.size(), 0);
    for (std::size_t i = ids_.size(); i-- > 0;) {
        bool holds = false;
        for (std::size_t row = 1; row <= l_.orList.records(); ++row) {
            const SearchListRow& entry = l_.orList[row];
            const bool has = present[row][i] != 0;
            // The inner loop does not stop at the first row that holds, so that each OR word
            // present in a kept message becomes a hit word.
            if (has && !isNot(entry)) used[row] = true;
            if (has != isNot(entry)) holds = true;
        }
        if (!holds) removeAt(i);
    }
    compact();
    for (std::size_t row = 1; row < used.size(); ++row)
        if (used[row]) addHit(l_.orList[row].THEWORD);
    view_.count(counter_);
}

// Tests one message against a list: with `all` each row must hold, otherwise one is enough.
// `present` gets pointers into the list, and it may be partly filled when the answer is false, so
// the caller must clear it for each message.
bool Run::passes(const rt::Queue<SearchListRow>& list, bool all, std::vector<const SearchListRow*>& present,
                 std::uint32_t id) {
    bool any = false;
    for (std::size_t row = 1; row <= list.records(); ++row) {
        const SearchListRow& entry = list[row];
        const bool has = hasPosting(id, entry.WORDID);
        if (has && !isNot(entry)) present.push_back(&entry);
        const bool holds = has != isNot(entry);
        if (all && !holds) return false;
        any = any || holds;
    }
    // An empty list passes with `all` and fails without it, which is why the scan skips a list
    // whose done flag is set.
    return all || any;
}

// Walks the message key backward and tests each message by look-ups. It serves searches without a
// driving word, such as an AND list of NOT rows alone.
void Run::scanAllMessages() {
    if (!s_.LEFTOFFAT.blank()) {
        MsgText.reset(MsgTextBuffer::IdKey, s_.LEFTOFFAT.clipped());
        MsgText.previous();  // the message at the position was taken in the last block
        if (rt::errorCode() != 0) {
            rt::clearError();
            return;
        }
    } else {
        MsgText.set(MsgTextBuffer::IdKey);
    }
    std::vector<const SearchListRow*> present;
    for (MsgText.previous(); rt::errorCode() == 0; MsgText.previous()) {
        const std::uint32_t id = TXT.MSGNUMBER;
        present.clear();
        if (s_.ANDLISTDONE == 0 && !passes(l_.andList, true, present, id)) continue;
        if (s_.ORLISTDONE == 0 && !passes(l_.orList, false, present, id)) continue;
        // Hit words are added after both lists have passed, so a rejected message adds none.
        for (const SearchListRow* r : present) addHit(r->THEWORD);
        addId(id);
        // This limit counts messages found, unlike the posting blocks, which count postings read.
        if (static_cast<long>(ids_.size()) >= kScanAllBlock) {
            s_.LEFTOFFAT = MsgText.position();
            view_.count(counter_);
            return;
        }
    }
    rt::clearError();
    s_.LEFTOFFAT = "";
    view_.count(counter_);
}

// Replaces both queues of the caller: the ids in ascending order, the hit words sorted and without
// duplicates.
void Run::publish() {
    std::sort(ids_.begin(), ids_.end());
    l_.ids.free();
    for (std::uint32_t id : ids_) {
        l_.ids.buf = {};
        l_.ids.buf.SYSID = id;
        l_.ids.add();
    }
    l_.hitWords.free();
    for (const std::string& w : hitWords_) {
        l_.hitWords.buf.THEWORD = w;
        l_.hitWords.add();
    }
}

long Run::go() {
    // A finished result whose lists have not changed since is kept as it stands, and nothing is
    // read again.
    const bool keep = l_.ids.records() != 0 && (l_.hitWords.records() != 0 || l_.phrase.records() != 0) &&
                      s_.DIRTYLIST == 0 && !s_.positionSaved();
    if (!keep) {
        // Positions saved for the old lists mean nothing once the lists have changed.
        if (s_.DIRTYLIST == 1) s_.blankPositions();
        l_.ids.free();
        view_.opened();
        // A saved posting position means the search goes on, so its pointers, counts and hit words
        // must survive; otherwise both lists are set up anew.
        if (s_.ORMASPOSITION.blank() && s_.ANDMASPOSITION.blank()) {
            hitWords_.clear();
            InitAndList(l_);
            InitOrList(l_);
        }
        if (s_.ORLISTDONE == 1 && s_.ANDLISTDONE == 1) {
            rt::MESSAGE("Nothing (More) to Search for!", "No Search", rt::icon::Exclamation);
            view_.closed();
            s_.DIRTYLIST = 1;
            s_.blankPositions();
            publish();
            return 0;
        }
        if (s_.ORLISTCOUNT == 0 && s_.ANDLISTCOUNT == 0) {
            bool scan = true;
            if (s_.LEFTOFFAT.blank())
                scan = rt::MESSAGE("The Search you have requested has too many matches.|The 1st " +
                                       std::to_string(kScanAllBlock) +
                                       " will be found or try a more restrictive Search.|Would you like to "
                                       "Continue or Cancel the Search?",
                                   "Too Many Matches", rt::icon::Question,
                                   rt::button::Ok | rt::button::Cancel) == rt::button::Ok;
            if (scan) {
                scanAllMessages();
                s_.DIRTYLIST = 0;
            } else {
                // A refused scan leaves the lists marked dirty, so the next run blanks the
                // positions and starts from the beginning.
                s_.DIRTYLIST = 1;
            }
            view_.closed();
            publish();
            return static_cast<long>(ids_.size());
        }
        for (;;) {
            scanDriverBlock();
            if (!ids_.empty() && s_.ANDLISTDONE == 0) filterByAndList();
            // A saved OR position means the OR list is driving and its ids hold one of its words
            // by origin. When the AND list drives, the position is blank and each block is
            // filtered here.
            if (!ids_.empty() && s_.ORLISTDONE == 0 && s_.ORMASPOSITION.blank()) filterByOrList();
            // Both positions blank means the driver is used up. On Cancel one stays saved in the
            // state, and a later run can continue from it.
            if (s_.ORMASPOSITION.blank() && s_.ANDMASPOSITION.blank()) break;
            const std::string found = ids_.empty() ? "No" : std::to_string(ids_.size());
            if (rt::MESSAGE(found +
                                " search hits found!|But there are more records to search.|Would you like to "
                                "search more records now?",
                            "Search More?", rt::icon::Question,
                            rt::button::Yes | rt::button::Cancel) != rt::button::Yes)
                break;
            // Gives the next block its full size; ids_ is kept, so the blocks of one run add up.
            counter_ = 0;
        }
        if (s_.PHRASEMODE == 1 && !ids_.empty() && l_.phrase.records() != 0) {
            view_.phraseMatching();
            // PhraseFilter works on the caller's queue, so the ids must be there first. They are
            // read back afterwards, or the last publish() would restore those it dropped.
            publish();
            PhraseFilter(l_.phrase, l_.ids, l_.kind);
            ids_.clear();
            for (std::size_t i = 1; i <= l_.ids.records(); ++i) ids_.push_back(l_.ids[i].SYSID);
        }
        view_.closed();
        publish();
    }
    s_.DIRTYLIST = 0;
    if (l_.ids.records() == 0) {
        rt::MESSAGE("No Messages Match your Search Criteria. Sorry!", "No Matches", rt::icon::Exclamation);
        // Marked dirty, an empty result makes the next run drop its saved positions and search
        // from the start.
        s_.DIRTYLIST = 1;
        s_.LEFTOFFAT = "";
    }
    return static_cast<long>(l_.ids.records());
}

}  // namespace

// Picks the AND word with the fewest postings. Counts of 900, 40 and 40 give row 2, as an equal
// count does not replace the earlier one. NOT rows are passed over, because messages lacking a
// word cannot be read from its postings; with NOT rows alone, pointer and count stay 0.
void InitAndList(SearchLists& l) {
    SearchState& s = l.state;
    s.ANDLISTINITIALLOADDONE = 0;
    s.ANDMASPOSITION = "";
    s.ANDLISTDONE = 1;
    s.ANDLISTPTR = 0;
    s.ANDLISTCOUNT = 0;
    bool first = true;
    for (std::size_t row = 1; row <= l.andList.records(); ++row) {
        const SearchListRow& r = l.andList[row];
        if (isNot(r)) continue;
        if (first || r.WORDCOUNT < s.ANDLISTCOUNT) {
            s.ANDLISTCOUNT = r.WORDCOUNT;
            s.ANDLISTPTR = static_cast<std::int32_t>(row);
            first = false;
        }
    }
    // Also cleared when no row can drive, so that the NOT rows are still tested.
    if (l.andList.records() != 0) s.ANDLISTDONE = 0;
}

// Sums the postings an OR-driven search would read: 30 and 12 give 42. One NOT row makes the sum
// 0, which keeps the list from driving; its rows are then tested on ids found in another way.
void InitOrList(SearchLists& l) {
    SearchState& s = l.state;
    s.ORLISTPTR = 1;
    s.ORMASPOSITION = "";
    s.ORLISTDONE = 1;
    s.ORLISTCOUNT = 0;
    for (std::size_t row = 1; row <= l.orList.records(); ++row) {
        const SearchListRow& r = l.orList[row];
        if (isNot(r)) {
            s.ORLISTCOUNT = 0;
            break;
        }
        s.ORLISTCOUNT += r.WORDCOUNT;
    }
    if (l.orList.records() != 0) s.ORLISTDONE = 0;
}

long BuildMessageList(SearchLists& lists, long pauseRecords, SearchView& view) {
    // A pause below 1 is taken as 1, the smallest block.
    Run run(lists, pauseRecords < 1 ? 1 : pauseRecords, view);
    return run.go();
}

}  // namespace qy::wordindex
