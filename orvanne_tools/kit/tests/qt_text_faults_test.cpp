// The two faults of Qt's own text queries that the kit's line edits and combo
// boxes work around (MendedText in kit/accessible_text.cpp), asked of Qt's own
// line edit: while Qt has them, this test passes; once the running Qt no longer
// has one, it fails and says which workaround can go.
#include <QAccessible>
#include <QLineEdit>
#include <QtTest>

#include <functional>

#include <csignal>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr const char *workaround_file = "orvanne_tools/kit/accessible_text.cpp";

// How a query run in a child process ended: it came back within the time limit;
// it was still running then, busy (it loops); it was still there then, idle; or
// the child died or never got to the query.
enum class Ending { returned, loops, stalled, lost };

// Runs `warm_up`, then `query`, in a child process. The child tells when it has
// finished `warm_up` (a query of the same kind that returns); the time limit of
// `seconds` starts then.
Ending run_in_child(const std::function<void()> &warm_up, const std::function<void()> &query,
                    int seconds)
{
    int channel[2];
    if (pipe(channel) != 0)
        return Ending::lost;
    const pid_t child = fork();
    if (child == 0) {
        // A crash ends the child at once, not in QtTest's crash report.
        for (const int fatal : {SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSEGV})
            signal(fatal, SIG_DFL);
        close(channel[0]);
        warm_up();
        const char ready = 'r';
        if (write(channel[1], &ready, 1) != 1)
            _exit(2);
        query();
        _exit(0);
    }
    close(channel[1]);
    if (child < 0) {
        close(channel[0]);
        return Ending::lost;
    }
    pollfd ready_signal {channel[0], POLLIN, 0};
    char ready = 0;
    const bool warmed_up = poll(&ready_signal, 1, 20'000) == 1 && read(channel[0], &ready, 1) == 1;
    close(channel[0]);
    int status = 0;
    if (warmed_up) {
        for (int waited = 0; waited < seconds * 20; ++waited) {
            if (waitpid(child, &status, WNOHANG) == child)
                return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Ending::returned
                                                                     : Ending::lost;
            usleep(50'000);
        }
    }
    kill(child, SIGKILL);
    rusage used {};
    wait4(child, &status, 0, &used);
    if (!warmed_up)
        return Ending::lost;
    // A query that loops keeps a processor busy; the warm-up takes well under a
    // millisecond, and a child that waits on something takes nothing.
    const long busy_ms = used.ru_utime.tv_sec * 1000L + used.ru_utime.tv_usec / 1000
        + used.ru_stime.tv_sec * 1000L + used.ru_stime.tv_usec / 1000;
    return busy_ms >= 50 ? Ending::loops : Ending::stalled;
}

// What to do once Qt no longer has a fault: `workaround` can go, or stay only for
// the older Qt versions that have it.
QByteArray fixed(const char *what, const char *workaround)
{
    return QStringLiteral("Qt %1 no longer %2 here: the workaround in %3 (%4) can go, or be "
                          "kept, with this check, for the Qt versions before it "
                          "(6.4.2 and 6.8.2 had the fault)")
        .arg(QLatin1String(qVersion()), QLatin1String(what), QLatin1String(workaround_file),
             QLatin1String(workaround))
        .toUtf8();
}

}  // namespace

class QtTextFaultsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QAccessible::setActive(true); }

    void text_at_the_end_loops_data()
    {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<int>("boundary");
        QTest::newRow("word") << "250000" << int(QAccessible::WordBoundary);
        QTest::newRow("sentence") << "Deux mots. Une phrase" << int(QAccessible::SentenceBoundary);
    }

    // Qt seeks the end of the word or sentence that starts at the end of the text,
    // finds none and loops for ever; one character earlier it returns.
    void text_at_the_end_loops()
    {
        QFETCH(QString, texte);
        QFETCH(int, boundary);
        QLineEdit edit(texte);
        QAccessibleInterface *qt = QAccessible::queryAccessibleInterface(&edit);
        QVERIFY(qt != nullptr && qt->textInterface() != nullptr);
        const auto type = QAccessible::TextBoundaryType(boundary);
        const int length = int(texte.size());
        const auto at = [&](int offset) {
            return [=]() {
                int start = -3;
                int end = -3;
                qt->textInterface()->textAtOffset(offset, type, &start, &end);
            };
        };

        switch (run_in_child(at(length - 1), at(length), 3)) {
        case Ending::loops:
            qInfo("Qt %s still loops here: the workaround stays", qVersion());
            break;
        case Ending::returned:
            QFAIL(fixed("loops", "MendedText::textAtOffset").constData());
        case Ending::stalled:
            QFAIL("Qt's query neither returned nor ran in the child process: whether Qt loops "
                  "is unknown");
        case Ending::lost:
            QFAIL("the child process died or never got to the query: whether Qt loops is unknown");
        }
    }

    // Qt's line edit gives an empty run at each offset, which a screen reader
    // takes as the end of the line.
    void attribute_runs_are_empty()
    {
        QLineEdit edit(QStringLiteral("250000"));
        QAccessibleInterface *qt = QAccessible::queryAccessibleInterface(&edit);
        QVERIFY(qt != nullptr && qt->textInterface() != nullptr);
        for (int offset = 0; offset < 6; ++offset) {
            int start = -3;
            int end = -3;
            qt->textInterface()->attributes(offset, &start, &end);
            if (start != offset || end != offset)
                QFAIL(fixed("gives empty attribute runs", "MendedText::attributes").constData());
        }
    }
};

QTEST_MAIN(QtTextFaultsTest)
#include "qt_text_faults_test.moc"
