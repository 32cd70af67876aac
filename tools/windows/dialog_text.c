/* What the windows of a title say, read through Windows' own calls, for the
 * tests under Wine (tools/windows/upgrade_test.sh):
 *   dialog_text.exe <title>
 * prints, in UTF-8, for each visible top-level window titled <title>, a line
 * that says whether it is a message box, then one line for each of its visible
 * texts and buttons, its pages' included, in their order:
 *   window<TAB>box|other
 *   text<TAB><the text, each line break written \n>
 *   button<TAB><its identifier><TAB><its caption>[<TAB>default]
 * A message box's buttons have the identifiers of their answers (2 IDCANCEL,
 * 4 IDRETRY, 6 IDYES, 7 IDNO), whatever the language of their captions;
 * "default" marks the push button that Return presses.
 * Exit status: 0, or 1 when no window has that title.
 * Cross-built by the test with MinGW-w64: x86_64-w64-mingw32-gcc -municode. */
#include <windows.h>
#include <stdio.h>
#include <wchar.h>

static const wchar_t *wanted_title;
static int windows_found;

static void print_utf8(const wchar_t *text)
{
    char bytes[8192];
    if (WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes, sizeof bytes, NULL, NULL) <= 0)
        return;
    for (const char *c = bytes; *c; ++c) {
        if (*c == '\n')
            fputs("\\n", stdout);
        else if (*c != '\r')
            fputc(*c, stdout);
    }
}

static BOOL is_class(HWND window, const wchar_t *name)
{
    wchar_t class_name[64];
    return GetClassNameW(window, class_name, 64) && wcscmp(class_name, name) == 0;
}

/* A message box is a dialog with buttons of answers that an installer's own
 * window, a dialog of the same title, does not have (its own are 1, 2 and 3). */
static BOOL CALLBACK find_answer(HWND child, LPARAM result)
{
    const int id = GetDlgCtrlID(child);
    if (is_class(child, L"Button") && (id == IDRETRY || id == IDYES || id == IDNO)) {
        *(BOOL *)result = TRUE;
        return FALSE;
    }
    return TRUE;
}

static BOOL CALLBACK print_child(HWND child, LPARAM unused)
{
    (void)unused;
    wchar_t text[4096];
    if (!IsWindowVisible(child))
        return TRUE;
    GetWindowTextW(child, text, 4096);
    if (is_class(child, L"Static") && text[0]) {
        fputs("text\t", stdout);
        print_utf8(text);
        fputc('\n', stdout);
    } else if (is_class(child, L"Button")) {
        const LONG style = GetWindowLongW(child, GWL_STYLE);
        printf("button\t%d\t", GetDlgCtrlID(child));
        print_utf8(text);
        fputs((style & 0x0F) == BS_DEFPUSHBUTTON ? "\tdefault\n" : "\n", stdout);
    }
    return TRUE;
}

static BOOL CALLBACK print_window(HWND window, LPARAM unused)
{
    (void)unused;
    wchar_t title[512];
    if (!IsWindowVisible(window) || !GetWindowTextW(window, title, 512) || wcscmp(title, wanted_title) != 0)
        return TRUE;
    BOOL box = FALSE;
    if (is_class(window, L"#32770"))
        EnumChildWindows(window, find_answer, (LPARAM)&box);
    printf("window\t%s\n", box ? "box" : "other");
    EnumChildWindows(window, print_child, 0);
    ++windows_found;
    return TRUE;
}

int wmain(int argc, wchar_t **argv)
{
    if (argc != 2) {
        fputs("usage: dialog_text.exe <title>\n", stderr);
        return 2;
    }
    wanted_title = argv[1];
    EnumWindows(print_window, 0);
    return windows_found ? 0 : 1;
}
