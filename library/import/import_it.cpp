// The import window.

#include "library/import/import.h"
#include "library/import/import_run.h"

ImportCountersGroup ImportCounters;
rt::Str<254> ImportFileField;
rt::Str<100> ImportTargetField;

void ImportIt() {}
