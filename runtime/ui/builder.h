#pragma once
// Window descriptions: what a window is made of before it opens. The descriptions of the
// program's windows live in resources/, one file per window named after its procedure, written
// with the builder below:
//
//   using namespace rt::build;
//   rt::WindowDesc w = window(" Standard Search ", {0, 0, 167, 40})
//       .system().help("~Standard_Search_and_Find")
//       .add(entry(kFindText, {5, 5, 100, 10}, "@s20").use(findText).tip("Text string to find"))
//       .add(button(kNext, "Next", {110, 5, 50, 12}).defaultButton());
//
// Positions are in dialog units inside the window, whatever contains the control. Containers
// (sheets and their tabs, options and their radios, groups, menus, the toolbar) take their
// controls with add(). A description only points at its USE variables (see use_var.h).

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/ui/list.h"
#include "runtime/ui/props.h"
#include "runtime/ui/use_var.h"

namespace rt {

struct Rect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

struct PropSetting {
    int prop;
    int index;
    std::string value;
};

struct ControlDesc {
    ControlKind kind = ControlKind::Button;
    int feq = 0;  // the control's equate number
    Rect at;
    std::vector<PropSetting> props;
    UseVar var;
    std::string items;                 // FROM("A|B|C"): fixed rows of a list
    std::optional<ListSource> source;  // FROM(queue): the queue a list shows
    std::vector<ControlDesc> children;

    ControlDesc& set(int prop, PropValue value, int index = 0);
    ControlDesc& add(ControlDesc child);

    ControlDesc& use(UseVar v) {
        var = v;
        return *this;
    }
    ControlDesc& text(std::string_view t) { return set(prop::Text, t); }
    ControlDesc& tip(std::string_view t) { return set(prop::Tip, t); }
    ControlDesc& msg(std::string_view t) { return set(prop::Msg, t); }
    ControlDesc& help(std::string_view topic) { return set(prop::Help, topic); }
    ControlDesc& icon(std::string_view name) { return set(prop::Icon, name); }
    ControlDesc& cursor(std::string_view name) { return set(prop::Cursor, name); }
    ControlDesc& picture(std::string_view p) { return set(prop::Picture, p); }
    ControlDesc& font(std::string_view name, long size, long fontColor = rt::color::None, long style = 0);
    ControlDesc& color(long background) { return set(prop::Color, background); }
    ControlDesc& hide() { return set(prop::Hide, 1); }
    ControlDesc& disable() { return set(prop::Disable, 1); }
    ControlDesc& readOnly() { return set(prop::ReadOnly, 1); }
    ControlDesc& upper() { return set(prop::Upper, 1); }
    ControlDesc& defaultButton() { return set(prop::Default, 1); }
    ControlDesc& stdAction(int action) { return set(prop::Std, action); }
    ControlDesc& boxed() { return set(prop::Boxed, 1); }
    ControlDesc& vscroll() { return set(prop::Vscroll, 1); }
    ControlDesc& hscroll() { return set(prop::Hscroll, 1); }
    ControlDesc& keepSelection() { return set(prop::KeepSelection, 1); }
    ControlDesc& noSheet() { return set(prop::NoSheet, 1); }
    // Lists.
    ControlDesc& format(std::string_view f) { return set(prop::Format, f); }
    ControlDesc& from(std::string_view fixedRows) {
        items = fixedRows;
        return *this;
    }
    template <class Row>
    ControlDesc& from(const Queue<Row>& queue, FieldList<Row> fields) {
        source = ListSource::of(queue, std::move(fields));
        return *this;
    }
    ControlDesc& drop(int rows) { return set(prop::Drop, rows); }
    ControlDesc& imm() { return set(prop::Imm, 1); }
    ControlDesc& iconList(std::vector<std::string> names);
    ControlDesc& dragId(std::string_view ids) { return set(prop::DragId, ids); }
    ControlDesc& dropId(std::string_view ids) { return set(prop::DropId, ids); }
    // Progress bars and spin boxes.
    ControlDesc& range(long low, long high);
    ControlDesc& step(long s) { return set(prop::Step, s); }
    // Check boxes: the values the variable takes when ticked and when not.
    ControlDesc& values(std::string_view whenTrue, std::string_view whenFalse);
    // Radios: the value the option's variable takes (default: the radio's position).
    ControlDesc& value(std::string_view v) { return set(prop::RadioValue, v); }
    ControlDesc& alert(int keycode);

  private:
    int alerts_ = 0;
};

struct WindowDesc {
    WindowKind kind = WindowKind::Window;
    Rect at;
    std::vector<PropSetting> props;
    std::vector<ControlDesc> controls;

    WindowDesc& set(int prop, PropValue value, int index = 0);
    WindowDesc& add(ControlDesc control);

    WindowDesc& application() {
        kind = WindowKind::Application;
        return *this;
    }
    WindowDesc& child() {
        kind = WindowKind::Child;
        return *this;
    }
    WindowDesc& modal() { return set(prop::Modal, 1); }
    WindowDesc& hide() { return set(prop::Hide, 1); }
    WindowDesc& timer(long hundredths) { return set(prop::Timer, hundredths); }
    WindowDesc& minSize(int w, int h);
    WindowDesc& font(std::string_view name, long size, long fontColor = rt::color::None, long style = 0);
    WindowDesc& icon(std::string_view name) { return set(prop::Icon, name); }
    WindowDesc& help(std::string_view topic) { return set(prop::Help, topic); }
    WindowDesc& resizable() { return set(prop::Resize, 1); }
    WindowDesc& system() { return set(prop::System, 1); }
    WindowDesc& maxBox() { return set(prop::MaxBox, 1); }
    WindowDesc& maximize() { return set(prop::Maximize, 1); }
    WindowDesc& topmost() { return set(prop::Topmost, 1); }
    WindowDesc& autoDisplay() { return set(prop::Auto, 1); }
    // The status bar: one width per zone in dialog units (-1 = the rest).
    WindowDesc& status(std::vector<int> zoneWidths);
    WindowDesc& alert(int keycode);

  private:
    int alerts_ = 0;
};

namespace build {

WindowDesc window(std::string_view title, Rect at);

ControlDesc button(int feq, std::string_view text, Rect at);
ControlDesc entry(int feq, Rect at, std::string_view picture = {});
ControlDesc prompt(int feq, std::string_view text, Rect at);
ControlDesc string(int feq, std::string_view text, Rect at);
ControlDesc textBox(int feq, Rect at);
ControlDesc check(int feq, std::string_view text, Rect at);
ControlDesc option(int feq, std::string_view text, Rect at);
ControlDesc radio(int feq, std::string_view text, Rect at);
ControlDesc list(int feq, Rect at, std::string_view format);
ControlDesc combo(int feq, Rect at, std::string_view format);
ControlDesc spin(int feq, Rect at, std::string_view picture, long low, long high);
ControlDesc sheet(int feq, Rect at);
ControlDesc tab(int feq, std::string_view text);
ControlDesc group(int feq, std::string_view text, Rect at);
ControlDesc panel(int feq, Rect at);
ControlDesc image(int feq, std::string_view file, Rect at);
ControlDesc region(int feq, Rect at);
ControlDesc progress(int feq, Rect at, long low = 0, long high = 100);
ControlDesc splitter(int feq, Rect at);
ControlDesc menubar();
ControlDesc menu(int feq, std::string_view text);
ControlDesc item(int feq, std::string_view text);
ControlDesc separator();
ControlDesc toolbar(Rect at);

}  // namespace build

}  // namespace rt
