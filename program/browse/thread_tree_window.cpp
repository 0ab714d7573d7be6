// The window of ThreadTree.

#include "program/browse/thread_tree.h"
#include "runtime/core/keys.h"
#include "runtime/ui/events.h"
#include "runtime/ui/list.h"

namespace qy::browse::tree {

// Describes a resizable window with a single list that shows the caller's rows and passes the
// double click and the navigation keys on as alerts.
rt::WindowDesc ThreadTreeWindow(rt::Queue<TreeRow>& rows) {
    using namespace rt::build;
    using R = TreeRow;
    rt::ControlDesc tree = list(kTreeList, {2, 2, 116, 56}, "800L*IT@s200@")
                               .from(rows, rt::fields(&R::DISPLAY, &R::NORMALFG, &R::NORMALBG, &R::SELECTEDFG,
                                                      &R::SELECTEDBG, &R::ICON, &R::LEVEL))
                               .iconList({"~File.ico", "~Folder.ico"})
                               .vscroll()
                               .hscroll()
                               .alert(rt::key::kMouseLeft2);
    // The same six keys that NavigationButton translates; the two lists must change together.
    for (int key : {rt::key::kUp, rt::key::kDown, rt::key::kPageUp, rt::key::kPageDown, rt::key::kCtrlPageUp,
                    rt::key::kCtrlPageDown})
        tree.alert(key);
    return window(" Thread Tree", {0, 0, 120, 60})
        .system()
        .resizable()
        .minSize(100, 60)
        .help("~The_Thread_Tree_Window")
        .add(std::move(tree));
}

}  // namespace qy::browse::tree
