// The professional search's two hot paths: the keyword scans (Soundex, approximate with degrees
// 1 and 2, a prefix pattern) over a word list of the record driver's own format, and a search run
// for an AND of the two commonest words over a generated forum database indexed by the indexer.
// Medians of warm runs.
//
//   pro_search_bench [scratch directory] [words] [messages]

#include <algorithm>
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
#include "runtime/core/error.h"
#include "runtime/core/thread.h"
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

}  // namespace

int main(int argc, char** argv) {
    using namespace qy::wordindex;
    const std::string root = (argc > 1 ? std::string(argv[1]) : std::string("/tmp")) + "/pro_search_bench";
    const std::uint32_t words = argc > 2 ? static_cast<std::uint32_t>(std::stoul(argv[2])) : 1'000'000;
    const std::uint32_t messages = argc > 3 ? static_cast<std::uint32_t>(std::stoul(argv[3])) : 20'000;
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
    rt::Queue<SearchListRow> orList, andList;
    WordList.set(WordListBuffer::by_WordCount);
    // The commonest words below a fifth of the messages, as a typical query's.
    for (WordList.previous(); rt::errorCode() == 0 && andList.records() < 2; WordList.previous()) {
        if (WOR.WORDCOUNT > static_cast<std::int32_t>(messages / 5)) continue;
        andList.buf = {};
        andList.buf.THEWORD = WOR.THEWORD;
        andList.buf.WORDCOUNT = WOR.WORDCOUNT;
        andList.buf.WORDID = WOR.WORDID;
        andList.add();
    }
    rt::clearError();
    if (andList.records() < 2) return 1;
    rt::Queue<SearchIdQRow> ids;
    rt::Queue<HitWordQRow> hitWords;
    rt::Queue<PhraseWordQRow> phrase;
    SearchState state;
    SearchLists lists{ids, hitWords, orList, andList, phrase, state, 1};
    SearchView quiet;
    const double andMs = medianMs([&] {
        state.DIRTYLIST = 1;
        state.blankPositions();
        BuildMessageList(lists, 10'000, quiet);
    });
    std::printf("AND of %s (%d) and %s (%d) over %u messages: %zu ids, %.2f ms\n",
                andList[1].THEWORD.str().c_str(), andList[1].WORDCOUNT, andList[2].THEWORD.str().c_str(),
                andList[2].WORDCOUNT, messages, ids.records(), andMs);
    OP_CLOSE(0, TABLE::MsgText, TABLE::MasIdx, TABLE::WordList);
    std::printf(
        "RESULT soundex_ms=%.1f approx1_ms=%.1f approx2_ms=%.1f prefix_ms=%.1f and_ms=%.2f words=%u "
        "messages=%u\n",
        soundex, approx1, approx2, prefix, andMs, written, messages);
    return 0;
}
