// DirSelect, the directory selection dialog: the drives, a tree read from disk along the current
// path and where the user opens it, the files of the current directory that the masks match, and
// the files the user marks.

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "library/setup/setup.h"
#include "library/setup/setup_windows.h"
#include "library/tables/database_list_windows.h"
#include "library/tables/events.h"
#include "library/tables/file_utils.h"
#include "library/tables/import_files.h"
#include "library/tables/import_request.h"
#include "library/tables/window_pos.h"
#include "runtime/core/keys.h"
#include "runtime/core/str.h"
#include "runtime/ui/ui.h"

namespace qy::setup {

std::size_t MarkFiles(std::vector<bool>& marks, std::size_t anchor, std::size_t current, bool shift,
                      bool ctrl) {
    const std::size_t n = marks.size();
    if (n == 0) return anchor;
    anchor = std::min(anchor, n - 1);
    current = std::min(current, n - 1);
    std::size_t widened = anchor;
    if (shift) {
        while (widened + 1 < n && marks[widened + 1]) ++widened;
        if (widened == anchor)
            while (widened > 0 && marks[widened - 1]) --widened;
    }
    if (!ctrl) std::fill(marks.begin(), marks.end(), false);
    if (shift) {
        for (std::size_t r = std::min(widened, current); r <= std::max(widened, current); ++r)
            marks[r] = true;
        return widened;
    }
    if (!ctrl) marks[current] = true;
    return anchor;
}

}  // namespace qy::setup

namespace {

using namespace qy::setup;
namespace dl = database_list_detail;
namespace d = import_files_detail;

constexpr std::uint8_t kSlot = 18;
constexpr int kOpenFolder = 6, kClosedFolder = 7;
constexpr long kMarkFg = 0xFFFFFF, kMarkBg = 0x800000;

struct Drive {
    std::string path;  // a system path; "/" and the home directory first
    int icon = 2;      // 1 removable, 2 fixed, 3 network, 4 optical, 5 RAM
};

bool isSeparator(char c) { return c == '/' || c == '\\'; }

std::string joinDir(const std::string& dir, std::string_view name) {
    std::string out = dir;
    if (out.empty() || !isSeparator(out.back())) out.push_back('/');
    out.append(name);
    return out;
}

std::string homeDirectory() {
    const char* home = std::getenv("HOME");
    return home && *home ? std::string(home) : std::string("/");
}

// The file systems a user keeps messages on; the kernel's own (proc, sysfs ...) are left out.
int mountIcon(const std::string& point, const std::string& type) {
    static constexpr std::array<std::string_view, 9> network{"nfs",        "nfs4",  "cifs", "smb3", "smbfs",
                                                             "fuse.sshfs", "sshfs", "9p",   "afs"};
    if (std::find(network.begin(), network.end(), type) != network.end()) return 3;
    if (type == "iso9660" || type == "udf") return 4;
    if (type == "tmpfs" || type == "ramfs") {
        if (point.starts_with("/run") || point.starts_with("/dev") || point.starts_with("/sys") ||
            point.starts_with("/proc"))
            return 0;
        return 5;
    }
    if (point.starts_with("/media/") || point.starts_with("/run/media/") || point.starts_with("/mnt/"))
        return 1;
    return 0;
}

std::vector<Drive> drives() {
    std::vector<Drive> out{{"/", 2}};
    const std::string home = homeDirectory();
    if (home != "/") out.push_back({home, 2});
    std::ifstream mounts("/proc/self/mounts");
    std::string line;
    while (std::getline(mounts, line)) {
        std::istringstream fields(line);
        std::string device, point, type;
        fields >> device >> point >> type;
        if (point.find('\\') != std::string::npos) continue;  // an escaped blank or other: not nameable here
        const int icon = mountIcon(point, type);
        if (icon == 0 || point == "/" || point == home) continue;
        if (std::none_of(out.begin(), out.end(), [&](const Drive& dv) { return dv.path == point; }))
            out.push_back({point, icon});
    }
    return out;
}

bool holds(const std::string& root, const std::string& path) {
    if (root == "/") return !path.empty() && isSeparator(path[0]);
    return path.starts_with(root) && (path.size() == root.size() || isSeparator(path[root.size()]));
}

struct Node {
    std::uint32_t id = 0;
    std::uint32_t parent = 0;
    int level = 0;
    std::string dirName;
    std::string shortName;
    int icon = kClosedFolder;
    bool listed = false;
};

class Dialog {
  public:
    Dialog(std::uint8_t mode, std::string path, std::string masks, std::uint8_t option,
           std::string_view suffix)
        : mode_(mode), option_(option), suffix_(suffix) {
        v_.path = path;
        v_.masks = masks;
    }
    std::uint8_t run();
    std::string path() const { return std::string(v_.path.clipped()); }
    std::string masks() const { return std::string(v_.masks.clipped()); }

