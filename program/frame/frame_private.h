#pragma once
// What the frame's procedure (main_frame.cpp) shares with its command handlers
// (frame_commands.cpp): the frame's state and the routines both call. Thread 1 only.

#include <cstdint>

#include "program/frame/actions.h"
#include "runtime/core/str.h"
#include "runtime/ui/builder.h"
#include "runtime/ui/props.h"

namespace frame {

// The product title; the state text follows it in the title bar.
constexpr const char* kProductTitle = "Quillery";

struct FrameState {
    std::uint8_t startResult = 0;  // InitProgram's: 1, or 99 until the first-run event is posted
    rt::Str<100> stateText;
    std::uint8_t noDatabase = 0;
    std::uint8_t taskMenu = 0;       // a task list window opened from the frame is expected
    std::uint8_t pendingAction = 0;  // what the next DoAction from the frame runs
    std::uint8_t opened = 0;
    bool menusDisabled = false;  // the deletion of the active database is under way
    // The database to delete, captured when its deletion was first asked for; no message browse
    // opens while one is pending.
    bool deletePending = false;
    DatabaseToDelete toDelete;
    std::int32_t dateFormat = 0;
    std::int32_t timeFormat = 0;
    rt::WindowId window{};
};

rt::WindowDesc FrameWindow();

void Retitle(FrameState& s);
void CheckActiveDatabase(FrameState& s);
void RequestExit(FrameState& s);
void RunTaskAction(FrameState& s);
void EnableFrameMenus(FrameState& s);
void DisableFrameMenus(FrameState& s);
void NoDatabaseMenus(FrameState& s);
void DisableToolbarButtons(FrameState& s);

// After the frame's own handling of each event: the commands of its menus and toolbar.
void FrameAcceptedHandler(FrameState& s);
void FrameFieldHandler(FrameState& s);

}  // namespace frame
