#pragma once
// Import set-up: the table of file types with their default masks, the file lists of predefined
// import procedures, the Import Wizard and the directory selection dialog.
//
// The services work on the import request (library/tables/import_request.h) and on the calling
// thread's record buffers. The wizard runs on a thread of its own (SemaFore 201); the dialog is
// modal on its caller's thread. Neither keeps state between two runs.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/core/queue.h"
#include "runtime/core/str.h"

// One row of a file-type drop list: the name as ImpFileType holds it, and its code (1 to 31).
struct FileTypeRow {
    rt::Str<22> TYPESTRING;
    std::uint8_t TYPENUMBER = 0;
};
using FileTypeQueue = rt::Queue<FileTypeRow>;

// Fills `list` with the 31 file types in table order (callers sort it by name) and sets `name`
// (cut or padded to `nameLength`) to the name of `code`, blank for a code of no type. Code 0 is
// the default type: it becomes 17 ("WinCIM") and the list stays empty.
void FillFileTypes(std::uint32_t& code, std::size_t nameLength, char* name, FileTypeQueue& list);
template <std::size_t N>
void FillFileTypes(std::uint32_t& code, rt::Str<N>& name, FileTypeQueue& list) {
    FillFileTypes(code, N, name.data(), list);
}

// ImpMasks := the default masks of the type `code`; a code outside 1 to 31 leaves them.
void SetDefaultMasks(std::uint32_t code);

// The file list of procedure `id`: its masks (methods 0 and 1, from ImpMasks) or file names
// (method 2, from ImpFileNames), one BatchFile row each. An entry is stored once however often
// the list names it (the rows' key holds it once), cut to 100 characters; an empty entry is a row
// too. The caller has BatchFile open. 1 when stored (nothing to store included), 0 when the
// transaction could not start or a write failed, after its box: nothing of the list is stored.
std::uint8_t SaveFileList(std::uint8_t method, std::uint32_t id);

// Puts the file list of procedure `id` back into ImpMasks or ImpFileNames (by `method`, as for
// SaveFileList), ";"-separated in the order of the rows' key (by name, without regard to case).
// 0 when the procedure has no rows. Opens and closes BatchFile itself.
std::uint8_t LoadFileList(std::uint8_t method, std::uint32_t id);

// The Import Wizard. Interactive (Mem.DoTask 0) it steps the user through the request; in a
// scheduled run (Mem.DoTask 2) it stays hidden and imports the current procedure (NextTask 18).
// It registers as "ImportMeny" in "NotToolsGroup" and starts ImportIt in "ImportGroup".
void ImportMeny();

// Whether a request of type `code` with these targets may go on; otherwise one box (Neo texts
// 29/30 no message kind, 31/32 no mail database, 33/34 no forum database) and 0.
std::uint8_t CheckImportRequest(std::uint32_t code, std::uint32_t mailId, std::uint32_t forumId);

namespace qy::setup {

// What choosing a file type presets on the wizard's message-kind page.
struct TypePreset {
    std::uint8_t mail = 0, forum = 0, news = 0;  // ImpMailMsg, ImpForumMsg, ImpNewsMsg
    std::uint8_t method = 0;                     // ImpSelMethod
    bool fixedTarget = false;                    // the files name no forum or mailbox
    bool entriesShown = false;                   // the mail (and for fixed targets forum) entries
    bool mailLine = false, forumLine = false, newsLine = false;  // enabled
    bool optionEnabled = false;  // "Import all messages" / "Import no messages ..."
};

// The preset of a type code; false for a code of no type (nothing changes).
bool PresetOf(std::uint32_t code, TypePreset& preset);

// True for the types whose files name no forum or mailbox (1, 2, 7, 12, 15, 19).
bool FixedTargetType(std::uint32_t code);
// True for the types read from fixed file names: the wizard skips the method page.
bool FixedFileType(std::uint32_t code);

}  // namespace qy::setup

