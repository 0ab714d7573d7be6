// The start-up dialog that asks for a new top directory when the saved one has gone.

#include <string>
#include <string_view>

#include "library/tables/file_utils.h"
#include "library/tables/globals.h"
#include "library/tables/settings.h"
#include "library/tables/window_services.h"
#include "runtime/core/keys.h"
#include "runtime/core/str.h"
#include "runtime/ui/ui.h"

namespace {

enum { kGroup = 1, kPrompt = 2, kPath = 3, kExplanation = 4, kSave = 5, kExit = 6 };

struct PathTexts {
    std::string_view group;
    std::string_view prompt;
    std::string_view explanation;
};

constexpr PathTexts kDatabaseTexts = {
    " Top directory for database files ",
    "Directory under which to place database directory tree",
    "The previously saved path to your data files is no longer valid. Please enter the appropriate top "
    "directory below which your database files reside and press TAB to enable the OK button. ",
};

constexpr PathTexts kWordIndexTexts = {
    " Top directory for Lexiscan index files",
    "Directory where Lexiscan index files will be created",
    "The previously saved path to your word index files is no longer valid. Please enter the appropriate "
    "top directory below which your word index files reside and press TAB to enable the OK button.",
};

rt::WindowDesc NewPathWindow(const PathTexts& texts, rt::Str<100>& path) {
    using namespace rt::build;
    return window("Update file path", {0, 0, 260, 124})
        .system()
        .alert(rt::key::kEsc)
        .add(group(kGroup, texts.group, {6, 4, 248, 44})
                 .boxed()
                 .add(prompt(kPrompt, texts.prompt, {12, 16, 236, 10}))
                 .add(entry(kPath, {12, 29, 236, 11}, "@s100").use(path)))
        .add(textBox(kExplanation, {6, 54, 248, 42}).readOnly().set(rt::prop::Value, texts.explanation))
        .add(button(kSave, "Save changes", {128, 102, 60, 14}).disable())
        .add(button(kExit, "Exit Quillery", {194, 102, 60, 14}));
}

bool samePath(std::string_view a, std::string_view b) {
    return rt::UPPER(rt::CLIP(a)) == rt::UPPER(rt::CLIP(b));
}

}  // namespace

std::uint8_t NewPath(std::uint8_t kind) {
    if (kind != 1 && kind != 2) return 0;
    const bool database = kind == 1;
    rt::Str<100> path;
    if (database) {
        AutoPath(3, 18, path);
        Mem.FileDir = path;
    } else {
        WSVars(3, 44, path);
        MasIdxPath = path;
    }

    rt::Window win(NewPathWindow(database ? kDatabaseTexts : kWordIndexTexts, path));
    win.open();
    std::uint8_t result = 0;
    while (win.accept()) {
        switch (rt::EVENT()) {
            case rt::event::Accepted:
                switch (rt::FIELD()) {
                    case kPath:
                        if (ExistPath(1, 0, 1, path.view())) {
                            rt::ENABLE(kSave);
                            rt::setProp(kSave, rt::prop::Default, 1);
                        } else {
                            rt::MESSAGE("This path does not exist!\r\nPlease enter a valid path\r\n",
                                        path.clipped());
                            rt::setProp(kSave, rt::prop::Default, 0);
                            rt::DISABLE(kSave);
                            rt::SELECT(kPath);
                        }
                        break;
                    case kSave:
                        if (database) {
                            AutoPath(2, 18, path);
                            if (!samePath(path.view(), Mem.FileDir.view())) ExistPath(3, 0, 1, path.view());
                            Mem.FileDir = path;
                            AutoPath(4);
                        } else {
                            WSVars(2, 44, path);
                            if (!samePath(path.view(), MasIdxPath.view())) ExistPath(3, 0, 1, path.view());
                            MasIdxPath = path;
                            WSVars(4);
                        }
                        result = 1;
                        win.close();
                        break;
                    case kExit:
                        win.close();
                        break;
                }
                break;
            case rt::event::AlertKey:
                if (rt::KEYCODE() == rt::key::kEsc) win.close();
                break;
            case rt::event::CloseWindow:
                win.close();
                break;
        }
    }
    return result;
}
