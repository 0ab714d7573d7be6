// The files a driver keeps beside the named one. REMOVE deletes them with it, and a driver's
// create clears what an earlier file of the name left.

#include <string>
#include <vector>

#include "runtime/file/driver.h"

namespace rt::detail {
namespace {

// One side file: the name with `suffix` appended, or with its extension replaced by `suffix`
// (appended when it has none; a dot in a directory is no extension).
struct SideRule {
    enum class Form { Append, ReplaceExtension } form;
    const char* suffix;
};

struct DriverSides {
    DriverKind kind;
    std::vector<SideRule> rules;
};

const std::vector<DriverSides>& sideRules() {
    using F = SideRule::Form;
    static const std::vector<DriverSides> rules = {
        // SQLite's log, its index and its rollback journal; a joint commit's record and the name it
        // is written under (joint_commit.h).
        {DriverKind::Keyed,
         {{F::Append, "-wal"},
          {F::Append, "-shm"},
          {F::Append, "-journal"},
          {F::Append, "-commit"},
          {F::Append, "-commit-new"}}},
        // The keys of fixed_driver.cpp (first: the driver finds them here), the undo journal
        // (FixedJournal::pathOf), the file a killed create left before its rename, and a joint
        // commit's record as above.
        {DriverKind::Fixed,
         {{F::ReplaceExtension, ".KEY"},
          {F::Append, "-journal"},
          {F::Append, "-new"},
          {F::Append, "-commit"},
          {F::Append, "-commit-new"}}},
    };
    return rules;
}

std::string sideName(const SideRule& rule, const std::string& path) {
    if (rule.form == SideRule::Form::Append) return path + rule.suffix;
    const auto slash = path.rfind('/');
    const auto dot = path.rfind('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? path.substr(0, dot) : path) + rule.suffix;
}

}  // namespace

std::vector<std::string> sideFiles(DriverKind kind, const std::string& path) {
    std::vector<std::string> out;
    for (const DriverSides& d : sideRules()) {
        if (d.kind != kind) continue;
        for (const SideRule& rule : d.rules) out.push_back(sideName(rule, path));
    }
    return out;
}

}  // namespace rt::detail