// The directory selection dialog: mode 0 a directory tree, 1 a directory, 2 files of a directory.
// `path` and `masks` are the caller's, in and out; option 2 asks for a directory only (no masks,
// no files). `suffix` ends the title. ImpFileNames is cleared and, in mode 2, receives the chosen
// names. 1 when closed with "&Select"; 0 otherwise, and then path, masks and ImpFileNames are
// empty.
std::uint8_t DirSelect(std::uint8_t mode, std::size_t pathLength, char* path, std::size_t masksLength,
                       char* masks, std::uint8_t option, std::string_view suffix);
template <std::size_t N, std::size_t M>
std::uint8_t DirSelect(std::uint8_t mode, rt::Str<N>& path, rt::Str<M>& masks, std::uint8_t option,
                       std::string_view suffix) {
    return DirSelect(mode, N, path.data(), M, masks.data(), option, suffix);
}

// The countdown window of a due scheduled task (SemaFore 207, on a thread of its own): a minute,
// then the run starts (NextTask 15, Mem.DoTask 2), unless the user postpones, skips or
// deactivates it. Registers as "StartTask" in "NotToolsGroup"; GlobalResponse 1 when the run
// started, else 2 (and Mem.DoTask back to 0).
void StartTask();

// The Scheduled Tasks list (SemaFore 204, on a thread of its own): the Task rows with Insert,
// Update and Delete, each through UpdateTask. Holds an open job while it runs; registers as
// "BrowseTasks" in "NotToolsGroup".
void BrowseTasks();
// The task form, on its caller's thread: GlobalRequest 1 insert, 2 change, 3 delete (the task in
// the Task buffer); GlobalResponse 1 when it saved, else 2. The caller has Task, Batch, Control,
// Forums, TaskBatch and BatchFile open.
void UpdateTask();

// The Predefined Import Procedures list (SemaFore 205, on a thread of its own), from which
// procedures are dragged onto the task form. Holds an open job; registers as "BrowseBatch".
void BrowseBatch();
// The procedure form, on its caller's thread: GlobalRequest 1 insert (Batch buffer cleared), 2
// change, 3 delete; GlobalResponse 1 when it saved (the Batch buffer then holds the row), else 2.
void UpdateBatch();

// The Task Log (SemaFore 202, on a thread of its own): the logged runs of a chosen task and the
// steps of the highlighted run. Registers as "ShowLog" in "NotToolsGroup"; holds no job.
void ShowLog();
// ---------------------------------------------------------------------------------------------
// Merging one database into another of its kind.

// The block the merge window hands to its worker: 330 bytes, blank-padded strings.
#pragma pack(push, 1)
struct MergeParams {
    std::uint32_t SAVEFFORUMNO = 0;  // the source's FOR.ID, 0 none chosen
    std::uint32_t SAVETFORUMNO = 0;  // the target's
    rt::Str<100> FORUMFROM;
    rt::Str<100> FORUMTO;
    rt::Str<60> ADDRESSFROM;  // only ever cleared
    rt::Str<60> ADDRESSTO;    // the target's mail address when it is a mail database
    std::uint8_t TYPEFROM = 0;
    std::uint8_t TYPETO = 0;
};
#pragma pack(pop)
static_assert(sizeof(MergeParams) == 330);

// The process-wide copy of the block: operation 2 stores `length` bytes of `block` (at most the
// block's size), 3 copies it into `block`; any other operation changes nothing.
void StashMergeParams(std::uint8_t operation, std::size_t length, void* block);

// The merge window (SemaFore 203): chooses source and target, starts MergeIt ("ImportGroup").
void MergeMeny();
// The merge worker: copies every message of the source into the target, from its timer.
void MergeIt();

// The preferences window (SemaFore 214): every general and display setting and the directories;
// OK stores and saves them, Escape nothing; every close posts EVENT::ToolClosed to thread 1.
void UserPanel();

// The first-run wizard (SemaFore 22): the default import type and directory and the first mail
// database, then EVENT::RunImportWizard to thread 1. Cancel stores no setting.
void StartUpWizard();
