#pragma once
// The shape of what the windows take from their forms (forms/*.ui): the
// generated FormTables.h holds one Form per window, built from these types,
// and per form the ids of its controls and menu commands, as constants
// (FormTable::TmainIds::Edit1, FormTable::TmainIds::Exit1), so that a name
// the form does not have does not compile. Every caption, text, designed
// rectangle, outer size, designed place, tab order, state and id comes from
// there and is written nowhere else, and so are the names a screen reader
// reads for the controls. Plain C++: the Windows front-end is built from the
// tables, the Linux one takes the program's title from them.
// Not done here: reading the forms (make_form_tables.py does that at build
// time) and anything the program works out at run time (dpi scaling, label
// sizes, centring).

#include <span>
#include <string_view>

namespace FormTable {

enum class Kind { Label, Edit, Button, CheckBox, Memo };

// A control's id in its window: the id of its child window, and the low word
// of the WM_COMMAND it sends. Unique within its form.
enum class ControlId : int {};
// Not a control: no id of a form is 0.
inline constexpr ControlId NoControl{};
// A menu item's command id: the low word of the WM_COMMAND it sends.
enum class CommandId : int {};

// In pixels at 96 dpi, inside the client area.
struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
};

struct Control {
    std::string_view name;
    ControlId id;
    Kind kind;
    Rect rect;
    std::string_view text;  // an ampersand marks the access key
    bool enabled;
    bool readOnly;
    bool checked;
    int tabOrder;  // -1: not a tab stop
    struct {
        int width, height;
    } glyph;  // a button's picture beside its caption; 0 x 0: none
    // Of a label: the field it names (a screen reader reads the label as the
    // field's name); NoControl: none.
    ControlId buddy;
    // What a screen reader calls a control that no label names; empty: none.
    std::string_view accessibleName;
};

struct MenuItem {
    std::string_view menu;      // the menu that holds it: "File1"
    std::string_view menuText;  // "&File"
    std::string_view item;      // "Exit1"
    std::string_view itemText;  // "E&xit"
    CommandId command;
};

struct Form {
    std::string_view name;
    std::string_view caption;
    struct {
        int width, height;
    } outerSize;
    bool hasDesignedPlace;  // false: centred on first showing
    struct {
        int left, top;
    } designedPlace;
    std::span<const Control> controls;
    std::span<const MenuItem> menuItems;
    std::string_view menuName;  // the name of its MENU resource; empty: none
};

}  // namespace FormTable
