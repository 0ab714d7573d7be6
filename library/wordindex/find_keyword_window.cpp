// FindKeyword: the keyword scan under its progress window, one block per timer tick, so that the
// window stays responsive and can be cancelled. It posts no close request to its caller: the
// runtime would hand it to the next window that waits on this thread, the next word's scan.

#include "library/tables/globals.h"
#include "library/wordindex/find_keyword.h"
#include "library/wordindex/pro_search_windows.h"
#include "runtime/ui/builder.h"
#include "runtime/ui/ui.h"

rt::WindowDesc qy::wordindex::FindingKeywordWindow() {
    using namespace rt::build;
    return window(" Finding a Keyword", {0, 0, 160, 64})
        .system()
        .timer(1)
        .add(string(kFkMoment, "Just a moment ...", {10, 6, 140, 10}))
        .add(progress(kFkProgress, {10, 20, 140, 12}, 0, 100))
        .add(button(kFkCancel, "Cancel", {55, 40, 50, 14}));
}

std::uint8_t FindKeyword(rt::Queue<HitPtrQRow>& hits, const DatFileDesc& desc,
                         const rt::Queue<DatFieldQRow>& fields, const qy::wordindex::ScanRequest& request) {
    GlobalRequest = 0;
    GlobalResponse = 0;
    std::uint8_t result = 1;
    if (fields.records() == 0) {
        rt::MESSAGE("Error Reading DAT File header. Aborting", "Error Reading Header", rt::icon::Hand);
        result = 0;
    }
    qy::wordindex::KeywordScan scan(hits, desc, fields.records() ? fields[1] : DatFieldQRow{}, request);
    if (result == 1 && !scan.open()) result = 0;
    if (result == 1) {
        rt::Window win(qy::wordindex::FindingKeywordWindow());
        win.open();
        while (win.accept()) {
            switch (rt::EVENT()) {
                case rt::event::Timer:
                    if (GlobalResponse != 0) break;
                    if (scan.step()) {
                        GlobalResponse = 1;
                        win.close();
                    }
                    win.setProp(qy::wordindex::kFkProgress, rt::prop::Value,
                                static_cast<long>(scan.percent()));
                    break;
                case rt::event::Accepted:
                    if (rt::FIELD() == qy::wordindex::kFkCancel) win.close();
                    break;
                default:
                    break;
            }
        }
    }
    if (GlobalResponse != 1) GlobalResponse = 2;
    return result;
}
