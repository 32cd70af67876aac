// Times the start of the program against a bare Qt window: from just before the
// process is spawned to the end of the main window's first paint, the peak
// resident memory of the process, and the processor time of its whole run (start
// to exit), which a busy machine disturbs less than the elapsed time. Each child is run with the
// paint probe preloaded (see paint_probe.cpp), which reports the first paint through a pipe and
// then closes the window.
//
// startup_bench [--runs N] [--program PATH] [--bare PATH] [--probe PATH]

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// POSIX leaves the declaration of environ to the program.
extern char **environ;

namespace {

// Limit for one poll call. The failure message in run_once spells out 60 s, so the two must change
// together.
constexpr int TIMEOUT_MS = 60'000;

struct Options
{
    int runs = 15;
    // The three default paths come from macros that the build has to define; the command line can
    // replace them.
    std::string program = STARTUP_BENCH_PROGRAM;
    std::string bare = STARTUP_BENCH_BARE;
    std::string probe = STARTUP_BENCH_PROBE;
};

struct Sample
{
    double first_paint_ms = 0;
    double peak_rss_mib = 0;
    double cpu_ms = 0;  // user and system, whole run
};

struct Child
{
    std::string name;
    std::string path;
    // Timed runs only; the warm-up samples are never stored here.
    std::vector<Sample> samples;
};

// Ends the whole benchmark at the first failed run, so no table is ever printed from partial
// results.
[[noreturn]] void fail(const std::string &message)
{
    std::fprintf(stderr, "startup_bench: %s\n", message.c_str());
    std::exit(1);
}

std::optional<int> read_int(std::string_view text)
{
    int value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be the number: "15x" stops at the x and is refused, as are an empty text
    // and a value too large for an int.
    if (ec != std::errc() || ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

Options read_options(int argc, char **argv)
{
    Options options;
    // Options come in name and value pairs, and the loop steps over the value itself. When an
    // option is repeated, the last value wins.
    for (int i = 1; i < argc; ++i) {
        const std::string_view name = argv[i];
        if (i + 1 >= argc)
            fail("missing value after " + std::string(name));
        const char *value = argv[++i];
        if (name == "--runs") {
            const auto runs = read_int(value);
            // At least one run is required because median and minimum read an element of the
            // samples.
            if (!runs || *runs < 1)
                fail("--runs takes a positive number");
            options.runs = *runs;
        } else if (name == "--program") {
            options.program = value;
        } else if (name == "--bare") {
            options.bare = value;
        } else if (name == "--probe") {
            options.probe = value;
        } else {
            fail("unknown option " + std::string(name)
                 + "; options: --runs N --program PATH --bare PATH --probe PATH");
        }
    }
    return options;
}

double seconds(const timespec &t)
{
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The parent's environment with the probe's variables set, and LD_PRELOAD
// starting with the probe.
class ChildEnvironment
{
public:
    ChildEnvironment(const std::string &probe, const std::string &platform)
    {
        std::string preload = "LD_PRELOAD=" + probe;
        for (char **entry = environ; *entry != nullptr; ++entry) {
            const std::string_view text = *entry;
            // An inherited preload is kept after the probe: with /a.so already set, the entry
            // becomes LD_PRELOAD=probe:/a.so. The 11 is the length of "LD_PRELOAD=".
            if (text.starts_with("LD_PRELOAD="))
                preload += ':' + std::string(text.substr(11));
            else if (!text.starts_with("PAINT_PROBE_FD=") && !text.starts_with("QT_QPA_PLATFORM="))
                texts.emplace_back(text);
        }
        texts.push_back(preload);
        texts.push_back("QT_QPA_PLATFORM=" + platform);
        // Must stay the last entry, because with_fd overwrites texts.back().
        texts.emplace_back();  // PAINT_PROBE_FD, set for each run
    }

    // The returned array points into texts, so it is valid only until the next call or the end of
    // this object. It is rebuilt each time because the new text may move the last string's
    // storage.
    char **with_fd(int fd)
    {
        texts.back() = "PAINT_PROBE_FD=" + std::to_string(fd);
        pointers.clear();
        for (std::string &text : texts)
            pointers.push_back(text.data());
        // posix_spawn finds the end of the environment by this null pointer.
        pointers.push_back(nullptr);
        return pointers.data();
    }

private:
    std::vector<std::string> texts;
    std::vector<char *> pointers;
};

// One start of one child. quiet sends its standard output and error to /dev/null.
Sample run_once(const std::string &path, ChildEnvironment &environment, bool quiet)
{
    int fds[2];
    // Both ends start as close-on-exec, so the child never holds the read end.
    if (pipe2(fds, O_CLOEXEC) != 0)
        fail(std::string("pipe: ") + std::strerror(errno));
    // The write end alone is inherited.
    fcntl(fds[1], F_SETFD, 0);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    std::string argument = path;
    char *child_argv[] = {argument.data(), nullptr};
    // An inherited descriptor keeps its number in the child, so the parent's number can be passed
    // as text.
    char **child_environment = environment.with_fd(fds[1]);

    timespec start {};
    pid_t pid = 0;
    // The probe reads the same monotonic clock, which is shared by all processes of the system, so
    // the two times can be subtracted.
    clock_gettime(CLOCK_MONOTONIC, &start);
    const int spawned
        = posix_spawn(&pid, path.c_str(), &actions, nullptr, child_argv, child_environment);
    posix_spawn_file_actions_destroy(&actions);
    // Without this close the parent would itself keep the pipe open, and a child that exits
    // without painting would show up as a timeout instead of an end of file.
    close(fds[1]);
    // posix_spawn returns the error number rather than setting errno.
    if (spawned != 0)
        fail("cannot start " + path + ": " + std::strerror(spawned));

    std::int64_t stamp[2] = {0, 0};
    std::size_t received = 0;
    pollfd waiting {fds[0], POLLIN, 0};
    bool timed_out = false;
    while (received < sizeof stamp) {
        const int ready = poll(&waiting, 1, TIMEOUT_MS);
        if (ready == 0) {
            timed_out = true;
            break;
        }
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            fail(std::string("poll: ") + std::strerror(errno));
        }
        // A read may deliver fewer than 16 bytes, so each one continues after the bytes already
        // received.
        const ssize_t n
            = read(fds[0], reinterpret_cast<char *>(stamp) + received, sizeof stamp - received);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means that every write end is closed: the child ended, or closed the pipe, before
        // sending a full stamp.
        if (n <= 0)
            break;
        received += static_cast<std::size_t>(n);
    }
    close(fds[0]);
    // Has to come before wait4, which would otherwise block on a child that never ends.
    if (timed_out)
        kill(pid, SIGKILL);

    int status = 0;
    rusage usage {};
    // Waits for the child's full exit, then yields the resource usage of that child alone, so the
    // processor time includes closing the window.
    while (wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR)
            fail(std::string("wait4: ") + std::strerror(errno));
    }
    // The checks wait until the child is reaped, and go from the most specific cause down: a
    // killed child also has an incomplete stamp and a signal status.
    if (timed_out)
        fail(path + " showed no painted window within 60 s");
    if (received != sizeof stamp)
        fail(path + " ended without painting a window (is the probe loaded?)");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fail(path + " did not end with exit status 0 ("
             + (WIFEXITED(status) ? "status " + std::to_string(WEXITSTATUS(status))
                                  : "signal " + std::to_string(WTERMSIG(status)))
             + ")");
    }

    const timespec painted {static_cast<time_t>(stamp[0]), static_cast<long>(stamp[1])};
    // Seconds and microseconds are summed apart, then joined: 0.7 s of user time and 0.4 s of
    // system time give 1.1, returned as 1100 ms.
    const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    // Linux gives ru_maxrss in KiB, so 51200 becomes 50 MiB.
    return {(seconds(painted) - seconds(start)) * 1e3,
            static_cast<double>(usage.ru_maxrss) / 1024.0, cpu * 1e3};
}

// Takes a copy because it sorts. An even count averages the two middle values: 1, 2, 3, 4 gives
// 2.5. The list must not be empty.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double minimum(const std::vector<double> &values)
{
    return *std::min_element(values.begin(), values.end());
}

// Field is a pointer to a member of Sample, such as &Sample::cpu_ms, so one function serves every
// measure.
template <typename Field> std::vector<double> column(const Child &child, Field field)
{
    std::vector<double> values;
    for (const Sample &sample : child.samples)
        values.push_back(sample.*field);
    return values;
}

// Prints median and minimum of both and their ratios; returns the ratio of the medians.
template <typename Field>
double print_measure(const char *title, const Child &program, const Child &bare, Field field)
{
    const auto p = column(program, field);
    const auto b = column(bare, field);
    const double ratio_median = median(p) / median(b);
    std::printf("%s\n", title);
    std::printf("  %-16s %10.1f %10.1f\n", program.name.c_str(), median(p), minimum(p));
    std::printf("  %-16s %10.1f %10.1f\n", bare.name.c_str(), median(b), minimum(b));
    // The second figure divides one minimum by the other; it is not the smallest ratio of any pair
    // of runs.
    std::printf("  %-16s %10.2f %10.2f\n", "ratio", ratio_median, minimum(p) / minimum(b));
    return ratio_median;
}

}  // namespace

