#pragma once
// What the tests of the news and mail client readers share: each file read as the import reads
// its raw files (a Eudora mailbox with its table of contents beside it), all in one staging
// session, and what each staged or counted as skipped.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "library/import/import.h"
#include "library/tables/import_request.h"
#include "library/tables/record_io.h"
#include "library/tables/tables.h"
#include "runtime/core/error.h"
#include "tests/fixtures/news_gen.h"
#include "tests/library/import/import_support.h"

namespace newstest {

struct Staged {
    std::string subject, sender, senderName, receiver, receiverName, text, forum, section, recipType;
    std::uint32_t internal = 0, number = 0, ref = 0;
    std::int32_t date = 0, time = 0;
    int sectionNumber = 0, mailType = 0;
};

struct Outcome {
    std::vector<Staged> staged;
    std::uint32_t skipped = 0;
    int calls = 0;
    double position = 0;
    std::vector<std::string> subjects() const {
        std::vector<std::string> s;
        for (const Staged& m : staged) s.push_back(m.subject);
        return s;
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> s;
        for (const Staged& m : staged) s.push_back(m.text);
        return s;
    }
};

// A file to read, and for a Eudora mailbox the table of contents beside it.
struct Input {
    Input(std::string b) : bytes(std::move(b)) {}
    Input(std::string b, std::string t) : bytes(std::move(b)), withToc(true), toc(std::move(t)) {}
    std::string bytes;
    bool withToc = false;
    std::string toc;
};

// "\n" line ends made CR LF.
inline std::string crlf(const std::string& lf) {
    std::string out;
    for (char c : lf) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// The text a generated body is staged with: its lines joined, without line ends at either end.
inline std::string textOf(const std::vector<std::string>& body) {
    std::string text = fixtures::JoinLines(body, "\r\n");
    const std::size_t from = text.find_first_not_of("\r\n");
    if (from == std::string::npos) return {};
    return text.substr(from, text.find_last_not_of("\r\n") - from + 1);
}

// The subject is one of `whole` or, cut by a file's end (a CR left of its line end), the start of one.
inline bool subjectOf(std::string subject, const std::vector<std::string>& whole) {
    if (subject.ends_with('\r')) subject.pop_back();
    for (const std::string& s : whole)
        if (s.starts_with(subject)) return true;
    return false;
}

class ReaderTest : public importtest::StagingTest {
  protected:
    void SetUp() override {
        StagingTest::SetUp();
        setCounter(500000);
        ImpMailMsg = 1;
        ImpForumMsg = 1;
        ImpNewsMsg = 1;
        ImpNoMessages = 0;
        ImpReimport = 0;
    }
    void TearDown() override {
        OP_CLOSE(4, TABLE::DOS);
        StagingTest::TearDown();
    }

    std::vector<Outcome> runAll(const std::vector<Input>& files, const char* type) {
        ImpFileType = type;
        std::vector<Outcome> out(files.size());
        std::vector<long> counts(files.size());
        EXPECT_EQ(UpdateForumCount(24), 1);
        std::uint32_t counter = 0;
        EXPECT_EQ(ImportLock(1, counter), 1);
        const ReaderEntry* reader = qy::import::Reader(type);
        if (reader == nullptr || !reader->raw) {
            ADD_FAILURE() << "no reader for " << type;
            return out;
        }
        for (std::size_t f = 0; f < files.size(); ++f) {
            const Input& in = files[f];
            Outcome& o = out[f];
            std::ofstream(os("SOURCE.MBX"), std::ios::binary | std::ios::trunc) << in.bytes;
            std::filesystem::remove(os("SOURCE.TOC"));
            if (in.withToc) std::ofstream(os("SOURCE.TOC"), std::ios::binary | std::ios::trunc) << in.toc;
            FileTmpName = sys("SOURCE.MBX");
            EXPECT_TRUE(OP_CLOSE(1, TABLE::DOS)) << rt::errorText();
            InFileSize = static_cast<std::uint32_t>(in.bytes.size());
            ImportCounters = ImportCountersGroup{};
            const long before = NewHR.records();
            std::uint8_t sub = 199;
            reader->raw(sub, queue_, counter, o.position);
            // Every call but the last stages a message; a file of n bytes has fewer than n.
            for (sub = 99; o.calls <= static_cast<int>(in.bytes.size()) + 1; ++o.calls) {
                const bool done = reader->raw(sub, queue_, counter, o.position);
                EXPECT_EQ(sub, 99);
                if (done) break;
            }
            EXPECT_LE(o.calls, static_cast<int>(in.bytes.size()) + 1) << "the reader never reported the end";
            counts[f] = NewHR.records() - before;
            o.skipped = ImportCounters.skipped;
            OP_CLOSE(0, TABLE::DOS);
        }
        EXPECT_EQ(ImportLock(2, counter), 1);
        ids_.clear();
        TempID.set();
        for (TempID.next(); rt::errorCode() == 0; TempID.next()) ids_[TID.MSGNUMBER] = TID.IDSTRING.str();
        NewHR.set();
        std::size_t f = 0;
        for (NewHR.next(); rt::errorCode() == 0; NewHR.next()) {
            while (f < files.size() && static_cast<long>(out[f].staged.size()) == counts[f]) ++f;
            if (f == files.size()) {
                ADD_FAILURE() << "more staged records than counted";
                break;
            }
            Staged s;
            s.subject = NHR.HEADING.str();
            s.sender = NHR.S_CISADRESS.str();
            s.senderName = NHR.S_NAME.str();
            s.receiver = NHR.R_CISADRESS.str();
            s.receiverName = NHR.R_NAME.str();
            s.text = NHR.MSGTEXT.str();
            s.forum = NHR.FOR_DESCRIPTION.str();
            s.section = NHR.SEC_DESCRIPTION.str();
            s.sectionNumber = NHR.SECTIONNUMBER;
            s.internal = NHR.INTERNAL;
            s.number = NHR.MSGNUMBER;
            s.ref = NHR.REFNUMBER;
            s.date = NHR.DATE;
            s.time = NHR.TIME;
            s.mailType = NHR.MAILTYPE;
            s.recipType = NHR.RECIPTYPE.str();
            out[f].staged.push_back(s);
        }
        OP_CLOSE(4, TABLE::NewHR, TABLE::CCT, TABLE::TempID, TABLE::SaveFile);
        rt::clearError();
        return out;
    }
    std::vector<Outcome> runAll(const std::vector<std::string>& files, const char* type) {
        std::vector<Input> in;
        for (const std::string& f : files) in.emplace_back(f);
        return runAll(in, type);
    }
    // The message ids the last run numbered, by number.
    std::map<std::uint32_t, std::string> ids_;

    Outcome run(const std::string& bytes, const char* type) {
        return runAll(std::vector<std::string>{bytes}, type)[0];
    }

    // Every prefix of `file` (`step` bytes apart) and garbage of its size read without a hang;
    // each prefix stages no more than the whole file, and only messages the whole file has.
    void expectPrefixesAndGarbage(const Input& whole, const char* type, std::size_t step = 1) {
        const Outcome all = runAll(std::vector<Input>{whole}, type)[0];
        const std::string& file = whole.bytes;
        std::vector<Input> inputs;
        for (std::size_t n = 0; n < file.size(); n += step)
            inputs.push_back(whole.withToc ? Input(file.substr(0, n), whole.toc) : Input(file.substr(0, n)));
        std::uint32_t seed = 777;
        for (int k = 0; k < 4; ++k) {
            std::string noise;
            for (std::size_t i = 0; i < file.size(); ++i) {
                seed = seed * 1103515245 + 12345;
                // Now and then the bytes the formats give meaning to.
                const char c = static_cast<char>(seed >> 16);
                noise += (seed >> 8) % 7 == 0 ? "\n=F\xBC\xFF\r<:"[(seed >> 4) % 8] : c;
            }
            inputs.push_back(k % 2 == 1 ? Input(noise, noise.substr(0, noise.size() / 2)) : Input(noise));
        }
        const std::vector<Outcome> outcomes = runAll(inputs, type);
        const std::vector<std::string> subjects = all.subjects();
        std::size_t grown = 0;
        for (std::size_t i = 0; i + 4 < outcomes.size(); ++i) {
            SCOPED_TRACE("prefix of " + std::to_string(inputs[i].bytes.size()) + " bytes");
            const Outcome& o = outcomes[i];
            ASSERT_LE(o.staged.size(), all.staged.size());
            for (const Staged& m : o.staged) EXPECT_TRUE(subjectOf(m.subject, subjects)) << m.subject;
            // What is whole in a prefix is the messages before the last one it reaches.
            EXPECT_GE(o.staged.size() + 1, grown) << "a longer prefix lost a message";
            grown = std::max(grown, o.staged.size());
        }
        EXPECT_GE(grown + 1, all.staged.size());
    }
};

}  // namespace newstest
