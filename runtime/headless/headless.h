#pragma once
// runtime/headless: the backend that shows nothing. It serves tests and unattended runs.
//
// A test does what a user does with the calls of runtime/ui/input.h (re-exported here: press,
// type, chooseRow, chooseTab, pressKey, drag ...), reads the model with rt::getProp and
// rt::listRows, and scripts the answers to the questions the procedures ask. A question without
// a scripted answer takes its default: a message box its default button, a popup or a dialog
// "dismissed". Every question asked is recorded, so a test can read what a message box said.
//
// All of it may be called from any thread, with or without the runtime lock; the waits below give
// the lock up while they wait, since they wait for procedure threads that need it.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/ui/backend.h"
#include "runtime/ui/input.h"

namespace rt::headless {

using input::activate;
using input::chooseRow;
using input::chooseTab;
using input::clickCell;
using input::closeBox;
using input::doubleClickRow;
using input::drag;
using input::expand;
using input::focus;
using input::move;
using input::press;
using input::pressKey;
using input::resize;
using input::resizeColumn;
using input::selectText;
using input::setState;
using input::type;
using input::WindowState;

// Scripted answers, taken in order by the next questions of their kind.
void answerMessageBox(int button);
void answerPopup(int choice);  // 0 = dismissed
void answerColorDialog(std::optional<long> colour);
void answerFontDialog(std::optional<FontChoice> font);
void answerPrinterDialog(bool confirmed);
// What another program put on the clipboard.
void putOnClipboard(std::string_view text);

struct ShownMessageBox {
    MessageBoxRequest box;
    int answer = 0;
};
struct ShownPopup {
    PopupRequest menu;
    int answer = 0;
};
// A report printed (or written to a PDF file), as runtime/ui/report.h renders it in text.
struct PrintedReport {
    std::string title;
    std::string pdfFile;
    std::vector<std::string> pages;
};

// What was asked and done, in order.
std::vector<ShownMessageBox> messageBoxes();
std::vector<ShownPopup> popups();
std::vector<ColorRequest> colorDialogs();
std::vector<FontRequest> fontDialogs();
std::vector<std::string> printerDialogs();
std::vector<PrintedReport> printedReports();
std::vector<int> beeps();
std::vector<std::string> helpTopics();
std::string clipboard();
// Model changes noticed so far: a number that grows with every notice.
unsigned long changes();

// Forgets the scripts and the records (between tests).
void reset();

constexpr std::chrono::milliseconds kWait{5000};

// Waits until `condition` holds, checking it after model changes and at least every few
// milliseconds; false when the time ran out.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = kWait);
// Waits for the thread's top window to be open (with that title when one is given).
WindowId waitForWindow(int thread, std::string_view title = {}, std::chrono::milliseconds timeout = kWait);
// Waits until the thread sits in its accept loop with nothing to take.
bool waitIdle(int thread, std::chrono::milliseconds timeout = kWait);

}  // namespace rt::headless
