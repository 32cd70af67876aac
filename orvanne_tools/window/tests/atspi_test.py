#!/usr/bin/python3
"""The program as a screen reader meets it, through the accessibility bus.

Run inside tools/test_desktop.sh with an X display, a window manager, a session
bus and the accessibility bus: starts the program, drives it with real keys
(xdotool) and reads it with libatspi through gi. Usage: atspi_test.py <program>.
The window's title comes from ORVANNE_WINDOW_TITLE, as CMake gives it.
Exit status 0 when every case passes; 77 (skipped) when gi's Atspi is missing,
a failure instead with ORVANNE_REQUIRE_ALL=1.
"""
import os
import subprocess
import sys
import time
import unicodedata
import warnings

try:
    import gi

    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi, GLib
except (ImportError, ValueError) as error:
    if os.environ.get("ORVANNE_REQUIRE_ALL") == "1":
        sys.exit(f"libatspi through gi (python3-gi, gir1.2-atspi-2.0) is missing, although "
                 f"every tool should be installed: {error}")
    print(f"skipped, missing: libatspi through gi (python3-gi, gir1.2-atspi-2.0): {error}")
    sys.exit(77)

# A query the program does not answer within this time counts as a freeze.
QUERY_TIMEOUT_MS = 2000
WINDOW_TITLE = os.environ["ORVANNE_WINDOW_TITLE"]
# Finds the window once viewable and acts on it, again on an X error.
X11_WINDOW = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                          "../../../tools/x11_window.sh")

# The results spoken after Return in a field, the focus staying in the field.
ANNOUNCEMENTS = [
    # tab, field that has the focus, sentence
    ("Simulation crédit", "Montant emprunté",
     "Mensualité 1 450 €, coût total du crédit 347 976 €, coût des intérêts 97 976 €, "
     "taux d'endettement 36,2 % (au-delà du maximum recommandé de 35 %)"),
    ("Capacité d'emprunt", "Revenus mensuels nets",
     "Capacité d'emprunt maximale 241 396 €, mensualité maximale 1 400 €"),
]

# Filled fields whose every text query must return.
FILLED_FIELDS = [
    # field, text, word at the end of the text
    ("Montant emprunté", "250000", "250000"),
    ("Taux d'intérêt annuel", "3.5", "3.5"),
    ("Revenus mensuels nets (optionnel)", "4000", "4000"),
]

BOUNDARIES = [
    Atspi.TextBoundaryType.CHAR,
    Atspi.TextBoundaryType.WORD_START,
    Atspi.TextBoundaryType.WORD_END,
    Atspi.TextBoundaryType.SENTENCE_START,
    Atspi.TextBoundaryType.SENTENCE_END,
    Atspi.TextBoundaryType.LINE_START,
    Atspi.TextBoundaryType.LINE_END,
]
QUERIES = [
    ("at", Atspi.Text.get_text_at_offset),
    ("before", Atspi.Text.get_text_before_offset),
    ("after", Atspi.Text.get_text_after_offset),
]

# The combo box of the capacity tab, before and after Down.
COMBO = ("Durée souhaitée", "20 ans", "25 ans")

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)
    return condition


def pump(seconds):
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        while context.iteration(False):
            pass
        time.sleep(0.02)


def wait_for(predicate, seconds):
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        while context.iteration(False):
            pass
        value = predicate()
        if value:
            return value
        time.sleep(0.05)
    return predicate()


def key(*keys):
    subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], check=True)
    pump(0.3)


def descendants(node):
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is None:
            continue
        yield child
        yield from descendants(child)


def find(root, role, name):
    for node in descendants(root):
        if node.get_role() == role and node.get_name() == name:
            return node
    return None


def focused(node):
    return node.get_state_set().contains(Atspi.StateType.FOCUSED)


def has_pictograph(text):
    return any(unicodedata.category(c) == "So" or c == "\ufe0f" for c in text)


class Heard:
    """What the program says of its own accord: announcements (Qt 6.8 and later)
    and notifications that appear (earlier Qt)."""

    def __init__(self):
        self.sentences = []
        self.focus_events = []
        self.listener = Atspi.EventListener.new(self.on_event)
        for kind in ("object:announcement", "object:state-changed:showing",
                     "object:state-changed:focused", "object:text-caret-moved",
                     "object:text-selection-changed"):
            self.listener.register(kind)

    def on_event(self, event):
        try:
            if event.type == "object:announcement":
                self.sentences.append(str(event.any_data))
            elif event.type.startswith("object:state-changed:showing"):
                if event.detail1 and event.source.get_role() == Atspi.Role.NOTIFICATION:
                    self.sentences.append(event.source.get_name())
            elif not event.type.startswith("object:state-changed:focused") or event.detail1:
                self.focus_events.append((event.type, event.source.get_name()))
        except GLib.Error:
            pass

    def heard(self, sentence, seconds=5):
        return wait_for(lambda: sentence in self.sentences, seconds)


def find_application(pid):
    def look():
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            application = desktop.get_child_at_index(i)
            if application is not None and application.get_process_id() == pid:
                return application
        return None
    return wait_for(look, 30)


def check_announcements(window, heard):
    for tab, field_name, sentence in ANNOUNCEMENTS:
        Atspi.Action.do_action(find(window, Atspi.Role.PAGE_TAB, tab), 0)
        field = find(window, Atspi.Role.TEXT, field_name)
        Atspi.Component.grab_focus(field)
        wait_for(lambda: focused(field), 5)
        key("Return")
        check(heard.heard(sentence), f"{tab}: Return in {field_name} announces: {sentence} "
                                     f"(heard {heard.sentences})")
        check(focused(field), f"{tab}: the focus stays in {field_name}")


