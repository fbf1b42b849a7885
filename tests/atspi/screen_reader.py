#!/usr/bin/python3
"""Uses the running program as a screen reader user does, through the
desktop's accessibility bus (AT-SPI) and nothing else: it reads what the
program publishes (roles, names, states, access keys, texts), types through
the text interfaces and presses through the actions. No key or mouse event is
sent from outside. The windows' WM_CLASS is read with xwininfo, to see that
they still match the desktop entry.

On Wayland (a fourth argument, the log of the program's Wayland requests,
WAYLAND_DEBUG=client) the windows' app id is read from that log instead, and
so is the error box's parent, which must be the main window. The compositor
there has no seat: no window becomes active or has the focus, and the steps
that wait for that are left out, each saying so.

Usage: screen_reader.py PID LOG_DIRECTORY DESKTOP_ENTRY [WAYLAND_LOG]

PID is the program's process, LOG_DIRECTORY its XDG_DATA_HOME (it runs with
LC_ALL=C, so dates are m/d/yy), DESKTOP_ENTRY the .desktop file installed with
it. Each check prints one line; the exit code is 1 if any failed.
"""

import datetime
import os
import re
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402
import pyatspi  # noqa: E402

TITLE = "Quenwick Varolune"
ANSWERS = ("Yes", "Maybe", "No", "Try again")
# What the program publishes arrives when it gets to it, later still on a
# busy machine: every state that follows from something done is waited for.
# The bound only keeps a program that never gets there from holding the run;
# it is far above what any load makes of a wait that ends.
WAIT_SECONDS = 90

failures = []
# The log of the program's Wayland requests, when it runs on Wayland.
wayland_log = None


class Stop(Exception):
    """A step could not go on: what it needs never appeared."""


def check(ok, what, seen=None):
    line = ("ok    " if ok else "FAIL  ") + what
    if not ok and seen is not None:
        line += f"  (seen: {seen!r})"
    print(line, flush=True)
    if not ok:
        failures.append(what)
    return ok


def wait_for(what, probe):
    """Polls probe until it gives a true value, which is returned."""
    deadline = time.monotonic() + WAIT_SECONDS
    while True:
        try:
            value = probe()
        except GLib.Error:
            value = None
        if value:
            return value
        if time.monotonic() > deadline:
            raise Stop(f"{what}: not within {WAIT_SECONDS} s")
        time.sleep(0.05)


def skip(what):
    print(f"skip  {what} (no window is made active on a compositor without a seat)", flush=True)


def check_soon(what, probe, seen=None):
    """A check of a state that follows from something done a moment ago: it
    holds once probe gives a true value, failing with what was seen at the
    end if that does not come within WAIT_SECONDS."""
    try:
        wait_for(what, probe)
        return check(True, what)
    except Stop:
        return check(False, what, seen() if seen else None)


# ---------------------------------------------------------------------------
# Reading the tree

def children(node):
    return [node.getChildAtIndex(i) for i in range(node.childCount)]


def descendants(node):
    pending = [node]
    while pending:
        current = pending.pop(0)
        for child in children(current):
            if child is not None:
                yield child
                pending.append(child)


def find(node, role, name):
    for candidate in descendants(node):
        if candidate.getRole() == role and candidate.name == name:
            return candidate
    return None


def need(node, role, name):
    found = find(node, role, name)
    check(found is not None, f"{Atspi.role_get_name(role)} {name!r} is reachable")
    if found is None:
        raise Stop(f"{name!r} not found among {outline(node)}")
    return found


def outline(node):
    """The subtree as a screen reader lists it, for failure messages."""
    return [(Atspi.role_get_name(child.getRole()), child.name) for child in descendants(node)]


def has(node, state):
    return node.getState().contains(state)


def states(node):
    return sorted(pyatspi.stateToString(s) for s in node.getState().getStates())


def key_bindings(node):
    """The access keys of a node's actions, as a set ("Alt+A")."""
    try:
        action = node.queryAction()
    except NotImplementedError:
        return set()
    keys = {action.getKeyBinding(i) for i in range(action.nActions)}
    # Qt spells a menu item's key with the letter as written ("Alt+x" for
    # "E&xit"); case does not matter to the keyboard.
    return {key.upper() for key in keys if key}


def press(node, action_name="Press"):
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if not check(action_name in names, f"{node.name!r} offers {action_name}", names):
        raise Stop(f"no {action_name} on {node.name!r}")
    action.doAction(names.index(action_name))


