// Time from exec to a program's first window update, seen from outside:
// starts the command on the X display of $DISPLAY (an empty virtual
// screen, all black) and watches the screen until any of its pixels in
// a few sample rows changes, which is the first picture the program sent.
// Also notes when the program's window was mapped. Prints one line,
//   map_ms update_ms
// with the times from just before exec; exits 1 when the program ended or
// `--timeout` seconds passed first. It needs nothing of the program, so
// any build (or any other program) is measured alike.
//
//   fizzlepop_first_update [--timeout SECONDS] -- COMMAND [ARGS...]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// True when any pixel of a row at a quarter, a half or three quarters of
// the screen's height is no longer black.
bool screenChanged(Display* display, Window root, int width, int height) {
    for (int row : {height / 4, height / 2, height * 3 / 4}) {
        XImage* image = XGetImage(display, root, 0, row, width, 1, AllPlanes, ZPixmap);
        if (!image) continue;
        bool changed = false;
        for (int x = 0; x < width && !changed; ++x) changed = (XGetPixel(image, x, 0) & 0xFFFFFF) != 0;
        XDestroyImage(image);
        if (changed) return true;
    }
    return false;
}

pid_t startCommand(char** command) {
    pid_t child = fork();
    if (child == 0) {
        execvp(command[0], command);
        std::perror(command[0]);
        _exit(127);
    }
    return child;
}

}  // namespace

int main(int argc, char** argv) {
    double timeout = 10;
    int first = 1;
    if (first + 1 < argc && std::strcmp(argv[first], "--timeout") == 0) {
        timeout = std::atof(argv[first + 1]);
        first += 2;
    }
    if (first < argc && std::strcmp(argv[first], "--") == 0) ++first;
    if (first >= argc) {
        std::fprintf(stderr, "usage: %s [--timeout SECONDS] -- COMMAND [ARGS...]\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cannot open the display\n");
        return 2;
    }
    Window root = DefaultRootWindow(display);
    const int width = DisplayWidth(display, DefaultScreen(display));
    const int height = DisplayHeight(display, DefaultScreen(display));
    if (screenChanged(display, root, width, height)) {
        std::fprintf(stderr, "the screen is not empty to begin with\n");
        return 2;
    }
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const Clock::time_point start = Clock::now();
    pid_t child = startCommand(argv + first);
    double mapped = -1;
    int status = 0;
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && mapped < 0) mapped = millisecondsSince(start);
        }
        if (screenChanged(display, root, width, height)) break;
        if (waitpid(child, &status, WNOHANG) == child) {
            std::fprintf(stderr, "the program ended before it showed anything\n");
            return 1;
        }
        if (millisecondsSince(start) > timeout * 1000) {
            std::fprintf(stderr, "nothing shown within %.0f s\n", timeout);
            kill(child, SIGTERM);
            waitpid(child, &status, 0);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(250));
    }
    const double updated = millisecondsSince(start);
    std::printf("%.1f %.1f\n", mapped, updated);
    std::fflush(stdout);
    kill(child, SIGTERM);
    waitpid(child, &status, 0);
    XCloseDisplay(display);
    return 0;
}
