// The message browse's side of the standard search: starting it, and its filter controls while a
// pass runs.

#include "library/tables/events.h"
#include "program/browse/browse_window.h"
#include "program/browse/standard_search.h"
#include "runtime/core/thread.h"
#include "runtime/ui/ui.h"

namespace qy::browse {

void StartStandardSearch(bool mail) {
    if (const long thread = TmGetId(mail ? "MailFind" : "FindText")) {
        rt::post(EVENT::BringToFront, 0, static_cast<int>(thread));
        return;
    }
    rt::start(mail ? MailFind : FindText, 50'000);
}

void FindControls(rt::Window& browse, bool enabled) {
    const long disable = enabled ? 0 : 1;
    // The sheet, its tabs and their entries, the page and hit buttons and the hit count.
    for (int c = kSheet; c < kList; ++c)
        if (rt::hasControl(browse.id(), c)) browse.setProp(c, rt::prop::Disable, disable);
    for (int c = kDateEntry; c <= kSectionEntry; ++c)
        if (rt::hasControl(browse.id(), c)) browse.setProp(c, rt::prop::Disable, disable);
    for (int c : {kPrevPage, kNextPage, kPrevHit, kNextHit, kHitCount})
        if (!enabled || (c != kPrevHit && c != kNextHit)) browse.setProp(c, rt::prop::Disable, disable);
}

}  // namespace qy::browse
