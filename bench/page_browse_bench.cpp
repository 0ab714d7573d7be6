// One page of 30 rows of a page-loaded list at the start, the middle and the end of a table of
// 1,000,000 records, and a page down and up from the middle: the time a page takes must not grow
// with the table.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "runtime/core/error.h"
#include "runtime/core/queue.h"
#include "runtime/core/thread.h"
#include "runtime/file/file.h"
#include "runtime/ui/events.h"
#include "runtime/ui/page_browse.h"

namespace {

#pragma pack(push, 1)
// The layout the RecordDef in main describes field by field: three 4-byte numbers and 40
// characters, 52 bytes in all. A change here needs the matching QY_FIELD line.
struct Rec {
    std::uint32_t ID;
    std::uint32_t GRP;
    std::int32_t DATE;
    char SUBJECT[40];
};
#pragma pack(pop)

struct Row {
    std::uint32_t ID;
    char POS[32];
};

// The one record buffer: the file reaches it through the lambda given to its constructor, the
// browse through BrowseCall, and loop copies the ID of each delivered record from it.
thread_local Rec t_rec;

constexpr int kList = 1;
constexpr int kRows = 30;
constexpr int kRepeat = 200;

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The caller's loop for one event; the rows it shows.
std::size_t loop(rt::BrowseCall& call, rt::Queue<Row>& rows, int event) {
    // Each Record result means that t_rec holds one more row to add to the queue; another result
    // ends the event. The count returned is the whole queue's, not just the rows this event added.
    while (rt::TC_BROWSE(kList, call, event, kList) == rt::brw::Record) {
        rows.buf.ID = t_rec.ID;
        call.position.copy(rows.buf.POS, sizeof rows.buf.POS - 1);
        rows.add();
    }
    return rows.records();
}

}  // namespace

int main(int argc, char** argv) {
    rt::RuntimeLockGuard lock;  // the tables are used as a procedure would use them
    const std::string dir = argc > 1 ? argv[1] : "/tmp";
    const std::uint32_t records = argc > 2 ? static_cast<std::uint32_t>(std::stoul(argv[2])) : 1'000'000;
    rt::RecordDef def("REC", sizeof(Rec));
    QY_FIELD(def, Rec, ID, rt::FieldType::ULong);
    QY_FIELD(def, Rec, GRP, rt::FieldType::ULong);
    QY_FIELD(def, Rec, DATE, rt::FieldType::Long);
    QY_FIELD(def, Rec, SUBJECT, rt::FieldType::String);
    const std::size_t idKey = def.addKey("IdKey", {"ID"});
    // DATE takes at most 3,000 values, so in 1,000,000 records about 333 share each one; ID tells
    // them apart.
    const std::size_t dateKey = def.addKey("DateKey", {"-DATE", "ID"}, false);

    rt::File file(def, rt::DriverKind::Keyed, [] { return static_cast<void*>(&t_rec); });
    file.setName(dir + "/PAGEBRW.TPS");
    file.create();
    file.open();
    if (rt::errorCode()) {
        std::fprintf(stderr, "open failed: %s %s\n", rt::errorText().c_str(), file.fileErrorText().c_str());
        return 1;
    }
    auto t0 = std::chrono::steady_clock::now();
    file.stream();
    for (std::uint32_t i = 0; i < records; ++i) {
        // Scatters the order in which IDs are written: with 1,000,000 records, i = 0, 1, 127 give
        // 1, 7920, 5714. Each ID comes once as long as the record count is not a multiple of the
        // prime 7919. The product needs 64 bits, as it passes 7.9 billion.
        const std::uint32_t id = static_cast<std::uint32_t>((std::uint64_t{i} * 7919u) % records + 1);
        t_rec = Rec{id, id % 100, static_cast<std::int32_t>(72687 + id % 3000), {}};
        std::snprintf(t_rec.SUBJECT, sizeof t_rec.SUBJECT, "Subject %u", id);
        file.add();
    }
    file.flush();
    if (rt::errorCode()) {
        std::fprintf(stderr, "write failed: %s %s\n", rt::errorText().c_str(), file.fileErrorText().c_str());
        return 1;
    }
    std::printf("%u records written in %.2f s\n", records, seconds(t0));

    rt::Queue<Row> rows;
    double slowestMs = 0;  // the slowest page of any step, for the summary line
    for (std::size_t key : {idKey, dateKey}) {
        // Built anew for each key, so no position carries over from the other key's browse.
        rt::BrowseCall call{&file, key, &t_rec, nullptr, rt::BrowseRows::of(rows), {}};
        struct Step {
            const char* name;
            int event;
            int startAt;  // 1: from the record read before
        };
        // The order matters: the page down steps go on from the page the middle step left. Their
        // 200 repeats each move further down rather than showing one page again.
        const Step steps[] = {{"start", rt::event::ScrollTop, 0},
                              {"middle", 0, 1},
                              {"page down", rt::event::PageDown, 0},
                              {"page up", rt::event::PageUp, 0},
                              {"end", rt::event::ScrollBottom, 0}};
        rt::TC_INITBROWSE(kList);
        rt::TC_PROP_BRW(kList, rt::brw::RowsPerPage, kRows);
        // Loads the first page untimed, so that the steps start from an open list.
        loop(call, rows, rt::event::OpenWindow);
        for (const Step& s : steps) {
            double total = 0;
            std::size_t shown = 0;
            for (int r = 0; r < kRepeat; ++r) {
                if (s.startAt) {
                    // Always read through idKey, even when the browse runs on dateKey, since only
                    // the ID is known here. The read fills in DATE as well, which the browse's key
                    // needs, and stays outside the timed part.
                    t_rec.ID = records / 2;
                    file.get(idKey);
                    rt::TC_PROP_BRW(kList, rt::brw::StartAt, 1);
                } else if (s.event == rt::event::PageUp) {
                    loop(call, rows, rt::event::PageDown);  // untimed: keep the same page
                }
                const auto t = std::chrono::steady_clock::now();
                shown = loop(call, rows, s.event);
                total += seconds(t);
            }
            // The mean over the repeats: 0.5 s in total over 200 gives 2.5 ms. The row count is
            // that of the last repeat.
            std::printf("%-8s %-10s %zu rows  %.3f ms a page\n", key == idKey ? "IdKey" : "DateKey", s.name,
                        shown, total / kRepeat * 1000);
            slowestMs = std::max(slowestMs, total / kRepeat * 1000);
        }
        // The next key uses the same list number, so this browse is released first.
        rt::releaseBrowses();
    }
    file.close();
    rt::REMOVE(dir + "/PAGEBRW.TPS");
    std::printf("RESULT page_browse_bench records=%u slowest_page_ms=%.3f goal_ms=5\n", records, slowestMs);
    return 0;
}
