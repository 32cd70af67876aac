// What the export does to whatever stands at the chosen path: one row per kind
// of target and condition, each checked for the box shown, the bytes at every
// name of the file, the file's inode, owner and mode, and the temporary files
// left behind (none).
//
// Rows that need root (device nodes, another user, a small file system of our
// own) fail without it where every case must run (ORVANNE_REQUIRE_ALL=1), and are
// skipped elsewhere. ORVANNE_EXPORT_ROWS picks a part of the table: "user", the
// rows any account can set up, or "root", the others, which the build runs
// through tools/as_root.sh; unset, every row.
#include "main_window.h"

#include "credit.h"
#include "export_csv.h"
#include "file_writer.h"
#include "modal_answerer.h"
#include "window_test_helpers.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <vector>

// A case that this machine cannot set up is skipped, saying why; where every tool
// and right is expected (ORVANNE_REQUIRE_ALL=1, as tools/test.sh sets it) it fails.
#define SKIP_CASE(why)                                                                   \
    do {                                                                                 \
        if (qEnvironmentVariable("ORVANNE_REQUIRE_ALL") == QStringLiteral("1"))          \
            QFAIL(why " (ORVANNE_REQUIRE_ALL=1: no case may be skipped)");               \
        QSKIP(why);                                                                      \
    } while (false)

