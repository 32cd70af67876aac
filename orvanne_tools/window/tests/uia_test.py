#!/usr/bin/python3
"""The Windows program as Narrator or NVDA meet it, through UI Automation.

Run under Wine (9 or later: earlier Wines have no UI Automation client) inside
tools/test_desktop.sh with an X display and a window manager, by
tools/windows/uia_test.sh. Starts the installed program, drives it with real keys
(xdotool) and reads it with uia_reader.exe, a UI Automation client of our own
(uia_reader.cpp), the way a screen reader does: names, values, the keyboard
focus, the text at the end of a field, and what the program says of its own
accord.

Usage: uia_test.py <uia_reader.exe> <orvanne_tools.exe> <log>
The program's standard error goes to <log>, with Wine's messages of UI
Automation: Wine hands notifications to no client, and logs each one the
program raises, with its sentence.
Exit status 0 when every case passes.
"""
import os
import re
import subprocess
import sys
import time

WINDOW_TITLE = os.environ.get("ORVANNE_WINDOW_TITLE", "Orvanne Tools v1.0.0")

# UI Automation's control types.
BUTTON, CHECK_BOX, COMBO_BOX, EDIT, HYPERLINK, LIST_ITEM, MENU_ITEM = (
    50000, 50002, 50003, 50004, 50005, 50007, 50011)
RADIO_BUTTON, SLIDER, TAB_ITEM, DATA_ITEM, TEXT = 50013, 50015, 50019, 50029, 50020
# The controls a screen reader lands on, which must each have a name.
INTERACTIVE = {BUTTON, CHECK_BOX, COMBO_BOX, EDIT, HYPERLINK, MENU_ITEM, RADIO_BUTTON,
               SLIDER, TAB_ITEM}

# Each tab: how it is reached, the focus order from its first field (Tab after
# Tab), and the values its controls show at start.
TABS = [
    {
        "name": "Simulation crédit",
        "order": ["Montant emprunté", "Taux d'intérêt annuel", "Durée du prêt",
                  "Revenus mensuels nets (optionnel)", "Calculer la simulation"],
        "values": {"Montant emprunté": "250000", "Taux d'intérêt annuel": "3.5",
                   "Revenus mensuels nets (optionnel)": "4000", "Durée du prêt": "range:20"},
        "sentence": ("Mensualité 1 450 €, coût total du crédit 347 976 €, coût des intérêts "
                     "97 976 €, taux d'endettement 36,2 % (au-delà du maximum recommandé de "
                     "35 %)"),
        "results": ["1 450 €", "347 976 €", "97 976 €", "36.2 %"],
    },
    {
        "name": "Capacité d'emprunt",
        "order": ["Revenus mensuels nets", "Charges mensuelles (crédits en cours)",
                  "Taux d'intérêt estimé", "Durée souhaitée", "Calculer ma capacité d'emprunt"],
        "values": {"Revenus mensuels nets": "4000", "Taux d'intérêt estimé": "3.5",
                   "Durée souhaitée": "20 ans"},
        "sentence": "Capacité d'emprunt maximale 241 396 €, mensualité maximale 1 400 €",
        "results": ["241 396 €", "1 400 €"],
    },
]

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)
    return condition


def key(*keys):
    subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], check=True)
    time.sleep(0.6)


class Reader:
    """uia_reader.exe, asked one command at a time."""

    def __init__(self, program):
        self.process = subprocess.Popen(["wine", program], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True, encoding="utf-8")

    def ask(self, command):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        lines = []
        for line in self.process.stdout:
            line = line.rstrip("\n")
            if line == ".":
                return lines
            if line.startswith("HANG "):
                raise RuntimeError(f"the program did not answer: {line[5:]}")
            lines.append(line)
        raise RuntimeError(f"the reader ended during {command!r}")

    def elements(self):
        started = time.monotonic()
        elements = [Element(line) for line in self.ask("tree")]
        self.last_tree_seconds = time.monotonic() - started
        return elements

    def close(self):
        try:
            self.ask("quit")
        except (RuntimeError, BrokenPipeError):
            pass
        self.process.wait(10)


