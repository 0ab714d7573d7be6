#pragma once
// A scratch directory of a test: made new and empty under /tmp when constructed, removed with all
// it holds when destroyed, even where the test took permissions away. A member of a fixture gives
// every test a directory of its own.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>

namespace testsupport {

class ScratchDir {
  public:
    // `stem` names the test's subject in the directory's name ("/tmp/qy-keyed-XXXXXX").
    explicit ScratchDir(std::string_view stem = "test") {
        std::string pattern = "/tmp/qy-" + std::string(stem) + "-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        } else {
            ADD_FAILURE() << "no scratch directory " << pattern;
        }
    }
    ~ScratchDir() { remove(); }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return path_; }
    // A path below it, joined with "/".
    std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }

    // Empties it again (it stays in place).
    void clear() {
        remove();
        std::error_code ec;
        std::filesystem::create_directory(path_, ec);
    }

  private:
    void remove() {
        if (path_.empty()) return;
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        for (auto it = fs::recursive_directory_iterator(path_, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_directory(ec))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
        fs::remove_all(path_, ec);
    }

    std::string path_;
};

// The whole of a file, and a file written anew with exactly `bytes`.
inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
inline void writeBytes(const std::string& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace testsupport