int main(int argc, char **argv)
{
    const Options options = read_options(argc, argv);
    const char *platform_set = std::getenv("QT_QPA_PLATFORM");
    // A variable that is set but empty counts as unset and gives offscreen.
    const std::string platform
        = platform_set != nullptr && *platform_set != '\0' ? platform_set : "offscreen";

    ChildEnvironment environment(options.probe, platform);
    Child program {"orvanne_tools", options.program, {}};
    Child bare {"bare_window", options.bare, {}};

    std::printf("Start-up benchmark: process start to end of first paint, peak resident memory\n"
                "and processor time\n");
    std::printf("  program:  %s\n  bare:     %s\n", program.path.c_str(), bare.path.c_str());
    std::printf("  platform: QT_QPA_PLATFORM=%s (%s)\n", platform.c_str(),
                platform_set != nullptr && *platform_set != '\0' ? "from the environment"
                                                                 : "default");
    std::printf("  probe:    %s\n"
                "            preloaded into both; it links QtCore, so both load QtCore before\n"
                "            main (the program's launcher would otherwise load Qt by dlopen,\n"
                "            the bare window at exec)\n",
                options.probe.c_str());
    std::printf("  runs:     1 warm-up each (output shown), then %d each, interleaved\n",
                options.runs);
    // The warm-up children write straight to the same output; unflushed text would appear after
    // theirs when the output is a file or a pipe.
    std::fflush(stdout);

    // The results are dropped, so the cost of first loading the files stays out of the figures. A
    // failure here still ends the benchmark.
    run_once(program.path, environment, false);
    run_once(bare.path, environment, false);
    for (int i = 0; i < options.runs; ++i) {
        // Alternate the order so that neither always runs right after the other.
        Child &first = i % 2 == 0 ? program : bare;
        Child &second = i % 2 == 0 ? bare : program;
        first.samples.push_back(run_once(first.path, environment, true));
        second.samples.push_back(run_once(second.path, environment, true));
    }

    std::printf("\n%-18s %10s %10s\n", "", "median", "min");
    // The ratio of the medians decides, and the 1.3 is repeated in the text of the last line
    // printed.
    const bool time_met
        = print_measure("First paint (ms)", program, bare, &Sample::first_paint_ms) <= 1.3;
    const bool memory_met
        = print_measure("Peak resident memory (MiB)", program, bare, &Sample::peak_rss_mib) <= 1.3;
    // Shown for information: its ratio is ignored and has no goal.
    print_measure("Processor time, whole run (ms)", program, bare, &Sample::cpu_ms);
    // True whenever this line is reached, since run_once exits through fail on any other status.
    std::printf("\nEvery run of both ended with exit status 0.\n");
    std::printf("Goal, median ratio at most 1.30: time %s, memory %s.\n",
                time_met ? "met" : "NOT met", memory_met ? "met" : "NOT met");
    // A missed goal does not change the exit status; only the printed text tells.
    return 0;
}
