#pragma once
// List format strings: the columns of a list or tree list, as "40L(2)|M*~Date~C(0)@D17@...".
//
// A column is its width in dialog units, its alignment (L, R, C, D) with an optional indent in
// parentheses, then modifiers: | right border, M resizable, _ underline, / last on its line,
// ? locator, * four colour fields follow the value (normal foreground and background, selected
// foreground and background), Y a style field, I or J an icon field (J transparent), T a tree
// level field (flags in parentheses), P a tip field; ~text~ the header with its own alignment and
// indent; @picture@ how the value is shown; #n# the queue field it starts at.
//
// A column takes its fields from the queue row in this order: the value, the colours, the icon,
// the tree level, the style, the tip; the next column goes on after them unless it names its
// field.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

struct ListColumn {
    int width = 0;
    char align = 'L';
    std::optional<int> indent;
    bool rightBorder = false;
    bool resizable = false;
    bool underline = false;
    bool lastOnLine = false;
    bool locator = false;
    bool colors = false;
    bool style = false;
    bool icon = false;
    bool transparentIcon = false;
    bool tree = false;
    std::string treeFlags;
    bool tip = false;
    bool fixed = false;  // F: does not scroll sideways
    std::optional<std::string> header;
    char headerAlign = 'L';
    std::optional<int> headerIndent;
    std::string picture;  // "" = the value as it is
    int field = 0;        // 1-based queue field; 0 = after the previous column's fields

    // The number of queue fields the column takes.
    int fieldCount() const { return 1 + (colors ? 4 : 0) + (icon || transparentIcon) + tree + style + tip; }

    friend bool operator==(const ListColumn&, const ListColumn&) = default;
};

struct ListFormat {
    std::vector<ListColumn> columns;
    friend bool operator==(const ListFormat&, const ListFormat&) = default;
};

// std::nullopt for a text that is not a list format.
std::optional<ListFormat> parseListFormat(std::string_view text);

// The format string of the columns, in the canonical order of the modifiers.
std::string formatString(const ListFormat& format);

}  // namespace rt