class Element:
    def __init__(self, line):
        fields = line.split("\t")
        self.type = int(fields[0])
        self.name, self.value, self.focused = fields[1], fields[2], fields[3] == "focused"

    def __repr__(self):
        return f"{self.type}:{self.name!r}={self.value!r}"


def focus_reports(reader):
    """The controls UI Automation gives as having the focus, by name, with their
    control types: those whose HasKeyboardFocus is true, the focused element,
    the last focus event (Wine 10 answers the first two ways only)."""
    reported = {}
    for line in reader.ask("focus"):
        kind, rest = line.split("\t", 1)
        element = Element(rest)
        if kind == "has-focus" or element.name:
            reported[element.name] = element.type
    focus_events = [line for line in reader.ask("events") if line.startswith("focus\t")]
    if focus_events:
        element = Element(focus_events[-1].split("\t", 1)[1])
        reported[element.name] = element.type
    return reported


def check_focus(reader, expected, when):
    """The expected control has the keyboard focus, and no other but the current
    tab: Qt reports the current tab as focused whatever has the focus (6.4.2 and
    6.8.2)."""
    time.sleep(0.4)
    reported = focus_reports(reader)
    others = {name for name, kind in reported.items() if name != expected and kind != TAB_ITEM}
    check(expected in reported and not others,
          f"{when}: UI Automation has the focus on {expected!r}, and no other control "
          f"({sorted(reported)})")


def notifications(log_path, start):
    """The notifications the program raised, from Wine's log past start."""
    with open(log_path, encoding="utf-8", errors="replace") as log:
        log.seek(start)
        text = log.read()
    sentences = []
    for match in re.finditer(r'UiaRaiseNotificationEvent \([0-9A-Fa-f]+, \d+, \d+, L"((?:[^"\\]|\\.)*)"', text):
        sentences.append(re.sub(r"\\([0-9a-f]{4})", lambda m: chr(int(m.group(1), 16)),
                                match.group(1)))
    return sentences


def dump(reader, elements, when):
    """How long the whole tree took to read; with ORVANNE_UIA_DUMP=1, every
    element the client reads too, to compare what two builds give (one Qt
    against another)."""
    named = sum(1 for e in elements if e.name.strip())
    print(f"note {when}: {len(elements)} elements, {named} named, read in "
          f"{reader.last_tree_seconds:.1f} s")
    if os.environ.get("ORVANNE_UIA_DUMP") != "1":
        return
    for e in elements:
        print(f"dump   {e.type} {e.name!r} value={e.value!r}{' focused' if e.focused else ''}")


def check_tab(reader, tab, log_path):
    elements = reader.elements()
    dump(reader, elements, f"{tab['name']}, at the start")
    unnamed = [e for e in elements if e.type in INTERACTIVE and not e.name.strip()]
    check(not unnamed, f"{tab['name']}: every control has a name (unnamed: {unnamed})")
    if all(e.value == "-" for e in elements):
        # Wine 10 reads no control pattern (its client answers E_NOTIMPL, and no
        # Value of a Win32 edit either): accessibility_test checks what Qt's
        # Value and RangeValue patterns hand on.
        print(f"note {tab['name']}: Wine gives no pattern's value: {wine_version()}")
    else:
        for name, value in tab["values"].items():
            found = [e.value for e in elements if e.name == name and e.type != TEXT]
            check(found and found[0] == value, f"{tab['name']}: {name!r} reads {value!r} ({found})")
    first = tab["order"][0]
    check_focus(reader, first, f"{tab['name']}: at the start")
    for name in tab["order"][1:]:
        key("Tab")
        check_focus(reader, name, f"{tab['name']}: after Tab")
    for _ in tab["order"][1:]:
        key("shift+Tab")
    check_focus(reader, first, f"{tab['name']}: back with Shift+Tab")
    log_start = os.path.getsize(log_path)
    key("Return")
    time.sleep(1)
    heard = notifications(log_path, log_start)
    check(heard == [tab["sentence"]], f"{tab['name']}: Return raises one notification, "
                                      f"{tab['sentence']!r} (raised {heard})")
    # The results fill the schedule's table too: the focus must not seem to
    # jump there, or the reader would leave the field for a cell.
    check_focus(reader, first, f"{tab['name']}: after Return")
    after = reader.elements()
    dump(reader, after, f"{tab['name']}, after Return")
    shown = " | ".join(e.name for e in after)
    for result in tab["results"]:
        check(result in shown, f"{tab['name']}: the result {result!r} is readable")


