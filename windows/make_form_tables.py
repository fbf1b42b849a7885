#!/usr/bin/env python3
"""Reads the window forms (Qt Designer .ui files in forms/) and writes what the
Win32 front-end needs of them, so that every caption, text, rectangle, outer
size, designed place, tab order, state and menu caption has one home, the
forms:

  make_form_tables.py HEADER RCFILE FORM.ui...

HEADER: C++ constexpr tables, one FormTable::Form per form (see FormTable.h).
RCFILE: a resource fragment with the main menu (MENU resource "MainMenu1") and
        the texts the version resource takes from the forms (RC_DEFINES).

Every text must be printable ASCII (check_texts): the windows show the texts
in the system's ANSI code page, whichever that is.

Not done here: anything the program decides at run time (fonts, dpi scaling,
label sizes, centring); the forms' Qt-only properties are ignored.
"""

import io
import sys
import xml.etree.ElementTree as ET

# The kinds of control the windows use, by the Qt class that stands for them
# in the forms.
KINDS = {
    "QLabel": "Label",
    "QLineEdit": "Edit",
    "BitButton": "Button",
    "QPushButton": "Button",
    "QCheckBox": "CheckBox",
    "QPlainTextEdit": "Memo",
}

# Menu command ids: the first item's id, the next one's one more.
FIRST_COMMAND = 100

# Texts of the forms that the version resource names: the product is the main
# window's caption, the company the maker the About window names.
RC_DEFINES = {
    "VAROLUNE_PRODUCT_NAME": ("Tmain", None),
    "VAROLUNE_COMPANY_NAME": ("Taboutform1", "Label1"),
}


class FormError(Exception):
    pass


def prop(widget, name):
    for p in widget.findall("property"):
        if p.get("name") == name:
            return p
    return None


def text_of(widget, name):
    p = prop(widget, name)
    if p is None:
        return None
    s = p.find("string")
    if s is None:
        raise FormError(f"{widget.get('name')}: property {name} is not a string")
    return s.text or ""


def bool_of(widget, name, default):
    p = prop(widget, name)
    if p is None:
        return default
    b = p.find("bool")
    if b is None:
        raise FormError(f"{widget.get('name')}: property {name} is not a bool")
    return b.text == "true"


def rect_of(widget):
    p = prop(widget, "geometry")
    if p is None or p.find("rect") is None:
        raise FormError(f"{widget.get('name')}: no geometry")
    r = p.find("rect")
    return tuple(int(r.find(k).text) for k in ("x", "y", "width", "height"))


def cxx_string(text):
    """A C++ string literal of the UTF-8 bytes of text."""
    out = []
    for byte in text.encode("utf-8"):
        c = chr(byte)
        if c in '"\\':
            out.append("\\" + c)
        elif 0x20 <= byte < 0x7F:
            out.append(c)
        else:
            out.append("\\%03o" % byte)
    return '"' + "".join(out) + '"'


def rc_string(text):
    """A resource-script string literal (ASCII only: the menu is 8-bit)."""
    if any(ord(c) < 0x20 or ord(c) > 0x7E for c in text):
        raise FormError(f"menu text {text!r} is not printable ASCII")
    return '"' + text.replace('"', '""') + '"'


def check_texts(path, form):
    """Refuses a text of the form that is not printable ASCII. The windows
    show their texts through the A functions, in the ANSI code page of the
    system they run on, and the code pages agree only on ASCII: a copyright
    sign written as UTF-8 bytes would show as two letters in code page 1252
    (an A with a circumflex, then the sign), and the byte of the sign in 1252
    is another letter in 1251."""
    where = f"{path}: form {form['name']}"
    texts = [(where, "windowTitle", form["caption"])]
    texts += [(f"{where}, control {c['name']}", "text", c["text"]) for c in form["controls"]]
    for menu_name, title, items in form["menus"]:
        texts.append((f"{where}, menu {menu_name}", "title", title))
        texts += [(f"{where}, menu item {item}", "text", text) for item, text in items]
    for owner, name, text in texts:
        for c in text or "":
            if not 0x20 <= ord(c) <= 0x7E:
                raise FormError(f"{owner}, property {name}: {text!r} holds {c!r} (U+{ord(c):04X}), which is not "
                                f"printable ASCII, the only letters every ANSI code page shows alike")


