/*
 * Start-up hands its work to the picture code's locale reader.
 */
#include "runtime/core/init.h"

#include "runtime/core/picture.h"

namespace rt {

void initialise() { useLocaleDateTimeFormats(); }

}  // namespace rt