  private:
    void captions(rt::Window& win);
    void buildAll();
    void buildTree();
    std::size_t readSubdirectories(const Node& parent);
    void buildVisible();
    void listNode(std::size_t index);
    void fillFiles();
    void showMarks();
    void fileAction(int keycode);
    std::string markedNames(std::size_t limit) const;
    Node* node(std::uint32_t id) {
        for (Node& n : nodes_)
            if (n.id == id) return &n;
        return nullptr;
    }

    std::uint8_t mode_;
    std::uint8_t option_;
    std::string suffix_;
    DirSelectVars v_;
    std::vector<Drive> drives_;
    std::vector<Node> nodes_;
    std::array<std::uint32_t, 256> startDirId_{};
    std::uint32_t counter_ = 0;
    std::string target_;
    std::string root_;
    int rootIcon_ = 2;
    int depth_ = 1;
    bool opened_ = false;
    std::uint32_t current_ = 0;  // the node of the path
    long currentRow_ = 1;
    std::size_t fileRow_ = 0;  // 0-based file row current before the next action
    bool chosen_ = false;
};

std::size_t Dialog::readSubdirectories(const Node& parent) {
    const std::uint32_t parentId = parent.id;
    const int level = parent.level;
    const std::string dir = parent.dirName;
    std::size_t added = 0;
    for (const std::string& name : d::SubdirectoryNames(dir)) {
        Node n;
        n.id = ++counter_;
        n.parent = parentId;
        n.level = level + 1;
        n.dirName = joinDir(dir, name);
        n.shortName = name;
        nodes_.push_back(n);
        ++added;
        if (!target_.empty() && rt::UPPER(n.dirName) == rt::UPPER(target_) && n.level < 256)
            startDirId_[static_cast<std::size_t>(n.level)] = n.id;
    }
    return added;
}

void Dialog::buildTree() {
    nodes_.clear();
    startDirId_.fill(0);
    const std::string path = this->path();
    root_.assign(1, '/');
    rootIcon_ = 2;
    for (const Drive& dv : drives_) {
        if (holds(dv.path, path) && dv.path.size() >= root_.size()) {
            root_ = dv.path;
            rootIcon_ = dv.icon;
        }
    }
    Node root;
    root.id = ++counter_;
    root.level = 1;
    root.dirName = root_;
    root.shortName = "(" + root_ + ")";
    root.icon = rootIcon_;
    nodes_.push_back(root);

    std::vector<std::string> parts;
    for (const std::string_view part :
         rt::split(std::string_view(path).substr(std::min(path.size(), root_.size())), '/')) {
        for (const std::string_view p : rt::split(part, '\\'))
            if (!p.empty()) parts.push_back(std::string(p));
    }
    // The path's node at each level: level 1 is the root, level n + 1 the path's n-th part below it.
    const auto pathTo = [&](std::size_t count) {
        std::string out = root_;
        for (std::size_t i = 0; i < count && i < parts.size(); ++i) out = joinDir(out, parts[i]);
        return out;
    };
    target_ = parts.empty() ? std::string() : pathTo(1);
    readSubdirectories(nodes_.front());
    depth_ = 1;
    current_ = root.id;
    for (std::size_t level = 2; level < startDirId_.size() - 1 && !parts.empty(); ++level) {
        const std::uint32_t id = startDirId_[level];
        if (id == 0) break;
        depth_ = static_cast<int>(level);
        current_ = id;
        target_ = level <= parts.size() ? pathTo(level) : std::string();
        if (target_.empty()) break;
        Node copy = *node(id);
        if (readSubdirectories(copy) > 0) node(id)->icon = kOpenFolder;
    }
    if (opened_ && depth_ > 1) {
        Node copy = *node(current_);
        target_.clear();
        if (readSubdirectories(copy) > 0) node(current_)->icon = kOpenFolder;
    }
    target_.clear();
}

void Dialog::listNode(std::size_t index) {
    Node& n = nodes_[index];
    n.listed = true;
    v_.tree.buf = TreeRow{};
    v_.tree.buf.DISPLAY = " " + n.shortName;
    v_.tree.buf.LEVEL = static_cast<std::int16_t>(n.level - 1);
    v_.tree.buf.DIRID = n.id;
    v_.tree.buf.ICON = n.icon;
    if (n.id == current_) {
        bool below = false;
        for (const Node& m : nodes_) below = below || m.parent == n.id;
        if (!below || opened_) v_.tree.buf.ICON = kOpenFolder;
        if (n.level == 1) v_.tree.buf.ICON = n.icon;
        currentRow_ = static_cast<long>(v_.tree.records()) + 1;
    }
    v_.tree.add();
}

void Dialog::buildVisible() {
    v_.tree.free();
    currentRow_ = 1;
    // Depth first, each node's children in the order they were read.
    std::vector<std::size_t> stack;
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        if (nodes_[i].level != 1 || nodes_[i].listed) continue;
        stack.push_back(i);
        while (!stack.empty()) {
            const std::size_t top = stack.back();
            if (!nodes_[top].listed) listNode(top);
            std::size_t child = nodes_.size();
            for (std::size_t j = 0; j < nodes_.size(); ++j) {
                if (nodes_[j].parent == nodes_[top].id && !nodes_[j].listed) {
                    child = j;
                    break;
                }
            }
            if (child == nodes_.size()) {
                stack.pop_back();
            } else {
                stack.push_back(child);
            }
        }
    }
}

