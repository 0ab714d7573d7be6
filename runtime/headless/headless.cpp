// The headless backend: records what the procedures ask and answers from the test's script or
// with the default.

#include "runtime/headless/headless.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "runtime/ui/report.h"

namespace rt::headless {
namespace {

// Answers the runtime's questions without a screen. A test queues answers by kind; when a
// procedure asks, the backend takes the front of the matching queue or falls back to a default,
// records the request and completes the reply. The queues, the records and the clipboard text
// share one state object behind one mutex, while window and control notices raise a counter and
// wake whoever waits on the condition variable. The mutex is not recursive, so a method has to
// leave its locked block before it calls noticed().
struct State {
    std::mutex mutex;
    std::condition_variable changed;
    unsigned long changes = 0;

    std::deque<int> boxAnswers;
    std::deque<int> popupAnswers;
    std::deque<std::optional<long>> colorAnswers;
    std::deque<std::optional<FontChoice>> fontAnswers;
    std::deque<bool> printerAnswers;

    std::vector<ShownMessageBox> boxes;
    std::vector<ShownPopup> popups;
    std::vector<ColorRequest> colorDialogs;
    std::vector<FontRequest> fontDialogs;
    std::vector<std::string> printerDialogs;
    std::vector<PrintedReport> reports;
    std::vector<int> beeps;
    std::vector<std::string> helpTopics;
    std::string clipboard;
};

State& state() {
    static State* s = new State;  // outlives every thread
    return *s;
}

// The caller holds the mutex. An empty result means nothing was scripted. For the colour and font
// queues T is itself an optional, so a queued nullopt comes back inside a filled outer optional
// and is used up like any other answer.
template <class T>
std::optional<T> takeFront(std::deque<T>& q) {
    if (q.empty()) return std::nullopt;
    T v = std::move(q.front());
    q.pop_front();
    return v;
}

class Headless final : public Backend {
  public:
    void windowOpened(WindowId) override { noticed(); }
    void windowClosed(WindowId) override { noticed(); }
    void controlCreated(WindowId, int) override { noticed(); }
    void controlDestroyed(WindowId, int) override { noticed(); }
    void propertyChanged(WindowId, int, int, int) override { noticed(); }

    // The box is recorded with its final answer before the reply completes, so a test that runs on
    // after the reply finds it in messageBoxes().
    void messageBox(const MessageBoxRequest& request, std::shared_ptr<Reply<int>> reply) override {
        // The scripted entry leaves the queue even when it does not fit. With buttons 6 (2 and 4),
        // a queued 4 gives 6 & 4 = 4 and is pressed; a queued 8 gives 0, is dropped, and the
        // default button stands.
        int answer = request.defaultButton;
        {
            std::lock_guard lock(state().mutex);
            // A scripted button the box does not have cannot be pressed: the default answers.
            if (auto a = takeFront(state().boxAnswers); a && (request.buttons & *a)) answer = *a;
            state().boxes.push_back({request, answer});
        }
        noticed();
        reply->answer(answer);
    }

    void popup(const PopupRequest& request, std::shared_ptr<Reply<int>> reply) override {
        int answer = 0;
        {
            std::lock_guard lock(state().mutex);
            answer = takeFront(state().popupAnswers).value_or(0);
            state().popups.push_back({request, answer});
        }
        noticed();
        reply->answer(answer);
    }

    void colorDialog(const ColorRequest& request,
                     std::shared_ptr<Reply<std::optional<long>>> reply) override {
        std::optional<long> answer;
        {
            std::lock_guard lock(state().mutex);
            // value_or takes off the outer optional: an empty queue and a queued nullopt both end
            // as nullopt, the dismissed dialog.
            answer = takeFront(state().colorAnswers).value_or(std::nullopt);
            state().colorDialogs.push_back(request);
        }
        // Unlike the message box and the popup, this dialog raises no notice, and neither do the
        // font and printer ones. A waiter learns of them by its timed recheck.
        reply->answer(answer);
    }

    void fontDialog(const FontRequest& request,
                    std::shared_ptr<Reply<std::optional<FontChoice>>> reply) override {
        std::optional<FontChoice> answer;
        {
            std::lock_guard lock(state().mutex);
            answer = takeFront(state().fontAnswers).value_or(std::nullopt);
            state().fontDialogs.push_back(request);
        }
        reply->answer(answer);
    }

    void printerDialog(std::string_view title, std::shared_ptr<Reply<bool>> reply) override {
        bool answer = false;
        {
            std::lock_guard lock(state().mutex);
            answer = takeFront(state().printerAnswers).value_or(false);
            state().printerDialogs.emplace_back(title);
        }
        reply->answer(answer);
    }

