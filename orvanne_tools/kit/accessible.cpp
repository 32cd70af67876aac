/*
 * Filters a text by whole code points rather than UTF-16 units, so that an emoji stored as a
 * surrogate pair is judged once, then tidies the spaces left behind.
 */
#include "accessible.h"

#include <QList>

QString without_pictographs(const QString &text)
{
    constexpr char32_t emoji_presentation = 0xFE0F;
    constexpr char32_t joiner = 0x200D;
    const QList<uint> points = text.toUcs4();
    QList<uint> kept;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const char32_t point = points[i];
        // Catches characters whose own category is not Symbol_Other: "1" followed by U+FE0F loses
        // both.
        const bool drawn_as_emoji = i + 1 < points.size() && points[i + 1] == emoji_presentation;
        if (point == emoji_presentation || point == joiner || drawn_as_emoji
            || QChar::category(point) == QChar::Symbol_Other)
            continue;
        kept << point;
    }
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(kept.constData()), kept.size())
        .simplified();
}
