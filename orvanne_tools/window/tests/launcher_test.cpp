// Runs the real launcher as a separate process: the notice when Qt cannot be
// loaded, the message when the window system cannot be reached, and the report of
// a broken installation.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Outcome
{
    int status = -1;
    std::string out;
    std::string err;
};

std::string read_file(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class LauncherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        scratch = fs::temp_directory_path() / (std::string("orvanne_launcher_") + info->name());
        fs::remove_all(scratch);
        fs::create_directories(scratch);
    }
    void TearDown() override { fs::remove_all(scratch); }

    // Runs `program` with the given environment changes (env's own syntax) and
    // arguments, capturing both streams. A death by a signal gives the status -1.
    Outcome run(const fs::path &program,
                const std::string &environment = "QT_QPA_PLATFORM=offscreen",
                const std::string &arguments = "-platform offscreen")
    {
        const fs::path out = scratch / "stdout", err = scratch / "stderr";
        const std::string command = "env " + environment + " '" + program.string() + "' "
            + arguments + " > '" + out.string() + "' 2> '" + err.string() + "' < /dev/null";
        const int raw = std::system(command.c_str());
        Outcome outcome;
        outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        outcome.out = read_file(out);
        outcome.err = read_file(err);
        return outcome;
    }

    // A folder whose unloadable libQt6Widgets.so.6, found first through
    // LD_LIBRARY_PATH, makes the run-time load of Qt fail.
    fs::path fake_qt()
    {
        const fs::path folder = scratch / "qt";
        fs::create_directories(folder);
        std::ofstream(folder / "libQt6Widgets.so.6") << "not a library";
        return folder;
    }

    // A copy of the launcher in a folder of its own, with no window module beside it.
    fs::path lone_launcher()
    {
        fs::create_directories(scratch / "bin");
        const fs::path copy = scratch / "bin" / "orvanne_tools";
        fs::copy_file(ORVANNE_LAUNCHER, copy);
        return copy;
    }

    fs::path scratch;
};

TEST_F(LauncherTest, prints_three_notice_lines_and_exits_0_when_qt_cannot_be_loaded)
{
    const Outcome outcome = run(ORVANNE_LAUNCHER, "LD_LIBRARY_PATH='" + fake_qt().string() + "'");

    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    const std::vector<std::string> lines = lines_of(outcome.out);
    ASSERT_EQ(lines.size(), 3u) << outcome.out;
    EXPECT_TRUE(lines[0].starts_with("❌ ")) << lines[0];
    EXPECT_TRUE(lines[1].starts_with("❌ ")) << lines[1];
    EXPECT_EQ(lines[2], "   sudo apt install libqt6widgets6");
    EXPECT_NE(lines[0].find("Qt 6"), std::string::npos);
    EXPECT_NE(lines[0].find("sudo apt install libqt6widgets6"), std::string::npos);
    EXPECT_TRUE(outcome.out.ends_with('\n'));
}

// The notice is written to a pipe whose reader has gone: the launcher still ends
// normally, with 0, and says nothing else.
TEST_F(LauncherTest, notice_exits_0_when_standard_output_is_a_closed_pipe)
{
    const std::string library_path = fake_qt().string();
    const std::string err = (scratch / "stderr").string();
    int tube[2];
    ASSERT_EQ(pipe(tube), 0);
    close(tube[0]);  // nobody will ever read

    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // Ignoring SIGPIPE is inherited through exec: the launcher must not rely on it.
        std::signal(SIGPIPE, SIG_DFL);
        dup2(tube[1], STDOUT_FILENO);
        const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(err_fd, STDERR_FILENO);
        setenv("LD_LIBRARY_PATH", library_path.c_str(), 1);
        execl(ORVANNE_LAUNCHER, ORVANNE_LAUNCHER, static_cast<char *>(nullptr));
        _exit(127);
    }
    close(tube[1]);
    int raw = 0;
    ASSERT_EQ(waitpid(child, &raw, 0), child);

    ASSERT_TRUE(WIFEXITED(raw)) << "killed by signal " << WTERMSIG(raw);
    EXPECT_EQ(WEXITSTATUS(raw), 0);
    EXPECT_EQ(read_file(err), "");
}

// Without a window system Qt would abort with its own English advice; the program
// says in French how to run it, and ends with 1 rather than a signal.
TEST_F(LauncherTest, says_how_to_run_it_when_the_window_system_cannot_be_reached)
{
    const std::string message
        = "❌ Orvanne Tools ne peut pas ouvrir sa fenêtre : aucun affichage graphique "
          "(X11 ou Wayland) n'est joignable.\n"
          "   Lancez-le depuis une session de bureau, ou sans affichage avec : "
          "orvanne_tools -platform offscreen\n";
    // Neither the session's display nor its authority may leak into a case.
    const std::string isolated = "-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XAUTHORITY='"
        + (scratch / "Xauthority").string() + "' XDG_RUNTIME_DIR='" + scratch.string() + "'";
    struct Case
    {
        const char *name;
        std::string environment;
        std::string arguments;
    };
    const Case cases[] = {
        // name, environment changes, arguments
        {"no display at all", isolated, ""},
        {"X display not there", isolated + " DISPLAY=:65000", ""},
        {"X display asked for", isolated, "-platform xcb"},
        {"Wayland not there", isolated + " WAYLAND_DISPLAY=absent", "-platform wayland"},
        {"unknown platform", isolated + " QT_QPA_PLATFORM=inconnue", ""},
        {"unknown, by option", isolated, "-platform inconnue"},
    };
    fs::permissions(scratch, fs::perms::owner_all, fs::perm_options::replace);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = run(ORVANNE_LAUNCHER, c.environment, c.arguments);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, message);
    }
}

TEST_F(LauncherTest, reports_a_missing_window_module_as_a_broken_installation)
{
    const Outcome outcome = run(lone_launcher());

    EXPECT_NE(outcome.status, 0);
    EXPECT_EQ(outcome.out, "");
    const std::string expected_module = (scratch / "bin" / ORVANNE_MODULE_RELPATH).string();
    EXPECT_NE(outcome.err.find(expected_module), std::string::npos) << outcome.err;
}

TEST_F(LauncherTest, reports_an_unloadable_window_module_as_a_broken_installation)
{
    const fs::path launcher = lone_launcher();
    const fs::path module = scratch / "bin" / ORVANNE_MODULE_RELPATH;
    fs::create_directories(module.parent_path());
    std::ofstream(module) << "truncated";

    const Outcome outcome = run(launcher);

    EXPECT_NE(outcome.status, 0);
    EXPECT_EQ(outcome.out, "");
    EXPECT_NE(outcome.err.find(module.string()), std::string::npos) << outcome.err;
}

}  // namespace
