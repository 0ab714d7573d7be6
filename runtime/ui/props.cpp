/*
 * Turns numbers into property text and control kinds into their lower-case names.
 */
#include "runtime/ui/props.h"

#include <cmath>
#include <cstdio>

namespace rt {

PropValue::PropValue(double d) {
    // Whole values print without a decimal point, so 5.0 gives "5". The finite and magnitude tests
    // also guard the cast below, which is undefined for NaN, infinity or a value beyond long long.
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15) {
        text_ = std::to_string(static_cast<long long>(d));
    } else {
        char buf[32];
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 gives "0.3". From 1e15 up,
        // whole values come here too and 1e15 itself reads "1e+15". The longest result fits the 32
        // bytes.
        std::snprintf(buf, sizeof buf, "%.15g", d);
        text_ = buf;
    }
}

// The views refer to string literals, so they stay valid for the whole run.
std::string_view kindName(ControlKind kind) {
    switch (kind) {
        case ControlKind::Button:
            return "button";
        case ControlKind::Entry:
            return "entry";
        case ControlKind::Prompt:
            return "prompt";
        case ControlKind::String:
            return "string";
        case ControlKind::Text:
            return "text";
        case ControlKind::Check:
            return "check";
        case ControlKind::Option:
            return "option";
        case ControlKind::Radio:
            return "radio";
        case ControlKind::List:
            return "list";
        case ControlKind::Combo:
            return "combo";
        case ControlKind::Spin:
            return "spin";
        case ControlKind::Sheet:
            return "sheet";
        case ControlKind::Tab:
            return "tab";
        case ControlKind::Group:
            return "group";
        case ControlKind::Panel:
            return "panel";
        case ControlKind::Image:
            return "image";
        case ControlKind::Region:
            return "region";
        case ControlKind::Progress:
            return "progress";
        case ControlKind::Splitter:
            return "splitter";
        case ControlKind::Menubar:
            return "menubar";
        case ControlKind::Menu:
            return "menu";
        case ControlKind::Item:
            return "item";
        case ControlKind::Separator:
            return "separator";
        case ControlKind::Toolbar:
            return "toolbar";
    }
    // Reached only by a value that matches no case above.
    return "";
}

}  // namespace rt
