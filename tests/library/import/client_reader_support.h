#pragma once
// What the tests of the mail and news client readers share: files read as the import reads its
// raw files, one staging session for a batch of them, and what each file staged and skipped.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "library/import/import.h"
#include "library/tables/import_request.h"
#include "library/tables/record_io.h"
#include "library/tables/tables.h"
#include "runtime/core/date.h"
#include "tests/fixtures/mail_gen.h"
#include "tests/library/import/import_support.h"
#include "tests/support/corpus.h"

namespace importtest {

struct StagedRecord {
    std::string subject, sender, senderName, receiver, receiverName, text;
    std::string group, section;          // FOR_DESCRIPTION, SEC_DESCRIPTION
    std::string messageId, referenceId;  // a newsgroup message's TempID rows
    std::uint32_t internal = 0, number = 0, ref = 0;
    std::int32_t date = 0, time = 0;
    int mailType = 0, sectionNumber = 0;
    std::string recipType;
};

struct ReadOutcome {
    std::vector<StagedRecord> staged;
    std::uint32_t skipped = 0;
    int calls = 0;
    double position = 0;
};

// "\n" line ends as written, or each made CR LF.
inline std::string withCrLf(const std::string& lf, bool crlf = true) {
    if (!crlf) return lf;
    std::string out;
    for (char c : lf) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The shared corpus's two news articles one after the other, `between` the bytes that part them;
// empty without a corpus.
inline std::string innArticles(const std::string& between) {
    const std::filesystem::path dir = testsupport::corpusDir("usenet");
    if (dir.empty()) return {};
    return readFile(dir / "inn-article-1") + between + readFile(dir / "inn-article-3");
}

// A file of a reader's table of cases and what it stages and skips.
struct ReadCase {
    const char* name;
    std::string file;
    std::vector<std::string> subjects, texts;
    std::uint32_t skipped = 0;
};

class ClientReaderTest : public StagingTest {
  protected:
    void SetUp() override {
        StagingTest::SetUp();
        setCounter(500000);
        loadTargets();
        ImpMailMsg = 1;
        ImpNewsMsg = 1;
        ImpNoMessages = 0;
    }
    void TearDown() override {
        OP_CLOSE(4, TABLE::DOS);
        StagingTest::TearDown();
    }

    // Reads each file through the reader of `type` in one staging session; the staged records, in
    // the order they were appended, go to the file that appended them.
    std::vector<ReadOutcome> runAll(const std::vector<std::string>& files, const char* type) {
        std::vector<ReadOutcome> out(files.size());
        std::vector<long> appended(files.size());
        ImpFileType = type;
        EXPECT_EQ(UpdateForumCount(24), 1);
        std::uint32_t counter = 0;
        EXPECT_EQ(ImportLock(1, counter), 1);
        const ReaderEntry* reader = qy::import::Reader(type);
        if (reader == nullptr || !reader->raw) {
            ADD_FAILURE() << "no reader for " << type;
            return out;
        }
        for (std::size_t f = 0; f < files.size(); ++f) {
            const std::string& bytes = files[f];
            ReadOutcome& o = out[f];
            std::ofstream(os("SOURCE.IN"), std::ios::binary | std::ios::trunc) << bytes;
            FileTmpName = sys("SOURCE.IN");
            EXPECT_TRUE(OP_CLOSE(1, TABLE::DOS)) << rt::errorText();
            InFileSize = static_cast<std::uint32_t>(bytes.size());
            ImportCounters = ImportCountersGroup{};
            std::uint8_t sub = 199;
            reader->raw(sub, queue_, counter, o.position);
            // Every call moves on; a file of n bytes has fewer than n messages.
            for (sub = 99; o.calls <= static_cast<int>(bytes.size()) + 1; ++o.calls) {
                const double before = o.position;
                const bool done = reader->raw(sub, queue_, counter, o.position);
                EXPECT_EQ(sub, 99);
                if (done) break;
                EXPECT_GT(o.position, before) << "a call that moved nothing";
            }
            EXPECT_LE(o.calls, static_cast<int>(bytes.size()) + 1) << "the reader never reported the end";
            o.skipped = ImportCounters.skipped;
            appended[f] = NewHR.records();
            OP_CLOSE(0, TABLE::DOS);
        }
        EXPECT_EQ(ImportLock(2, counter), 1);
        std::map<std::uint32_t, std::string> ids;
        TempID.set();
        for (TempID.next(); rt::errorCode() == 0; TempID.next()) ids[TID.MSGNUMBER] = TID.IDSTRING.str();
        std::size_t file = 0;
        long seen = 0;
        NewHR.set();
        for (NewHR.next(); rt::errorCode() == 0; NewHR.next()) {
            StagedRecord s;
            s.subject = NHR.HEADING.str();
            s.sender = NHR.S_CISADRESS.str();
            s.senderName = NHR.S_NAME.str();
            s.receiver = NHR.R_CISADRESS.str();
            s.receiverName = NHR.R_NAME.str();
            s.text = NHR.MSGTEXT.str();
            s.group = NHR.FOR_DESCRIPTION.str();
            s.section = NHR.SEC_DESCRIPTION.str();
            s.sectionNumber = NHR.SECTIONNUMBER;
            s.internal = NHR.INTERNAL;
            s.number = NHR.MSGNUMBER;
            s.ref = NHR.REFNUMBER;
            s.date = NHR.DATE;
            s.time = NHR.TIME;
            s.mailType = NHR.MAILTYPE;
            s.recipType = NHR.RECIPTYPE.str();
            if (s.recipType.empty()) {
                s.messageId = ids.count(s.number) ? ids[s.number] : "";
                s.referenceId = ids.count(s.ref) ? ids[s.ref] : "";
            }
            while (file < files.size() && appended[file] <= seen) ++file;
            ++seen;
            if (file == files.size()) {
                ADD_FAILURE() << "more records than the files appended";
                break;
            }
            out[file].staged.push_back(s);
        }
        OP_CLOSE(4, TABLE::NewHR, TABLE::CCT, TABLE::TempID, TABLE::SaveFile);
        rt::clearError();
        return out;
    }
    ReadOutcome run(const std::string& bytes, const char* type) { return runAll({bytes}, type)[0]; }

    static std::vector<std::string> subjects(const ReadOutcome& r) {
        std::vector<std::string> s;
        for (const StagedRecord& m : r.staged) s.push_back(m.subject);
        return s;
    }
    static std::vector<std::string> texts(const ReadOutcome& r) {
        std::vector<std::string> s;
        for (const StagedRecord& m : r.staged) s.push_back(m.text);
        return s;
    }

    // Reads the cases' files (with `crlfToo` each also with CR LF line ends) as `type`: their
    // subjects, texts and skipped messages, and every file read to its end.
    void expectCases(const std::vector<ReadCase>& cases, const char* type, bool crlfToo = false) {
        std::vector<std::string> files;
        for (bool crlf : {false, true})
            for (const ReadCase& c : cases)
                if (!crlf || crlfToo) files.push_back(withCrLf(c.file, crlf));
        const std::vector<ReadOutcome> outcomes = runAll(files, type);
        for (std::size_t k = 0; k < files.size(); ++k) {
            const ReadCase& c = cases[k % cases.size()];
            SCOPED_TRACE(std::string(type) + ": " + c.name + (k >= cases.size() ? " (CR LF)" : ""));
            EXPECT_EQ(subjects(outcomes[k]), c.subjects);
            EXPECT_EQ(texts(outcomes[k]), c.texts);
            EXPECT_EQ(outcomes[k].skipped, c.skipped);
            EXPECT_EQ(outcomes[k].position, std::max<double>(1, static_cast<double>(files[k].size())));
        }
    }

    // What the Unix mailbox reader stages for the mails, written as an mbox without quoting.
    std::vector<StagedRecord> mboxReading(const std::vector<fixtures::GeneratedMail>& mails) {
        std::string mbox;
        for (const fixtures::GeneratedMail& m : mails) mbox += m.separator + "\n" + m.bytes + "\n";
        return run(mbox, "Unix Mail").staged;
    }
    static void expectSameMails(const ReadOutcome& r, const std::vector<StagedRecord>& expected) {
        EXPECT_EQ(r.skipped, 0u);
        ASSERT_EQ(r.staged.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(i);
            const StagedRecord &m = r.staged[i], &e = expected[i];
            EXPECT_EQ(m.subject, e.subject);
            EXPECT_EQ(m.sender, e.sender);
            EXPECT_EQ(m.receiver, e.receiver);
            EXPECT_EQ(m.date, e.date);
            EXPECT_EQ(m.time, e.time);
            EXPECT_EQ(m.mailType, e.mailType);
            EXPECT_EQ(m.text, e.text);
        }
    }

    // The articles made of generated mails carry what the mails' own reading gives, in their
    // newsgroups.
    static void expectSameArticles(const ReadOutcome& r, const std::vector<StagedRecord>& mails,
                                   const std::vector<std::string>& groups) {
        EXPECT_EQ(r.skipped, 0u);
        ASSERT_EQ(r.staged.size(), mails.size());
        for (std::size_t i = 0; i < mails.size(); ++i) {
            SCOPED_TRACE(i);
            const StagedRecord &m = r.staged[i], &e = mails[i];
            EXPECT_EQ(m.group, groups[i]);
            EXPECT_EQ(m.section, groups[i].substr(0, 30));
            EXPECT_EQ(m.sectionNumber, 1);
            EXPECT_EQ(m.subject, e.subject);
            EXPECT_EQ(m.sender, e.sender);
            EXPECT_EQ(m.date, e.date);
            EXPECT_EQ(m.time, e.time);
            EXPECT_EQ(m.text, e.text);
            EXPECT_FALSE(m.messageId.empty());
        }
    }

    // What the corpus's two articles stage: the cross-posted second goes to its first group.
    static void expectInnArticles(const ReadOutcome& r) {
        ASSERT_EQ(r.staged.size(), 2u);
        EXPECT_EQ(r.skipped, 0u);
        EXPECT_EQ(r.staged[0].group, "example.test");
        EXPECT_EQ(r.staged[0].subject, "Test article");
        EXPECT_EQ(r.staged[0].sender, "user@example.com");
        EXPECT_EQ(r.staged[0].messageId, "<example-1@example.com>");
        EXPECT_EQ(r.staged[0].date, rt::DATE(3, 6, 2004));
        EXPECT_EQ(r.staged[0].text, "This is a test message to example.test in native format.");
        EXPECT_EQ(r.staged[1].group, "example.test");
        EXPECT_EQ(r.staged[1].subject, "Test article #3 with a |\t| tab");
        EXPECT_EQ(r.staged[1].messageId, "<example-3@example.com>");
        EXPECT_EQ(r.staged[1].text, "This is an example crossposted message.");
    }

    // Every prefix of `file`, and garbage bytes of its size, read to their ends: no more messages
    // than the whole file has, and from `wholeAt` bytes on the first message whole.
    void expectPrefixesEndWell(const std::string& file, const char* type, std::size_t messages,
                               std::size_t wholeAt, const std::string& firstSubject) {
        std::vector<std::string> inputs;
        for (std::size_t n = 0; n <= file.size(); ++n) inputs.push_back(file.substr(0, n));
        std::uint32_t seed = 2024;
        std::string noise;
        for (std::size_t i = 0; i < file.size(); ++i) {
            seed = seed * 1103515245 + 12345;
            noise += static_cast<char>(seed >> 16);
        }
        inputs.push_back(noise);
        const std::vector<ReadOutcome> outcomes = runAll(inputs, type);
        for (std::size_t n = 0; n <= file.size(); ++n) {
            SCOPED_TRACE("prefix of " + std::to_string(n) + " bytes");
            const ReadOutcome& r = outcomes[n];
            ASSERT_LE(r.staged.size() + r.skipped, messages);
            if (n >= wholeAt) {
                ASSERT_GE(r.staged.size(), 1u);
                EXPECT_EQ(r.staged[0].subject, firstSubject);
            }
            if (n == file.size()) {
                EXPECT_EQ(r.staged.size(), messages);
            }
        }
        EXPECT_LE(outcomes.back().staged.size() + outcomes.back().skipped, file.size());
    }
};

}  // namespace importtest
