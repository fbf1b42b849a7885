#!/usr/bin/env python3
"""Tests of forms/make_form_tables.py, the build step that turns the window
forms into the front-ends' tables, the Windows menu resource and the captions
the scripts find the windows by.

  test_make_form_tables.py GENERATOR CXX FORMS_SOURCE_DIR

The generated header is compiled with CXX (the host's compiler) into a small
program that prints what the tables hold, so that every case checks what the
C++ side really sees, escaping included.
"""

import os
import re
import subprocess
import sys
import tempfile
import textwrap
import unittest

GENERATOR, CXX, FORMS_DIR = sys.argv[1:4]
TIMEOUT = 120  # seconds for any one step


def label(name, text, x=0, y=0):
    return f"""
    <widget class="QLabel" name="{name}">
     <property name="geometry"><rect><x>{x}</x><y>{y}</y><width>10</width><height>13</height></rect></property>
     <property name="text"><string>{text}</string></property>
    </widget>"""


def form(name, widgets, caption="Caption", extra="", tabstops=(), menu=""):
    stops = "".join(f"<tabstop>{t}</tabstop>" for t in tabstops)
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>{name}</class>
 <widget class="QWidget" name="{name}">
  <property name="geometry"><rect><x>5</x><y>6</y><width>300</width><height>200</height></rect></property>
  <property name="windowTitle"><string>{caption}</string></property>
  {extra}
  <widget class="QWidget" name="canvas">{widgets}
  </widget>
  {menu}
 </widget>
 <tabstops>{stops}</tabstops>
</ui>
"""


# The forms the version resource's texts come from must exist in every run.
def version_forms(about_label1="Maker"):
    return {
        "Tmain.ui": form("Tmain", "", caption="Product"),
        "Taboutform1.ui": form("Taboutform1", label("Label1", about_label1)),
    }


DUMP_PROGRAM = r"""
#include "FormTables.h"
#include <cstdio>
#include <string>
#include <string_view>

static void Text(std::string_view text)
{
    std::putchar('[');
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::putchar(']');
}

static std::string_view Name(const FormTable::Form& form, FormTable::ControlId id)
{
    for (const FormTable::Control& c : form.controls) {
        if (c.id == id)
            return c.name;
    }
    return "(none)";
}

static void Dump(const FormTable::Form& form)
{
    std::printf("form %s ", std::string(form.name).c_str());
    Text(form.caption);
    std::printf(" %dx%d place=%d %d,%d menu=", form.outerSize.width, form.outerSize.height,
                form.hasDesignedPlace, form.designedPlace.left, form.designedPlace.top);
    Text(form.menuName);
    std::printf("\n");
    static const char* const kinds[] = {"Label", "Edit", "Button", "CheckBox", "Memo"};
    for (const FormTable::Control& c : form.controls) {
        std::printf("  %s #%d %s %d,%d,%d,%d ", std::string(c.name).c_str(), static_cast<int>(c.id),
                    kinds[static_cast<int>(c.kind)], c.rect.left, c.rect.top, c.rect.width, c.rect.height);
        Text(c.text);
        std::printf(" enabled=%d readOnly=%d checked=%d tab=%d", c.enabled, c.readOnly, c.checked, c.tabOrder);
        if (c.glyph.width || c.glyph.height)
            std::printf(" glyph=%dx%d", c.glyph.width, c.glyph.height);
        if (c.buddy != FormTable::NoControl)
            std::printf(" buddy=%s", std::string(Name(form, c.buddy)).c_str());
        if (!c.accessibleName.empty()) {
            std::printf(" accessibleName=");
            Text(c.accessibleName);
        }
        std::printf("\n");
    }
    for (const FormTable::MenuItem& m : form.menuItems) {
        std::printf("  menu %s ", std::string(m.menu).c_str());
        Text(m.menuText);
        std::printf(" %s ", std::string(m.item).c_str());
        Text(m.itemText);
        std::printf(" %d\n", static_cast<int>(m.command));
    }
}