def identifier(name):
    if not name or not (name[0].isalpha() or name[0] == "_") or not all(c.isalnum() or c == "_" for c in name):
        raise FormError(f"{name!r} is not a name for C++")
    return name


def read_form(path):
    root = ET.parse(path).getroot()
    top = root.find("widget")
    name = identifier(top.get("name"))
    caption = text_of(top, "windowTitle")
    if caption is None:
        raise FormError(f"{path}: {name} has no windowTitle")
    _, _, width, height = rect_of(top)
    place = None
    p = prop(top, "designedPlace")
    if p is not None:
        point = p.find("point")
        place = (int(point.find("x").text), int(point.find("y").text))

    tabstops = [t.text for t in root.findall("./tabstops/tabstop")]
    controls = []
    for w in top.iter("widget"):
        kind = KINDS.get(w.get("class"))
        if kind is None:
            continue
        cname = identifier(w.get("name"))
        left, top_, cw, ch = rect_of(w)
        text = text_of(w, "text") or ""
        buddy = prop(w, "buddy")  # the field a label names
        icon = prop(w, "iconSize")
        icon_size = (0, 0)
        if icon is not None:
            size = icon.find("size")
            icon_size = (int(size.find("width").text), int(size.find("height").text))
        controls.append({
            "name": cname,
            "kind": kind,
            "rect": (left, top_, cw, ch),
            "text": text,
            "enabled": bool_of(w, "enabled", True),
            "readOnly": bool_of(w, "readOnly", False),
            "checked": bool_of(w, "checked", False),
            "tabOrder": tabstops.index(cname) if cname in tabstops else -1,
            "glyph": icon_size,
            "buddy": (buddy.findtext("cstring") or "") if buddy is not None else "",
            "accessibleName": text_of(w, "accessibleName") or "",
        })
    names = [c["name"] for c in controls]
    for t in tabstops:
        if t not in names:
            raise FormError(f"{path}: tab stop {t} names no control")
    if len(set(names)) != len(names):
        raise FormError(f"{path}: two controls share a name")
    kinds = {c["name"]: c["kind"] for c in controls}
    for c in controls:
        if c["buddy"] and kinds.get(c["buddy"], "Label") == "Label":
            raise FormError(f"{path}: buddy {c['buddy']} of {c['name']} is no field of the form")

    menus = []
    menubar = top.find("./widget[@class='QMenuBar']")
    if menubar is not None:
        actions = {a.get("name"): text_of(a, "text") for a in top.findall("action")}
        submenus = {m.get("name"): m for m in menubar.findall("./widget[@class='QMenu']")}
        for add in menubar.findall("addaction"):
            menu = submenus.get(add.get("name"))
            if menu is None:
                raise FormError(f"{path}: menu {add.get('name')} not found")
            items = []
            for item in menu.findall("addaction"):
                iname = item.get("name")
                if iname not in actions:
                    raise FormError(f"{path}: menu item {iname} not found")
                items.append((identifier(iname), actions[iname]))
            menus.append((identifier(menu.get("name")), text_of(menu, "title"), items))
    return {"name": name, "caption": caption, "size": (width, height), "place": place,
            "controls": controls, "menus": menus, "menubar": menubar.get("name") if menubar is not None else None}


