// Runs the real launcher as a separate process: the notice when Qt cannot be
// loaded, and the report of a broken installation.
#include <gtest/gtest.h>

#include <sys/wait.h>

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

    // Runs `program` with the given environment prefix, offscreen, capturing both streams.
    Outcome run(const fs::path &program, const std::string &environment = {})
    {
        const fs::path out = scratch / "stdout", err = scratch / "stderr";
        const std::string command = "env " + environment + " QT_QPA_PLATFORM=offscreen '"
            + program.string() + "' -platform offscreen > '" + out.string() + "' 2> '"
            + err.string() + "' < /dev/null";
        const int raw = std::system(command.c_str());
        Outcome outcome;
        outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        outcome.out = read_file(out);
        outcome.err = read_file(err);
        return outcome;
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
    // An unloadable libQt6Widgets.so.6 found first makes the run-time load fail.
    const fs::path fake_qt = scratch / "qt";
    fs::create_directories(fake_qt);
    std::ofstream(fake_qt / "libQt6Widgets.so.6") << "not a library";

    const Outcome outcome = run(ORVANNE_LAUNCHER, "LD_LIBRARY_PATH='" + fake_qt.string() + "'");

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