namespace {

enum class Target {
    new_file,
    regular_file,
    symbolic_link,
    dangling_link,  // a link to a file that does not exist yet
    hard_link,
    extended_attribute,
    fifo_with_reader,
    fifo_without_reader,
    fifo_reader_leaves,  // the reader closes the pipe after a few bytes
    null_device,
    full_device,
    sticky_folder_other_users_file,  // mode 1777 folder, another user's 666 file
    closed_folder_writable_file,  // a folder without write permission
    closed_folder_new_file,
    closed_folder_read_only_file,
    other_users_read_only_file,
    mount_point,  // another file bound over the path: no rename can replace it
};

enum class Condition {
    none,
    file_size_limit,  // RLIMIT_FSIZE below the export's size
    full_file_system,  // the target on a file system too small for the export
};

enum class Who {
    anyone,
    root,
    nobody,  // root's test changes its effective user to nobody for the export
};

struct Row
{
    const char *name;
    Target target;
    Condition condition;
    Who who;
    int error;  // 0: "Succès"; otherwise the errno the warning describes
    // Existing targets: whether the path still names the same inode afterwards.
    // A regular file with one name is replaced by a new one, renamed over it.
    bool same_inode;
};

constexpr bool NEW_INODE = false;
constexpr bool SAME_INODE = true;

const Row ROWS[] = {
    // name                                  target                        condition who error inode
    {"new file", Target::new_file, Condition::none, Who::anyone, 0, SAME_INODE},
    {"regular file", Target::regular_file, Condition::none, Who::anyone, 0, NEW_INODE},
    {"symbolic link", Target::symbolic_link, Condition::none, Who::anyone, 0, NEW_INODE},
    {"dangling link", Target::dangling_link, Condition::none, Who::anyone, 0, SAME_INODE},
    {"hard link", Target::hard_link, Condition::none, Who::anyone, 0, SAME_INODE},
    {"extended attribute", Target::extended_attribute, Condition::none, Who::anyone, 0, SAME_INODE},
    {"fifo with reader", Target::fifo_with_reader, Condition::none, Who::anyone, 0, SAME_INODE},
    {"fifo without reader", Target::fifo_without_reader, Condition::none, Who::anyone, ENXIO,
     SAME_INODE},
    {"fifo reader leaves", Target::fifo_reader_leaves, Condition::none, Who::anyone, EPIPE,
     SAME_INODE},
    {"null device", Target::null_device, Condition::none, Who::root, 0, SAME_INODE},
    {"full device", Target::full_device, Condition::none, Who::root, ENOSPC, SAME_INODE},
    {"sticky folder, other user's 666 file", Target::sticky_folder_other_users_file,
     Condition::none, Who::nobody, 0, SAME_INODE},
    {"closed folder, writable file", Target::closed_folder_writable_file, Condition::none,
     Who::nobody, 0, SAME_INODE},
    {"closed folder, new file", Target::closed_folder_new_file, Condition::none, Who::nobody,
     EACCES, SAME_INODE},
    {"closed folder, read-only file", Target::closed_folder_read_only_file, Condition::none,
     Who::nobody, EACCES, SAME_INODE},
    {"other user's read-only file, as root", Target::other_users_read_only_file, Condition::none,
     Who::root, 0, NEW_INODE},
    {"mount point", Target::mount_point, Condition::none, Who::root, 0, SAME_INODE},
    {"file size limit, new file", Target::new_file, Condition::file_size_limit, Who::anyone, EFBIG,
     SAME_INODE},
    {"file size limit, regular file", Target::regular_file, Condition::file_size_limit, Who::anyone,
     EFBIG, SAME_INODE},
    {"file size limit, hard link", Target::hard_link, Condition::file_size_limit, Who::anyone,
     EFBIG, SAME_INODE},
    {"file size limit, closed folder", Target::closed_folder_writable_file,
     Condition::file_size_limit, Who::nobody, EFBIG, SAME_INODE},
    {"full file system, new file", Target::new_file, Condition::full_file_system, Who::root, ENOSPC,
     SAME_INODE},
    {"full file system, regular file", Target::regular_file, Condition::full_file_system, Who::root,
     ENOSPC, SAME_INODE},
    {"full file system, hard link", Target::hard_link, Condition::full_file_system, Who::root,
     ENOSPC, SAME_INODE},
};

bool needs_root(const Row &r)
{
    return r.who != Who::anyone || r.condition == Condition::full_file_system;
}

// The part of the table ORVANNE_EXPORT_ROWS names: "user", "root", or every row
// when unset; nullopt for any other value.
std::optional<std::vector<int>> picked_rows()
{
    const QString part = qEnvironmentVariable("ORVANNE_EXPORT_ROWS");
    if (!part.isEmpty() && part != QStringLiteral("user") && part != QStringLiteral("root"))
        return std::nullopt;
    std::vector<int> picked;
    for (int i = 0; i < static_cast<int>(std::size(ROWS)); ++i) {
        if (part.isEmpty() || needs_root(ROWS[i]) == (part == QStringLiteral("root")))
            picked.push_back(i);
    }
    return picked;
}

constexpr uid_t NOBODY = 65534;
constexpr uid_t OTHER_USER = 65533;  // a user that nothing runs as
const QByteArray OLD_CONTENT = "ancien contenu\n";

std::string native(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

std::optional<struct stat> lstat_of(const QString &path)
{
    struct stat info
    {
    };
    if (::lstat(native(path).c_str(), &info) != 0)
        return std::nullopt;
    return info;
}

bool write_old_content(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(OLD_CONTENT) == OLD_CONTENT.size();
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

// The bytes the default simulation must export.
QByteArray expected_export()
{
    const std::optional<SimulationResult> result = simuler_credit(250000, 3.5, 240, 4000);
    return result ? QByteArray::fromStdString(texte_csv(result->tableau_amortissement))
                  : QByteArray();
}

// Runs the export as nobody: root ignores file permissions, so a permission case
// run as root would prove nothing. The effective ids come back with the object.
class AsNobody
{
public:
    AsNobody() { active = ::setegid(NOBODY) == 0 && ::seteuid(NOBODY) == 0; }
    ~AsNobody()
    {
        // The cases that follow would prove nothing as nobody.
        if (active && (::seteuid(0) != 0 || ::setegid(0) != 0))
            std::abort();
    }
    AsNobody(const AsNobody &) = delete;
    AsNobody &operator=(const AsNobody &) = delete;
    bool active = false;
};

// Limits the size of any file this process writes: a write beyond the limit
// fails with EFBIG after part of the data went out, as on a full disk.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        old_handler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &old_limit);
        rlimit limit = old_limit;
        limit.rlim_cur = bytes;
        active = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &old_limit);
        std::signal(SIGXFSZ, old_handler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    bool active = false;

private:
    rlimit old_limit {};
    void (*old_handler)(int) = nullptr;
};

// Reads whatever a named pipe receives, from before the export starts.
class PipeReader
{
public:
    // leave_after: the reader closes its end after that many bytes (0: never).
    PipeReader(const QString &fifo, qsizetype leave_after)
    {
        fd = ::open(native(fifo).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        opened = fd >= 0;
        if (!opened || leave_after == 0)
            return;
        // A small pipe: the writer then waits for room, and finds the reader gone.
        ::fcntl(fd, F_SETPIPE_SZ, 4096);
        leaving = std::thread([this, leave_after] {
            while (received.size() < leave_after) {
                pollfd wait {fd, POLLIN, 0};
                if (::poll(&wait, 1, 10000) <= 0)
                    break;
                char chunk[64];
                const ssize_t n = ::read(fd, chunk, sizeof chunk);
                if (n <= 0)
                    break;
                received.append(chunk, static_cast<int>(n));
            }
            ::close(std::exchange(fd, -1));
        });
    }
    ~PipeReader()
    {
        if (leaving.joinable())
            leaving.join();
        if (fd >= 0)
            ::close(fd);
    }
    PipeReader(const PipeReader &) = delete;
    PipeReader &operator=(const PipeReader &) = delete;

    bool ready() const { return opened; }

    // What reached the reader once the writer closed its end.
    QByteArray drain()
    {
        if (leaving.joinable()) {
            leaving.join();
            return received;
        }
        char chunk[4096];
        for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;)
            received.append(chunk, static_cast<int>(n));
        return received;
    }

private:
    int fd = -1;
    bool opened = false;
    QByteArray received;
    std::thread leaving;
};

// Clicks "🔢 CALCULER" with the default fields, then "📊 Exporter en Excel".
bool simulate_and_export(MainWindow &window)
{
    QPushButton *calculate = find_button(window, QStringLiteral("🔢 CALCULER"));
    QPushButton *excel = find_button(window, QStringLiteral("📊 Exporter en Excel"));
    if (!calculate || !excel)
        return false;
    calculate->click();
    excel->click();
    return true;
}

}  // namespace

class ExportTargetsTest : public QObject
{
    Q_OBJECT

private slots:
    // A mistyped part runs nothing rather than passes.
    void initTestCase()
    {
        QVERIFY2(picked_rows(), "ORVANNE_EXPORT_ROWS is user, root or unset");
    }

