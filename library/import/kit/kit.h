#pragma once
// The parsing kit: the pure text work every format reader shares. Each function works on the
// bytes it is given and returns or rewrites them; none touches a table, a global or a file, so any
// thread may call it and a fuzzer may call it with anything. Texts are code page 1252 bytes;
// positions are 1-based; trailing blanks never count, as in the runtime's fixed-size texts.
// Storing into staged records is the engine's business, not the kit's.

#include "library/import/kit/kit_headers.h"
#include "library/import/kit/kit_mime.h"
