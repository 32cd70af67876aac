// Windows: a sentence for the screen readers of UI Automation (Narrator, NVDA,
// JAWS), which read neither Qt's announcements before Qt 6.8 nor a notification
// widget that appears.
#pragma once

class QString;
class QWidget;

// Raises a UI Automation notification of window's native window with the
// sentence: an action completed, the most recent one spoken if several wait.
// False where Windows has no notifications (before Windows 10 1709) or the
// window has no native window.
bool raise_uia_notification(QWidget *window, const QString &sentence);
