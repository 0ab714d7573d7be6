#pragma once
// Word lists written by the record driver, for the tests of the header reader and the scan.

#include <dirent.h>

#include <cstdint>
#include <string>
#include <vector>

#include "library/tables/table_manager.h"
#include "library/tables/tables.h"
#include "library/wordindex/read_dat_header.h"
#include "runtime/core/error.h"
#include "tests/library/wordindex/wordindex_support.h"
#include "tests/support/index_in_full.h"

namespace wordindextest {

// Indexes every text of the active forum database in full, as the indexing window would.
inline void indexInFull() { testsupport::IndexInFull(1); }

class WordListTest : public WordIndexTest {
  protected:
    // Appends the words in order: record n holds words[n - 1].
    static void addWords(const std::vector<std::string>& words, std::int32_t firstId = 1) {
        OP_CLOSE(1, TABLE::WordList);
        std::int32_t id = firstId;
        for (const std::string& w : words) {
            WOR = WordListBuffer{};
            WOR.WORDID = id++;
            WOR.THEWORD = w;
            WOR.WORDCOUNT = 1;
            WordList.add();
            ASSERT_EQ(rt::errorCode(), 0) << rt::errorText();
        }
        OP_CLOSE(0, TABLE::WordList);
    }
    static void deleteWord(const std::string& w) {
        OP_CLOSE(1, TABLE::WordList);
        WOR = WordListBuffer{};
        WOR.THEWORD = w;
        WordList.get(WordListBuffer::by_theWord);
        ASSERT_EQ(rt::errorCode(), 0);
        WordList.erase();
        ASSERT_EQ(rt::errorCode(), 0);
        OP_CLOSE(0, TABLE::WordList);
    }
    // The word list's description, read with the table closed again.
    static bool describe(DatFileDesc& desc, rt::Queue<DatFieldQRow>& fields) {
        OP_CLOSE(1, TABLE::WordList);
        const bool ok = ReadDatHeader(WordList, fields, desc) == 1;
        OP_CLOSE(0, TABLE::WordList);
        return ok;
    }
    static int openHandles() {
        int n = 0;
        if (DIR* d = ::opendir("/proc/self/fd")) {
            while (::readdir(d)) ++n;
            ::closedir(d);
        }
        return n;
    }
};

}  // namespace wordindextest
