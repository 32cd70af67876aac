// The program's light palette is Qt's own, where no desktop theme sets one, role
// by role, but for the text of selections; and it leaves no role to the desktop.
#include "palette_claire.h"

#include <QApplication>
#include <QMetaEnum>
#include <QTest>

class PaletteClaireTest : public QObject
{
    Q_OBJECT

private slots:
    void qts_light_palette_but_selected_text()
    {
        // On the offscreen platform no desktop theme is loaded: this is the
        // palette every window had before the program set its own.
        QApplication::setStyle(QStringLiteral("Fusion"));
        const QPalette qt = QApplication::palette();
        const QPalette claire = palette_claire();
        const QMetaEnum roles = QMetaEnum::fromType<QPalette::ColorRole>();
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            for (int r = 0; r < QPalette::NColorRoles; ++r) {
                const auto role = static_cast<QPalette::ColorRole>(r);
                if (role == QPalette::NoRole)
                    continue;
                const QByteArray where = QByteArray::number(group) + ' ' + roles.valueToKey(r);
                // Set, so that a desktop palette cannot fill it in.
                QVERIFY2(claire.isBrushSet(group, role), where.constData());
                if (role == QPalette::HighlightedText && group != QPalette::Disabled) {
                    QCOMPARE(qt.color(group, role).rgba(), QColor(Qt::white).rgba());
                    QVERIFY2(claire.color(group, role).rgba() == QColor(Qt::black).rgba(),
                             where.constData());
                } else {
                    // Compared as the pixels they paint, whatever form Qt keeps them in.
                    QVERIFY2(claire.color(group, role).rgba() == qt.color(group, role).rgba(),
                             qPrintable(where + ": "
                                        + claire.color(group, role).name(QColor::HexArgb).toUtf8()
                                        + " instead of "
                                        + qt.color(group, role).name(QColor::HexArgb).toUtf8()));
                }
            }
        }
    }
};

QTEST_MAIN(PaletteClaireTest)
#include "palette_claire_test.moc"
