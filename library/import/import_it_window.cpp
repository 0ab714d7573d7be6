// The window of ImportIt, the import process.

#include "library/import/import_it_window.h"

#include <string>

#include "library/import/import.h"
#include "library/tables/settings.h"
#include "runtime/core/str.h"
#include "runtime/ui/props.h"

namespace qy::import {

rt::WindowDesc ImportItWindow() {
    using namespace rt::build;
    std::int32_t entrySize = 0;
    rt::Str<40> entryFace;
    Konfig(8, 35, entrySize, entryFace);
    std::int32_t readOnlyColor = 0;
    Konfig(8, 23, readOnlyColor);
    // The six value fields: read-only, in the entry font on the read-only background.
    const auto field = [&](int feq, rt::Rect at, rt::UseVar var, std::string_view picture) {
        rt::ControlDesc c = entry(feq, at, picture).use(var).readOnly();
        if (!entryFace.clipped().empty()) c.font(entryFace.clipped(), entrySize);
        if (readOnlyColor > 0) c.color(readOnlyColor);
        return c;
    };
    constexpr int kLeft = 6, kRight = 142, kPromptWidth = 88, kValueWidth = 44;
    return window(" Import Wizard", {0, 0, 280, 152})
        .system()
        .add(string(kImpHeading, " Import Processing", {6, 4, 268, 12})
                 .set(rt::prop::FontStyle, rt::font::Bold))
        .add(prompt(kImpFilePrompt, " Converting from: ", {6, 20, 268, 10}))
        .add(field(kImpFile, {6, 30, 268, 11}, ImportFileField, "@s254"))
        .add(prompt(kImpTargetPrompt, " Converting to: ", {6, 44, 268, 10}))
        .add(field(kImpTarget, {6, 54, 268, 11}, ImportTargetField, "@s100"))
        .add(prompt(kImpExistingPrompt, " Existing messages: ", {kLeft, 72, kPromptWidth, 10}))
        .add(
            field(kImpExisting, {kLeft + kPromptWidth, 71, kValueWidth, 11}, ImportCounters.existing, "@n10"))
        .add(prompt(kImpSkippedPrompt, " Messages skipped: ", {kRight, 72, kPromptWidth, 10}))
        .add(field(kImpSkipped, {kRight + kPromptWidth, 71, kValueWidth, 11}, ImportCounters.skipped, "@n10"))
        .add(prompt(kImpConvertedPrompt, " Messages converted: ", {kLeft, 86, kPromptWidth, 10}))
        .add(field(kImpConverted, {kLeft + kPromptWidth, 85, kValueWidth, 11}, ImportCounters.converted,
                   "@n10"))
        .add(prompt(kImpImportedPrompt, " New messages imported: ", {kRight, 86, kPromptWidth, 10}))
        .add(field(kImpImported, {kRight + kPromptWidth, 85, kValueWidth, 11}, ImportCounters.imported,
                   "@n10"))
        .add(string(kImpCaption, "", {6, 101, 268, 10}))
        .add(button(kImpAbort, "&Abort", {115, 132, 50, 14}).tip("Stop the import"));
}

}  // namespace qy::import
