#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/tables/task_engine.h"
#include "library/tables/task_state.h"
#include "runtime/core/date.h"

namespace {

// The earliest flagged weekday after today; 0 when no weekday is flagged.
long nextWeekday(const TaskBuffer& t, long today) {
    const long w = today % 7;
    long best = 0;
    for (long i = 1; i <= 7; ++i) {
        if (t.DAYS[i - 1] == 0) continue;
        const long shift = i - 1 - w;
        const long date = shift > 0 ? today + shift : shift < 0 ? today + shift + 7 : today + 7;
        if (best == 0 || date < best) best = date;
    }
    return best;
}

// The next of the month days after today's, this month or else the smallest next month (the date
// function carries month 13 into January and a day past the month's end into the next month);
// 0 when no month day is set.
long nextMonthDay(const TaskBuffer& t, long today) {
    const long day = rt::DAY(today);
    long above = 0;     // the smallest month day after today's
    long smallest = 0;  // the smallest of all
    for (std::uint8_t d : t.MONTHDAYS) {
        if (d == 0) continue;
        if (smallest == 0 || d < smallest) smallest = d;
        if (d > day && (above == 0 || d < above)) above = d;
    }
    if (smallest == 0) return 0;
    const long month = rt::MONTH(today), year = rt::YEAR(today);
    return above != 0 ? rt::DATE(month, above, year) : rt::DATE(month + 1, smallest, year);
}

}  // namespace

void PlanNextRun(void* buffer, std::size_t length) {
    if (!buffer) return;
    TaskBuffer t;
    CopyIn(t, buffer, length);
    const long today = rt::TODAY();
    long next = nextWeekday(t, today);
    if (next == 0) next = nextMonthDay(t, today);
    t.RUNNEXTDATE = static_cast<std::int32_t>(next);
    if (next == 0) {
        t.RUNNEXTTIME = 0;
        t.ACTIVE = 0;
    }
    t.RUNNOWDATE = 0;
    t.RUNNOWTIME = 0;
    t.LASTRUNDATE = static_cast<std::int32_t>(today);
    t.LASTRUNTIME = static_cast<std::int32_t>(rt::CLOCK());
    CopyOut(t, buffer, length);
    OP_CLOSE(1, TABLE::Task);
    WriteTaskRow(t);
    OP_CLOSE(0, TABLE::Task);
}
