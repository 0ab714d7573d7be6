// The window of PurgeMess, the purge and count of the active database.

#include "program/maintenance/purge_windows.h"

namespace qy::maintenance {

rt::WindowDesc PurgeMessWindow(const PurgeLook& look) {
    using namespace rt::build;
    const bool count = look.count;
    // The three counters differ only in control number and height. A colour of 0 or less, or an
    // empty face, leaves the control's default, so counterSize matters only when a face is given.
    const auto counter = [&](int feq, int y) {
        rt::ControlDesc c = string(feq, "0", {150, y, 40, 10}).picture("@n6");
        if (look.readOnlyColor > 0) c.color(look.readOnlyColor);
        if (!look.counterFace.empty()) c.font(look.counterFace, look.counterSize);
        return c;
    };
    // Built before the chain because its colour, font and visibility depend on look. It starts
    // disabled, while the check box in front of it does not.
    rt::ControlDesc weeks = spin(kPurgeWeeks, {150, 96, 30, 11}, "@n3", 0, 999).disable();
    if (look.readOnlyColor > 0) weeks.color(look.readOnlyColor);
    if (!look.counterFace.empty()) weeks.font(look.counterFace, look.counterSize);
    rt::ControlDesc aged =
        check(kPurgeAged, "Purge threads older than ..", {12, 97, 130, 10}).values("1", "0");
    rt::ControlDesc weeksPrompt = prompt(kPurgeWeeksPrompt, "weeks", {184, 97, 30, 10});
    // Age is an option of purging threads only. For counting and for mail the three controls are
    // hidden but still added, so their control numbers exist in either form of the window.
    if (count || look.mail) {
        aged.hide();
        weeks.hide();
        weeksPrompt.hide();
    }
    return window(count ? " Message Counting " : " Message Purging ", {0, 0, 230, 200})
        .system()
        .help("~Purging_Deleted_Messages")
        .font("MS Sans Serif", 8)
        .add(image(kPurgeLogo, "QYLOGO6", {8, 8, 40, 40}))
        .add(group(kPurgeGroup, count ? "Message Counting" : "Purge Deleted Messages", {5, 52, 220, 62})
                 .boxed())
        .add(prompt(kPurgePrompt1,
                    count ? "Number of messages:" : "Number of messages in database:", {12, 62, 135, 10}))
        .add(counter(kPurgeCounter1, 62)
                 .tip(count ? "Number of messages in database" : "Messages before purging"))
        .add(prompt(kPurgePrompt2,
                    !count      ? "Number of deleted messages:"
                    : look.mail ? "Number of mailpartners:"
                                : "Number of threads:",
                    {12, 74, 135, 10}))
        .add(counter(kPurgeCounter2, 74)
                 .tip(count ? "Number of threads in database" : "Deleted during this session"))
        .add(prompt(kPurgePrompt3,
                    !count      ? "Number of remaining messages:"
                    : look.mail ? "Number of persons:"
                                : "Number of Forum members:",
                    {12, 86, 135, 10}))
        .add(counter(kPurgeCounter3, 86)
                 .tip(count ? "Number of Forum members in database" : "Messages after purging"))
        .add(std::move(aged))
        .add(std::move(weeks))
        .add(std::move(weeksPrompt))
        .add(string(kPurgeCaption, "", {12, 150, 200, 10}))
        .add(progress(kPurgeProgress, {12, 164, 206, 7}, 0, 100).hide())
        .add(button(kPurgeStart, "S&tart", {60, 180, 50, 14})
                 .tip(count ? "Start the counting process" : "Start the purging process"))
        .add(button(kPurgeAbort, "Abort", {120, 180, 50, 14}).tip("End this session").hide())
        .add(string(kPurgeNormalColor, "", {0, 0, 0, 0}).hide());
}

}  // namespace qy::maintenance
