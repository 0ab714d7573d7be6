// BUILDSEARCH: the professional search window. Step 1 finds indexed words, step 2 moves them into
// the OR and AND lists, step 3 runs the search (pro_search_engine.cpp) and closes the window.

#include <mutex>
#include <string>

#include "library/tables/globals.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/wordindex/find_indexed_words.h"
#include "library/wordindex/pro_search.h"
#include "library/wordindex/pro_search_windows.h"
#include "runtime/core/error.h"
#include "runtime/ui/builder.h"
#include "runtime/ui/ui.h"

namespace qy::wordindex {

void AddToSearchList(rt::Queue<SearchListRow>& list, const FoundWordQRow& word) {
    for (std::size_t i = 1; i <= list.records(); ++i)
        if (list[i].THEWORD == word.THEWORD) return;
    list.buf = {};
    list.buf.THEWORD = word.THEWORD;
    list.buf.WORDCOUNT = word.WORDCOUNT;
    list.buf.WORDID = word.WORDID;
    list.add();
    list.sort(rt::asc(&SearchListRow::THEWORD));
}

}  // namespace qy::wordindex

namespace {

using namespace qy::wordindex;

// The word list's description, read once per process; a failed read is tried again next time.
struct SharedDescription {
    std::mutex lock;
    bool read = false;
    DatFileDesc desc;
    rt::Queue<DatFieldQRow> fields;
};
SharedDescription& shared() {
    static SharedDescription s;
    return s;
}

}  // namespace

rt::WindowDesc qy::wordindex::ProSearchWindow(rt::Queue<FoundWordQRow>& found,
                                              rt::Queue<SearchListRow>& orList,
                                              rt::Queue<SearchListRow>& andList) {
    using namespace rt::build;
    using F = FoundWordQRow;
    using L = SearchListRow;
    return window(" Professional Search ", {0, 0, 330, 230})
        .system()
        .help("~Professional_Search")
        .add(group(kPsBox1, "", {4, 2, 110, 224}))
        .add(string(kPsStep1, " STEP 1 - Input Search Words ", {8, 8, 102, 10}))
        .add(list(kPsFound, {8, 22, 102, 160}, "29L(1)|_M~Hits~C(0)@n_6@160L(1)|_M~ Search Word~@s40@")
                 .from(found, rt::fields(&F::WORDCOUNT, &F::THEWORD)))
        .add(button(kPsInsert, "Insert", {8, 188, 50, 14}))
        .add(button(kPsSelectAll, "SelectAll", {60, 188, 50, 14}))
        .add(button(kPsFoundDelete, "Delete", {8, 206, 50, 14}))
        .add(group(kPsBox2, "", {118, 2, 208, 190}))
        .add(string(kPsStep2, " STEP 2 - Build Search Expression ", {122, 8, 200, 10}))
        .add(group(kPsOrGroup, "Must Contain One or More of These:", {122, 20, 140, 80})
                 .add(list(kPsOrList, {126, 30, 132, 66}, "19L(1)|_M@s3@160L(1)|_M~ Search Word~@s40@")
                          .from(orList, rt::fields(&L::CONDITION, &L::THEWORD))))
        .add(group(kPsAndGroup, "Must Contain ALL of These:", {122, 104, 140, 84})
                 .add(list(kPsAndList, {126, 114, 132, 70}, "16L(1)|_M@s3@160L(1)|_M~ Search Word~L(2)@s40@")
                          .from(andList, rt::fields(&L::CONDITION, &L::THEWORD))))
        .add(prompt(kPsAddPrompt1, "Add Highlighted", {266, 22, 58, 10}))
        .add(prompt(kPsAddPrompt2, "word(s) to a list:", {266, 32, 58, 10}))
        .add(button(kPsOr, "OR ---->", {266, 44, 56, 14}))
        .add(button(kPsAnd, "AND ---->", {266, 62, 56, 14}))
        .add(button(kPsDelete, "Delete", {266, 110, 56, 14}))
        .add(button(kPsDeleteAll, "DeleteAll", {266, 128, 56, 14}))
        .add(button(kPsNot, "Not", {266, 146, 56, 14}))
        .add(group(kPsBox3, "", {118, 194, 208, 32}))
        .add(string(kPsStep3, " STEP 3 - Get the Messages ", {122, 198, 100, 10}))
        .add(button(kPsGetMsgs, "Get Msgs", {122, 208, 60, 14}))
        .add(button(kPsNextBlock, "Next Block", {188, 208, 60, 14}))
        .add(button(kPsCancel, "Cancel", {254, 208, 60, 14}));
}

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

class SearchWindow {
  public:
    SearchWindow(SearchLists& l, rt::Queue<FoundWordQRow>& found) : l_(l), found_(found) {}

    void run(rt::Queue<SearchListRow>& orX, rt::Queue<SearchListRow>& andX);

  private:
    void rules();
    void changed() {
        l_.state.DIRTYLIST = 1;
        l_.state.blankPositions();
    }
    void insert();
    void addMarked(rt::Queue<SearchListRow>& list);
    void listAction(bool erase);
    void mark(rt::Queue<FoundWordQRow>& q, long row) {
        for (std::size_t i = 1; i <= q.records(); ++i) {
            q.get(i);
            q.buf.MARKFLAG = static_cast<std::uint8_t>(static_cast<long>(i) == row);
            q.put();
        }
    }
    void mark(rt::Queue<SearchListRow>& q, long row) {
        for (std::size_t i = 1; i <= q.records(); ++i) {
            q.get(i);
            q.buf.MARKFLAG = static_cast<std::uint8_t>(static_cast<long>(i) == row);
            q.put();
        }
    }
    void search() {
        ProgressView view;
        std::int32_t pause = 10'000;
        if (!WSVars(3, 50, pause) || pause < 1) pause = 10'000;
        BuildMessageList(l_, pause, view);
        result_ = 1;
        win_->close();
    }

