// The thread tree over threads of 5,000 messages (a chain numbered against its replies, a fan, a
// random tree): from EVENT::ShowThreadTree to the filled tree list, through the window, and the
// building of the rows alone (reading the thread, its levels and its order).
//
//   thread_tree_bench [scratch] [messages]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "library/tables/browse_context.h"
#include "library/tables/catalogue.h"
#include "library/tables/events.h"
#include "library/tables/globals.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "program/browse/thread_tree.h"
#include "program/frame/startup.h"
#include "runtime/core/error.h"
#include "runtime/core/thread.h"
#include "runtime/headless/headless.h"
#include "runtime/ui/ui.h"

namespace {

namespace hl = rt::headless;
using namespace qy::browse::tree;

// Milliseconds keep their fraction, and the steady clock is not moved by changes to the system
// time during a run.
double ms(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

enum class Shape { Chain, Fan, Random };

// Thread `number` of `n` messages numbered from `first`.
void writeThread(std::uint32_t number, std::uint32_t first, std::uint32_t n, Shape shape) {
    // THR and MSG are global record buffers, so each is emptied before it is filled; otherwise
    // fields of the previous record would be stored again. THR stays loaded after the add because
    // the messages below copy its ALPHA.
    THR = ThreadsBuffer{};
    THR.THREADNUMBER = number;
    THR.HEADING = "THREAD" + std::to_string(number);
    Threads.add();
    // Seeded with the thread number, so the random tree has the same shape in every run.
    std::minstd_rand r(number);
    for (std::uint32_t i = 0; i < n; ++i) {
        MSG = MsgNmbrBuffer{};
        MSG.MSGNUMBER = first + i;
        MSG.THREADNUMBER = number;
        MSG.THREADALPHA = THR.ALPHA.view();
        // The senders cycle through 1 to 50, the persons that main adds.
        MSG.FROMID = 1 + i % 50;
        MSG.DATE = 80'000 + static_cast<std::int32_t>(i);
        switch (shape) {
            case Shape::Chain:  // each answers the next higher number
                // The highest number is the root: with first = 100 and n = 3, messages 100, 101
                // and 102 refer to 101, 102 and 0.
                MSG.REFNUMBER = i + 1 < n ? first + i + 1 : 0;
                break;
            case Shape::Fan:
                MSG.REFNUMBER = i == 0 ? 0 : first;
                break;
            case Shape::Random:
                // The parent is drawn from the i messages already written, so no loop can form; i
                // = 0 is handled apart because r() % 0 is undefined.
                MSG.REFNUMBER = i == 0 ? 0 : first + static_cast<std::uint32_t>(r() % i);
                break;
        }
        MsgNmbr.append();
    }
}

// The time of a refresh through the window: the context moved to `msg`, the event posted, until
// the tree lists `rows` rows.
double throughWindow(int tree, rt::WindowId win, std::uint32_t msg, std::size_t rows) {
    // The context has to be in place before the event is posted, since the event itself carries no
    // message number.
    MsgBrowseContext c;
    c.SORTORDER = 1;
    c.XMSGID = msg;
    Context(2, c);
    const auto t = std::chrono::steady_clock::now();
    rt::post(EVENT::ShowThreadTree, 0, tree);
    // The row count is the sign that the refresh is done, so the thread shown before must have a
    // different number of rows.
    hl::waitFor([&] { return rt::listRows(win, kTreeList).size() == rows; }, std::chrono::seconds(30));
    return ms(t);
}

// The rows built without the window; `order` receives the time of the levels and the order alone.
double buildOnly(std::uint32_t threadNumber, std::size_t& rows, double& order) {
    // The outer clock covers the lookup of the thread and the reading of its messages; the inner
    // one starts once the nodes are in memory.
    const auto t = std::chrono::steady_clock::now();
    THR = ThreadsBuffer{};
    THR.THREADNUMBER = threadNumber;
    Threads.get(ThreadsBuffer::ThreadKey);
    std::vector<Node> nodes = ReadThread(rt::Str<10>(THR.ALPHA.view()), threadNumber);
    const auto o = std::chrono::steady_clock::now();
    LevelNodes(nodes);
    rt::Queue<TreeRow> q;
    BuildRows(nodes, q, 4, 10);
    order = ms(o);
    rows = q.records();
    q.free();
    return ms(t);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string dir =
        argc > 1 ? argv[1] : std::filesystem::temp_directory_path().string() + "/thread_tree_bench";
    const std::uint32_t n = argc > 2 ? static_cast<std::uint32_t>(std::stoul(argv[2])) : 5'000;
    // The directory is wiped so that no earlier database is reused; a path given as argument loses
    // its contents.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    ::setenv("XDG_DATA_HOME", dir.c_str(), 1);
    rt::RuntimeLockGuard lock;
    // InitProgram runs after XDG_DATA_HOME is set, so that the program's data goes below the
    // scratch directory.
    if (!InitProgram()) return 1;
    OP_CLOSE(1, TABLE::Forums);
    FOR = ForumsBuffer{};
    FOR.ID = 2;
    FOR.DESCRIPTION = "Bench forum";
    FOR.DIRNUMBER = 2;
    FOR.TYPE = 1;
    Forums.add();
    // The folder F2 belongs to DIRNUMBER 2 and is made before the forum becomes the active
    // database.
    std::filesystem::create_directories(dir + "/quillery/F2");
    SetActiveDatabase(FOR);
    OP_CLOSE(0, TABLE::Forums);

    OP_CLOSE(1, TABLE::MsgNmbr, TABLE::Threads, TABLE::Person);
    MsgNmbr.stream();
    for (std::uint32_t p = 1; p <= 50; ++p) {
        PER = PersonBuffer{};
        PER.PERSONID = p;
        PER.PERSONSTRING = "PERSON " + std::to_string(p);
        PER.LASTNAME = "Sender" + std::to_string(p);
        PER.FIRSTNAME = "Ann";
        Person.add();
    }
    const Shape shapes[] = {Shape::Chain, Shape::Fan, Shape::Random};
    const char* names[] = {"chain", "fan", "random"};
    // A small thread between them, so that each measured refresh changes the thread.
    writeThread(1, 1, 1, Shape::Fan);
    // Shape s gets thread 10 + s and messages from 100,000 * (s + 1), so the number ranges stay
    // apart up to 100,000 messages a thread.
    for (std::uint32_t s = 0; s < 3; ++s) writeThread(10 + s, 100'000 * (s + 1), n, shapes[s]);
    MsgNmbr.flush();
    MsgNmbr.build();

    double build[3], order[3], window[3];
    for (std::uint32_t s = 0; s < 3; ++s) {
        std::size_t rows = 0;
        double o = 0;
        buildOnly(10 + s, rows, o);  // warms the file cache
        build[s] = order[s] = 1e9;
        for (int r = 0; r < 3; ++r) {
            // The best of three runs is kept, which leaves out delays caused by other work on the
            // machine.
            build[s] = std::min(build[s], buildOnly(10 + s, rows, o));
            order[s] = std::min(order[s], o);
        }
        // The tree has one row more than the thread has messages; another count means the build
        // went wrong and its times are worthless.
        if (rows != n + 1) {
            std::printf("%s: %zu rows, not %u\n", names[s], rows, n + 1);
            return 1;
        }
    }
    MsgBrowseContext c;
    c.SORTORDER = 1;
    c.XMSGID = 1;
    Context(2, c);
    const int tree = rt::start(ThreadTree);
    const rt::WindowId win = hl::waitForWindow(tree);
    hl::waitIdle(tree);
    for (std::uint32_t s = 0; s < 3; ++s) {
        window[s] = 1e9;
        for (int r = 0; r < 3; ++r) {
            // Goes back to the one-message thread, which shows 2 rows; this time is thrown away.
            throughWindow(tree, win, 1, 2);
            // Aims at the middle of the thread: for s = 1 and n = 5,000 that is message 202,500.
            window[s] = std::min(window[s], throughWindow(tree, win, 100'000 * (s + 1) + n / 2, n + 1));
        }
    }
    rt::requestClose(tree);
    // The window's thread must have ended before the tables it reads are closed.
    hl::waitFor([&] { return !rt::threadRunning(tree); });
    OP_CLOSE(0, TABLE::MsgNmbr, TABLE::Threads, TABLE::Person);

    for (std::uint32_t s = 0; s < 3; ++s)
        std::printf(
            "%-7s %u messages: levels and order %6.2f ms, rows built %7.2f ms, through the window %7.2f ms\n",
            names[s], n, order[s], build[s], window[s]);
    std::printf(
        "RESULT thread_tree_bench messages=%u chain_ms=%.2f fan_ms=%.2f random_ms=%.2f chain_build_ms=%.2f "
        "fan_build_ms=%.2f random_build_ms=%.2f chain_order_ms=%.2f fan_order_ms=%.2f random_order_ms=%.2f "
        "goal_ms=50\n",
        n, window[0], window[1], window[2], build[0], build[1], build[2], order[0], order[1], order[2]);
    return 0;
}
