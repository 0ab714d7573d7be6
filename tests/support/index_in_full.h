#pragma once
// Indexes every text of the active database in full, as the indexing window would.

#include <gtest/gtest.h>

#include <cstdint>

#include "library/wordindex/index_run.h"

namespace testsupport {

// `databaseType`: 1 forum, 2 mail, 3 newsgroup.
inline void IndexInFull(std::uint8_t databaseType) {
    struct NoView : qy::wordindex::IndexView {};
    std::uint32_t last = 0, recs = 0;
    std::int32_t keyFlag = 0;
    NoView view;
    qy::wordindex::IndexRun run(view, 1, 7, last, databaseType, keyFlag, recs);
    ASSERT_TRUE(run.readSettings());
    ASSERT_TRUE(run.open());
    while (run.step() == qy::wordindex::StepResult::More) {
    }
    ASSERT_EQ(run.finish(), 1);
}

}  // namespace testsupport