int main()
{
    %FORMS%
}
"""


class Generated:
    """Runs the generator on forms written to a temporary directory."""

    def __init__(self, test, forms):
        self.dir = tempfile.TemporaryDirectory(prefix="formtables.")
        test.addCleanup(self.dir.cleanup)
        self.paths = []
        for name, text in forms.items():
            path = os.path.join(self.dir.name, name)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
            self.paths.append(path)
        self.header = os.path.join(self.dir.name, "FormTables.h")
        self.rc = os.path.join(self.dir.name, "form-resources.rc")
        self.captions = os.path.join(self.dir.name, "form-captions.txt")
        self.run = subprocess.run([sys.executable, GENERATOR, "--header", self.header, "--rc", self.rc,
                                   "--captions", self.captions] + self.paths,
                                  capture_output=True, text=True, timeout=TIMEOUT)

    def dump(self, form_names):
        source = os.path.join(self.dir.name, "dump.cpp")
        program = os.path.join(self.dir.name, "dump")
        with open(source, "w", encoding="utf-8") as f:
            f.write(DUMP_PROGRAM.replace("%FORMS%", " ".join(f"Dump(FormTable::{n});" for n in form_names)))
        subprocess.run([CXX, "-std=c++20", "-Wall", "-Wextra", "-Werror", "-I", FORMS_DIR, "-I", self.dir.name,
                        source, "-o", program], check=True, timeout=TIMEOUT)
        return subprocess.run([program], check=True, capture_output=True, timeout=TIMEOUT).stdout

    def rc_text(self):
        with open(self.rc, encoding="ascii") as f:
            return f.read()

    def compiles(self, statements):
        """Whether a program that uses the header in these statements
        compiles, and the compiler's messages."""
        source = os.path.join(self.dir.name, "use.cpp")
        with open(source, "w", encoding="utf-8") as f:
            f.write(f'#include "FormTables.h"\nint main()\n{{\n{statements}\n}}\n')
        run = subprocess.run([CXX, "-std=c++20", "-fsyntax-only", "-Wall", "-Wextra", "-Werror", "-I", FORMS_DIR,
                              "-I", self.dir.name, source], capture_output=True, text=True, timeout=TIMEOUT)
        return run.returncode == 0, run.stderr


class TextsReachCxxAsTheyAre(unittest.TestCase):
    """Every byte of a text arrives in the C++ table unchanged, whatever
    C++ would make of it in a literal."""

    CASES = [
        ("plain", "Your question"),
        ("apostrophe", "Varolune's Predictions"),
        ("double quote", 'say "yes"'),
        ("backslash", "C:\\windows\\"),
        ("access key", "E&amp;xit"),
        ("digits after a backslash", "\\0123"),
        ("every printable ASCII letter", "".join(chr(c) for c in range(0x20, 0x7F) if chr(c) not in "<&")),
        ("empty", ""),
    ]

    def test_texts(self):
        widgets = "".join(label(f"L{i}", text) for i, (_, text) in enumerate(self.CASES))
        forms = version_forms()
        forms["Texts.ui"] = form("Texts", widgets)
        generated = Generated(self, forms)
        self.assertEqual(generated.run.returncode, 0, generated.run.stderr)
        out = generated.dump(["Texts"])
        for i, (what, text) in enumerate(self.CASES):
            expected = text.replace("&amp;", "&").encode("ascii")
            with self.subTest(what):
                self.assertIn(b"  L%d #%d Label 0,0,10,13 [" % (i, 1000 + i) + expected + b"] ", out)