    SearchLists& l_;
    rt::Queue<FoundWordQRow>& found_;
    rt::Window* win_ = nullptr;
    int lastList_ = 0;  // the search list "Delete" and "Not" act on
    int result_ = 2;
    bool copied_ = false;
    DatFileDesc desc_;
    rt::Queue<DatFieldQRow> fields_;
};

void SearchWindow::rules() {
    const bool words = found_.records() != 0;
    for (int feq : {kPsSelectAll, kPsFoundDelete, kPsOr, kPsAnd})
        win_->setProp(feq, rt::prop::Disable, !words);
    const bool lists = l_.orList.records() != 0 || l_.andList.records() != 0;
    for (int feq : {kPsGetMsgs, kPsDelete, kPsNot, kPsDeleteAll})
        win_->setProp(feq, rt::prop::Disable, !lists);
    win_->setProp(kPsNextBlock, rt::prop::Disable, !(l_.state.positionSaved() && l_.state.DIRTYLIST == 0));
}

void SearchWindow::insert() {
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
    if (GlobalResponse != 1) return;
    if (!l_.state.positionSaved()) {
        if (hits.records()) found_.free();
        for (std::size_t i = 1; i <= hits.records(); ++i) {
            WordList.get(static_cast<rt::RecordPosition>(hits[i].HITPTR));
            if (rt::errorCode() != 0) {
                rt::clearError();
                continue;
            }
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
    }
    if (l_.state.PHRASEMODE == 1) {
        l_.hitWords.free();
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
        if (!found_[i].MARKFLAG && !(found_.records() == 1)) continue;
        any = true;
        found_.get(i);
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

void SearchWindow::listAction(bool erase) {
    if (lastList_ == 0) {
        rt::MESSAGE("Please Pick an Entry in one of the Lists Above to Delete and Try Again.",
                    "Pick One First", rt::icon::Exclamation);
        rt::SELECT(kPsFound);
        return;
    }
    rt::Queue<SearchListRow>& list = lastList_ == kPsOrList ? l_.orList : l_.andList;
    bool any = false;
    for (std::size_t i = list.records(); i >= 1; --i) {
        if (!list[i].MARKFLAG) continue;
        any = true;
        if (erase) {
            list.erase(i);
            continue;
        }
        list.get(i);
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
    rt::Window win(ProSearchWindow(found_, l_.orList, l_.andList));
    win_ = &win;
    win.open();
    rules();
    rt::DISPLAY();
    rt::post(rt::event::Accepted, kPsInsert);
    while (win.accept()) {
        const int event = rt::EVENT();
        if (event == rt::event::NewSelection) {
            const long row = rt::CHOICE(rt::FIELD());
            switch (rt::FIELD()) {
                case kPsFound:
                    mark(found_, row);
                    lastList_ = 0;
                    break;
                case kPsOrList:
                    mark(l_.orList, row);
                    lastList_ = kPsOrList;
                    break;
                case kPsAndList:
                    mark(l_.andList, row);
                    lastList_ = kPsAndList;
                    break;
            }
            continue;
        }
        if (event != rt::event::Accepted) continue;
        switch (rt::FIELD()) {
            case kPsInsert:
                insert();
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
                for (std::size_t i = found_.records(); i >= 1; --i)
                    if (found_[i].MARKFLAG) {
                        found_.erase(i);
                        any = true;
                    }
                if (!any) rt::BEEP();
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
                changed();
                search();
                break;
            case kPsNextBlock:
                search();
                break;
            case kPsCancel:
                win.close();
                break;
        }
        if (win.isOpen()) {
            rules();
            rt::DISPLAY();
        }
    }
    win_ = nullptr;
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
        l_.ids.free();
        l_.hitWords.free();
        l_.state = SearchState{};
        l_.state.DIRTYLIST = 1;
    }
    GlobalResponse = static_cast<std::uint8_t>(result_);
}

}  // namespace

void BUILDSEARCH(rt::Queue<SearchIdQRow>& ids, rt::Queue<HitWordQRow>& hitWords,
                 rt::Queue<SearchListRow>& orX, rt::Queue<SearchListRow>& andX,
                 rt::Queue<PhraseWordQRow>& phrase, std::uint8_t kind, rt::Queue<FoundWordQRow>& found,
                 SearchState& state) {
    GlobalRequest = 0;
    GlobalResponse = 0;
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
    bool read;
    {
        std::lock_guard<std::mutex> g(s.lock);
        read = s.read;
    }
    if (!read) {
        // Read outside the lock: a failure shows a box.
        DatFileDesc desc;
        rt::Queue<DatFieldQRow> fields;
        if (ReadDatHeader(WordList, fields, desc) == 1) {
            desc.FILEPRE = "WOR";
            desc.ISOEM = 0;
            std::lock_guard<std::mutex> g(s.lock);
            s.desc = desc;
            s.fields = fields;
            s.read = true;
        }
    }
    SearchLists lists{ids, hitWords, orList, andList, phrase, state, kind};
    SearchWindow w(lists, found);
    w.run(orX, andX);
    OP_CLOSE(0, TABLE::MsgText, TABLE::MasIdx, TABLE::WordList);
}
