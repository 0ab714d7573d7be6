// The window of DirSelect, the directory selection dialog.

#include "library/setup/setup_windows.h"
#include "runtime/core/keys.h"
#include "runtime/ui/list.h"

namespace qy::setup {

rt::WindowDesc DirSelectWindow(DirSelectVars& v) {
    using namespace rt::build;
    rt::ControlDesc files = list(kDsFiles, {156, 16, 140, 104}, "136L*@s100@")
                                .from(v.files, rt::fields(&FileRow::FILENAME, &FileRow::NFG, &FileRow::NBG,
                                                          &FileRow::SFG, &FileRow::SBG))
                                .vscroll();
    // With Shift or Ctrl the scrolling keys mark ranges: the dialog moves the list itself.
    for (int key :
         {rt::key::kUp, rt::key::kDown, rt::key::kPageUp, rt::key::kPageDown, rt::key::kHome, rt::key::kEnd})
        for (int mod : {rt::key::kShift, rt::key::kCtrl, rt::key::kShift | rt::key::kCtrl})
            files.alert(key | mod);

    return window("Directory Selection Dialog", {0, 0, 302, 226})
        .system()
        .modal()
        .add(group(kDsTreeGroup, "Select directory", {4, 4, 146, 120})
                 .boxed()
                 .add(list(kDsTree, {8, 16, 138, 104}, "400LIT@s254@")
                          .from(v.tree, rt::fields(&TreeRow::DISPLAY, &TreeRow::ICON, &TreeRow::LEVEL))
                          .iconList({"~dsket16.ico", "~disk16.ico", "~ntwrk16.ico", "~cd16.ico", "~ram.ico",
                                     "~fldropen.ico", "~fldrclsd.ico"})
                          .vscroll()
                          .hscroll()
                          .msg("Directory tree on selected drive")))
        .add(group(kDsFileGroup, "Select file(s)", {152, 4, 146, 120}).boxed().add(std::move(files)))
        .add(group(kDsMaskGroup, "Filename mask(s)", {4, 126, 146, 26})
                 .boxed()
                 .add(entry(kDsMasks, {8, 137, 138, 11}, "@s254")
                          .use(v.masks)
                          .tip("Only files matching the mask will be shown")))
        .add(group(kDsDriveGroup, "Select drive", {152, 126, 146, 26})
                 .boxed()
                 .add(list(kDsDrives, {156, 137, 138, 12}, "136LI@s254@")
                          .from(v.drives, rt::fields(&DriveRow::NAME, &DriveRow::ICON))
                          .iconList({"~dsket16.ico", "~disk16.ico", "~ntwrk16.ico", "~cd16.ico", "~ram.ico"})
                          .drop(8)
                          .use(v.drive)))
        .add(group(kDsSelGroup, "Currently selected file(s)", {4, 154, 294, 26})
                 .boxed()
                 .add(entry(kDsSelection, {8, 165, 286, 11}, "@s254").readOnly().use(v.selection)))
        .add(group(kDsPathGroup, "Currently selected directory", {4, 182, 294, 26})
                 .boxed()
                 .add(entry(kDsPath, {8, 193, 286, 11}, "@s254").readOnly().use(v.path)))
        .add(button(kDsSelect, "&Select", {196, 210, 48, 14}).defaultButton().tip("Save selection"))
        .add(button(kDsCancel, "&Cancel", {250, 210, 48, 14}).tip("Exit without saving"));
}

}  // namespace qy::setup
