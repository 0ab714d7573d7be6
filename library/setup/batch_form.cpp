// UpdateBatch, the procedure form.

#include "library/setup/setup.h"
#include "library/tables/globals.h"

void UpdateBatch() {
    GlobalRequest = 0;
    GlobalResponse = 2;
}
