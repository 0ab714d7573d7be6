#include "library/library.h"

bool QyFil32Loaded() { return true; }
