// Duplicate merging over forum databases of 10,000, 50,000 and 100,000 persons: a fifth of them
// duplicates in groups of two to four sharing an address, about five messages and a few alias
// strings per person. The engine runs with its slices back to back, as the window's timer would
// run them without the pauses; seconds per step and in all, and the growth against 10,000.
//
//   duplicates_bench [scratch] [largest]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "library/tables/catalogue.h"
#include "library/tables/globals.h"
#include "library/tables/settings.h"
#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "program/frame/startup.h"
#include "program/maintenance/duplicates_run.h"
#include "runtime/core/error.h"
#include "runtime/core/thread.h"

namespace {

using qy::maintenance::DuplicatesRun;
using qy::maintenance::DuplicatesTick;

// Times the merging of duplicates at growing database sizes, to show whether the cost rises faster
// than the number of persons. For each size, main adds a Forums row, makes its directory, makes it
// the active database, has generate fill it and then has run drive the engine to its end. That
// order matters, because generate and run are not told which database to use: run takes its number
// and directory from Mem, and the rows pass through the global record buffers. The total of each
// run goes into a list whose first entry is the base of the printed ratios.
double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

constexpr const char* kLast[] = {"Smith", "Jones", "Gardener", "Taylor", "Brown", "Miller", "Abercrombie"};

// The generator is seeded with the size, so a given size produces the same persons and messages on
// each run and timings can be compared.
void generate(std::uint32_t persons) {
    std::minstd_rand r(persons);
    OP_CLOSE(1, TABLE::Person, TABLE::MsgNmbr, TABLE::PLINK);
    Person.stream();
    MsgNmbr.stream();
    PLINK.stream();
    std::vector<std::uint32_t> ids;
    std::vector<std::string> lasts;
    std::uint32_t id = 1000, group = 0;
    const std::uint32_t duplicated = persons / 5;
    for (std::uint32_t made = 0; made < persons; ++group) {
        // The duplicates come in groups of two to four; the rest stand alone.
        const std::uint32_t size = made < duplicated ? 2 + r() % 3 : 1;
        // Unique to the group because the first part counts up with it: group 1234 gets 71234.234.
        // Only members of one group therefore share an address.
        const std::string address = std::to_string(70000 + group) + "." + std::to_string(group % 1000);
        // The second condition keeps the total exact when a group would pass the requested size.
        // The duplicated fifth itself may run over by up to three, as a group begun just below the
        // limit is still completed.
        for (std::uint32_t k = 0; k < size && made < persons; ++k, ++made, ++id) {
            PER = PersonBuffer{};
            PER.PERSONID = id;
            // Drawn for each member separately, so persons who share an address may or may not
            // share a last name.
            PER.LASTNAME = kLast[r() % std::size(kLast)];
            PER.FIRSTNAME = "P" + std::to_string(k);
            PER.ADDRESS = address;
            PER.PERSONSTRING = rt::UPPER(PER.FIRSTNAME.str() + " " + PER.LASTNAME.str() + " " + address +
                                         " " + std::to_string(k));
            Person.append();
            for (std::uint32_t a = 0; a < 2; ++a) {
                PLI = PLINKBuffer{};
                PLI.PERSONSTRING = "ALIAS " + std::to_string(a) + " OF " + std::to_string(id);
                PLI.PERSONID = id;
                PLINK.append();
            }
            ids.push_back(id);
            lasts.push_back(PER.LASTNAME.str());
        }
    }
    std::uint32_t number = 1;
    // Everyone sends exactly five messages, but the recipient is random and may be the sender, so
    // the number received varies. 10,000 persons give messages 1 to 50,000.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        for (int m = 0; m < 5; ++m, ++number) {
            const std::size_t to = r() % ids.size();
            MSG = MsgNmbrBuffer{};
            MSG.MSGNUMBER = number;
            MSG.SECSYSID = 1;
            MSG.THREADNUMBER = 1;
            MSG.THREADALPHA = "T";
            MSG.FROMID = ids[i];
            MSG.FROMALPHA = lasts[i];
            MSG.TOID = ids[to];
            MSG.TOALPHA = lasts[to];
            MSG.DATE = 80'000 + static_cast<std::int32_t>(r() % 1000);
            MsgNmbr.append();
        }
    }
    Person.build();
    MsgNmbr.build();
    PLINK.build();
    Person.flush();
    MsgNmbr.flush();
    PLINK.flush();
    OP_CLOSE(0, TABLE::Person, TABLE::MsgNmbr, TABLE::PLINK);
}

