#pragma once

namespace rt {

// Sets up the runtime for the program: the desktop date and time forms from the user's locale.
// Tests skip it and keep the fixed forms.
void initialise();

}  // namespace rt