def measure_combo_change(reader, tab, name, log_path):
    """What changing a combo box by a key raises of notifications: printed, not
    checked (Qt 6.4 raises one with the item's text, Qt 6.8 a change of the Value
    property instead, which Wine hands no client). The combo box is put back."""
    for _ in range(tab["order"].index(name)):
        key("Tab")
    check_focus(reader, name, f"{tab['name']}: Tab to the combo box")
    log_start = os.path.getsize(log_path)
    key("Down")
    time.sleep(1)
    print(f"note {name!r}: Down raised the notifications {notifications(log_path, log_start)}")
    key("Up")
    time.sleep(0.5)


def check_text_end(reader, fields):
    """The word and the line at the end of each field's text, through the Text
    pattern: every query answers (the reader ends on a query that does not), and
    where Wine gives the pattern, it is the field's text."""
    for name, text in fields.items():
        answer = reader.ask(f"text-end {name}")
        if answer and answer[0].startswith("error no text pattern"):
            print(f"note {name!r}: Wine gives no Text pattern ({answer[0]})")
            continue
        lines = dict(line.split("\t", 1) for line in answer)
        check(lines.get("word") == text and lines.get("line") == text,
              f"{name!r}: the word and the line at the end of its text are {text!r} ({answer})")


def check_box(reader, title, texts):
    """The message box of that title, open: its texts are readable, and Escape
    closes it."""
    answer = reader.ask(f"window {title}")
    names = " | ".join(e.name for e in reader.elements()) if not answer[0].startswith("error") else ""
    for text in texts:
        check(text in names, f"the box {title!r} reads {text!r} ({names})")
    key("Escape")
    reader.ask(f"window {WINDOW_TITLE}")


def wine_version():
    return subprocess.run(["wine", "--version"], capture_output=True, text=True).stdout.strip()


def main():
    reader_program, program, log_path = sys.argv[1], sys.argv[2], sys.argv[3]
    log = open(log_path, "w", encoding="utf-8")
    environment = dict(os.environ, WINEDEBUG="-all,fixme+uiautomation")
    running = subprocess.Popen(["wine", program], stderr=log, env=environment,
                               cwd=os.path.dirname(program))
    reader = Reader(reader_program)
    try:
        answer = reader.ask(f"window {WINDOW_TITLE}")
        if not check(answer and not answer[0].startswith("error"), f"the window is found: {answer}"):
            return 1
        subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name",
                        f"^{WINDOW_TITLE}$", "windowactivate", "--sync"], check=True, timeout=30)
        time.sleep(1)
        check_tab(reader, TABS[0], log_path)
        check_text_end(reader, {"Montant emprunté": "250000", "Taux d'intérêt annuel": "3.5"})
        # A refused amount: the warning box.
        key("ctrl+a")
        subprocess.run(["xdotool", "type", "--delay", "50", "0"], check=True)
        key("Return")
        check_box(reader, "Erreur", ["Veuillez saisir un montant valide."])
        key("ctrl+a")
        subprocess.run(["xdotool", "type", "--delay", "50", "250000"], check=True)
        key("ctrl+Tab")
        check_tab(reader, TABS[1], log_path)
        measure_combo_change(reader, TABS[1], "Durée souhaitée", log_path)
        # Aide > À propos, the menu's last entry.
        key("alt+a")
        key("Up")
        key("Return")
        check_box(reader, "À propos", ["Version 1.0.0", "Gratuit & Open Source"])
        check(running.poll() is None, "the program still answers")
    except RuntimeError as error:
        check(False, str(error))
    finally:
        reader.close()
        running.terminate()
        try:
            running.wait(10)
        except subprocess.TimeoutExpired:
            running.kill()
            running.wait()
    print(f"{len(failures)} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
