#include "library/tables/halt_box.h"

#include "runtime/core/halt.h"
#include "runtime/ui/dialogs.h"

void HaltAfterBox(std::string_view text, std::string_view title, std::string_view haltText) {
    rt::MESSAGE(text, title);
    // Standard error is all that an unattended run leaves behind, so it names the fault.
    rt::HALT(haltText.empty() ? title : haltText);
}