class FormsBecomeTables(unittest.TestCase):
    """States default as a form leaves them, the tab order counts the
    tabstops list (not the file order), a designed place is kept, the menu's
    items get the same ids in the header and in the resource, the constants
    that name the ids are the only names that compile, and the scripts get
    every form's caption."""

    def test_one_form(self):
        widgets = f"""
    <widget class="QLineEdit" name="Edit1">
     <property name="geometry"><rect><x>1</x><y>2</y><width>3</width><height>4</height></rect></property>
    </widget>
    <widget class="QLineEdit" name="Edit2">
     <property name="enabled"><bool>false</bool></property>
     <property name="geometry"><rect><x>5</x><y>6</y><width>7</width><height>8</height></rect></property>
     <property name="readOnly"><bool>true</bool></property>
    </widget>
    <widget class="QCheckBox" name="box">
     <property name="geometry"><rect><x>9</x><y>10</y><width>11</width><height>12</height></rect></property>
     <property name="text"><string>Save</string></property>
     <property name="checked"><bool>true</bool></property>
    </widget>
    <widget class="BitButton" name="BitBtn1">
     <property name="geometry"><rect><x>13</x><y>14</y><width>15</width><height>16</height></rect></property>
     <property name="text"><string>&amp;Go</string></property>
     <property name="iconSize"><size><width>18</width><height>17</height></size></property>
    </widget>
    <widget class="QPlainTextEdit" name="Memo1">
     <property name="geometry"><rect><x>17</x><y>18</y><width>19</width><height>20</height></rect></property>
    </widget>{label("Label1", "Name")}"""
        menu = """
  <widget class="QMenuBar" name="Bar">
   <widget class="QMenu" name="File1"><property name="title"><string>&amp;File</string></property>
    <addaction name="Open1"/><addaction name="Exit1"/></widget>
   <widget class="QMenu" name="help1"><property name="title"><string>&amp;Help</string></property>
    <addaction name="About1"/></widget>
   <addaction name="help1"/><addaction name="File1"/>
  </widget>
  <action name="Exit1"><property name="text"><string>E&amp;xit</string></property></action>
  <action name="About1"><property name="text"><string>&amp;About</string></property></action>
  <action name="Open1"><property name="text"><string>&amp;Open "it"</string></property></action>"""
        place = '<property name="designedPlace" stdset="0"><point><x>200</x><y>104</y></point></property>'
        forms = version_forms()
        forms["Tone.ui"] = form("Tone", widgets, caption="One", extra=place,
                                tabstops=["BitBtn1", "Edit2", "Edit1", "Memo1", "box"], menu=menu)
        generated = Generated(self, forms)
        self.assertEqual(generated.run.returncode, 0, generated.run.stderr)
        out = generated.dump(["Tone", "Tmain"]).decode("utf-8")
        self.assertEqual(out.splitlines(), [
            "form Tone [One] 300x200 place=1 200,104 menu=[Bar]",
            "  Edit1 #1000 Edit 1,2,3,4 [] enabled=1 readOnly=0 checked=0 tab=2",
            "  Edit2 #1001 Edit 5,6,7,8 [] enabled=0 readOnly=1 checked=0 tab=1",
            "  box #1002 CheckBox 9,10,11,12 [Save] enabled=1 readOnly=0 checked=1 tab=4",
            "  BitBtn1 #1003 Button 13,14,15,16 [&Go] enabled=1 readOnly=0 checked=0 tab=0 glyph=18x17",
            "  Memo1 #1004 Memo 17,18,19,20 [] enabled=1 readOnly=0 checked=0 tab=3",
            "  Label1 #1005 Label 0,0,10,13 [Name] enabled=1 readOnly=0 checked=0 tab=-1",
            "  menu help1 [&Help] About1 [&About] 100",
            "  menu File1 [&File] Open1 [&Open \"it\"] 101",
            "  menu File1 [&File] Exit1 [E&xit] 102",
            "form Tmain [Product] 300x200 place=0 0,0 menu=[]",
        ])
        rc = generated.rc_text()
        self.assertIn('#define VAROLUNE_PRODUCT_NAME "Product"', rc)
        self.assertIn('#define VAROLUNE_COMPANY_NAME "Maker"', rc)
        items = re.findall(r'(POPUP|MENUITEM) ("(?:[^"]|"")*")(?:, (\d+))?', rc)
        self.assertEqual(items, [
            ("POPUP", '"&Help"', ""), ("MENUITEM", '"&About"', "100"),
            ("POPUP", '"&File"', ""), ("MENUITEM", '"&Open ""it"""', "101"), ("MENUITEM", '"E&xit"', "102"),
        ])
        # The constants name the ids the tables hold.
        ok, errors = generated.compiles("""
            static_assert(FormTable::ToneIds::Memo1 == FormTable::ToneControls[4].id);
            static_assert(FormTable::ToneIds::Exit1 == FormTable::ToneMenuItems[2].command);""")
        self.assertTrue(ok, errors)

    def test_wrong_ids_do_not_compile(self):
        forms = version_forms()
        forms["Tone.ui"] = form("Tone", edit("Edit1"))
        generated = Generated(self, forms)
        self.assertEqual(generated.run.returncode, 0, generated.run.stderr)
        cases = [
            ("a name the form does not have", "(void)FormTable::ToneIds::Edit2;", "Edit2"),
            ("a control as a menu command", "FormTable::CommandId c = FormTable::ToneIds::Edit1; (void)c;", "CommandId"),
            ("a number as a control", "FormTable::ControlId c = 1000; (void)c;", "ControlId"),
        ]
        for what, statements, named in cases:
            with self.subTest(what):
                ok, errors = generated.compiles(statements)
                self.assertFalse(ok, f"compiled: {statements}")
                self.assertIn(named, errors)

    def test_captions_for_the_scripts(self):
        # One line per form, its name and its caption as it stands, an
        # equals sign in it too.
        forms = version_forms()
        forms["Tone.ui"] = form("Tone", "", caption="Varolune's = Predictions")
        generated = Generated(self, forms)
        self.assertEqual(generated.run.returncode, 0, generated.run.stderr)
        with open(generated.captions, encoding="ascii") as f:
            self.assertEqual(f.read().splitlines(), ["Tmain=Product", "Taboutform1=Caption", "Tone=Varolune's = Predictions"])

    def test_the_program_forms(self):
        # The forms the program is built from go through, and every menu
        # item of the main window has an id of its own.
        forms = {}
        for name in ("Unit1.ui", "scores.ui", "about.ui"):
            with open(os.path.join(FORMS_DIR, name), encoding="utf-8") as f:
                forms[name] = f.read()
        generated = Generated(self, forms)
        self.assertEqual(generated.run.returncode, 0, generated.run.stderr)
        out = generated.dump(["Tmain", "Tpredictions", "Taboutform1"]).decode("utf-8")
        ids = re.findall(r"^  menu \S+ \[[^]]*\] (\S+) \[[^]]*\] (\d+)$", out, re.M)
        self.assertEqual([item for item, _ in ids], ["Exit1", "Scores1", "About1"])
        self.assertEqual(len({command for _, command in ids}), 3)


