#!/usr/bin/env python3
"""Reads the window forms (Qt Designer .ui files in forms/) and writes what the
program's builds and scripts need of them, so that every caption, text,
rectangle, outer size, designed place, tab order, state, menu caption and
control id has one home, the forms:

  make_form_tables.py [--header FILE] [--rc FILE] [--captions FILE] FORM.ui...

--header    C++ constexpr tables, one FormTable::Form per form (see
            FormTable.h), and per form the ids of its controls and menu
            commands as constants (FormTable::TmainIds::Edit1, ...). The
            Win32 front-end is built from the tables; the Qt front-end takes
            the program's title from them.
--rc        a resource fragment with the main menu (MENU resource
            "MainMenu1") and the texts the version resource takes from the
            forms (RC_DEFINES).
--captions  the forms' captions as lines NAME=CAPTION (Tmain=...), for the
            scripts that find the program's windows by their captions.

Every text must be printable ASCII (check_texts): the Windows program shows
the texts in the system's ANSI code page, whichever that is.

Not done here: anything the program decides at run time (fonts, dpi scaling,
label sizes, centring); the forms' Qt-only properties are ignored.
"""

import argparse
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

# Menu command ids: the first item's id, the next one's one more, across the
# forms.
FIRST_COMMAND = 100
# Control ids: the control at index i of its form's table gets FIRST_CONTROL
# + i, clear of IDOK and IDCANCEL, which the dialog keys send to a window.
FIRST_CONTROL = 1000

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


def value_of(widget, name, kind):
    """The text of a property's value, which must be of that kind ("string",
    "bool"); None when the widget does not set the property."""
    p = prop(widget, name)
    if p is None:
        return None
    value = p.find(kind)
    if value is None:
        raise FormError(f"{widget.get('name')}: property {name} is not a {kind}")
    return value.text or ""


def text_of(widget, name):
    return value_of(widget, name, "string")


def bool_of(widget, name, default):
    value = value_of(widget, name, "bool")
    return default if value is None else value == "true"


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
        texts += [(f"{where}, menu item {item['name']}", "text", item["text"]) for item in items]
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
                items.append({"name": identifier(iname), "text": actions[iname]})
            menus.append((identifier(menu.get("name")), text_of(menu, "title"), items))
    # A form's controls and menu items share one namespace of ids.
    for _, _, items in menus:
        for item in items:
            if item["name"] in names:
                raise FormError(f"{path}: menu item {item['name']} has the name of a control")
    return {"name": name, "caption": caption, "size": (width, height), "place": place,
            "controls": controls, "menus": menus, "menubar": menubar.get("name") if menubar is not None else None}


def assign_ids(forms):
    """Numbers every id the windows use, once, for both the header and the
    menu resource: each control its window's id (FIRST_CONTROL + its index in
    its form), each menu item its command id (from FIRST_COMMAND on, across
    the forms in their order)."""
    command = FIRST_COMMAND
    for form in forms:
        for index, control in enumerate(form["controls"]):
            control["id"] = FIRST_CONTROL + index
        for _, _, items in form["menus"]:
            for item in items:
                item["id"] = command
                command += 1


def write_header(forms, out):
    w = out.write
    w("// Generated by forms/make_form_tables.py from the forms in forms/; do not edit.\n")
    w("#pragma once\n\n#include \"FormTable.h\"\n\nnamespace FormTable {\n")
    for form in forms:
        n = form["name"]
        ids = {c["name"]: c["id"] for c in form["controls"]}
        w(f"\n// The ids of the controls and menu commands of {n}.\nnamespace {n}Ids {{\n")
        for c in form["controls"]:
            w(f"inline constexpr ControlId {c['name']}{{{c['id']}}};\n")
        for _, _, items in form["menus"]:
            for item in items:
                w(f"inline constexpr CommandId {item['name']}{{{item['id']}}};\n")
        w(f"}}  // namespace {n}Ids\n")
        if form["controls"]:
            w(f"inline constexpr Control {n}Controls[] = {{\n")
        for c in form["controls"]:
            l, t, cw, ch = c["rect"]
            buddy = f"{n}Ids::{c['buddy']}" if c["buddy"] in ids else "NoControl"
            w(f"    {{{cxx_string(c['name'])}, {n}Ids::{c['name']}, Kind::{c['kind']}, {{{l}, {t}, {cw}, {ch}}}, "
              f"{cxx_string(c['text'])}, {str(c['enabled']).lower()}, {str(c['readOnly']).lower()}, "
              f"{str(c['checked']).lower()}, {c['tabOrder']}, {{{c['glyph'][0]}, {c['glyph'][1]}}}, {buddy}, "
              f"{cxx_string(c['accessibleName'])}}},\n")
        if form["controls"]:
            w("};\n")
        if form["menus"]:
            w(f"inline constexpr MenuItem {n}MenuItems[] = {{\n")
            for menu_name, title, items in form["menus"]:
                for item in items:
                    w(f"    {{{cxx_string(menu_name)}, {cxx_string(title)}, {cxx_string(item['name'])}, "
                      f"{cxx_string(item['text'])}, {n}Ids::{item['name']}}},\n")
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
    w("// Generated by forms/make_form_tables.py from the forms in forms/; do not edit.\n")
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
    for form in forms:
        if not form["menus"]:
            continue
        w(f"{form['menubar']} MENU\nBEGIN\n")
        for _, title, items in form["menus"]:
            w(f"    POPUP {rc_string(title)}\n    BEGIN\n")
            for item in items:
                w(f"        MENUITEM {rc_string(item['text'])}, {item['id']}\n")
            w("    END\n")
        w("END\n")


def write_captions(forms, out):
    for form in forms:
        out.write(f"{form['name']}={form['caption']}\n")


WRITERS = (("header", write_header), ("rc", write_rc), ("captions", write_captions))


def main(argv):
    parser = argparse.ArgumentParser(prog="make_form_tables.py", description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    for output, _ in WRITERS:
        parser.add_argument(f"--{output}", metavar="FILE")
    parser.add_argument("forms", nargs="+", metavar="FORM.ui")
    args = parser.parse_args(argv[1:])
    outputs = [(getattr(args, output), writer) for output, writer in WRITERS if getattr(args, output)]
    if not outputs:
        parser.error("name at least one output")
    try:
        forms = [read_form(p) for p in args.forms]
        for path, form in zip(args.forms, forms):
            check_texts(path, form)
        assign_ids(forms)
    except (FormError, ET.ParseError, ValueError, AttributeError) as e:
        print(f"make_form_tables.py: {e}", file=sys.stderr)
        return 1
    # Every text is made before any file is written: a form that fails
    # leaves no part of the output behind.
    texts = []
    try:
        for path, writer in outputs:
            text = io.StringIO()
            writer(forms, text)
            texts.append((path, text))
    except FormError as e:
        print(f"make_form_tables.py: {e}", file=sys.stderr)
        return 1
    for path, text in texts:
        with open(path, "w", encoding="ascii", newline="\n") as out:
            out.write(text.getvalue())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