def write_header(forms, out):
    w = out.write
    w("// Generated by windows/make_form_tables.py from the forms in forms/; do not edit.\n")
    w("#pragma once\n\n#include \"FormTable.h\"\n\nnamespace FormTable {\n")
    command = FIRST_COMMAND
    for form in forms:
        for menu_name, _, items in form["menus"]:
            for item_name, _ in items:
                w(f"inline constexpr int {item_name}Command = {command};\n")
                command += 1
    for form in forms:
        n = form["name"]
        w("\n")
        if form["controls"]:
            w(f"inline constexpr Control {n}Controls[] = {{\n")
        for c in form["controls"]:
            l, t, cw, ch = c["rect"]
            w(f"    {{{cxx_string(c['name'])}, Kind::{c['kind']}, {{{l}, {t}, {cw}, {ch}}}, {cxx_string(c['text'])}, "
              f"{str(c['enabled']).lower()}, {str(c['readOnly']).lower()}, {str(c['checked']).lower()}, {c['tabOrder']}, "
              f"{{{c['glyph'][0]}, {c['glyph'][1]}}}, {cxx_string(c['buddy'])}, {cxx_string(c['accessibleName'])}}},\n")
        if form["controls"]:
            w("};\n")
        if form["menus"]:
            w(f"inline constexpr MenuItem {n}MenuItems[] = {{\n")
            for menu_name, title, items in form["menus"]:
                for item_name, text in items:
                    w(f"    {{{cxx_string(menu_name)}, {cxx_string(title)}, {cxx_string(item_name)}, "
                      f"{cxx_string(text)}, {item_name}Command}},\n")
            w("};\n")
        place = form["place"]
        w(f"inline constexpr Form {n}{{{cxx_string(n)}, {cxx_string(form['caption'])}, "
          f"{{{form['size'][0]}, {form['size'][1]}}}, {str(place is not None).lower()}, "
          f"{{{place[0] if place else 0}, {place[1] if place else 0}}}, ")
        w(f"{n}Controls, " if form["controls"] else "{}, ")
        w(f"{n}MenuItems, {cxx_string(form['menubar'])}" if form["menus"] else "{}, {}")
        w("};\n")
    w("\n}  // namespace FormTable\n")


def write_rc(forms, out):
    w = out.write
    w("// Generated by windows/make_form_tables.py from the forms in forms/; do not edit.\n")
    by_name = {f["name"]: f for f in forms}
    for define, (form_name, control_name) in RC_DEFINES.items():
        form = by_name.get(form_name)
        if form is None:
            raise FormError(f"{define}: no form {form_name}")
        if control_name is None:
            text = form["caption"]
        else:
            found = [c for c in form["controls"] if c["name"] == control_name]
            if not found:
                raise FormError(f"{define}: {form_name} has no {control_name}")
            text = found[0]["text"]
        w(f"#define {define} {rc_string(text)}\n")
    command = FIRST_COMMAND
    for form in forms:
        if not form["menus"]:
            continue
        w(f"{form['menubar']} MENU\nBEGIN\n")
        for _, title, items in form["menus"]:
            w(f"    POPUP {rc_string(title)}\n    BEGIN\n")
            for _, text in items:
                w(f"        MENUITEM {rc_string(text)}, {command}\n")
                command += 1
            w("    END\n")
        w("END\n")


def main(argv):
    if len(argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    header, rcfile, paths = argv[1], argv[2], argv[3:]
    try:
        forms = [read_form(p) for p in paths]
        for path, form in zip(paths, forms):
            check_texts(path, form)
    except (FormError, ET.ParseError, ValueError, AttributeError) as e:
        print(f"make_form_tables.py: {e}", file=sys.stderr)
        return 1
    # Both texts are made before either file is written: a form that fails
    # leaves no half of the output behind.
    try:
        header_text, rc_text = io.StringIO(), io.StringIO()
        write_header(forms, header_text)
        write_rc(forms, rc_text)
    except FormError as e:
        print(f"make_form_tables.py: {e}", file=sys.stderr)
        return 1
    for path, text in ((header, header_text), (rcfile, rc_text)):
        with open(path, "w", encoding="ascii", newline="\n") as out:
            out.write(text.getvalue())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
