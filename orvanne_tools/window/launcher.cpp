// The program's executable. It does not link Qt: a program linked to Qt cannot
// even start where Qt is missing, and the loader's error would be all the user
// saw. Before main it finds out whether Qt Widgets can be loaded; main then either
// prints how to install it or loads the window module, which holds the Qt side of
// the program, and hands it the command line.

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>

namespace {

constexpr char INSTALL_COMMAND[] = "sudo apt install libqt6widgets6";

// Path of the window module relative to the folder of this executable; the same
// in the build tree and after installation.
constexpr char MODULE_RELPATH[] = ORVANNE_MODULE_RELPATH;

void print_line(const std::string &line)
{
    std::fputs((line + '\n').c_str(), stdout);
}

bool qt_can_be_loaded()
{
    // The handle stays open: the window module needs the same library again.
    if (dlopen("libQt6Widgets.so.6", RTLD_NOW | RTLD_GLOBAL) != nullptr)
        return true;
    // The notice is all the program does now: a reader that went away (a closed
    // pipe) must not turn its normal end into a death by SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    print_line("❌ La bibliothèque graphique Qt 6 n'est pas installée"
               " (installez-la avec : "
               + std::string(INSTALL_COMMAND) + ").");
    std::fflush(stdout);
    return false;
}

std::string executable_folder()
{
    std::string path(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size())
        return {};
    path.resize(static_cast<std::size_t>(length));
    return path.substr(0, path.rfind('/'));
}

}  // namespace

// Decided once, before main runs.
const bool HAS_QT = qt_can_be_loaded();

int main(int argc, char **argv)
{
    if (!HAS_QT) {
        print_line("❌ Orvanne Tools a besoin de Qt 6 pour fonctionner. "
                   "Installez-le avec la commande suivante :");
        print_line(std::string("   ") + INSTALL_COMMAND);
        return 0;
    }

    // Qt is there but the module is not: a broken installation, not a missing toolkit.
    const std::string module = executable_folder() + '/' + MODULE_RELPATH;
    void *handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    const char *error = handle == nullptr ? dlerror() : nullptr;
    using Entry = int (*)(int *, char **);
    Entry entry = nullptr;
    if (handle != nullptr) {
        entry = reinterpret_cast<Entry>(dlsym(handle, "orvanne_window_main"));
        if (entry == nullptr)
            error = dlerror();
    }
    if (entry == nullptr) {
        std::fprintf(stderr,
                     "orvanne_tools: installation incomplète, module de fenêtre "
                     "introuvable ou invalide : %s\n(%s)\n",
                     module.c_str(), error != nullptr ? error : "?");
        return 1;
    }
    return entry(&argc, argv);
}
