/*
 * Calls a registered reader directly, without the import process around it, and turns what it
 * leaves in the global staging tables into plain values a test can compare. read() opens a staging
 * session with ImportLock(1), lets readFile() write the bytes to SOURCE.DAT and call the reader
 * until it reports the end, closes the session with ImportLock(2) and gathers the rows with
 * collect(). readFile() needs an open session and does not make one, which lets
 * prefixesAndGarbage() send many files through a single session and compare record counts alone.
 * The request, counters and table buffers are globals, so reads cannot overlap.
 */
#pragma once
// What the tests of the online service's readers share: a file of ours read by a registered
// reader as the import process reads its type (raw window, one call a file, or text lines), in
// one staging session, and what it staged, copied to CCT and counted as skipped.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/import/import.h"
#include "library/tables/import_request.h"
#include "library/tables/tables.h"
#include "runtime/core/date.h"
#include "runtime/core/error.h"
#include "runtime/file/file.h"
#include "tests/fixtures/cis_gen.h"
#include "tests/library/import/import_support.h"

namespace cistest {

// One NewHR row. The strings are copies, since the record buffer they come from is overwritten by
// the next read.
struct Staged {
    std::string forum, section, subject, sender, senderName, receiver, receiverName, text, recipType;
    std::uint32_t internal = 0, number = 0, ref = 0;
    std::int32_t date = 0, time = 0;
    int sectionNumber = 0, mailType = 0;
};

struct Carbon {
    std::uint32_t mailId;
    std::string address, name, type;
};

// Which fields are filled depends on the kind of reader: `positions` and `refused` only by plain
// raw readers, `captureKind` only by capture readers. `calls` leaves out the opening call and
// stays 0 for a reader that takes the file in one call.
struct Outcome {
    std::vector<Staged> staged;
    std::vector<Carbon> carbons;
    std::uint32_t skipped = 0;
    int calls = 0;                  // work calls
    std::vector<double> positions;  // after each first-pass call
    bool refused = false;           // the first call said: not such a file
    std::uint8_t captureKind = 0;
};

// The bytes of a hand-written hex fixture of tests/fixtures/.
inline std::string HexFixture(const std::string& name) {
    // A fixture that cannot be opened is not reported here; FromHex then gets an empty text.
    std::ifstream in(std::string(QY_SOURCE_DIR) + "/tests/fixtures/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return fixtures::FromHex(text.str());
}

// Time of day in hundredths of a second, counted from 1: midnight is 1, and at(10, 20, 30) is
// 3600000 + 120000 + 3000 + 1 = 3723001.
inline std::int32_t at(int h, int m, int s = 0) { return h * 360000 + m * 6000 + s * 100 + 1; }

class CisReaderTest : public importtest::StagingTest {
  protected:
    void SetUp() override {
        StagingTest::SetUp();
        addDatabase(11, "GARDEN", 1, 1);
        addDatabase(12, "Closed Forum", 2, 1, 1);
        setCounter(500000);
        loadTargets();
        ImpMailMsg = 1;
        ImpForumMsg = 1;
        ImpNoMessages = 0;
        ImpReimport = 0;
        ImpTargetName = "GARDEN";
        ImpTargetKind = 1;
    }
    // The source file may still be open if a test broke off during a read, so both ways of opening
    // it are closed before the base class tears down.
    void TearDown() override {
        OP_CLOSE(4, TABLE::DOS);
        ASCFile.close();
        StagingTest::TearDown();
    }

    // Reads `bytes` as a file of `type`; for GoldenCompass `kind` is the request's (1 forum, 2 mail).
    Outcome read(const std::string& type, const std::string& bytes, std::uint8_t kind = 1) {
        EXPECT_EQ(UpdateForumCount(24), 1);
        std::uint32_t counter = 0;
        EXPECT_EQ(ImportLock(1, counter), 1);
        // Kept because `counter` itself is handed on to the reader; tests can compare the numbers
        // given to messages with this starting value.
        first_ = counter;
        Outcome o = readFile(type, bytes, kind, counter);
        EXPECT_EQ(ImportLock(2, counter), 1);
        collect(o);
        return o;
    }

    // Reads one file in the open staging session.
    Outcome readFile(const std::string& type, const std::string& bytes, std::uint8_t kind,
                     std::uint32_t& counter) {
        Outcome o;
        ImpFileType = type;
        const ReaderEntry* reader = qy::import::Reader(type);
        if (reader == nullptr) {
            ADD_FAILURE() << "no reader for " << type;
            return o;
        }
        std::ofstream(os("SOURCE.DAT"), std::ios::binary | std::ios::trunc) << bytes;
        // Cleared for each file, so that `skipped` belongs to this file even when several share a
        // session.
        ImportCounters = ImportCountersGroup{};
        // The most work calls a reader may need. The extra 10 leaves room for an empty file, which
        // still takes a call to report its end.
        const int bound = static_cast<int>(bytes.size()) + 10;
        if (reader->capture) {
            ASCFileName = sys("SOURCE.DAT");
            ASCFile.close();
            ASCFile.setName(sys("SOURCE.DAT"));
            ASCFile.open(rt::access::kReadOnlyDenyAll);
            EXPECT_EQ(rt::errorCode(), 0) << rt::errorText();
            std::uint8_t sub = 199;
            // The opening call, with 199 and kind 0, lets the reader find out which kind of
            // capture file it has. Kind 0 afterwards means none was recognised, and no work call
            // is made.
            reader->capture(sub, queue_, counter, 0);
            o.captureKind = reader->captureType();
            if (o.captureKind != 0) {
                // Finding the kind has already read lines, so the file goes back to its start
                // before the messages are read.
                ASCFile.set();
                // The loop allows one call more than the bound, so a reader that never ends leaves
                // with calls == bound + 1 and fails the check at the end.
                for (sub = 99; o.calls <= bound;) {
                    ++o.calls;
                    if (reader->capture(sub, queue_, counter, o.captureKind)) break;
                }
            }
            ASCFile.close();
        } else {
            // The name has to be set before the DOS table is opened, and InFileSize before the
            // reader's first call.
            FileTmpName = sys("SOURCE.DAT");
            EXPECT_TRUE(OP_CLOSE(1, TABLE::DOS)) << rt::errorText();
            InFileSize = static_cast<std::uint32_t>(bytes.size());
            DOSFile.set();
            double position = 0;
            std::uint8_t sub = 199;
            if (reader->oneMessage) {
                reader->oneMessage(queue_, counter);
            } else if (reader->rawWithKind) {
                reader->rawWithKind(sub, queue_, counter, kind, position);
                for (sub = 99; o.calls <= bound;) {
                    ++o.calls;
                    if (reader->rawWithKind(sub, queue_, counter, kind, position)) break;
                }
            } else {
                // Plain raw readers take two passes: 199 opens the file and returns true to refuse
                // it, 171 is repeated until the first pass is done, then 99 until the messages
                // are.
                o.refused = reader->raw(sub, queue_, counter, position);
                if (!o.refused) {
                    for (sub = 171; o.calls <= bound;) {
                        ++o.calls;
                        // Set again for each call, because the reader is handed the variable
                        // itself and may have changed it.
                        sub = 171;
                        const bool done = reader->raw(sub, queue_, counter, position);
                        o.positions.push_back(position);
                        if (done) break;
                    }
                    for (sub = 99; o.calls <= 2 * bound;) {
                        ++o.calls;
                        if (reader->raw(sub, queue_, counter, position)) break;
                    }
                }
            }
            OP_CLOSE(0, TABLE::DOS);
        }
        // Both passes together are held to one bound, although the second loop may run on to twice
        // that number.
        EXPECT_LE(o.calls, bound) << "the reader never reported the end";
        o.skipped = ImportCounters.skipped;
        return o;
    }

    // What the session staged.
    static void collect(Outcome& o) {
        NewHR.set();
        for (NewHR.next(); rt::errorCode() == 0; NewHR.next()) {
            Staged s;
            s.forum = NHR.FOR_DESCRIPTION.str();
            s.section = NHR.SEC_DESCRIPTION.str();
            s.sectionNumber = NHR.SECTIONNUMBER;
            s.subject = NHR.HEADING.str();
            s.sender = NHR.S_CISADRESS.str();
            s.senderName = NHR.S_NAME.str();
            s.receiver = NHR.R_CISADRESS.str();
            s.receiverName = NHR.R_NAME.str();
            s.text = NHR.MSGTEXT.str();
            s.internal = NHR.INTERNAL;
            s.number = NHR.MSGNUMBER;
            s.ref = NHR.REFNUMBER;
            s.date = NHR.DATE;
            s.time = NHR.TIME;
            s.mailType = NHR.MAILTYPE;
            s.recipType = NHR.RECIPTYPE.str();
            o.staged.push_back(s);
        }
        CCTFile.set();
        for (CCTFile.next(); rt::errorCode() == 0; CCTFile.next())
            o.carbons.push_back({CCT.MAILID, CCT.R_CISADRESS.str(), CCT.R_NAME.str(), CCT.RECIPTYPE.str()});
        // Both loops above end on the error that marks the end of a table; it is cleared so that a
        // later errorCode() check does not see it.
        OP_CLOSE(4, TABLE::NewHR, TABLE::CCT, TABLE::TempID, TABLE::SaveFile);
        rt::clearError();
    }

    // Every prefix of `file` (every `step` bytes, the whole file included) and garbage of its size:
    // each read ends, stages no more than the whole file does, and what a prefix holds whole it
    // stages (`wholeAt(n)`: how many messages a prefix of n bytes holds whole).
    template <class WholeAt>
    void prefixesAndGarbage(const std::string& type, const std::string& file, std::size_t step,
                            WholeAt wholeAt, std::uint8_t kind = 1) {
        std::vector<std::string> files;
        for (std::size_t n = 0; n < file.size(); n += step) files.push_back(file.substr(0, n));
        files.push_back(file);
        std::string noise(file.size(), '\0');
        // A fixed seed gives the same noise in every run, so a failure can be repeated. The byte
        // is taken from bit 16 up because the low bits of such a generator repeat after short
        // periods.
        std::uint32_t seed = 99;
        for (char& c : noise) {
            seed = seed * 1103515245 + 12345;
            c = static_cast<char>(seed >> 16);
        }
        files.push_back(noise);
        // Real first bytes followed by noise take a reader that tests only the start of a file on
        // into the garbage. The min() keeps substr() from throwing when the file is shorter than
        // 10 bytes.
        files.push_back(file.substr(0, std::min<std::size_t>(10, file.size())) +
                        noise.substr(std::min<std::size_t>(10, file.size())));
        files.push_back(std::string(file.size(), '\x1A'));
        EXPECT_EQ(UpdateForumCount(24), 1);
        std::uint32_t counter = 0;
        EXPECT_EQ(ImportLock(1, counter), 1);
        std::vector<long> staged;
        for (const std::string& f : files) {
            // The staging table grows through the whole session, so each file's share is the
            // difference in its record count.
            const long before = NewHR.records();
            readFile(type, f, kind, counter);
            staged.push_back(NewHR.records() - before);
        }
        EXPECT_EQ(ImportLock(2, counter), 1);
        OP_CLOSE(4, TABLE::NewHR, TABLE::CCT, TABLE::TempID, TABLE::SaveFile);
        rt::clearError();
        // The whole file lies before the three garbage files, fourth from the end. For 25 bytes
        // and step 10 the list is the prefixes 0, 10 and 20, the whole file at index 3, then the
        // garbage: 7 - 4 = 3. The loop below stops short of that index, so garbage is only
        // required to end, not to stage a certain number.
        const long all = staged[files.size() - 4];
        for (std::size_t k = 0; k + 4 < files.size(); ++k) {
            SCOPED_TRACE(files[k].size());
            EXPECT_LE(staged[k], all);
            EXPECT_GE(staged[k], static_cast<long>(wholeAt(files[k].size())));
        }
    }

    std::uint32_t first_ = 0;  // the counter's value at the read's start
};

}  // namespace cistest