def edit(name, extra=""):
    return f"""
    <widget class="QLineEdit" name="{name}">
     <property name="geometry"><rect><x>0</x><y>0</y><width>10</width><height>20</height></rect></property>{extra}
    </widget>"""


def buddy(name):
    return f'<property name="buddy"><cstring>{name}</cstring></property>'


def labelled(name, text, field):
    return label(name, text).replace("</widget>", buddy(field) + "\n    </widget>")


class NamesForScreenReaders(unittest.TestCase):
    """Which field a label names (its buddy) and the name a form gives a
    control without a label reach the table; a control without either has
    neither."""

    def test_buddy_and_accessible_name(self):
        named = '<property name="accessibleName"><string>The &quot;log&quot;</string></property>'
        widgets = labelled("Label1", "Your name", "Edit1") + edit("Edit1") + edit("Edit2", named) + edit("Edit3")
        forms = version_forms()
        forms["Tnamed.ui"] = form("Tnamed", widgets)
        generated = Generated(self, forms)
        self.assertEqual(generated.run.returncode, 0, generated.run.stderr)
        out = generated.dump(["Tnamed"]).decode("utf-8")
        self.assertEqual(out.splitlines()[1:], [
            "  Label1 #1000 Label 0,0,10,13 [Your name] enabled=1 readOnly=0 checked=0 tab=-1 buddy=Edit1",
            "  Edit1 #1001 Edit 0,0,10,20 [] enabled=1 readOnly=0 checked=0 tab=-1",
            '  Edit2 #1002 Edit 0,0,10,20 [] enabled=1 readOnly=0 checked=0 tab=-1 accessibleName=[The "log"]',
            "  Edit3 #1003 Edit 0,0,10,20 [] enabled=1 readOnly=0 checked=0 tab=-1",
        ])


