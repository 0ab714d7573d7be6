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

void FindPause::begin(rt::Window& browse) {
    std::vector<int> controls;
    for (int c = kSheet; c < kList; ++c) controls.push_back(c);
    for (int c = kPrevPage; c <= kHitCount; ++c) controls.push_back(c);
    for (int c = kDateEntry; c <= kSectionEntry; ++c) controls.push_back(c);
    // What was disabled before the pass stays so after it.
    for (int c : controls) {
        if (!rt::hasControl(browse.id(), c) || browse.prop(c, rt::prop::Disable).on()) continue;
        browse.setProp(c, rt::prop::Disable, 1);
        disabled_.push_back(c);
    }
}

void FindPause::end(rt::Window& browse) {
    for (int c : disabled_)
        if (c < kPrevPage || c > kNextHit) browse.setProp(c, rt::prop::Disable, 0);
    disabled_.clear();
}

}  // namespace qy::browse
