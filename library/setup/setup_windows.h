#pragma once
// The windows of the import set-up: their control numbers, the variables they show and their
// descriptions (one file each, beside the procedure). Private to library/setup.

#include <cstdint>
#include <string>
#include <string_view>

#include "library/setup/setup.h"
#include "runtime/core/queue.h"
#include "runtime/core/str.h"
#include "runtime/ui/builder.h"

namespace qy::setup {

// ---------------------------------------------------------------------------------------------
// The Import Wizard.

enum WizardControl {
    kLogo = 1,
    kSheet,
    kPage1,
    kPage2,
    kPage3,
    kPage4,
    kPage5,
    kPage6,
    kCancel,
    kInstrGroup,
    kInstr,
    // page 1
    kWelcome = 20,
    kWelcomeText,
    kSaveSession,
    kNext1,
    // page 2
    kTypeGroup = 30,
    kTypeList,
    kBack2,
    kNext2,
    // page 3
    kMailCheck = 40,
    kMailName,
    kMailLookup,
    kForumCheck,
    kForumName,
    kForumLookup,
    kNewsCheck,
    kNoMsgOption,
    kAllMsgRadio,
    kNoMsgRadio,
    kBack3,
    kNext3,
    // page 4
    kMethodOption = 60,
    kTreeRadio,
    kDirRadio,
    kFileRadio,
    kBack4,
    kNext4,
    // page 5
    kDirGroup = 70,
    kDirShown,
    kFilesGroup,
    kFilesShown,
    kSelect,
    kBack5,
    kNext5,
    // page 6
    kReimport = 80,
    kAttach,
    kTopicGroup,
    kTopicName,
    kTopicLookup,
    kBack6,
    kStart,
};

struct WizardVars {
    std::uint32_t typeCode = 0;
    rt::Str<22> typeName;
    FileTypeQueue types;
    std::uint32_t mailId = 0;
    rt::Str<40> mailName;
    std::uint32_t forumId = 0;
    rt::Str<100> forumName;
    rt::Str<40> topicName;
    std::uint8_t attachTopic = 0;
    rt::Str<254> dirShown;
    rt::Str<254> filesShown;
    std::uint8_t filesChosen = 0;
    rt::Str<2500> instructions;
    rt::Str<2500> welcome;
};

rt::WindowDesc ImportMenyWindow(WizardVars& v);

// The procedure the wizard starts on a thread of its own for the import: ImportIt.
extern void (*ImportProcedure)();

// ---------------------------------------------------------------------------------------------
// The directory selection dialog.

enum DirSelectControl {
    kDsTreeGroup = 1,
    kDsTree,
    kDsFileGroup,
    kDsFiles,
    kDsMaskGroup,
    kDsMasks,
    kDsDriveGroup,
    kDsDrives,
    kDsSelGroup,
    kDsSelection,
    kDsPathGroup,
    kDsPath,
    kDsSelect,
    kDsCancel,
};

// A row of the visible tree: its text, icon and level.
struct TreeRow {
    rt::Str<254> DISPLAY;
    std::int32_t ICON = 0;
    std::int16_t LEVEL = 0;
    std::uint32_t DIRID = 0;
};

// A row of the file list; marked rows show in the marking colours.
struct FileRow {
    rt::Str<100> FILENAME;
    std::int32_t NFG = -1, NBG = -1, SFG = -1, SBG = -1;
    std::uint64_t SIZE = 0;
    std::uint8_t MARKFLAG = 0;
};

// A row of the drive list: the root shown, its icon, and the system path it stands for.
struct DriveRow {
    rt::Str<254> NAME;
    std::int32_t ICON = 0;
    rt::Str<254> PATH;
};

struct DirSelectVars {
    rt::Queue<TreeRow> tree;
    rt::Queue<FileRow> files;
    rt::Queue<DriveRow> drives;
    rt::Str<254> masks;
    rt::Str<254> drive;
    rt::Str<254> selection;
    rt::Str<254> path;
};

rt::WindowDesc DirSelectWindow(DirSelectVars& v);

// The marking of the file list after a click or a scrolling key, as a list of marks (0-based
// rows). `anchor` is the row current before the action, `current` after it; `shift` and `ctrl`
// the keys held. Returns the new anchor.
std::size_t MarkFiles(std::vector<bool>& marks, std::size_t anchor, std::size_t current, bool shift,
                      bool ctrl);

}  // namespace qy::setup