struct Timing {
    std::map<int, double> perStep;
    double total = 0;
    long merged = 0;
};

Timing run(std::uint32_t persons) {
    Timing t;
    OP_CLOSE(1, TABLE::Person, TABLE::MsgNmbr, TABLE::PLINK, TABLE::Forums, TABLE::Threads, TABLE::Sections);
    DuplicatesRun run;
    run.databaseType = 1;
    run.database = Mem.ForumNumber;
    run.slice = 1250;
    run.dataDirectory = Mem.FileDir.str();
    const auto start = std::chrono::steady_clock::now();
    run.start();
    for (DuplicatesTick tick = DuplicatesTick::More; tick == DuplicatesTick::More;) {
        // Read before the call, because step may move on to the next code; the time is thus booked
        // to the step in which the slice began.
        const int step = run.stepCode;
        const auto at = std::chrono::steady_clock::now();
        tick = run.step();
        t.perStep[step] += seconds(at);
        if (tick == DuplicatesTick::Failed)
            std::printf("failed in step %d: %s\n", step, rt::errorText().c_str());
    }
    // Also covers start() and the loop itself, so it can exceed the sum of the steps.
    t.total = seconds(start);
    t.merged = run.merged;
    OP_CLOSE(0, TABLE::Person, TABLE::MsgNmbr, TABLE::PLINK, TABLE::Forums, TABLE::Threads, TABLE::Sections);
    std::printf("%7u persons: %ld merged, %ld removed, %.2f s:", persons, run.merged, run.removed, t.total);
    for (const auto& [step, s] : t.perStep) std::printf(" step %d %.2f s", step, s);
    std::printf("\n");
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string dir =
        argc > 1 ? argv[1] : std::filesystem::temp_directory_path().string() + "/duplicates_bench";
    const std::uint32_t largest = argc > 2 ? static_cast<std::uint32_t>(std::stoul(argv[2])) : 100'000;
    // Deletes everything in the directory, including one named on the command line, so the
    // argument must be a path whose contents can be lost.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    ::setenv("XDG_DATA_HOME", dir.c_str(), 1);
    rt::RuntimeLockGuard lock;
    if (!InitProgram()) return 1;
    Mem.DoTask = 2;  // nobody answers a box

    std::vector<std::pair<std::uint32_t, double>> results;
    std::uint32_t dirNumber = 1;
    for (std::uint32_t persons : {10'000u, 50'000u, 100'000u}) {
        // The sizes ascend, so the first one too large ends the loop: a limit of 60,000 runs two
        // sizes, and one below 10,000 runs none and leaves the results empty.
        if (persons > largest) break;
        OP_CLOSE(1, TABLE::Forums);
        FOR = ForumsBuffer{};
        FOR.ID = dirNumber;
        FOR.DESCRIPTION = "Bench forum " + std::to_string(persons);
        FOR.DIRNUMBER = dirNumber;
        FOR.TYPE = 1;
        Forums.add();
        // The folder number has to equal DIRNUMBER: F1 holds 10,000 persons, F2 50,000 and F3
        // 100,000.
        std::filesystem::create_directories(dir + "/quillery/F" + std::to_string(dirNumber));
        SetActiveDatabase(FOR);
        OP_CLOSE(0, TABLE::Forums);
        ++dirNumber;
        const auto made = std::chrono::steady_clock::now();
        generate(persons);
        std::printf("%7u persons generated in %.1f s\n", persons, seconds(made));
        results.emplace_back(persons, run(persons).total);
    }
    const double base = results.empty() ? 0 : results[0].second;
    // Gives 0 for a size that was not run. With a base of 2 s, a 50,000 run of 12 s gives 6.0,
    // where purely linear growth would give 5.
    const auto ratio = [&](std::size_t i) {
        return i < results.size() && base > 0 ? results[i].second / base : 0.0;
    };
    std::printf(
        "RESULT duplicates_bench s_10k=%.2f s_50k=%.2f s_100k=%.2f ratio_50k=%.2f ratio_100k=%.2f "
        "goal_ratio_50k=7.5 goal_ratio_100k=15\n",
        results.size() > 0 ? results[0].second : 0.0, results.size() > 1 ? results[1].second : 0.0,
        results.size() > 2 ? results[2].second : 0.0, ratio(1), ratio(2));
    return 0;
}
