/*
 * Builds window descriptions as plain value trees; nothing is opened or drawn here. The functions
 * in build create a description with its kind, number and place, and the chained setters append
 * property entries to it through set(). Controls are nested by add(), which stores them by value,
 * so a description is a self-contained tree apart from the variables and queues it refers to.
 * Entries and children keep the order of the calls.
 */
#include "runtime/ui/builder.h"

namespace rt {

// Each value is stored as text, whatever its type. Setting the same property and index twice
// appends a second entry and leaves the first in place.
ControlDesc& ControlDesc::set(int prop, PropValue value, int index) {
    props.push_back({prop, index, value.text()});
    return *this;
}

// The child is held by value: changes made to the caller's own object after this call do not reach
// the tree, so finish a control before adding it.
ControlDesc& ControlDesc::add(ControlDesc child) {
    children.push_back(std::move(child));
    return *this;
}

// A size or style of 0 and color::None mean "not given" and leave no entry, while the name is
// recorded even when empty.
ControlDesc& ControlDesc::font(std::string_view name, long size, long fontColor, long style) {
    set(prop::FontName, name);
    if (size) set(prop::FontSize, size);
    if (fontColor != color::None) set(prop::FontColor, fontColor);
    if (style) set(prop::FontStyle, style);
    return *this;
}

ControlDesc& ControlDesc::iconList(std::vector<std::string> names) {
    // Indexes count from 1: names {"a", "b"} become IconList 1 = "a" and 2 = "b". A second call
    // starts again at 1.
    for (std::size_t i = 0; i < names.size(); ++i) set(prop::IconList, names[i], static_cast<int>(i) + 1);
    return *this;
}

ControlDesc& ControlDesc::range(long low, long high) {
    set(prop::RangeLow, low);
    return set(prop::RangeHigh, high);
}

// Both values are recorded even when empty, so an empty text can stand for either state.
ControlDesc& ControlDesc::values(std::string_view whenTrue, std::string_view whenFalse) {
    set(prop::TrueValue, whenTrue);
    return set(prop::FalseValue, whenFalse);
}

// The counter rises before use, so the first alert key gets index 1 and the next 2; keys from
// separate calls therefore never share an index within one description.
ControlDesc& ControlDesc::alert(int keycode) { return set(prop::Alert, keycode, ++alerts_); }

WindowDesc& WindowDesc::set(int prop, PropValue value, int index) {
    props.push_back({prop, index, value.text()});
    // Returns the object itself, not a copy. A chain started on the temporary from window() must
    // be stored as a value, since a reference to it would dangle after the statement.
    return *this;
}

WindowDesc& WindowDesc::add(ControlDesc control) {
    controls.push_back(std::move(control));
    return *this;
}

WindowDesc& WindowDesc::minSize(int w, int h) {
    set(prop::MinWidth, w);
    return set(prop::MinHeight, h);
}

WindowDesc& WindowDesc::font(std::string_view name, long size, long fontColor, long style) {
    set(prop::FontName, name);
    if (size) set(prop::FontSize, size);
    if (fontColor != color::None) set(prop::FontColor, fontColor);
    if (style) set(prop::FontStyle, style);
    return *this;
}

// Zones are numbered from 1 in the order given: {100, -1} sets StatusWidth 1 to 100 and 2 to -1.
WindowDesc& WindowDesc::status(std::vector<int> zoneWidths) {
    for (std::size_t i = 0; i < zoneWidths.size(); ++i)
        set(prop::StatusWidth, zoneWidths[i], static_cast<int>(i) + 1);
    return *this;
}

WindowDesc& WindowDesc::alert(int keycode) { return set(prop::Alert, keycode, ++alerts_); }

namespace build {

namespace {
ControlDesc make(ControlKind kind, int feq, Rect at) {
    ControlDesc c;
    c.kind = kind;
    c.feq = feq;
    c.at = at;
    return c;
}
ControlDesc make(ControlKind kind, int feq, std::string_view text, Rect at) {
    ControlDesc c = make(kind, feq, at);
    // An empty text adds no Text entry, which keeps "no text given" distinct from a text set to
    // empty.
    if (!text.empty()) c.text(text);
    return c;
}
}  // namespace

// The kind stays WindowKind::Window unless application() or child() is chained afterwards.
WindowDesc window(std::string_view title, Rect at) {
    WindowDesc w;
    w.at = at;
    if (!title.empty()) w.set(prop::Text, title);
    return w;
}

ControlDesc button(int feq, std::string_view text, Rect at) {
    return make(ControlKind::Button, feq, text, at);
}

ControlDesc entry(int feq, Rect at, std::string_view picture) {
    ControlDesc c = make(ControlKind::Entry, feq, at);
    if (!picture.empty()) c.picture(picture);
    return c;
}

ControlDesc prompt(int feq, std::string_view text, Rect at) {
    return make(ControlKind::Prompt, feq, text, at);
}
ControlDesc string(int feq, std::string_view text, Rect at) {
    return make(ControlKind::String, feq, text, at);
}
ControlDesc textBox(int feq, Rect at) { return make(ControlKind::Text, feq, at); }
ControlDesc check(int feq, std::string_view text, Rect at) { return make(ControlKind::Check, feq, text, at); }
ControlDesc option(int feq, std::string_view text, Rect at) {
    return make(ControlKind::Option, feq, text, at);
}
ControlDesc radio(int feq, std::string_view text, Rect at) { return make(ControlKind::Radio, feq, text, at); }

ControlDesc list(int feq, Rect at, std::string_view format) {
    ControlDesc c = make(ControlKind::List, feq, at);
    if (!format.empty()) c.format(format);
    return c;
}

ControlDesc combo(int feq, Rect at, std::string_view format) {
    ControlDesc c = make(ControlKind::Combo, feq, at);
    if (!format.empty()) c.format(format);
    return c;
}

ControlDesc spin(int feq, Rect at, std::string_view picture, long low, long high) {
    ControlDesc c = make(ControlKind::Spin, feq, at);
    if (!picture.empty()) c.picture(picture);
    // The limits are always recorded, and in the order given; nothing here checks that low is
    // below high.
    c.range(low, high);
    return c;
}

ControlDesc sheet(int feq, Rect at) { return make(ControlKind::Sheet, feq, at); }
ControlDesc tab(int feq, std::string_view text) { return make(ControlKind::Tab, feq, text, {}); }
ControlDesc group(int feq, std::string_view text, Rect at) { return make(ControlKind::Group, feq, text, at); }
ControlDesc panel(int feq, Rect at) { return make(ControlKind::Panel, feq, at); }
// The file name travels in the Text property, the same one that carries a button's caption.
ControlDesc image(int feq, std::string_view file, Rect at) { return make(ControlKind::Image, feq, file, at); }
ControlDesc region(int feq, Rect at) { return make(ControlKind::Region, feq, at); }

ControlDesc progress(int feq, Rect at, long low, long high) {
    ControlDesc c = make(ControlKind::Progress, feq, at);
    c.range(low, high);
    return c;
}

ControlDesc splitter(int feq, Rect at) { return make(ControlKind::Splitter, feq, at); }
// Menu bars, separators and toolbars all carry number 0, so that number does not identify one
// control among them.
ControlDesc menubar() { return make(ControlKind::Menubar, 0, {}); }
ControlDesc menu(int feq, std::string_view text) { return make(ControlKind::Menu, feq, text, {}); }
ControlDesc item(int feq, std::string_view text) { return make(ControlKind::Item, feq, text, {}); }
ControlDesc separator() { return make(ControlKind::Separator, 0, {}); }
ControlDesc toolbar(Rect at) { return make(ControlKind::Toolbar, 0, at); }

}  // namespace build

}  // namespace rt