void Dialog::fillFiles() {
    v_.files.free();
    fileRow_ = 0;
    const Node* n = node(current_);
    if (!n) return;
    std::vector<std::string> masks;
    if (v_.masks.blank()) {
        masks.push_back("*.*");
    } else {
        for (std::string& m : d::SplitFromEnd(v_.masks.clipped(), 1)) masks.push_back(m.substr(0, 12));
    }
    // Each mask's names sorted once and merged after the equal ones: a directory of many thousand
    // files lists in one pass; a name two masks match is listed twice.
    std::vector<std::string> names;
    for (const std::string& mask : masks) {
        std::vector<std::string> found = d::MatchingFiles(n->dirName, mask);
        std::stable_sort(found.begin(), found.end());
        std::vector<std::string> merged;
        merged.reserve(names.size() + found.size());
        std::merge(std::make_move_iterator(names.begin()), std::make_move_iterator(names.end()),
                   std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()),
                   std::back_inserter(merged));
        names.swap(merged);
    }
    for (const std::string& name : names) {
        v_.files.buf = FileRow{};
        v_.files.buf.FILENAME = name;
        v_.files.add();
    }
}

void Dialog::showMarks() {
    for (std::size_t r = 1; r <= v_.files.records(); ++r) {
        v_.files.get(r);
        const bool marked = v_.files.buf.MARKFLAG != 0;
        v_.files.buf.NFG = marked ? kMarkFg : -1;
        v_.files.buf.NBG = marked ? kMarkBg : -1;
        v_.files.buf.SFG = marked ? kMarkFg : -1;
        v_.files.buf.SBG = marked ? kMarkBg : -1;
        v_.files.put();
    }
    if (mode_ == 2) v_.selection = markedNames(100);
    rt::DISPLAY();
}

std::string Dialog::markedNames(std::size_t limit) const {
    std::string out;
    for (std::size_t r = 1; r <= v_.files.records(); ++r) {
        if (!v_.files[r].MARKFLAG) continue;
        const std::string_view name = v_.files[r].FILENAME.clipped();
        if (limit == 100) {
            // The shown selection takes names while it is shorter than its 100 characters.
            if (out.size() >= limit) break;
        } else if (out.size() + name.size() + (out.empty() ? 0 : 1) > limit) {
            break;
        }
        if (!out.empty()) out.push_back(';');
        out.append(name);
    }
    return out;
}

