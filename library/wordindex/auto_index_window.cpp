// The window of AutoIndex, the indexing window.

#include "library/wordindex/index_windows.h"
#include "runtime/core/keys.h"

namespace qy::wordindex {

// Only describes the window; AutoIndex() opens it, fills in the advice, enables the buttons and
// handles the events.
rt::WindowDesc AutoIndexWindow(const AutoIndexLook& look) {
    using namespace rt::build;
    rt::ControlDesc instructions = textBox(kAutoInstructions, {10, 16, 230, 96})
                                       .readOnly()
                                       .vscroll()
                                       .set(rt::prop::Value, look.instructions);
    rt::ControlDesc advice = string(kAutoAdvice, "", {10, 122, 230, 12});
    // A colour of 0 or less leaves both controls their usual one. Colour and font must be set
    // before the controls are moved into the window below.
    if (look.readOnlyColor > 0) {
        instructions.color(look.readOnlyColor);
        advice.color(look.readOnlyColor);
    }
    // Without a face name the size is ignored too.
    if (!look.entryFace.empty()) advice.font(look.entryFace, look.entrySize);

    // This caption stays only for a database type that titleOf() has no text for. The Esc alert
    // makes the key arrive as an AlertKey event, on which AutoIndex() closes.
    return window(" Word Indexing", {0, 0, 250, 180})
        .system()
        .help("~Word_Indexing")
        .alert(rt::key::kEsc)
        .add(group(kAutoInstructionsGroup, " Instructions ", {5, 4, 240, 112}).boxed())
        .add(std::move(instructions))
        .add(std::move(advice))
        .add(group(kAutoOptionsGroup, " Indexing options ", {5, 140, 240, 34}).boxed())
        .add(button(kAutoPartial, "Partial", {12, 154, 50, 14})
                 .tip("Index the messages added since the last run"))
        .add(button(kAutoFull, "Full", {70, 154, 50, 14}).tip("Index every message anew"))
        .add(button(kAutoRecount, "Recount", {128, 154, 50, 14}).tip("Count the indexed messages again"))
        .add(button(kAutoCancel, "Cancel", {186, 154, 50, 14}).tip("Close without indexing"));
}

}  // namespace qy::wordindex