def check_text_queries(window):
    for name, text, last_word in FILLED_FIELDS:
        field = find(window, Atspi.Role.TEXT, name)
        length = Atspi.Text.get_character_count(field)
        check(Atspi.Text.get_text(field, 0, -1) == text and length == len(text),
              f"{name} holds {text!r}")
        answered = True
        for offset in range(-1, length + 1):
            for boundary in BOUNDARIES:
                for query, call in QUERIES:
                    try:
                        call(field, offset, boundary)
                    except GLib.Error as error:
                        answered = check(False, f"{name}: text {query} offset {offset}, "
                                                f"{boundary.value_nick}: {error.message}")
                        break
                if not answered:
                    break
            if not answered:
                break
        if not check(answered, f"{name}: every text query at every offset and boundary "
                               f"returns"):
            return False
        word = Atspi.Text.get_text_at_offset(field, length, Atspi.TextBoundaryType.WORD_START)
        check((word.content, word.start_offset, word.end_offset) == (last_word, 0, length),
              f"{name}: the word at the end is {last_word!r} "
              f"(got {word.content!r} {word.start_offset}-{word.end_offset})")
    return True


def check_attribute_runs(window):
    for name, text, _ in FILLED_FIELDS:
        field = find(window, Atspi.Role.TEXT, name)
        length = len(text)
        runs = set()
        for offset in range(length):
            _, start, end = Atspi.Text.get_attribute_run(field, offset, False)
            runs.add((start, end))
            check(start <= offset < end, f"{name}: the attribute run at {offset} "
                                         f"holds it ({start}-{end})")
        check(runs == {(0, length)}, f"{name}: one attribute run covers the text: {runs}")


def check_combo(window, heard):
    name, before, after = COMBO
    Atspi.Action.do_action(find(window, Atspi.Role.PAGE_TAB, "Capacité d'emprunt"), 0)
    combo = find(window, Atspi.Role.COMBO_BOX, name)
    if not check(combo is not None, f"a combo box is named {name!r}"):
        return

    def value_and_selection():
        items = [node for node in descendants(combo) if node.get_role() == Atspi.Role.LIST_ITEM]
        selected = [node.get_name() for node in items
                    if node.get_state_set().contains(Atspi.StateType.SELECTED)]
        return Atspi.Text.get_text(combo, 0, -1), selected

    check(value_and_selection() == (before, [before]),
          f"{name}: value {before!r}, its item alone selected: {value_and_selection()}")
    Atspi.Component.grab_focus(combo)
    wait_for(lambda: focused(combo), 5)
    key("Down")
    check(heard.heard(after), f"{name}: Down announces {after!r}")
    check(combo.get_name() == name and value_and_selection() == (after, [after]),
          f"{name}: after Down, name kept, value {after!r}, its item selected: "
          f"{combo.get_name()!r} {value_and_selection()}")
    key("Up")


def check_empty_field_focus(window, heard):
    before = find(window, Atspi.Role.TEXT, "Revenus mensuels nets")
    empty = "Charges mensuelles (crédits en cours)"
    Atspi.Component.grab_focus(before)
    wait_for(lambda: focused(before), 5)
    pump(0.5)
    heard.focus_events.clear()
    key("Tab")
    wait_for(lambda: any(n == empty for _, n in heard.focus_events), 5)
    first = next((kind for kind, n in heard.focus_events if n == empty), None)
    check(first == "object:state-changed:focused",
          f"Tab into the empty field: its focus comes first ({heard.focus_events})")


def check_names(window):
    named = [(node.get_role_name(), node.get_name()) for node in descendants(window)]
    kinds = {Atspi.Role.PANEL, Atspi.Role.LABEL, Atspi.Role.FILLER, Atspi.Role.STATUS_BAR,
             Atspi.Role.MENU_ITEM, Atspi.Role.MENU, Atspi.Role.FRAME}
    with_pictographs = [(role, name) for node, (role, name)
                        in zip(descendants(window), named)
                        if node.get_role() in kinds and has_pictograph(name)]
    check(not with_pictographs, f"no group, label, menu entry or status bar name carries "
                                f"a pictograph: {with_pictographs}")


def main():
    # getTextAtOffset and its kin, which Orca 43 asks, are deprecated in libatspi.
    warnings.simplefilter("ignore", DeprecationWarning)
    Atspi.set_timeout(QUERY_TIMEOUT_MS, 30000)
    program = subprocess.Popen([sys.argv[1]])
    try:
        heard = Heard()
        application = find_application(program.pid)
        if not check(application is not None, "the program is on the accessibility bus"):
            return 1
        window = wait_for(lambda: find(application, Atspi.Role.FRAME, WINDOW_TITLE), 30)
        if not check(window is not None, "its window is on the bus"):
            return 1
        x_window = subprocess.run(["bash", X11_WINDOW, "wait", "--exact", WINDOW_TITLE, "30"],
                                  check=True, capture_output=True, text=True).stdout.strip()
        subprocess.run(["bash", X11_WINDOW, "act", "windowactivate", "--sync", x_window],
                       check=True, timeout=60)
        pump(1)
        check_attribute_runs(window)
        check_announcements(window, heard)
        check_combo(window, heard)
        check_empty_field_focus(window, heard)
        check_names(window)
        # Last: a query that freezes the program ends what can be checked.
        if not check_text_queries(window):
            print("the program no longer answers")
            return 1
        check(program.poll() is None and window.get_name() == WINDOW_TITLE,
              "the program still answers")
    finally:
        program.terminate()
        try:
            program.wait(10)
        except subprocess.TimeoutExpired:
            program.kill()
            program.wait()
    print(f"{len(failures)} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
