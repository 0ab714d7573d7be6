// The professional search's two hot paths: the keyword scans (Soundex, approximate with degrees
// 1 and 2, a prefix pattern) over a word list of the record driver's own format, and search runs
// over a generated forum database indexed by the indexer: an AND of two common words, their OR,
// the first without the second, the OR of a prefix's words and a phrase, each from "Get Msgs" to
// the Search tab's first page, the engine's first block and the Search table's part apart.
// Medians of warm runs.
//
//   pro_search_bench [scratch directory] [words] [messages]

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/wordindex/find_keyword.h"
#include "library/wordindex/index_run.h"
#include "library/wordindex/pro_search.h"
#include "program/browse/word_search_tab.h"
#include "runtime/core/error.h"
#include "runtime/core/thread.h"
#include "runtime/headless/headless.h"
#include "runtime/ui/dialogs.h"
#include "tests/fixtures/mail_gen.h"

namespace {

constexpr int kRuns = 20;

double medianMs(const std::function<void()>& run) {
    std::vector<double> ms;
    run();  // warm
    for (int i = 0; i < kRuns; ++i) {
        const auto t = std::chrono::steady_clock::now();
        run();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

struct NoView : qy::wordindex::IndexView {};

namespace hl = rt::headless;

}  // namespace

int main(int argc, char** argv) {
    using namespace qy::wordindex;
    const std::string root = (argc > 1 ? std::string(argv[1]) : std::string("/tmp")) + "/pro_search_bench";
    const std::uint32_t words = argc > 2 ? static_cast<std::uint32_t>(std::stoul(argv[2])) : 1'000'000;
    const std::uint32_t messages = argc > 3 ? static_cast<std::uint32_t>(std::stoul(argv[3])) : 500'000;
    std::filesystem::remove_all(root);
    rt::RuntimeLockGuard lock;
    if (!bench::UseProgramDirectory(root, "data/F1") || WSVars(1) != 1) return 1;
    std::filesystem::create_directories(root + "/index/F1");
    Mem.Dirnamn = "F1";
    Mem.ForumNumber = 1;
    Mem.ForumType = 1;
    Mem.Description = "Bench";

    // The word list: generated words in the driver's own file.
    OP_CLOSE(2, TABLE::WordList);
    WordList.stream();
    std::uint32_t written = 0;
    for (std::uint32_t i = 1; written < words && i < words * 4; ++i) {
        WOR = WordListBuffer{};
        WOR.WORDID = static_cast<std::int32_t>(i);
        WOR.THEWORD = "W" + std::to_string(i * 2654435761u % 1'000'000'007u) + (i % 7 ? "SMITH" : "ROSE");
        WOR.WORDCOUNT = 1;
        WordList.add();
        if (rt::errorCode() == 0) ++written;
        rt::clearError();
    }
    WordList.flush();
    DatFileDesc desc;
    rt::Queue<DatFieldQRow> fields;
    if (ReadDatHeader(WordList, fields, desc) != 1) return 1;
    OP_CLOSE(0, TABLE::WordList);
    const auto scan = [&](ScanRequest r) {
        return medianMs([&] {
            rt::Queue<HitPtrQRow> hits;
            KeywordScan s(hits, desc, fields[1], r);
            if (!s.open()) std::exit(1);
            while (!s.step()) {
            }
        });
    };
    const double soundex = scan({1, 0, false, 0, "S53"});
    const double approx1 = scan({2, 1, false, 0, "SMYTH"});
    const double approx2 = scan({2, 2, false, 0, "SMYTH"});
    const double prefix = scan({4, 0, false, 0, "W12"});
    std::printf(
        "scans over %u words: soundex %.1f ms, approximate 1 %.1f ms, approximate 2 %.1f ms, prefix %.1f "
        "ms\n",
        written, soundex, approx1, approx2, prefix);

    // A forum database indexed by the indexer, and an AND of its two commonest words.
    OP_CLOSE(4, TABLE::WordList);
    OP_CLOSE(6, TABLE::WordList);
    OP_CLOSE(1, TABLE::MsgNmbr, TABLE::MsgText);
    MsgText.stream();
    fixtures::WordTextGenerator texts(7, 20'000);
    for (std::uint32_t id = 1; id <= messages; ++id) {
        const auto t = texts.next();
        MSG = MsgNmbrBuffer{};
        MSG.MSGNUMBER = id;
        MsgNmbr.add();
        TXT = MsgTextBuffer{};
        TXT.MSGNUMBER = id;
        TXT.MsgText = t.text;
        MsgText.add();
    }
    MsgText.flush();
    OP_CLOSE(0, TABLE::MsgNmbr, TABLE::MsgText);
    std::uint32_t last = 0, recs = 0;
    std::int32_t keyFlag = 0;
    NoView view;
    IndexRun run(view, 1, 7, last, 1, keyFlag, recs);
    if (!run.readSettings() || !run.open()) return 1;
    while (run.step() == StepResult::More) {
    }
    run.finish();
    OP_CLOSE(1, TABLE::MsgText, TABLE::MasIdx, TABLE::WordList);
    rt::Queue<SearchListRow> common;
    WordList.set(WordListBuffer::by_WordCount);
    // The commonest words below a fifth of the messages, as a typical query's.
    for (WordList.previous(); rt::errorCode() == 0 && common.records() < 2; WordList.previous()) {
        if (WOR.WORDCOUNT > static_cast<std::int32_t>(messages / 5)) continue;
        common.buf = {};
        common.buf.THEWORD = WOR.THEWORD;
        common.buf.WORDCOUNT = WOR.WORDCOUNT;
        common.buf.WORDID = WOR.WORDID;
        common.add();
    }
    rt::clearError();
    if (common.records() < 2) return 1;
    const std::string stem = common[1].THEWORD.str().substr(0, 2);
    rt::Queue<SearchListRow> prefixWords;
    WordList.set(WordListBuffer::by_WordId);
    for (WordList.next(); rt::errorCode() == 0; WordList.next())
        if (WOR.THEWORD.str().rfind(stem, 0) == 0)
            AddToSearchList(prefixWords, {WOR.WORDCOUNT, WOR.THEWORD, WOR.WORDID, 0});
    rt::clearError();
    const auto indexed = [&](const std::string& w, SearchListRow& row) {
        WOR.THEWORD = w;
        WordList.get(WordListBuffer::by_theWord);
        const bool found = rt::errorCode() == 0;
        rt::clearError();
        row = {"", WOR.THEWORD, WOR.WORDCOUNT, WOR.WORDID, 0};
        return found;
    };
    // A phrase of two indexed words as the first generated message has them.
    SearchListRow phraseA, phraseB;
    {
        fixtures::WordTextGenerator again(7, 20'000);
        std::string text = again.next().text, prev;
        for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        std::size_t p = 0;
        bool found = false;
        while (!found && p < text.size()) {
            const std::size_t e = text.find(' ', p);
            const std::string w = text.substr(p, e == std::string::npos ? std::string::npos : e - p);
            const bool word =
                w.size() > 2 && std::all_of(w.begin(), w.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
            found = word && !prev.empty() && indexed(prev, phraseA) && indexed(w, phraseB);
            prev = word ? w : "";
            p = e == std::string::npos ? text.size() : e + 1;
        }
        if (!found) return 1;
    }

    qy::browse::WordSearch ws;
    qy::browse::SearchMarking marking;
    SearchLists lists{ws.ids, ws.hitWords, ws.orX, ws.andX, ws.phrase, ws.state, 1};
    SearchView quiet;
    OP_CLOSE(1, TABLE::MsgNmbr, TABLE::Threads);
    OP_CLOSE(6, TABLE::Search);
    struct Figures {
        double engine = 0, table = 0;
        std::size_t ids = 0;
    };
    // From "Get Msgs" to the Search tab's first page: the engine's first block ("Search More?"
    // answered Cancel), then the table part: Search written and its first page read.
    const auto query = [&](const std::vector<SearchListRow>& orRows,
                           const std::vector<SearchListRow>& andRows, bool phrase) {
        std::vector<double> engine, table;
        Figures f;
        for (int i = 0; i <= kRuns; ++i) {
            ws.orX.free();
            ws.andX.free();
            ws.phrase.free();
            for (const auto& r : orRows) ws.orX.buf = r, ws.orX.add();
            for (const auto& r : andRows) ws.andX.buf = r, ws.andX.add();
            if (phrase)
                for (const auto& r : andRows) ws.phrase.buf = {r.THEWORD, 0}, ws.phrase.add();
            ws.state = SearchState{};
            ws.state.DIRTYLIST = 1;
            ws.state.PHRASEMODE = phrase ? 1 : 0;
            hl::reset();
            hl::answerMessageBox(rt::button::Cancel);
            const auto t0 = std::chrono::steady_clock::now();
            BuildMessageList(lists, 10'000, quiet);
            f.ids = ws.ids.records();
            const auto t1 = std::chrono::steady_clock::now();
            if (qy::browse::StoreWordSearch(ws, {}, true, marking) == qy::browse::WordSearchEnd::Found) {
                Search.set(SearchBuffer::IdKey);
                Search.next();
                for (int row = 0; row < 30 && rt::errorCode() == 0; ++row, Search.next()) {
                    MSG.MSGNUMBER = SEA.ID;
                    MsgNmbr.get(MsgNmbrBuffer::IdKey);
                }
                rt::clearError();
                OP_CLOSE(0, TABLE::Search);
            }
            const auto t2 = std::chrono::steady_clock::now();
            if (i == 0) continue;  // warm
            engine.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            table.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        }
        std::sort(engine.begin(), engine.end());
        std::sort(table.begin(), table.end());
        f.engine = engine[engine.size() / 2];
        f.table = table[table.size() / 2];
        return f;
    };
    SearchListRow notB = common[2];
    notB.CONDITION = "NOT";
    std::vector<SearchListRow> prefixRows;
    for (std::size_t i = 1; i <= prefixWords.records(); ++i) prefixRows.push_back(prefixWords[i]);
    const Figures andQ = query({}, {common[1], common[2]}, false);
    const Figures orQ = query({common[1], common[2]}, {}, false);
    const Figures notQ = query({}, {common[1], notB}, false);
    // The prefix's words go to the OR list as the word finder's "Starts With" hands them over.
    const Figures prefixQ = query(prefixRows, {}, false);
    const Figures phraseQ = query({}, {phraseA, phraseB}, true);
    OP_CLOSE(0, TABLE::Search, TABLE::MsgNmbr, TABLE::Threads);
    const auto show = [&](const char* name, const std::string& words, const Figures& f) {
        std::printf("%-6s %s: %zu ids, engine %.2f ms, table %.2f ms, total %.2f ms\n", name, words.c_str(),
                    f.ids, f.engine, f.table, f.engine + f.table);
    };
    const std::string a = common[1].THEWORD.str(), b = common[2].THEWORD.str();
    std::printf("over %u messages (%s in %d, %s in %d):\n", messages, a.c_str(), common[1].WORDCOUNT,
                b.c_str(), common[2].WORDCOUNT);
    show("AND", a + " " + b, andQ);
    show("OR", a + " " + b, orQ);
    show("NOT", a + " NOT " + b, notQ);
    show("prefix", stem + "* (" + std::to_string(prefixRows.size()) + " words)", prefixQ);
    show("phrase", "\"" + phraseA.THEWORD.str() + " " + phraseB.THEWORD.str() + "\"", phraseQ);
    OP_CLOSE(0, TABLE::MsgText, TABLE::MasIdx, TABLE::WordList);
    std::printf(
        "RESULT soundex_ms=%.1f approx1_ms=%.1f approx2_ms=%.1f prefix_scan_ms=%.1f and_ms=%.2f "
        "and_engine_ms=%.2f "
        "and_table_ms=%.2f or_engine_ms=%.2f or_table_ms=%.2f not_engine_ms=%.2f not_table_ms=%.2f "
        "prefix_engine_ms=%.2f prefix_table_ms=%.2f phrase_engine_ms=%.2f phrase_table_ms=%.2f words=%u "
        "messages=%u\n",
        soundex, approx1, approx2, prefix, andQ.engine + andQ.table, andQ.engine, andQ.table, orQ.engine,
        orQ.table, notQ.engine, notQ.table, prefixQ.engine, prefixQ.table, phraseQ.engine, phraseQ.table,
        written, messages);
    return 0;
}
