#pragma once
// The parsing kit: pure functions over bytes that every reader shares; no tables, no state.
#include "library/import/kit/kit_mime.h"