void Dialog::fileAction(int keycode) {
    const std::size_t rows = v_.files.records();
    if (rows == 0) return;
    const bool shift = (keycode & rt::key::kShift) != 0;
    const bool ctrl = (keycode & rt::key::kCtrl) != 0;
    long now = rt::CHOICE(kDsFiles);
    if ((shift || ctrl) && rt::key::base(keycode) != rt::key::kMouseLeft) {
        // The list does not move on these keys itself: the dialog moves it.
        const long page = std::max(1L, rt::getProp(kDsFiles, rt::prop::Items).num());
        const long at = static_cast<long>(fileRow_) + 1;
        switch (rt::key::base(keycode)) {
            case rt::key::kUp:
                now = at - 1;
                break;
            case rt::key::kDown:
                now = at + 1;
                break;
            case rt::key::kPageUp:
                now = at - page;
                break;
            case rt::key::kPageDown:
                now = at + page;
                break;
            case rt::key::kHome:
                now = 1;
                break;
            case rt::key::kEnd:
                now = static_cast<long>(rows);
                break;
            default:
                return;
        }
        now = std::clamp(now, 1L, static_cast<long>(rows));
        rt::setProp(kDsFiles, rt::prop::Selected, now);
    }
    if (now < 1) return;
    std::vector<bool> marks(rows);
    for (std::size_t r = 1; r <= rows; ++r) marks[r - 1] = v_.files[r].MARKFLAG != 0;
    MarkFiles(marks, fileRow_, static_cast<std::size_t>(now - 1), shift, ctrl);
    for (std::size_t r = 1; r <= rows; ++r) {
        v_.files.get(r);
        v_.files.buf.MARKFLAG = marks[r - 1] ? 1 : 0;
        v_.files.put();
    }
    fileRow_ = static_cast<std::size_t>(now - 1);
    showMarks();
}

void Dialog::buildAll() {
    buildTree();
    buildVisible();
    fillFiles();
    rt::DISPLAY();
    rt::setProp(kDsTree, rt::prop::Selected, currentRow_);
    showMarks();
}

void Dialog::captions(rt::Window& win) {
    struct Row {
        const char* title;
        const char* tree;
        const char* files;
        const char* masks;
        const char* path;
        const char* selectionTip;
    };
    static constexpr Row rows[] = {
        {" Directory Tree Selection Dialog - ", "Select top directory", "File(s)", "Select file extensions",
         "Currently selected top directory", "File mask(s) for files in selected directory tree"},
        {" Directory Selection Dialog - ", nullptr, "File(s)", "Select file extensions",
         "Currently selected directory", "File mask(s) for files in selected directory"},
        {" File Selection Dialog - ", nullptr, nullptr, nullptr, nullptr, "File(s) selected for import"},
    };
    const Row& r = rows[mode_ <= 2 ? mode_ : 2];
    win.setProp(0, rt::prop::Text, std::string(r.title) + suffix_);
    if (r.tree) win.setProp(kDsTreeGroup, rt::prop::Text, r.tree);
    if (r.files) win.setProp(kDsFileGroup, rt::prop::Text, r.files);
    if (r.masks) win.setProp(kDsMaskGroup, rt::prop::Text, r.masks);
    if (r.path) win.setProp(kDsPathGroup, rt::prop::Text, r.path);
    win.setProp(kDsSelection, rt::prop::Tip, r.selectionTip);
    if (option_ == 2) {
        rt::HIDE(kDsMaskGroup, kDsMasks);
        rt::HIDE(kDsSelGroup, kDsSelection);
    }
    const long readOnly = dl::displayColor(23);
    if (readOnly > 0) {
        win.setProp(kDsSelection, rt::prop::Color, readOnly);
        win.setProp(kDsPath, rt::prop::Color, readOnly);
        if (mode_ != 2) win.setProp(kDsFiles, rt::prop::Color, readOnly);
    }
    const dl::DisplayFont listFont = dl::displayFont(33), entryFont = dl::displayFont(35);
    for (int feq : {kDsTree, kDsFiles, kDsDrives}) {
        if (listFont.face.empty()) continue;
        win.setProp(feq, rt::prop::FontName, listFont.face);
        win.setProp(feq, rt::prop::FontSize, listFont.size);
    }
    for (int feq : {kDsMasks, kDsSelection, kDsPath}) {
        if (entryFont.face.empty()) continue;
        win.setProp(feq, rt::prop::FontName, entryFont.face);
        win.setProp(feq, rt::prop::FontSize, entryFont.size);
    }
}

