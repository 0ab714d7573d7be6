#pragma once
// Halting is tested in a child process: the child runs the code that halts, with a backend that
// writes every message box to standard error before the box answers with its default button; the
// parent reads the boxes, the halt text and the exit status.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/ui/backend.h"

namespace tablestest {

struct ChildBox {
    std::string title;
    std::string text;
};

struct ChildEnd {
    bool exited = false;  // ended by exit, not by a signal
    int status = -1;      // its exit code
    std::vector<ChildBox> boxes;
    std::string stderrText;  // what the child wrote besides the boxes (the halt text)
};

// Exit code of a child whose code returned instead of halting.
constexpr int kReturned = 99;

namespace detail {

constexpr char kBoxStart = '\x1d';
constexpr char kBoxSeparator = '\x1f';
constexpr char kBoxEnd = '\x1e';

class BoxesToStderr final : public rt::Backend {
  public:
    void messageBox(const rt::MessageBoxRequest& r, std::shared_ptr<rt::Reply<int>> reply) override {
        const std::string out = std::string(1, kBoxStart) + r.title + kBoxSeparator + r.text + kBoxEnd;
        (void)!::write(2, out.data(), out.size());
        reply->answer(r.defaultButton);
    }
    void popup(const rt::PopupRequest&, std::shared_ptr<rt::Reply<int>> reply) override { reply->answer(0); }
    void colorDialog(const rt::ColorRequest&,
                     std::shared_ptr<rt::Reply<std::optional<long>>> reply) override {
        reply->answer(std::nullopt);
    }
    void fontDialog(const rt::FontRequest&,
                    std::shared_ptr<rt::Reply<std::optional<rt::FontChoice>>> reply) override {
        reply->answer(std::nullopt);
    }
    void printerDialog(std::string_view, std::shared_ptr<rt::Reply<bool>> reply) override {
        reply->answer(false);
    }
    void clipboardText(std::shared_ptr<rt::Reply<std::string>> reply) override { reply->answer({}); }
    void setClipboardText(std::string_view) override {}
    void beep(int) override {}
    void showHelp(std::string_view) override {}
};

inline ChildEnd parse(const std::string& all, int wstatus) {
    ChildEnd end;
    end.exited = WIFEXITED(wstatus);
    end.status = end.exited ? WEXITSTATUS(wstatus) : -1;
    std::size_t i = 0;
    while (i < all.size()) {
        if (all[i] == kBoxStart) {
            const std::size_t sep = all.find(kBoxSeparator, i);
            const std::size_t stop = all.find(kBoxEnd, i);
            if (sep == std::string::npos || stop == std::string::npos || sep > stop) break;
            end.boxes.push_back({all.substr(i + 1, sep - i - 1), all.substr(sep + 1, stop - sep - 1)});
            i = stop + 1;
        } else {
            end.stderrText += all[i++];
        }
    }
    return end;
}

}  // namespace detail

// Runs `body` in a forked child (call it with no procedure threads running).
inline ChildEnd RunInChild(const std::function<void()>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        ::dup2(fds[1], 2);
        ::close(fds[1]);
        static detail::BoxesToStderr backend;
        rt::setBackend(&backend);
        body();
        std::_Exit(kReturned);
    }
    ::close(fds[1]);
    std::string all;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        all.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    return detail::parse(all, wstatus);
}

}  // namespace tablestest