def text_of(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


def related(node, relation_type):
    return [
        relation.getTarget(i)
        for relation in node.getRelationSet()
        if relation.getRelationType() == relation_type
        for i in range(relation.getNTargets())
    ]


def top_window(app, role, name):
    """A window of the program as it is shown."""

    def probe():
        for window in children(app):
            if window is not None and window.getRole() == role and window.name == name and has(
                window, pyatspi.STATE_SHOWING
            ):
                return window
        return None

    return wait_for(f"{name!r} shown", probe)


# ---------------------------------------------------------------------------
# The desktop: WM_CLASS against the desktop entry

def startup_wm_class(entry):
    with open(entry, encoding="utf-8") as file:
        for line in file:
            if line.startswith("StartupWMClass="):
                return line.rstrip("\n").split("=", 1)[1]
    return None


def wm_classes(caption):
    """(instance, class) of each X window with this caption."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True, check=True).stdout
    found = []
    for match in re.finditer(r'^\s*0x[0-9a-f]+ "(.*)": \("(.*)" "(.*)"\)', tree, re.MULTILINE):
        if match.group(1) == caption:
            found.append((match.group(2), match.group(3)))
    return found


def toplevels():
    """The program's Wayland toplevels still alive, in the order made: for
    each its id, title, app id and the id of its parent (or None), as its
    requests in the log have set them."""
    with open(wayland_log, encoding="utf-8", errors="replace") as file:
        log = file.read()
    alive = {}
    for line in log.splitlines():
        made = re.search(r"-> xdg_surface@\d+\.get_toplevel\(new id xdg_toplevel@(\d+)\)", line)
        if made:
            alive[made.group(1)] = {"id": made.group(1), "title": None, "app_id": None, "parent": None}
            continue
        request = re.search(r'-> xdg_toplevel@(\d+)\.(\w+)\((.*)\)$', line)
        if not request or request.group(1) not in alive:
            continue
        toplevel, name, argument = alive[request.group(1)], request.group(2), request.group(3)
        if name == "destroy":
            del alive[request.group(1)]
        elif name in ("set_title", "set_app_id"):
            toplevel[name[4:]] = argument.strip('"')
        elif name == "set_parent":
            parent = re.fullmatch(r"xdg_toplevel@(\d+)", argument)
            toplevel["parent"] = parent.group(1) if parent else None
    return list(alive.values())


def check_app_id(caption, entry):
    """On Wayland: the windows with this caption carry the desktop entry's
    id, its file name without .desktop."""
    expected = os.path.basename(entry)[: -len(".desktop")]
    # Qt gives every toplevel an app id, right after its title.
    titled = wait_for(
        f"a Wayland toplevel titled {caption!r} with an app id",
        lambda: [t for t in toplevels() if t["title"] == caption and t["app_id"] is not None],
    )
    check(
        all(t["app_id"] == expected for t in titled),
        f"window {caption!r}: its Wayland app id is the desktop entry's id {expected!r}",
        [(t["title"], t["app_id"]) for t in titled],
    )


def check_wm_class(caption, entry):
    if wayland_log:
        check_app_id(caption, entry)
        return
    expected = startup_wm_class(entry)
    classes = wm_classes(caption)
    check(
        bool(classes) and all(wm_class == expected for _, wm_class in classes),
        f"window {caption!r}: WM_CLASS class is the desktop entry's StartupWMClass {expected!r}",
        classes,
    )


# ---------------------------------------------------------------------------
# The steps

def find_application(pid):
    desktop = pyatspi.Registry.getDesktop(0)

    def probe():
        for app in children(desktop):
            if app is not None and app.get_process_id() == pid:
                return app
        return None

    app = wait_for("the program on the accessibility bus", probe)
    # Every read below asks the program afresh.
    app.set_cache_mask(Atspi.Cache.NONE)
    app.clear_cache()
    return app


def main_window(app, entry):
    check(app.name == TITLE, f"the application is announced as {TITLE!r}", app.name)
    frame = top_window(app, pyatspi.ROLE_FRAME, TITLE)
    if wayland_log:
        skip("the main window active")
    else:
        wait_for("the main window active", lambda: has(frame, pyatspi.STATE_ACTIVE))
    check_wm_class(TITLE, entry)

    # The controls in the order they are read, each found by its role alone,
    # so that a wrong or missing name shows as such.
    def of_role(role, count):
        nodes = [node for node in descendants(frame) if node.getRole() == role]
        if not check(len(nodes) == count, f"the main window has {count} {Atspi.role_get_name(role)}(s)",
                     outline(frame)):
            raise Stop(f"{Atspi.role_get_name(role)}s missing")
        return nodes

    fields = of_role(pyatspi.ROLE_TEXT, 3)
    labels = of_role(pyatspi.ROLE_LABEL, 3)
    controls = [
        (fields[0], "Your question", set()),
        (fields[1], "Forecasted answer", set()),
        (fields[2], "Your name", set()),
        (of_role(pyatspi.ROLE_PUSH_BUTTON, 1)[0], "Ask", {"ALT+A"}),
        (of_role(pyatspi.ROLE_CHECK_BOX, 1)[0], "Save predictions", set()),
    ]
    found = {}
    for control, name, keys in controls:
        found[name] = control
        role = Atspi.role_get_name(control.getRole())
        check(control.name == name, f"the {role} {name!r} is named so", control.name)
        check(has(control, pyatspi.STATE_SHOWING), f"{name!r} is showing")
        check(key_bindings(control) == keys, f"{name!r} has the access keys {sorted(keys)}", key_bindings(control))

    # Each field is named by the label over it, and the label says so.
    for field, label, name in zip(fields, labels, ("Your question", "Forecasted answer", "Your name")):
        check(label.name == name, f"the label {name!r} reads so", label.name)
        labelled_by = [(target.getRole(), target.name) for target in related(field, pyatspi.RELATION_LABELLED_BY)]
        label_for = [(target.getRole(), target.name) for target in related(label, pyatspi.RELATION_LABEL_FOR)]
        check(labelled_by == [(pyatspi.ROLE_LABEL, name)], f"field {name!r} is labelled by its label", labelled_by)
        check(label_for == [(pyatspi.ROLE_TEXT, name)], f"label {name!r} is the label for its field", label_for)

    question, answer, name_field = found["Your question"], found["Forecasted answer"], found["Your name"]
    if wayland_log:
        skip("the question field has the focus at start")
    else:
        check_soon("the question field has the focus at start", lambda: has(question, pyatspi.STATE_FOCUSED),
                   lambda: states(question))
    check(
        has(question, pyatspi.STATE_EDITABLE) and not has(question, pyatspi.STATE_READ_ONLY),
        "the question field is editable",
        states(question),
    )
    check(
        has(name_field, pyatspi.STATE_EDITABLE) and has(name_field, pyatspi.STATE_ENABLED),
        "the name field is enabled and editable",
        states(name_field),
    )
    check(
        not has(answer, pyatspi.STATE_ENABLED) and not has(answer, pyatspi.STATE_SENSITIVE),
        "the answer field is disabled",
        states(answer),
    )
    check(has(answer, pyatspi.STATE_READ_ONLY), "the answer field is read-only", states(answer))
    check(text_of(answer) == "", "the answer field is empty at start", text_of(answer))
    check(has(found["Save predictions"], pyatspi.STATE_CHECKED), "Save predictions is checked at start")
    check(has(found["Ask"], pyatspi.STATE_ENABLED), "Ask is enabled")

    # The menus and their items, each with its access key.
    menus = [("File", "ALT+F", "Exit", "ALT+X"), ("View", "ALT+V", "Predictions", "ALT+P"),
             ("Help", "ALT+H", "About", "ALT+A")]
    bars = [node for node in children(frame) if node is not None and node.getRole() == pyatspi.ROLE_MENU_BAR]
    check(len(bars) == 1, "the main window has one menu bar", len(bars))
    if not bars:
        raise Stop("no menu bar")
    titles = [node.name for node in children(bars[0])]
    check(titles == [menu for menu, _, _, _ in menus], "the menu bar holds File, View, Help", titles)
    items = {}
    for menu, menu_key, item, item_key in menus:
        menu_node = need(bars[0], pyatspi.ROLE_MENU_ITEM, menu)
        check(key_bindings(menu_node) == {menu_key}, f"menu {menu!r} has the access key {menu_key}",
              key_bindings(menu_node))
        item_node = need(menu_node, pyatspi.ROLE_MENU_ITEM, item)
        check(key_bindings(item_node) == {item_key}, f"item {menu} > {item} has the access key {item_key}",
              key_bindings(item_node))
        items[item] = item_node
    return frame, found, items


def ask(app, controls, log_dir):
    log = os.path.join(log_dir, "varlun.txt")
    earlier = b"Bo 6/19/96 Question: Is the cat asleep? Answer: Try again\r\n"
    with open(log, "wb") as file:
        file.write(earlier)

    question, answer, name_field = controls["Your question"], controls["Forecasted answer"], controls["Your name"]
    name_field.queryEditableText().insertText(0, "Ann", 3)
    question.queryEditableText().insertText(0, "Will it rain?", len("Will it rain?"))
    check(text_of(question) == "Will it rain?", "the question typed reads back", text_of(question))
    check(text_of(name_field) == "Ann", "the name typed reads back", text_of(name_field))

    before = datetime.date.today()
    press(controls["Ask"])
    said = wait_for("an answer", lambda: text_of(answer))
    after = datetime.date.today()
    check(said in ANSWERS, "the answer field reads one of the four answers", said)
    check(text_of(question) == "", "the question field is emptied", text_of(question))
    check(text_of(name_field) == "Ann", "the name field keeps the name", text_of(name_field))

    with open(log, "rb") as file:
        content = file.read()
    dates = {f"{day.month}/{day.day}/{day.year % 100:02d}" for day in (before, after)}
    records = [earlier + f"Ann {date} Question: Will it rain? Answer: {said}\r\n".encode() for date in dates]
    check(content in records, "the log ends with the record of this question", content)
    return content


def predictions(app, items, log_content, entry):
    press(items["Predictions"])
    window = top_window(app, pyatspi.ROLE_FRAME, "Varolune's Predictions")
    check_wm_class("Varolune's Predictions", entry)
    listing = need(window, pyatspi.ROLE_TEXT, "Predictions")
    lines = log_content.decode().split("\r\n")[:-1]
    expected = "".join(line + "\n" for line in lines)
    check_soon("the listing reads the log's lines, the last included", lambda: text_of(listing) == expected,
               lambda: text_of(listing))
    check(has(listing, pyatspi.STATE_READ_ONLY) and not has(listing, pyatspi.STATE_ENABLED),
          "the listing is disabled and read-only", states(listing))


def about(app, items, entry):
    press(items["About"])
    window = top_window(app, pyatspi.ROLE_FRAME, "About")
    # Made active by the window manager a moment after it is shown.
    if wayland_log:
        skip("About active")
    else:
        wait_for("About active", lambda: has(window, pyatspi.STATE_ACTIVE))
    check_wm_class("About", entry)
    labels = [node.name for node in descendants(window) if node.getRole() == pyatspi.ROLE_LABEL]
    check(labels[:4] == ["Quenwick Varolune", "Version 1.0", "Quenwick Software", "A division of Drumlisk"],
          "About reads the name, version, maker and division, in this order", labels)
    check(len(labels) == 6 and "://" in labels[4] and "@" in labels[5],
          "About then reads the web address and the e-mail address", labels)
    close = need(window, pyatspi.ROLE_PUSH_BUTTON, "Close")
    check(key_bindings(close) == {"ALT+C"}, "Close has the access key ALT+C", key_bindings(close))
    if wayland_log:
        skip("Close has the focus")
    else:
        check_soon("Close has the focus", lambda: has(close, pyatspi.STATE_FOCUSED), lambda: states(close))
    press(close)
    wait_for("About closed", lambda: not has(window, pyatspi.STATE_SHOWING))
    check(True, "Close closes About")


def check_box_parent():
    """On Wayland: the compositor is told that the box (the last toplevel
    titled as the program) belongs to the main window (the first)."""

    def parents():
        titled = [t for t in toplevels() if t["title"] == TITLE]
        return titled[0]["id"], titled[-1]["id"], titled[-1]["parent"]

    check_soon("the error box's Wayland parent is the main window",
               lambda: len([t for t in toplevels() if t["title"] == TITLE]) >= 2
               and parents()[2] == parents()[0], lambda: toplevels())


def error_box(app, controls, log_dir):
    log = os.path.join(log_dir, "varlun.txt")
    os.remove(log)
    os.mkdir(log)
    try:
        controls["Your question"].queryEditableText().insertText(0, "Is it sunny?", len("Is it sunny?"))
        press(controls["Ask"])
        box = top_window(app, pyatspi.ROLE_ALERT, TITLE)
        check(True, f"the error box is an alert titled {TITLE!r}")
        need(box, pyatspi.ROLE_LABEL, "File access denied.")
        ok = need(box, pyatspi.ROLE_PUSH_BUTTON, "OK")
        check(not has(controls["Ask"], pyatspi.STATE_SENSITIVE), "the main window is disabled while the box is open",
              states(controls["Ask"]))
        if wayland_log:
            check_box_parent()
        press(ok)
        wait_for("the error box closed", lambda: not has(box, pyatspi.STATE_SHOWING))
        check(True, "OK closes the error box")
        wait_for("the main window enabled again", lambda: has(controls["Ask"], pyatspi.STATE_SENSITIVE))
        check(True, "the main window is enabled again")
    finally:
        os.rmdir(log)


def main():
    global wayland_log
    pid, log_dir, entry = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    wayland_log = sys.argv[4] if len(sys.argv) > 4 else None
    try:
        app = find_application(pid)
        _, controls, items = main_window(app, entry)
        content = ask(app, controls, log_dir)
        predictions(app, items, content, entry)
        about(app, items, entry)
        error_box(app, controls, log_dir)
        press(items["Exit"])
    except Stop as stop:
        check(False, str(stop))
    print(f"{len(failures)} check(s) failed" if failures else "all checks passed", flush=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
