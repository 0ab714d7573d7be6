#pragma once
// What the import process tests share: a reader plugged into a file type for the test (it stages
// the lines "forum;number" of its file, a few per call), a stand-in for the Import Wizard that
// logs what the import posts to it, and input files in the scratch directory.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "library/import/import.h"
#include "library/import/import_run.h"
#include "library/tables/import_request.h"
#include "library/tables/record_io.h"
#include "library/tables/tables.h"
#include "runtime/core/thread.h"
#include "runtime/headless/headless.h"
#include "runtime/ui/events.h"
#include "tests/library/import/import_support.h"
#include "tests/support/tool_window.h"

namespace importtest {

// Puts a reader in a type's place for the life of the object.
class PluggedReader {
  public:
    PluggedReader(std::string type, ReaderEntry entry)
        : type_(std::move(type)), before_(qy::import::PlugReader(type_, std::move(entry))) {}
    ~PluggedReader() { qy::import::PlugReader(type_, std::move(before_)); }
    PluggedReader(const PluggedReader&) = delete;
    PluggedReader& operator=(const PluggedReader&) = delete;

  private:
    std::string type_;
    ReaderEntry before_;
};

// Stages one forum message of the line "forum;number" as a reader does: passed over (and counted)
// in a database closed to imports, in a request that only makes databases, and when imported
// before unless the request re-imports.
inline void stageLine(const std::string& line, ImportDbQueue& queue) {
    const std::size_t semi = line.find(';');
    const std::string forum = line.substr(0, semi);
    const auto number = static_cast<std::uint32_t>(std::stoul(line.substr(semi + 1)));
    NHR = NewHRBuffer{};
    std::uint8_t kind = 1, allowed = 0;
    if (!FindOrAddForum(5, forum, queue, NHR.INTERNAL, kind, allowed)) return;
    if (!allowed || ImpNoMessages == 2 || (ImpReimport == 0 && InSaveFile(NHR.INTERNAL, number))) {
        ++ImportCounters.skipped;
        return;
    }
    NHR.MSGNUMBER = number;
    NHR.FOR_DESCRIPTION = forum;
    NHR.SECTIONNUMBER = 1;
    NHR.SEC_DESCRIPTION = "General";
    NHR.HEADING = "Message " + line.substr(semi + 1);
    NHR.DATE = 80000;
    UppDat(NewHR, 4, 7);
}

// The multi-message raw reader of the tests: the lines of its file, `perCall` per work call.
struct LineReader {
    int perCall = 2;
    std::vector<std::string> lines;
    std::size_t next = 0;
    double consumed = 0;
    int files = 0;  // initialise calls

    bool call(std::uint8_t& subState, ImportDbQueue& queue, double& position) {
        if (subState == 199) {
            ++files;
            lines.clear();
            next = 0;
            consumed = 0;
            std::uint16_t windowPos = 0;
            std::int32_t inputPos = 0;
            if (qy::import::StartInWindow(windowPos, inputPos)) {
                const std::string text(InWindow.data(), std::min<std::size_t>(InFileSize, InWindow.size()));
                std::size_t from = 0;
                while (from < text.size()) {
                    std::size_t end = text.find('\n', from);
                    if (end == std::string::npos) end = text.size();
                    lines.push_back(text.substr(from, end - from));
                    from = end + 1;
                }
            }
            position = 0;
            return false;
        }
        for (int i = 0; i < perCall && next < lines.size(); ++i) {
            if (!lines[next].empty()) stageLine(lines[next], queue);
            consumed += static_cast<double>(lines[next].size() + 1);
            ++next;
        }
        position = consumed;
        return next >= lines.size();
    }

    ReaderEntry entry() {
        ReaderEntry e;
        e.raw = [this](std::uint8_t& s, ImportDbQueue& q, std::uint32_t&, double& p) {
            return call(s, q, p);
        };
        return e;
    }
};

// A reader that never reaches the end of its file: the run stays in conversion.
inline ReaderEntry endlessReader() {
    ReaderEntry e;
    e.raw = [](std::uint8_t&, ImportDbQueue&, std::uint32_t&, double& position) {
        position += 1;
        return false;
    };
    return e;
}

// What the stand-in wizard received.
struct WizardLog {
    std::mutex guard;
    std::vector<int> events;
    std::vector<int> read() {
        std::lock_guard lock(guard);
        return events;
    }
    bool received(int event) {
        const std::vector<int> all = read();
        return std::find(all.begin(), all.end(), event) != all.end();
    }
};

// The Import Wizard's place in the thread registry: logs the import's events; closes on request.
inline int startWizard(WizardLog& log) {
    return testsupport::startToolWindow({
        .name = "ImportMeny",
        .group = "ImportGroup",
        .onEvent =
            [&log] {
                const int event = rt::EVENT();
                if (event == rt::event::CloseWindow || event >= rt::event::User) {
                    std::lock_guard lock(log.guard);
                    log.events.push_back(event);
                }
            },
    });
}

// The stand-in for the life of the object: it is closed and gone before its log goes.
class Wizard {
  public:
    Wizard() : thread_(startWizard(log)) { EXPECT_TRUE(rt::headless::waitIdle(thread_)); }
    ~Wizard() {
        rt::requestClose(thread_);
        rt::headless::waitFor([this] { return !rt::threadRunning(thread_); });
    }
    Wizard(const Wizard&) = delete;
    Wizard& operator=(const Wizard&) = delete;
    bool received(int event) {
        return rt::headless::waitFor([&] { return log.received(event); });
    }
    WizardLog log;

  private:
    int thread_;
};

class ImportRunSetup : public ImportTest {
  protected:
    void SetUp() override {
        ImportTest::SetUp();
        addDatabase(11, "CIS:GARDEN", 1, 1);
        addDatabase(12, "Closed Forum", 2, 1, 1);
        makeDir("data/F1");
        makeDir("data/F2");
        makeDir("in");
        setCounter(300000);
        ImpFileType = "VirtualAccess";
        ImpSelMethod = 2;
        ImpPath = sys("in");
        ImpForumMsg = 1;
        ImpMailMsg = 1;
        ImpNewsMsg = 1;
    }

    void writeInput(const std::string& name, const std::vector<std::string>& lines) const {
        std::ofstream out(os("in/" + name), std::ios::binary);
        for (const std::string& l : lines) out << l << '\n';
    }
    // The names as the wizard lists them, separated by ";".
    static void chooseFiles(const std::string& names) { ImpFileNames = names; }
};

}  // namespace importtest