std::uint8_t Dialog::run() {
    ImpFileNames = "";
    if (mode_ != 2) v_.selection = v_.masks;
    // A path that names no directory here opens the dialog at home.
    if (ExistPath(1, 0, 1, path()) != 1) v_.path = homeDirectory();
    drives_ = drives();
    for (const Drive& dv : drives_) {
        v_.drives.buf = DriveRow{};
        v_.drives.buf.NAME = dv.path;
        v_.drives.buf.ICON = dv.icon;
        v_.drives.buf.PATH = dv.path;
        v_.drives.add();
    }
    rt::Window win(DirSelectWindow(v_));
    win.open();
    qy::tables::fetchWindowPlace(win, 1, kSlot, false);
    captions(win);
    win.setProp(kDsDrives, rt::prop::Drop, static_cast<long>(drives_.size()));
    buildAll();
    for (std::size_t i = 0; i < drives_.size(); ++i)
        if (drives_[i].path == root_) win.setProp(kDsDrives, rt::prop::Selected, static_cast<long>(i + 1));
    rt::SELECT(kDsTree, currentRow_);

    const auto closeWindow = [&] {
        qy::tables::storeWindowPlace(win, 1, kSlot);
        win.close();
    };
    while (win.accept()) {
        switch (rt::EVENT()) {
            case rt::event::Accepted:
                switch (rt::FIELD()) {
                    case kDsTree: {
                        const long row = rt::CHOICE(kDsTree);
                        if (row < 1 || static_cast<std::size_t>(row) > v_.tree.records()) break;
                        const Node* n = node(v_.tree[static_cast<std::size_t>(row)].DIRID);
                        if (!n) break;
                        v_.path = n->dirName;
                        opened_ = true;
                        buildAll();
                        break;
                    }
                    case kDsDrives: {
                        const long row = rt::CHOICE(kDsDrives);
                        if (row < 1 || static_cast<std::size_t>(row) > drives_.size()) break;
                        v_.path = drives_[static_cast<std::size_t>(row - 1)].path;
                        opened_ = false;
                        buildAll();
                        rt::setProp(kDsTree, rt::prop::Selected, 1);
                        break;
                    }
                    case kDsMasks:
                        fillFiles();
                        if (mode_ != 2) v_.selection = v_.masks;
                        showMarks();
                        if (v_.files.records() > 0) rt::setProp(kDsFiles, rt::prop::Selected, 1);
                        break;
                    case kDsSelect:
                        if (mode_ != 2 && v_.masks.blank() && option_ != 2) {
                            rt::MESSAGE("No file extension(s) specified", "Warning!", rt::icon::Exclamation);
                            rt::SELECT(kDsMasks);
                            break;
                        }
                        if (mode_ == 2 && markedNames(ImpFileNames.size()).empty()) {
                            rt::MESSAGE("No file(s) selected", "Warning!", rt::icon::Exclamation);
                            rt::SELECT(kDsFiles);
                            break;
                        }
                        if (mode_ == 2) ImpFileNames = markedNames(ImpFileNames.size());
                        chosen_ = true;
                        closeWindow();
                        break;
                    case kDsCancel:
                        closeWindow();
                        break;
                    default:
                        break;
                }
                break;
            case rt::event::NewSelection:
                // A click, with the Shift and Ctrl it was made with.
                if (rt::FIELD() == kDsFiles)
                    fileAction(rt::KEYCODE() & (rt::key::kShift | rt::key::kCtrl) ? rt::KEYCODE() : 0);
                break;
            case rt::event::AlertKey:
                if (rt::FIELD() == kDsFiles || rt::FOCUS() == kDsFiles) fileAction(rt::KEYCODE());
                break;
            case rt::event::Rejected:
                rt::BEEP();
                rt::DISPLAY(rt::FIELD());
                rt::SELECT(rt::FIELD());
                break;
            case EVENT::BringToFront:
                win.setProp(0, rt::prop::Iconize, 0);
                break;
            case rt::event::GainFocus:
                if (!win.prop(0, rt::prop::Iconize).on()) rt::DISPLAY();
                break;
            case rt::event::CloseWindow:
                closeWindow();
                break;
            default:
                break;
        }
    }
    return chosen_ ? 1 : 0;
}

}  // namespace

std::uint8_t DirSelect(std::uint8_t mode, std::size_t pathLength, char* path, std::size_t masksLength,
                       char* masks, std::uint8_t option, std::string_view suffix) {
    Dialog dialog(mode, rt::CLIP(std::string_view(path, pathLength)),
                  rt::CLIP(std::string_view(masks, masksLength)), option, suffix);
    const std::uint8_t chosen = dialog.run();
    if (!chosen) {
        dl::putText({}, pathLength, path);
        dl::putText({}, masksLength, masks);
        ImpFileNames = "";
        return 0;
    }
    dl::putText(dialog.path(), pathLength, path);
    dl::putText(dialog.masks(), masksLength, masks);
    return 1;
}
