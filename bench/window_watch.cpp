// Waits until a window of the given process (or of one of its descendants) is viewable on the X
// display, then prints the wall-clock time in seconds and exits. Used by the start-up benchmark,
// which compares that time with when it started the process.
//   window_watch PID [TIMEOUT_SECONDS]
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <thread>

namespace {

// The process and every process below it: a browser may open its window from a child.
std::set<long> process_tree(long root) {
    std::set<long> tree{root};
    bool grew = true;
    while (grew) {
        grew = false;
        for (long pid : std::set<long>(tree)) {
            std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                                   "/children");
            long child = 0;
            while (children >> child)
                grew |= tree.insert(child).second;
        }
    }
    return tree;
}

long window_pid(Display* display, Window window, Atom pid_atom) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &left, &data) == Success &&
        data != nullptr && count == 1 && format == 32)
        pid = *reinterpret_cast<long*>(data);
    if (data != nullptr)
        XFree(data);
    return pid;
}

int ignore_errors(Display*, XErrorEvent*) {
    return 0; // windows come and go while the tree is walked
}

// A viewable window at or below `window` that belongs to one of `pids`.
bool find_viewable(Display* display, Window window, Atom pid_atom, const std::set<long>& pids,
                   int depth) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return false;
    if (pids.contains(window_pid(display, window, pid_atom)) && attributes.width > 1 &&
        attributes.height > 1)
        return true;
    if (depth == 2) // root, the window manager's frame, the client's window
        return false;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return false;
    bool found = false;
    for (unsigned i = 0; i < count && !found; ++i)
        found = find_viewable(display, children[i], pid_atom, pids, depth + 1);
    if (children != nullptr)
        XFree(children);
    return found;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: window_watch PID [TIMEOUT_SECONDS]\n");
        return 2;
    }
    const long pid = std::strtol(argv[1], nullptr, 10);
    const double timeout = argc > 2 ? std::strtod(argv[2], nullptr) : 30.0;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "window_watch: cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(ignore_errors);
    const Atom pid_atom = XInternAtom(display, "_NET_WM_PID", False);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
    while (std::chrono::steady_clock::now() < deadline) {
        const bool found =
            find_viewable(display, DefaultRootWindow(display), pid_atom, process_tree(pid), 0);
        if (found) {
            const auto now = std::chrono::system_clock::now().time_since_epoch();
            std::printf("%.6f\n", std::chrono::duration<double>(now).count());
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::fprintf(stderr, "window_watch: no viewable window of %ld\n", pid);
    return 1;
}
