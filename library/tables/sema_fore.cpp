#include "library/tables/sema_fore.h"

#include <algorithm>
#include <iterator>

#include "library/setup/setup.h"
#include "library/tables/database_list.h"
#include "library/tables/rebuild.h"
#include "library/tables/record_io.h"
#include "library/tables/task_engine.h"
#include "library/tables/topics.h"
#include "library/wordindex/wordindex.h"
#include "runtime/core/thread.h"
#include "runtime/ui/events.h"

namespace {

using enum DispatchAction;

// A window not in the library yet keeps its row without a procedure; the stacks are each window's own.
constexpr DispatchEntry kTable[] = {
    {22, Start, 30'000, 0, StartUpWizard, nullptr},      // StartUpWizard: the first-run wizard
    {201, Start, 50'000, 0, ImportMeny, nullptr},        // ImportMeny: the Import Wizard
    {202, Start, 25'000, 0, ShowLog, nullptr},           // ShowLog: the task log
    {203, Start, 50'000, 0, MergeMeny, nullptr},         // MergeMeny: the database merge
    {204, Start, 50'000, 0, BrowseTasks, nullptr},       // BrowseTasks: the scheduled tasks
    {205, Start, 50'000, 0, BrowseBatch, nullptr},       // BrowseBatch: the import procedures
    {206, Idle, 0, 15, CheckTaskDue, nullptr},           // the due check of the scheduled tasks
    {207, Start, 50'000, 0, StartTask, nullptr},         // StartTask: the countdown before a run
    {208, Call, 0, 0, RunNextBatch, nullptr},            // the running task's next import procedure
    {209, Call, 0, 0, RemoveDatabase, nullptr},          // RemoveDatabase: the active database off the list
    {210, Call, 0, 0, UpdateTopic, nullptr},             // UpdateTopic: the topic form
    {211, Start, 30'000, 0, nullptr, nullptr},           // StopList: the words never indexed
    {212, CallResult, 0, 0, nullptr, CheckTransaction},  // the transaction start check
    {213, CallResult, 0, 0, nullptr, nullptr},           // CountPersMsg: one person's messages recounted
    {214, Start, 40'000, 0, UserPanel, nullptr},         // UserPanel: the preferences
    {215, Start, 40'000, 0, RebuildIt, nullptr},         // RebuildIt: the database list rebuild
    {217, Start, 30'000, 0, nullptr, nullptr},           // WordList: the indexed words
    {218, Start, 50'000, 0, AutoIndex, nullptr},         // AutoIndex: the word indexing window
    {219, Start, 40'000, 0, nullptr, nullptr},           // SearchWz: the word index set-up
    {221, Call, 0, 0, SelectBatchDatabase, nullptr},     // the current step's database made active
};

// SemaFore looks codes up by halving.
constexpr bool inCodeOrder() {
    for (std::size_t i = 1; i < std::size(kTable); ++i) {
        if (kTable[i - 1].code >= kTable[i].code) return false;
    }
    return true;
}
static_assert(inCodeOrder());

}  // namespace

std::span<const DispatchEntry> DispatchTable() { return kTable; }

std::uint8_t Dispatch(const DispatchEntry& entry) {
    switch (entry.action) {
        case Start:
            if (entry.procedure) rt::start(entry.procedure, entry.stack);
            return 0;
        case Idle:
            // A second registration replaces the first: one due check, whatever the calls.
            if (entry.procedure) rt::setIdle(entry.procedure, entry.idleSeconds);
            return 0;
        case Call:
            if (entry.procedure) entry.procedure();
            return 0;
        case CallResult:
            return entry.service ? entry.service() : 0;
    }
    return 0;
}

std::uint8_t SemaFore(std::uint8_t code) {
    const auto it = std::lower_bound(std::begin(kTable), std::end(kTable), code,
                                     [](const DispatchEntry& e, std::uint8_t c) { return e.code < c; });
    if (it == std::end(kTable) || it->code != code) return 0;
    return Dispatch(*it);
}
