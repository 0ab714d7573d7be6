// The backend runtime/ui talks to: it queues what it hears to the Qt thread and never waits.

#include <QMetaObject>

#include "runtime/qt/gui.h"
#include "runtime/qt/qt.h"

namespace rt::qt::detail {

namespace {

// Runs `f` on the Qt thread, after whatever is already queued there.
template <class F>
void onQtThread(Gui& gui, F&& f) {
    QMetaObject::invokeMethod(gui.receiver(), std::forward<F>(f), Qt::QueuedConnection);
}

}  // namespace

QtBackend::QtBackend(Gui& gui) : gui_(gui) {}

void QtBackend::notice(const Notice& n) {
    bool schedule = false;
    {
        std::lock_guard lock(mutex_);
        // A property the Qt thread has not read yet is read once, at its latest value: a
        // procedure that moves a progress bar a thousand times in a slice costs one repaint.
        if (n.what == Notice::What::Changed &&
            !pendingChanges_.emplace(static_cast<int>(n.window), n.feq, n.prop, n.index).second)
            return;
        pending_.push_back(n);
        schedule = !scheduled_;
        scheduled_ = true;
    }
    if (schedule) onQtThread(gui_, [this] { flush(); });
}

void QtBackend::flush() {
    std::vector<Notice> notices;
    {
        std::lock_guard lock(mutex_);
        notices.swap(pending_);
        pendingChanges_.clear();
        scheduled_ = false;
    }
    gui_.apply(notices);
}

void QtBackend::messageBox(const MessageBoxRequest& request, std::shared_ptr<Reply<int>> reply) {
    onQtThread(gui_, [this, request, reply] { showMessageBox(gui_, request, reply); });
}

void QtBackend::popup(const PopupRequest& request, std::shared_ptr<Reply<int>> reply) {
    onQtThread(gui_, [this, request, reply] { showPopup(gui_, request, reply); });
}

void QtBackend::colorDialog(const ColorRequest& request, std::shared_ptr<Reply<std::optional<long>>> reply) {
    onQtThread(gui_, [this, request, reply] { showColorDialog(gui_, request, reply); });
}

void QtBackend::fontDialog(const FontRequest& request,
                           std::shared_ptr<Reply<std::optional<FontChoice>>> reply) {
    onQtThread(gui_, [this, request, reply] { showFontDialog(gui_, request, reply); });
}

void QtBackend::printerDialog(std::string_view title, std::shared_ptr<Reply<bool>> reply) {
    onQtThread(gui_, [this, t = std::string(title), reply] { showPrinterDialog(gui_, t, reply); });
}

void QtBackend::clipboardText(std::shared_ptr<Reply<std::string>> reply) {
    onQtThread(gui_, [reply] { reply->answer(clipboardContents()); });
}

void QtBackend::printReport(const ReportDocument& document, std::string_view pdfFile,
                            std::shared_ptr<Reply<bool>> reply) {
    onQtThread(gui_, [this, document, file = std::string(pdfFile), reply] {
        reply->answer(file.empty() ? printDocument(gui_.printer(), document) : writePdf(document, file));
    });
}

void QtBackend::setClipboardText(std::string_view text) {
    onQtThread(gui_, [t = std::string(text)] { putOnClipboard(t); });
}

void QtBackend::beep(int sound) {
    onQtThread(gui_, [sound] { playSound(sound); });
}

void QtBackend::showHelp(std::string_view topic) {
    onQtThread(gui_, [this, t = std::string(topic)] { gui_.showHelp(t); });
}

}  // namespace rt::qt::detail