    void export_onto_data()
    {
        QTest::addColumn<int>("row");
        for (const int i : picked_rows().value_or(std::vector<int>()))
            QTest::newRow(ROWS[i].name) << i;
    }

    void export_onto()
    {
        QFETCH(int, row);
        const Row &r = ROWS[row];
        if (needs_root(r) && ::geteuid() != 0)
            SKIP_CASE("Needs root: device nodes, another user or a file system of our own.");

        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        // Reachable by nobody; writable by root only.
        QVERIFY(::chmod(native(scratch.path()).c_str(), 0755) == 0);
        QString folder = scratch.path();

        QString mounted_folder;  // a file system of the test's own
        const bool device = r.target == Target::null_device || r.target == Target::full_device;
        if (r.condition == Condition::full_file_system || device) {
            folder = scratch.filePath(QStringLiteral("petit"));
            QVERIFY(QDir().mkdir(folder));
            // Two pages: the old file takes one, the export needs three. The
            // scratch folder's own file system may refuse device nodes (a /tmp
            // mounted nodev): they go on this one, which allows them.
            if (::mount("orvanne-test", native(folder).c_str(), "tmpfs",
                        device ? MS_NOSUID : MS_NOSUID | MS_NODEV, "size=8k,mode=0755")
                != 0)
                SKIP_CASE("Mounting a small file system is not allowed here.");
            mounted_folder = folder;
        }
        QString mounted;  // the file bound over the path
        const auto unmount = qScopeGuard([&] {
            if (!mounted.isEmpty())
                ::umount2(native(mounted).c_str(), MNT_DETACH);
            if (!mounted_folder.isEmpty())
                ::umount2(native(mounted_folder).c_str(), MNT_DETACH);
        });

        // The scene: the path given to the dialog, the file it names, that
        // file's other names, and what the file held before.
        const QString file_name = QStringLiteral("amortissement.csv");
        QString path = folder + QLatin1Char('/') + file_name;
        QString file = path;
        QStringList other_names;
        bool existed = true;
        bool regular = true;
        std::optional<PipeReader> reader;

        switch (r.target) {
        case Target::new_file:
            existed = false;
            break;
        case Target::regular_file:
            QVERIFY(write_old_content(file));
            QVERIFY(::chmod(native(file).c_str(), 0640) == 0);
            break;
        case Target::symbolic_link:
            file = folder + QStringLiteral("/vrai.csv");
            QVERIFY(write_old_content(file));
            QVERIFY(::chmod(native(file).c_str(), 0604) == 0);
            QVERIFY(::symlink("vrai.csv", native(path).c_str()) == 0);
            break;
        case Target::dangling_link:
            file = folder + QStringLiteral("/plus_tard.csv");
            existed = false;
            QVERIFY(::symlink("plus_tard.csv", native(path).c_str()) == 0);
            break;
        case Target::hard_link:
            QVERIFY(write_old_content(file));
            other_names << folder + QStringLiteral("/autre_nom.csv");
            QVERIFY(::link(native(file).c_str(), native(other_names[0]).c_str()) == 0);
            break;
        case Target::extended_attribute:
            QVERIFY(write_old_content(file));
            if (::setxattr(native(file).c_str(), "user.orvanne", "etiquette", 9, 0) != 0)
                SKIP_CASE("This file system keeps no extended attributes.");
            break;
        case Target::fifo_with_reader:
        case Target::fifo_without_reader:
        case Target::fifo_reader_leaves:
            regular = false;
            QVERIFY(::mkfifo(native(file).c_str(), 0644) == 0);
            if (r.target != Target::fifo_without_reader) {
                reader.emplace(file, r.target == Target::fifo_reader_leaves ? 100 : 0);
                QVERIFY(reader->ready());
            }
            break;
        case Target::null_device:
        case Target::full_device: {
            regular = false;
            const unsigned minor = r.target == Target::null_device ? 3 : 7;
            if (::mknod(native(file).c_str(), S_IFCHR | 0666, ::makedev(1, minor)) != 0)
                SKIP_CASE("Device nodes cannot be made here.");
            const int probe = ::open(native(file).c_str(), O_WRONLY | O_CLOEXEC);
            if (probe < 0)
                SKIP_CASE("Device nodes cannot be opened on this file system.");
            ::close(probe);
            break;
        }
        case Target::sticky_folder_other_users_file:
            folder = scratch.filePath(QStringLiteral("partage"));
            QVERIFY(QDir().mkdir(folder));
            QVERIFY(::chmod(native(folder).c_str(), 01777) == 0);
            path = file = folder + QLatin1Char('/') + file_name;
            QVERIFY(write_old_content(file));
            QVERIFY(::chown(native(file).c_str(), OTHER_USER, OTHER_USER) == 0);
            QVERIFY(::chmod(native(file).c_str(), 0666) == 0);
            break;
        case Target::closed_folder_writable_file:
        case Target::closed_folder_new_file:
        case Target::closed_folder_read_only_file:
            folder = scratch.filePath(QStringLiteral("ferme"));
            QVERIFY(QDir().mkdir(folder));
            path = file = folder + QLatin1Char('/') + file_name;
            if (r.target == Target::closed_folder_new_file) {
                existed = false;
            } else {
                QVERIFY(write_old_content(file));
                const mode_t mode = r.target == Target::closed_folder_writable_file ? 0666 : 0644;
                QVERIFY(::chmod(native(file).c_str(), mode) == 0);
            }
            QVERIFY(::chmod(native(folder).c_str(), 0555) == 0);
            break;
        case Target::mount_point:
            other_names << folder + QStringLiteral("/source.csv");
            QVERIFY(write_old_content(other_names[0]));
            QVERIFY(write_old_content(file));
            if (::mount(native(other_names[0]).c_str(), native(file).c_str(), nullptr, MS_BIND,
                        nullptr)
                != 0)
                SKIP_CASE("Binding a file over another is not allowed here.");
            mounted = file;
            break;
        case Target::other_users_read_only_file:
            QVERIFY(write_old_content(file));
            QVERIFY(::chown(native(file).c_str(), NOBODY, NOBODY) == 0);
            QVERIFY(::chmod(native(file).c_str(), 0444) == 0);
            break;
        }

        const std::optional<struct stat> before = lstat_of(file);
        QCOMPARE(before.has_value(), existed);
        const std::optional<struct stat> link_before = lstat_of(path);
        const QStringList entries_before = entries(folder);

        MainWindow window;
        ModalAnswerer answers(path);
        {
            std::optional<FileSizeLimit> limit;
            if (r.condition == Condition::file_size_limit) {
                limit.emplace(4096);
                QVERIFY(limit->active);
            }
            std::optional<AsNobody> nobody;
            if (r.who == Who::nobody) {
                nobody.emplace();
                QVERIFY(nobody->active);
            }
            QVERIFY(simulate_and_export(window));
        }
        const QByteArray expected = expected_export();
        QVERIFY(expected.size() > 8192);  // beyond the limit and the small file system

        // The box.
        QCOMPARE(answers.dialogues.size(), 1);
        QCOMPARE(answers.messages().size(), 1);
        const BoiteVue box = answers.messages()[0];
        if (r.error == 0) {
            QCOMPARE(box.icone, QMessageBox::Information);
            QCOMPARE(box.titre, QStringLiteral("Succès"));
            QCOMPARE(box.texte, QStringLiteral("Fichier exporté: ") + path);
        } else {
            QCOMPARE(box.icone, QMessageBox::Warning);
            QCOMPARE(box.titre, QStringLiteral("Erreur"));
            QString text
                = QStringLiteral("Erreur d'export: %1: %2").arg(path, qt_error_string(r.error));
            if (r.target == Target::fifo_without_reader)
                text += QStringLiteral(" (aucun programme ne lit ce tube)");
            QCOMPARE(box.texte, text);
        }

        // The bytes, at every name of the file.
        if (regular) {
            const std::optional<struct stat> after = lstat_of(file);
            if (!existed) {
                QCOMPARE(after.has_value(), r.error == 0);
            }
            if (after) {
                const QByteArray content = r.error == 0 ? expected : OLD_CONTENT;
                QCOMPARE(read_file(file), content);
                for (const QString &other : other_names)
                    QCOMPARE(read_file(other), content);
            }
        } else if (reader) {
            const QByteArray received = reader->drain();
            if (r.error == 0)
                QCOMPARE(received, expected);
            else
                QVERIFY(expected.startsWith(received));
        }

        // The file's identity: inode, owner and mode (and for a link, the link).
        if (existed) {
            const std::optional<struct stat> after = lstat_of(file);
            QVERIFY(after);
            QCOMPARE(after->st_ino == before->st_ino, r.error != 0 || r.same_inode);
            QCOMPARE(after->st_uid, before->st_uid);
            QCOMPARE(after->st_gid, before->st_gid);
            QCOMPARE(after->st_mode, before->st_mode);
            QCOMPARE(after->st_rdev, before->st_rdev);
        }
        if (path != file) {
            const std::optional<struct stat> link_after = lstat_of(path);
            QVERIFY(link_after && S_ISLNK(link_after->st_mode));
            QCOMPARE(link_after->st_ino, link_before->st_ino);
        }
        if (r.target == Target::extended_attribute) {
            char value[16] {};
            QCOMPARE(::getxattr(native(file).c_str(), "user.orvanne", value, sizeof value), 9);
            QCOMPARE(QByteArray(value), QByteArray("etiquette"));
        }

        // Nothing left beside it but what was there and what was exported.
        QStringList entries_expected = entries_before;
        if (!existed && r.error == 0 && !entries_expected.contains(QFileInfo(file).fileName()))
            entries_expected << QFileInfo(file).fileName();
        entries_expected.sort();
        QCOMPARE(entries(folder), entries_expected);
    }

    // The save dialog does not hand back a folder; the writer refuses one itself.
    void directory_is_refused()
    {
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QString folder = scratch.filePath(QStringLiteral("dossier.csv"));
        QVERIFY(QDir().mkdir(folder));
        const std::optional<WriteFailure> failure = write_file(native(folder), "1;2\n");
        QVERIFY(failure);
        QCOMPARE(failure->error, EISDIR);
        QCOMPARE(QString::fromStdString(failure->description),
                 folder + QStringLiteral(": ") + qt_error_string(EISDIR));
        QVERIFY(QFileInfo(folder).isDir());
        QVERIFY(entries(folder).isEmpty());
    }
};

QTEST_MAIN(ExportTargetsTest)
#include "export_targets_test.moc"