    void printReport(const ReportDocument& document, std::string_view pdfFile,
                     std::shared_ptr<Reply<bool>> reply) override {
        {
            std::lock_guard lock(state().mutex);
            // The pages are rendered to text during the call, so the record does not depend on the
            // document afterwards.
            state().reports.push_back({document.title, std::string(pdfFile), textPages(document)});
        }
        reply->answer(true);
    }

    void clipboardText(std::shared_ptr<Reply<std::string>> reply) override {
        std::string text;
        {
            std::lock_guard lock(state().mutex);
            text = state().clipboard;
        }
        reply->answer(std::move(text));
    }

    void setClipboardText(std::string_view text) override {
        std::lock_guard lock(state().mutex);
        state().clipboard = text;
    }

    void beep(int sound) override {
        std::lock_guard lock(state().mutex);
        state().beeps.push_back(sound);
    }

    void showHelp(std::string_view topic) override {
        std::lock_guard lock(state().mutex);
        state().helpTopics.emplace_back(topic);
    }

  private:
    // Counts under the mutex and wakes after releasing it, so a woken waiter does not run into a
    // lock still held here. The counter carries the news, not the wake-up: a change that falls
    // between changes() and waitForChange() still shows as a different number.
    static void noticed() {
        {
            std::lock_guard lock(state().mutex);
            ++state().changes;
        }
        state().changed.notify_all();
    }
};

// The argument is a reference to the live vector; its elements are first read here, once the lock
// is held, and the caller gets a copy of its own.
template <class T>
std::vector<T> copyOf(const std::vector<T>& v) {
    std::lock_guard lock(state().mutex);
    return v;
}

}  // namespace

void answerMessageBox(int button) {
    std::lock_guard lock(state().mutex);
    state().boxAnswers.push_back(button);
}

void answerPopup(int choice) {
    std::lock_guard lock(state().mutex);
    state().popupAnswers.push_back(choice);
}

void answerColorDialog(std::optional<long> colour) {
    std::lock_guard lock(state().mutex);
    state().colorAnswers.push_back(colour);
}

void answerFontDialog(std::optional<FontChoice> font) {
    std::lock_guard lock(state().mutex);
    state().fontAnswers.push_back(std::move(font));
}

void answerPrinterDialog(bool confirmed) {
    std::lock_guard lock(state().mutex);
    state().printerAnswers.push_back(confirmed);
}

void putOnClipboard(std::string_view text) {
    std::lock_guard lock(state().mutex);
    state().clipboard = text;
}

std::vector<ShownMessageBox> messageBoxes() { return copyOf(state().boxes); }
std::vector<ShownPopup> popups() { return copyOf(state().popups); }
std::vector<ColorRequest> colorDialogs() { return copyOf(state().colorDialogs); }
std::vector<FontRequest> fontDialogs() { return copyOf(state().fontDialogs); }
std::vector<std::string> printerDialogs() { return copyOf(state().printerDialogs); }
std::vector<PrintedReport> printedReports() { return copyOf(state().reports); }
std::vector<int> beeps() { return copyOf(state().beeps); }
std::vector<std::string> helpTopics() { return copyOf(state().helpTopics); }

std::string clipboard() {
    std::lock_guard lock(state().mutex);
    return state().clipboard;
}

unsigned long changes() {
    std::lock_guard lock(state().mutex);
    return state().changes;
}

// Returns at once when the counter already differs from `seen`. The predicate also absorbs
// spurious wake-ups, so false means the time passed without a change.
bool waitForChange(unsigned long seen, std::chrono::milliseconds timeout) {
    State& s = state();
    std::unique_lock lock(s.mutex);
    return s.changed.wait_for(lock, timeout, [&] { return s.changes != seen; });
}

// The change counter is left as it is: set back, it could climb to a number a waiter already
// holds, and that waiter would miss a change.
void reset() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.boxAnswers.clear();
    s.popupAnswers.clear();
    s.colorAnswers.clear();
    s.fontAnswers.clear();
    s.printerAnswers.clear();
    s.boxes.clear();
    s.popups.clear();
    s.colorDialogs.clear();
    s.fontDialogs.clear();
    s.printerDialogs.clear();
    s.reports.clear();
    s.beeps.clear();
    s.helpTopics.clear();
    s.clipboard.clear();
}

}  // namespace rt::headless

namespace rt::detail {

Backend& headlessBackend() {
    // Made on first use and never deleted, like the state, so threads still running at exit can go
    // on calling it.
    static headless::Headless* b = new headless::Headless;
    return *b;
}

}  // namespace rt::detail
