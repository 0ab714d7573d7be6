#pragma once
// The shared corpus of real files that nobody here wrote: it lies beside the checkout (or beside
// the directory of worktrees); tests read it in place and skip when it is absent.

#include <filesystem>
#include <string_view>

namespace testsupport {

// The corpus folder `name`, or an empty path when no corpus is there.
inline std::filesystem::path corpusDir(std::string_view name) {
    const std::filesystem::path source(QY_SOURCE_DIR);
    for (const auto& base : {source / "../shared/corpus", source / "../../shared/corpus"}) {
        if (std::filesystem::is_directory(base / name)) return base / name;
    }
    return {};
}

}  // namespace testsupport
