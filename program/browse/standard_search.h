#pragma once
// The standard search of the message browses: MailFind beside BrowseMail, FindText beside
// BrowseMsgNmbr. The window runs on a thread of its own and walks the browse's current view in
// timer slices (FindWalk, which a test drives without the window); each hit goes to the browse as
// EVENT::FoundInSubject or EVENT::FoundInText with the search globals below, and the browse marks
// the hits in its text with BuildFindPosQ.
//
// The search globals are process-wide; the search thread writes them and the browse reads them
// after the events, both with the runtime lock held.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "library/tables/browse_context.h"
#include "program/browse/browse.h"
#include "runtime/core/str.h"

namespace rt {
class Window;
}

struct FindGlobals {
    rt::Str<20> Text;            // the search text; upper case in place while MatchCase is 0
    std::uint32_t MsgId = 0;     // the message last tested; at a hit, the found one
    std::uint8_t MatchCase = 0;  // 1: compare with the case as typed
    std::uint8_t WholeWord = 0;  // 1: a hit must be a whole word
    // 1 after every restart of the walk, until a hit on another message than the browse's current
    // one; while it holds, a hit on the current message shows its text afresh in the browse.
    std::uint8_t Restart = 0;
};
extern FindGlobals Find;

// Thread procedures without arguments, started by the browse on EVENT::StartStandardSearch. Each
// registers as "MailFind" / "FindText" in "FindGroup" and posts EVENT::FindStarted, the two hit
// events and EVENT::FindEnded to the browse registered as "BrowseMail" / "BrowseMsgNmbr" in
// "NotToolsGroup", and EVENT::FindEnded and EVENT::FindClosed when it closes.
void MailFind();
void FindText();

// Empties `hits` and adds every occurrence of `searchText` (without trailing blanks) in `text`
// (its first 64,000 characters without trailing blanks), overlapping ones included, as 1-based
// inclusive positions in ascending order; Find.MatchCase 0 compares in upper case and
// Find.WholeWord keeps only whole words. Returns the number of rows.
std::int32_t BuildFindPosQ(WordPosQueue& hits, std::string_view searchText, std::string_view text);

namespace qy::browse {

// The search text as the walk and the marking compare it: in upper case (code page 1252) unless
// the case must match, and with the whole-word test of AISINB (its word characters chosen by
// whether the text is a number). Texts are compared where they lie, never copied.
class FindMatcher {
  public:
    FindMatcher(std::string_view searchText, bool matchCase, bool wholeWord);
    // The 0-based start of the first hit that starts at `from` or after in the first `n` bytes of
    // `text`; npos when there is none or the search text is blank.
    std::size_t find(const char* text, std::size_t n, std::size_t from = 0) const;
    std::size_t length() const { return m_; }

  private:
    // Whether the search text lies at `s`: every character, and the whole-word test.
    bool hitAt(const unsigned char* text, std::size_t n, std::size_t s) const;
    char pattern_[20];
    std::size_t m_ = 0;
    bool matchCase_, wholeWord_;
    const bool* word_;
    unsigned char fold_[256];  // a text character as it is compared
    std::uint8_t shift_[256];
    std::uint8_t skip_[256];  // shift_, but 0 under the pattern's last character
    // The characters that compare as the first and the last one, when two or fewer do each.
    unsigned char firstAs_[2] = {}, lastAs_[2] = {};
    bool blocks_ = false;
};

enum class FindStep { More, FoundInSubject, FoundInText, Ended };

// The walk of one search window over the view of its browse's current tab, in the tab's key order
// (start-at 1) or against it (start-at 2), in the calling thread's record buffers and sequences.
// The tables of the twin must be open (MailFind: Mail, MsgText, Search, SIndex and, for the
// key-word tab, MasIdx; FindText: also Threads and MsgNmbr in place of Mail).
struct FindWalk {
    explicit FindWalk(bool mail);
    ~FindWalk();
    FindWalk(const FindWalk&) = delete;
    FindWalk& operator=(const FindWalk&) = delete;

    const bool mail;
    std::uint8_t searchIn = 1;  // 1 subject, then text; 2 subject only
    std::uint8_t startAt = 1;   // 1 forward from the first record of the range, 2 backward
    std::int32_t fromDate = 0, toDate = 0;
    std::int32_t openingFrom = 0, openingTo = 0;
    bool defaultRange = true;
    bool ended = false;
    std::uint8_t hitKind = 0;  // 0 none, 1 subject, 2 text
    std::int32_t slice = 4;    // a tick reads one record more than this
    MailBrowseContext mailSaved, mailCurrent;
    MsgBrowseContext msgSaved, msgCurrent;

    // The progress bar of the range: shown at a restart when the twin's rule says so.
    struct Progress {
        bool shown = false;
        std::int32_t divisor = 1;
        std::int16_t range = 0;
        double total = 0;
        std::uint32_t sinceRedraw = 0;
        std::int16_t value = 0;
        bool redraw = false;  // the value changed since the window last took it
    } progress;

    // From the oldest message (today for an empty table) to today; the range is the default.
    void openingDates();
    // The range dates were changed by the user.
    void datesChanged() { defaultRange = fromDate == openingFrom && toDate == openingTo; }
    // Both context copies from the browse's store.
    void fetchContext();
    // Positions the walk at the start of its range for the current context and start-at choice;
    // Find.Restart := 1.
    void restart();
    // The start of a pass: restarts after the end of the range and when the browse's tab changed;
    // the saved context becomes the current one. True when it restarted.
    bool beginPass();
    // One slice of the pass: More, a hit (Find.MsgId the message, the walk after it) or the end
    // of the range (the walk restarted, ended set).
    FindStep step();

    std::uint8_t sortOrder() const { return mail ? mailCurrent.SORTORDER : msgCurrent.SORTORDER; }
    std::uint32_t savedCurrentId() const { return mail ? mailSaved.XMAILID : msgSaved.XMSGID; }

  private:
    void aim(bool position);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The browse's side, on the browse's thread. Starts the search of the twin, or brings the
// running one to the front.
void StartStandardSearch(bool mail);
// The browse's filter controls while a pass runs: begin() disables the sheet, its tabs and
// entries, the page and hit buttons and the hit count; end() enables again those it disabled,
// except the page and hit buttons, whose state the text display gives back. One per browse.
class FindPause {
  public:
    void begin(rt::Window& browse);
    void end(rt::Window& browse);

  private:
    std::vector<int> disabled_;
};

}  // namespace qy::browse