class BadFormsAreRefused(unittest.TestCase):
    """A form the tables cannot say faithfully stops the build with a message
    that names the fault, and leaves no output behind."""

    CASES = [
        ("tab stop names no control",
         {"Bad.ui": form("Bad", label("Label1", "x"), tabstops=["Edit9"])}, "tab stop Edit9 names no control"),
        ("two controls share a name",
         {"Bad.ui": form("Bad", label("Label1", "x") + label("Label1", "y"))}, "two controls share a name"),
        ("name is no C++ name",
         {"Bad.ui": form("Bad", label("Edit-1", "x"))}, "'Edit-1' is not a name for C++"),
        ("control without geometry",
         {"Bad.ui": form("Bad", '<widget class="QLabel" name="Label1"/>')}, "Label1: no geometry"),
        # The windows show their texts in the system's ANSI code page, which
        # may be any: a text beyond printable ASCII, wherever it is.
        ("label text outside ASCII",
         {"Bad.ui": form("Bad", label("Label1", "\u00a9 Maker"))},
         "Bad.ui: form Bad, control Label1, property text: '\u00a9 Maker' holds '\u00a9' (U+00A9), which is not "
         "printable ASCII"),
        ("caption outside ASCII",
         {"Bad.ui": form("Bad", "", caption="Caf\u00e9")},
         "Bad.ui: form Bad, property windowTitle: 'Caf\u00e9' holds '\u00e9' (U+00E9)"),
        ("control character in a button",
         {"Bad.ui": form("Bad", """
    <widget class="QPushButton" name="Button1">
     <property name="geometry"><rect><x>0</x><y>0</y><width>75</width><height>25</height></rect></property>
     <property name="text"><string>&amp;Ask&#9;now</string></property>
    </widget>""")},
         "Bad.ui: form Bad, control Button1, property text: '&Ask\\tnow' holds '\\t' (U+0009)"),
        ("menu title outside ASCII",
         {"Bad.ui": form("Bad", "", menu="""
  <widget class="QMenuBar" name="Bar">
   <widget class="QMenu" name="File1"><property name="title"><string>&amp;F\u00e9</string></property>
    <addaction name="Exit1"/></widget>
   <addaction name="File1"/>
  </widget>
  <action name="Exit1"><property name="text"><string>Exit</string></property></action>""")},
         "Bad.ui: form Bad, menu File1, property title: '&F\u00e9' holds '\u00e9' (U+00E9)"),
        ("menu item outside ASCII",
         {"Bad.ui": form("Bad", "", menu="""
  <widget class="QMenuBar" name="Bar">
   <widget class="QMenu" name="File1"><property name="title"><string>&amp;File</string></property>
    <addaction name="Exit1"/></widget>
   <addaction name="File1"/>
  </widget>
  <action name="Exit1"><property name="text"><string>\u20ac</string></property></action>""")},
         "Bad.ui: form Bad, menu item Exit1, property text: '\u20ac' holds '\u20ac' (U+20AC)"),
        ("menu item without its action",
         {"Bad.ui": form("Bad", "", menu="""
  <widget class="QMenuBar" name="Bar">
   <widget class="QMenu" name="File1"><property name="title"><string>File</string></property>
    <addaction name="Exit1"/></widget>
   <addaction name="File1"/>
  </widget>""")},
         "menu item Exit1 not found"),
        ("menu item named as a control",
         {"Bad.ui": form("Bad", label("Exit1", "x"), menu="""
  <widget class="QMenuBar" name="Bar">
   <widget class="QMenu" name="File1"><property name="title"><string>File</string></property>
    <addaction name="Exit1"/></widget>
   <addaction name="File1"/>
  </widget>
  <action name="Exit1"><property name="text"><string>Exit</string></property></action>""")},
         "menu item Exit1 has the name of a control"),
        ("buddy names no control",
         {"Bad.ui": form("Bad", labelled("Label1", "x", "Edit9"))}, "buddy Edit9 of Label1 is no field of the form"),
        ("buddy is another label",
         {"Bad.ui": form("Bad", labelled("Label1", "x", "Label2") + label("Label2", "y"))},
         "buddy Label2 of Label1 is no field of the form"),
        ("no form for the company name",
         {"Tmain.ui": form("Tmain", "")}, "VAROLUNE_COMPANY_NAME: no form Taboutform1"),
        ("not XML", {"Bad.ui": "<ui><widget"}, "make_form_tables.py: "),
    ]

    def test_refused(self):
        for what, bad, message in self.CASES:
            with self.subTest(what):
                forms = version_forms() if "Tmain.ui" not in bad else {"Tmain.ui": bad["Tmain.ui"]}
                forms.update(bad)
                generated = Generated(self, forms)
                self.assertEqual(generated.run.returncode, 1, generated.run.stderr)
                self.assertIn(message, generated.run.stderr)
                self.assertFalse(os.path.exists(generated.header), "a header was written")
                self.assertFalse(os.path.exists(generated.rc), "a resource fragment was written")
                self.assertFalse(os.path.exists(generated.captions), "a captions file was written")


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
