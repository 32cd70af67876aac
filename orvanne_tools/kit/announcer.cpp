#include "announcer.h"

#ifdef Q_OS_WIN
#include "uia_notification.h"
#endif

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QItemSelectionModel>

Announcer::Announcer(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("announcer"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void Announcer::announce(const QString &sentence)
{
    setAccessibleName(sentence);
#ifdef Q_OS_WIN
    // UI Automation's own notification, on every Qt: Qt 6.4 has no announcement,
    // and ignores a widget that appears.
    raise_uia_notification(window(), sentence);
#else
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QAccessibleAnnouncementEvent event(this, sentence);
#else
    // A notification that appears is spoken whole, wherever the focus is.
    QAccessibleEvent event(this, QAccessible::ObjectShow);
#endif
    QAccessible::updateAccessibility(&event);
#endif
    emit announced(sentence);
}

Announcer *Announcer::of(QWidget *widget)
{
    QWidget *window = widget->window();
    auto *announcer = window->findChild<Announcer *>(QString(), Qt::FindDirectChildrenOnly);
    return announcer != nullptr ? announcer : new Announcer(window);
}

void announce(QWidget *widget, const QString &sentence)
{
    Announcer::of(widget)->announce(sentence);
}

void announce_choices(QComboBox *combo)
{
    // Selected, not current: the closed list's current item would report the focus.
    const auto mark = [combo](int index) {
        combo->view()->selectionModel()->select(
            combo->model()->index(index, combo->modelColumn(), combo->rootModelIndex()),
            QItemSelectionModel::ClearAndSelect);
    };
    mark(combo->currentIndex());
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [combo, mark](int index) {
        mark(index);
        if (combo->hasFocus() && !combo->view()->isVisible())
            announce(combo, combo->currentText());
    });
}
