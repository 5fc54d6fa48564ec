// xwatch: whole-process figures of a desktop program, taken on one X
// connection that waits for the events instead of polling for them.
//
//   xwatch start [options] -- PROGRAM ARGS...
//       starts the program --runs times (after --warmup runs not counted) and
//       prints, per run, the ms from exec to the first map of one of its
//       managed windows and to its first tray icon docked; ends it each time.
//   xwatch session [options] -- PROGRAM ARGS...
//       starts the program once, then runs the commands read from stdin, one a
//       line, and ends the program at the end of input:
//         settle MS          wait, handling events
//         mem LABEL          resident memory (VmRSS, RssAnon, Pss)
//         idle LABEL SECS    CPU time and context switches of all its threads
//         create N [REST]    clicks the launcher's Create button N times, each
//                            time timing the click to the new note's map,
//                            after REST ms (200) of rest
//         remind N           puts the first N notes in "Remind At" by clicks
//         paste LABEL        clicks into the last note's text, pastes (ctrl+v,
//                            by xdotool) and at once clicks Create: the ms
//                            from the paste to that click's note mapped, and
//                            to the pasted text drawn
//         repaste LABEL N    clicks into the last note's text and pastes over
//                            its whole text (ctrl+a, ctrl+v) 2 + N times, each
//                            once the program is quiet again: the heap after
//                            each, and the highest of the first and the
//                            second half of the N
//         run SHELL-COMMAND  runs a command (say, to change the desktop) and
//                            waits for it
//
// Options: --runs N (10), --warmup N (1), --timeout S (15), --log FILE (the
// program's output), --tray-wait MS (4000: after the window is mapped, how
// long to wait for a tray icon before a run counts it as missing).
//
// The program's windows are told apart by _NET_WM_PID. A managed window is
// one that the window manager has reparented into a frame (a child of the
// root); a tray icon is one reparented deeper (into the panel). Results go to
// stdout as lines of "record key=value ...".
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <optional>
#include <poll.h>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

double NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

[[noreturn]] void Die(const char* what) {
    std::fprintf(stderr, "xwatch: %s\n", what);
    std::exit(2);
}

// Geometry of the program's forms, in twips, at 15 twips per pixel (the test
// desktop runs at 96 dpi).
constexpr int kTwipsPerPixel = 15;
constexpr int Px(int twips) { return twips / kTwipsPerPixel; }

// The launcher's Create button: twips (150, 1200), 1095 x 270, in the client
// area of a borderless window.
constexpr int kCreateX = Px(150 + 1095 / 2);
constexpr int kCreateY = Px(1200 + 270 / 2);

// A note: a 1-pixel border around a client area of 2205 x 1995 twips.
constexpr int kNoteBorder = 1;
constexpr int kNoteOuterWidthTwips = 2205 + 2 * kNoteBorder * kTwipsPerPixel;
// "Set Reminders" glyph: left = Width - 500 - 800, top 75, 11 x 11 pixels.
constexpr int kGlyphX = kNoteBorder + Px(kNoteOuterWidthTwips - 500 - 800) + 5;
constexpr int kGlyphY = kNoteBorder + Px(75) + 5;
// "Remind At" (Option2): (105, 855) inside the panel (at 30, 30, with a
// 2-pixel edge), 1785 x 225; its round indicator is at the left.
constexpr int kPanelEdge = 2;
constexpr int kOptionX = kNoteBorder + Px(30) + kPanelEdge + Px(105);
constexpr int kOptionY = kNoteBorder + Px(30) + kPanelEdge + Px(855);
constexpr int kOptionClickX = kOptionX + 6;
constexpr int kOptionClickY = kOptionY + 7;
// The note's text box: (195, 345), 1845 x 1410; a patch of it right of the
// start of its first line.
constexpr int kTextX = kNoteBorder + Px(195) + 4;
constexpr int kTextY = kNoteBorder + Px(345) + 2;

// Where the bench puts note i (0-based) once it is mapped, so that no note
// hides the Create button and the first notes leave each other's glyph and
// option free: columns 70 px apart (more than the glyph's 68), rows 70 px
// apart (more than the option's 69), later notes right of and below earlier.
constexpr int kGridStep = 70;
constexpr int kGridRows = 9;   // 8 * 70 + 135 stays above the Create button
std::pair<int, int> NotePlace(int i) {
    if (i < 108) return {(i / kGridRows) * kGridStep, (i % kGridRows) * kGridStep};
    return {(i * 53) % 870, (i * 31) % 560};
}

struct WindowInfo {
    bool overrideRedirect = false;
    xcb_window_t parent = 0;
    bool managed = false;    // in a window-manager frame
    bool docked = false;     // in the tray
    bool mapSeen = false;
    double createdMs = 0;
    std::optional<uint32_t> pid;
};

struct Event {
    enum Kind { Mapped, Docked, Configured } kind;
    xcb_window_t window;
    double atMs;
    int x = 0, y = 0;
    double createdMs = 0;   // a Mapped window's CreateNotify
};

class Watcher {
public:
    Watcher() {
        c_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c_)) Die("cannot connect to the X display");
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        netWmPid_ = Atom("_NET_WM_PID");
        trayAtom_ = Atom("_NET_SYSTEM_TRAY_S0");
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
        auto owner = xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, trayAtom_), nullptr);
        if (owner && owner->owner) {
            trayOwner_ = owner->owner;
            xcb_change_window_attributes(c_, trayOwner_, XCB_CW_EVENT_MASK, &mask);
        }
        free(owner);
        xcb_flush(c_);
    }
    ~Watcher() { xcb_disconnect(c_); }

    xcb_connection_t* conn() { return c_; }
    xcb_window_t root() const { return root_; }
    bool hasTray() const { return trayOwner_ != 0; }

    void Reset(uint32_t pid) {
        pid_ = pid;
        windows_.clear();
        events_.clear();
    }

    // Waits for the next event of interest until the deadline (ms, monotonic)
    // or until the file descriptor `alsoFd` is readable.
    std::optional<Event> Next(double deadline, int alsoFd = -1) {
        for (;;) {
            if (!events_.empty()) {
                Event e = events_.front();
                events_.erase(events_.begin());
                return e;
            }
            if (xcb_generic_event_t* ev = xcb_poll_for_event(c_)) {
                Handle(ev, NowMs());
                free(ev);
                continue;
            }
            if (xcb_connection_has_error(c_)) Die("the X connection broke");
            const double left = deadline - NowMs();
            if (left <= 0) return std::nullopt;
            pollfd fds[2] = {{xcb_get_file_descriptor(c_), POLLIN, 0}, {alsoFd, POLLIN, 0}};
            const int n = poll(fds, alsoFd >= 0 ? 2 : 1, int(std::min(left, 1e6)) + 1);
            if (n > 0 && alsoFd >= 0 && (fds[1].revents & (POLLIN | POLLHUP))) return std::nullopt;
        }
    }

    void Settle(double ms) {
        const double until = NowMs() + ms;
        while (Next(until)) {
        }
    }

    std::optional<std::pair<int, int>> RootPosition(xcb_window_t w) {
        auto r = xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, w, root_, 0, 0), nullptr);
        if (!r) return std::nullopt;
        std::pair<int, int> p{r->dst_x, r->dst_y};
        free(r);
        return p;
    }

    // Returns when the click went out: taken before the write, so that this
    // process losing the CPU just after it cannot hide part of the response.
    double Click(int x, int y) {
        xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, int16_t(x), int16_t(y), 0);
        xcb_test_fake_input(c_, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(c_, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        const double at = NowMs();
        xcb_flush(c_);
        return at;
    }

    void Move(xcb_window_t w, int x, int y) {
        const uint32_t v[] = {uint32_t(x), uint32_t(y)};
        xcb_configure_window(c_, w, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, v);
        xcb_flush(c_);
    }

    // A small patch of a window's contents, to see that a click changed it.
    std::string Patch(xcb_window_t w, int x, int y, int width, int height) {
        auto r = xcb_get_image_reply(c_,
                                     xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, w, int16_t(x), int16_t(y),
                                                   uint16_t(width), uint16_t(height), ~0u),
                                     nullptr);
        if (!r) return {};
        std::string out(reinterpret_cast<const char*>(xcb_get_image_data(r)), size_t(xcb_get_image_data_length(r)));
        free(r);
        return out;
    }

private:
    xcb_atom_t Atom(const char* name) {
        auto r = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(std::strlen(name)), name), nullptr);
        if (!r) Die("cannot intern an atom");
        xcb_atom_t a = r->atom;
        free(r);
        return a;
    }

    std::optional<uint32_t> PidOf(xcb_window_t w) {
        auto r = xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, netWmPid_, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        std::optional<uint32_t> pid;
        if (r && r->format == 32 && xcb_get_property_value_length(r) >= 4)
            pid = *static_cast<uint32_t*>(xcb_get_property_value(r));
        free(r);
        return pid;
    }

    xcb_window_t ParentOf(xcb_window_t w) {
        auto r = xcb_query_tree_reply(c_, xcb_query_tree(c_, w), nullptr);
        if (!r) return 0;
        xcb_window_t p = r->parent;
        free(r);
        return p;
    }

    bool Ours(xcb_window_t w, WindowInfo& info) {
        if (!info.pid) info.pid = PidOf(w);
        return info.pid && *info.pid == pid_;
    }

    void Reparented(xcb_window_t w, xcb_window_t parent, double at) {
        auto it = windows_.find(w);
        if (it == windows_.end()) return;   // created before this run
        WindowInfo& info = it->second;
        if (info.parent == parent) return;  // seen on both masks
        info.parent = parent;
        info.managed = info.docked = false;
        if (parent == root_) return;
        if (ParentOf(parent) == root_) {
            info.managed = true;
        } else {
            // Deeper than a frame: the panel's tray took it. A GTK tray window
            // may carry no pid; only the program runs, so it counts too.
            info.docked = true;
            auto pid = PidOf(w);
            if (!pid || *pid == pid_) events_.push_back({Event::Docked, w, at});
        }
    }

    void Mapped(xcb_window_t w, double at) {
        auto it = windows_.find(w);
        if (it == windows_.end()) return;
        WindowInfo& info = it->second;
        if (info.mapSeen || !info.managed || info.overrideRedirect) return;
        info.mapSeen = true;
        if (Ours(w, info)) events_.push_back({Event::Mapped, w, at, 0, 0, info.createdMs});
    }

    void Handle(xcb_generic_event_t* ev, double at) {
        switch (ev->response_type & 0x7f) {
            case XCB_CREATE_NOTIFY: {
                auto* e = reinterpret_cast<xcb_create_notify_event_t*>(ev);
                if (e->parent != root_ || windows_.count(e->window)) break;
                WindowInfo& info = windows_[e->window];
                info.overrideRedirect = e->override_redirect;
                info.parent = root_;
                info.createdMs = at;
                if (e->override_redirect) break;
                const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
                xcb_change_window_attributes(c_, e->window, XCB_CW_EVENT_MASK, &mask);
                // Reparented or mapped before our selection took effect?
                if (xcb_window_t p = ParentOf(e->window); p && p != root_) Reparented(e->window, p, at);
                auto a = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, e->window), nullptr);
                if (a && a->map_state == XCB_MAP_STATE_VIEWABLE) Mapped(e->window, at);
                free(a);
                break;
            }
            case XCB_REPARENT_NOTIFY: {
                auto* e = reinterpret_cast<xcb_reparent_notify_event_t*>(ev);
                Reparented(e->window, e->parent, at);
                break;
            }
            case XCB_MAP_NOTIFY: {
                auto* e = reinterpret_cast<xcb_map_notify_event_t*>(ev);
                Mapped(e->window, at);
                break;
            }
            case XCB_CONFIGURE_NOTIFY: {
                auto* e = reinterpret_cast<xcb_configure_notify_event_t*>(ev);
                // The window manager's synthetic notice carries root coordinates.
                if ((ev->response_type & 0x80) && windows_.count(e->window))
                    events_.push_back({Event::Configured, e->window, at, e->x, e->y});
                break;
            }
            case XCB_DESTROY_NOTIFY: {
                auto* e = reinterpret_cast<xcb_destroy_notify_event_t*>(ev);
                windows_.erase(e->window);
                break;
            }
            default: break;
        }
    }

    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_window_t trayOwner_ = 0;
    xcb_atom_t netWmPid_ = 0, trayAtom_ = 0;
    uint32_t pid_ = 0;
    std::map<xcb_window_t, WindowInfo> windows_;
    std::vector<Event> events_;
};

// ---- the program under measure --------------------------------------------------

struct Options {
    int runs = 10;
    int warmup = 1;
    double timeoutMs = 15000;
    double trayWaitMs = 4000;
    std::string log = "/dev/null";
    int nice = 0;   // the program's own priority (the watcher raises its own)
    std::vector<char*> argv;
};

struct Child {
    pid_t pid = 0;
    int pidfd = -1;
    double execMs = 0;
};

// Forks and execs; the exec time is taken in the child, just before execvp,
// and handed back through a close-on-exec pipe that also reports a failure.
Child Spawn(const Options& o) {
    int pipeFd[2];
    if (pipe2(pipeFd, O_CLOEXEC) != 0) Die("pipe");
    const pid_t pid = fork();
    if (pid < 0) Die("fork");
    if (pid == 0) {
        setsid();  // one group: its helpers end with it
        setpriority(PRIO_PROCESS, 0, o.nice);  // the program runs as it would
        const int logFd = open(o.log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        const int nullFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (nullFd >= 0) dup2(nullFd, 0);
        if (logFd >= 0) {
            dup2(logFd, 1);
            dup2(logFd, 2);
        }
        const double t = NowMs();
        if (write(pipeFd[1], &t, sizeof t) != sizeof t) _exit(127);
        execvp(o.argv[0], o.argv.data());
        const int err = errno;
        if (write(pipeFd[1], &err, sizeof err) < 0) _exit(127);
        _exit(127);
    }
    close(pipeFd[1]);
    Child ch;
    ch.pid = pid;
    if (read(pipeFd[0], &ch.execMs, sizeof ch.execMs) != sizeof ch.execMs) Die("the child did not start");
    int err = 0;
    if (read(pipeFd[0], &err, sizeof err) == sizeof err) {
        std::fprintf(stderr, "xwatch: cannot run %s: %s\n", o.argv[0], std::strerror(err));
        std::exit(2);
    }
    close(pipeFd[0]);
    ch.pidfd = int(syscall(SYS_pidfd_open, pid, 0));
    return ch;
}

bool Exited(const Child& ch) {
    pollfd p{ch.pidfd, POLLIN, 0};
    return ch.pidfd >= 0 && poll(&p, 1, 0) > 0;
}

void Stop(Watcher& w, Child& ch) {
    if (ch.pid <= 0) return;
    kill(-ch.pid, SIGTERM);
    kill(ch.pid, SIGTERM);
    const double deadline = NowMs() + 5000;
    while (!Exited(ch) && NowMs() < deadline) w.Next(deadline, ch.pidfd);
    if (!Exited(ch)) {
        kill(-ch.pid, SIGKILL);
        kill(ch.pid, SIGKILL);
    }
    waitpid(ch.pid, nullptr, 0);
    kill(-ch.pid, SIGKILL);  // whatever of its group outlived it
    close(ch.pidfd);
    ch = Child{};
}

double CpuMs(pid_t pid);

struct StartResult {
    std::optional<double> mapMs, trayMs;
    std::optional<double> mapCpuMs, trayCpuMs;   // the program's CPU time by then
    xcb_window_t firstWindow = 0;
};

StartResult WaitStart(Watcher& w, const Child& ch, const Options& o, bool wantTray) {
    StartResult r;
    const double deadline = ch.execMs + o.timeoutMs;
    double trayDeadline = deadline;
    while (!(r.mapMs && (r.trayMs || !wantTray))) {
        auto e = w.Next(std::min(deadline, trayDeadline), ch.pidfd);
        if (!e) break;
        if (e->kind == Event::Mapped && !r.mapMs) {
            r.mapMs = e->atMs - ch.execMs;
            r.mapCpuMs = CpuMs(ch.pid);
            r.firstWindow = e->window;
            trayDeadline = e->atMs + o.trayWaitMs;
        } else if (e->kind == Event::Docked && !r.trayMs) {
            r.trayMs = e->atMs - ch.execMs;
            r.trayCpuMs = CpuMs(ch.pid);
        }
    }
    return r;
}

std::string Ms(const std::optional<double>& v) {
    if (!v) return "none";
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", *v);
    return b;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int CmdStart(const Options& o) {
    Watcher w;
    bool wantTray = w.hasTray();
    std::vector<double> maps, trays;
    for (int run = -o.warmup; run < o.runs; ++run) {
        Child ch = Spawn(o);
        w.Reset(uint32_t(ch.pid));
        StartResult r = WaitStart(w, ch, o, wantTray);
        const bool exited = Exited(ch);
        Stop(w, ch);
        if (exited) Die("the program ended during its start");
        if (!r.mapMs) Die("no window of the program was mapped");
        // No icon after the window and the grace time: none is coming.
        if (!r.trayMs) wantTray = false;
        if (run >= 0) {
            maps.push_back(*r.mapMs);
            if (r.trayMs) trays.push_back(*r.trayMs);
        }
        std::printf("start run=%d warmup=%d map_ms=%s tray_ms=%s map_cpu_ms=%s tray_cpu_ms=%s\n", run, run < 0 ? 1 : 0,
                    Ms(r.mapMs).c_str(), Ms(r.trayMs).c_str(), Ms(r.mapCpuMs).c_str(), Ms(r.trayCpuMs).c_str());
        std::fflush(stdout);
        w.Settle(400);  // the panel and the window manager tidy up
    }
    std::printf("start-summary runs=%zu map_median_ms=%.2f tray_median_ms=%s tray_runs=%zu\n", maps.size(),
                Median(maps), trays.empty() ? "none" : Ms(Median(trays)).c_str(), trays.size());
    return 0;
}

// ---- /proc ---------------------------------------------------------------------

std::string ReadFile(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return {};
    std::string s;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    std::fclose(f);
    return s;
}

long Field(const std::string& text, const char* key) {
    const std::string k = std::string("\n") + key + ":";
    size_t at = ("\n" + text).find(k);
    if (at == std::string::npos) return -1;
    return std::strtol(text.c_str() + at + k.size() - 1, nullptr, 10);
}

struct ThreadSample {
    std::string comm;
    double cpuMs = 0;
    long switches = 0;
};

std::map<int, ThreadSample> SampleThreads(pid_t pid) {
    std::map<int, ThreadSample> out;
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    DIR* d = opendir(dir.c_str());
    if (!d) return out;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        const std::string t = dir + "/" + e->d_name;
        ThreadSample s;
        s.comm = ReadFile(t + "/comm");
        while (!s.comm.empty() && (s.comm.back() == '\n' || s.comm.back() == ' ')) s.comm.pop_back();
        for (char& ch : s.comm)
            if (ch == ' ') ch = '_';
        // schedstat: nanoseconds on the CPU (finer than stat's clock ticks).
        const std::string sched = ReadFile(t + "/schedstat");
        if (!sched.empty()) {
            s.cpuMs = std::strtod(sched.c_str(), nullptr) / 1e6;
        } else {
            const std::string stat = ReadFile(t + "/stat");
            const size_t close = stat.rfind(')');
            if (close != std::string::npos) {
                unsigned long ut = 0, st = 0;
                std::sscanf(stat.c_str() + close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &ut, &st);
                s.cpuMs = double(ut + st) * 1000.0 / double(sysconf(_SC_CLK_TCK));
            }
        }
        const std::string status = ReadFile(t + "/status");
        s.switches = Field(status, "voluntary_ctxt_switches") + Field(status, "nonvoluntary_ctxt_switches");
        out[std::atoi(e->d_name)] = s;
    }
    closedir(d);
    return out;
}

double CpuMs(pid_t pid) {
    double sum = 0;
    for (const auto& [tid, t] : SampleThreads(pid)) sum += t.cpuMs;
    return sum;
}

void Mem(pid_t pid, const std::string& label, int notes) {
    const std::string p = "/proc/" + std::to_string(pid);
    const std::string status = ReadFile(p + "/status");
    const std::string rollup = ReadFile(p + "/smaps_rollup");
    std::printf("mem label=%s notes=%d rss_kib=%ld anon_kib=%ld shmem_kib=%ld file_kib=%ld pss_kib=%ld threads=%ld\n",
                label.c_str(), notes, Field(status, "VmRSS"), Field(status, "RssAnon"), Field(status, "RssShmem"),
                Field(status, "RssFile"), Field(rollup, "Pss"), Field(status, "Threads"));
}

void Idle(Watcher& w, pid_t pid, const std::string& label, double seconds) {
    const auto before = SampleThreads(pid);
    const double t0 = NowMs();
    w.Settle(seconds * 1000);
    const auto after = SampleThreads(pid);
    const double elapsed = (NowMs() - t0) / 1000;
    double cpu = 0, mainCpu = 0;
    long sw = 0, mainSw = 0;
    for (const auto& [tid, s] : after) {
        auto b = before.find(tid);
        const double dc = s.cpuMs - (b == before.end() ? 0 : b->second.cpuMs);
        const long ds = s.switches - (b == before.end() ? 0 : b->second.switches);
        cpu += dc;
        sw += ds;
        if (tid == pid) {
            mainCpu = dc;
            mainSw = ds;
        }
        std::printf("idle-thread label=%s tid=%d comm=%s cpu_ms=%.3f switches=%ld\n", label.c_str(), tid,
                    s.comm.c_str(), dc, ds);
    }
    std::printf(
        "idle label=%s seconds=%.1f cpu_ms=%.3f cpu_pct=%.4f wakeups_per_s=%.3f main_wakeups_per_s=%.3f "
        "main_cpu_ms=%.3f threads=%zu\n",
        label.c_str(), elapsed, cpu, cpu / (elapsed * 10), double(sw) / elapsed, double(mainSw) / elapsed, mainCpu,
        after.size());
}

// ---- notes ---------------------------------------------------------------------

struct Session {
    Watcher& w;
    Child& ch;
    xcb_window_t launcher = 0;
    std::vector<xcb_window_t> notes;
};

bool Create(Session& s, int n, double restMs) {
    auto at = s.w.RootPosition(s.launcher);
    if (!at) {
        std::fprintf(stderr, "xwatch: the launcher is gone\n");
        return false;
    }
    const int cx = at->first + kCreateX, cy = at->second + kCreateY;
    for (int k = 0; k < n; ++k) {
        s.w.Settle(restMs);  // the desktop is back at rest, as between a person's clicks
        const double cpuBefore = CpuMs(s.ch.pid);
        std::optional<Event> e;
        double clicked = 0;
        // A click the desktop lost (rare, under load) is clicked again; a
        // note that comes after all is then timed from the second click.
        for (int attempt = 0; attempt < 3 && !(e && e->kind == Event::Mapped); ++attempt) {
            if (attempt > 0) {
                std::printf("create-retry i=%zu\n", s.notes.size() + 1);
                if (Exited(s.ch)) break;
            }
            clicked = s.w.Click(cx, cy);
            while ((e = s.w.Next(clicked + 3000, s.ch.pidfd)) && e->kind != Event::Mapped) {
            }
        }
        if (!e) {
            std::fprintf(stderr, "xwatch: note %zu was not mapped after three clicks\n", s.notes.size() + 1);
            return false;
        }
        const double cpu = CpuMs(s.ch.pid) - cpuBefore;
        const int index = int(s.notes.size());
        s.notes.push_back(e->window);
        // Created: the program has made its native window; the rest until the
        // map is setting it up, showing it and the window manager's framing.
        // cpu: the program's own CPU time from the click to the map.
        std::printf("note i=%d ms=%.3f created_ms=%.3f cpu_ms=%.3f\n", index + 1, e->atMs - clicked,
                    e->createdMs - clicked, cpu);
        auto [x, y] = NotePlace(index);
        s.w.Move(e->window, x, y);
        const double moved = NowMs();
        while ((e = s.w.Next(moved + 1000)) &&
               !(e->kind == Event::Configured && e->window == s.notes.back() && e->x == x && e->y == y)) {
        }
    }
    std::fflush(stdout);
    return true;
}

// Polls a patch of the window until it differs from `before` (a setup step,
// not a figure).
bool WaitChange(Watcher& w, xcb_window_t win, int x, int y, const std::string& before) {
    const double deadline = NowMs() + 2000;
    while (NowMs() < deadline) {
        w.Settle(15);
        const std::string now = w.Patch(win, x, y, 16, 16);
        if (!now.empty() && now != before) return true;
    }
    return false;
}

bool Remind(Session& s, int n) {
    n = std::min<int>(n, int(s.notes.size()));
    int done = 0;
    // Last first: a clicked note is raised, and only earlier notes lie
    // under a later one's glyph and option.
    for (int i = n - 1; i >= 0; --i) {
        const xcb_window_t note = s.notes[size_t(i)];
        auto at = s.w.RootPosition(note);
        if (!at) continue;
        const std::string closed = s.w.Patch(note, kOptionX, kOptionY, 16, 16);
        s.w.Click(at->first + kGlyphX, at->second + kGlyphY);
        if (!WaitChange(s.w, note, kOptionX, kOptionY, closed)) {
            std::fprintf(stderr, "xwatch: note %d: the reminder panel did not open\n", i + 1);
            continue;
        }
        s.w.Settle(30);
        const std::string open = s.w.Patch(note, kOptionX, kOptionY, 16, 16);
        s.w.Click(at->first + kOptionClickX, at->second + kOptionClickY);
        if (!WaitChange(s.w, note, kOptionX, kOptionY, open)) {
            std::fprintf(stderr, "xwatch: note %d: \"Remind At\" did not take the click\n", i + 1);
            continue;
        }
        ++done;
    }
    std::printf("remind asked=%d set=%d\n", n, done);
    std::fflush(stdout);
    return done == n;
}

bool Paste(Session& s, const std::string& label) {
    if (s.notes.empty()) {
        std::fprintf(stderr, "xwatch: paste needs a note\n");
        return false;
    }
    const xcb_window_t note = s.notes.back();
    auto at = s.w.RootPosition(note);
    auto create = s.w.RootPosition(s.launcher);
    if (!at || !create) return false;
    s.w.Click(at->first + kTextX + 40, at->second + kTextY + 40);
    s.w.Settle(500);
    const std::string before = s.w.Patch(note, kTextX, kTextY, 40, 12);
    const double t0 = NowMs();
    if (std::system("xdotool key ctrl+v") != 0) return false;
    s.w.Click(create->first + kCreateX, create->second + kCreateY);
    std::optional<Event> e;
    while ((e = s.w.Next(t0 + 120000, s.ch.pidfd)) && e->kind != Event::Mapped) {
    }
    if (!e) {
        std::fprintf(stderr, "xwatch: no answer to the click after the paste\n");
        return false;
    }
    const double answered = e->atMs - t0;
    s.notes.push_back(e->window);
    s.w.Move(e->window, 700, 300);  // off the pasted note
    // The pasted text drawn: the note's first line changes.
    double shown = -1;
    while (NowMs() < t0 + 120000) {
        const std::string now = s.w.Patch(note, kTextX, kTextY, 40, 12);
        if (!now.empty() && now != before) {
            shown = NowMs() - t0;
            break;
        }
        s.w.Settle(10);
    }
    std::printf("paste label=%s answered_ms=%.1f shown_ms=%.1f cpu_ms=%.1f\n", label.c_str(), answered, shown,
                CpuMs(s.ch.pid));
    std::fflush(stdout);
    return shown >= 0;
}

// Waits until the program has used under 5 % of a core over the last
// quietMs (its timers tick meanwhile), or limitMs went by.
void SettleQuiet(Session& s, double quietMs, double limitMs) {
    const double start = NowMs();
    std::deque<std::pair<double, double>> seen;  // (when, CPU ms)
    while (NowMs() < start + limitMs) {
        s.w.Settle(100);
        seen.emplace_back(NowMs(), CpuMs(s.ch.pid));
        while (seen.size() > 1 && seen.back().first - seen[1].first >= quietMs) seen.pop_front();
        if (seen.back().first - seen.front().first >= quietMs &&
            seen.back().second - seen.front().second < 0.05 * quietMs)
            return;
    }
}

bool Repaste(Session& s, const std::string& label, int times) {
    if (s.notes.empty()) {
        std::fprintf(stderr, "xwatch: repaste needs a note\n");
        return false;
    }
    auto at = s.w.RootPosition(s.notes.back());
    if (!at) return false;
    s.w.Click(at->first + kTextX + 40, at->second + kTextY + 40);
    s.w.Settle(500);
    const std::string p = "/proc/" + std::to_string(s.ch.pid) + "/status";
    // The first two fill the note and what it keeps to undo one paste; of
    // the rest, the highest heap of the first half against the second's.
    long peak[2] = {0, 0};
    for (int i = 0; i < 2 + times; ++i) {
        if (std::system("xdotool key ctrl+a ctrl+v") != 0) return false;
        SettleQuiet(s, 1500, 120000);
        const std::string status = ReadFile(p);
        const long anon = Field(status, "RssAnon");
        if (i >= 2) peak[i - 2 >= times / 2] = std::max(peak[i - 2 >= times / 2], anon);
        std::printf("repaste-step label=%s i=%d anon_kib=%ld rss_kib=%ld cpu_ms=%.1f\n", label.c_str(), i + 1, anon,
                    Field(status, "VmRSS"), CpuMs(s.ch.pid));
    }
    std::printf("repaste label=%s times=%d first_half_peak_kib=%ld second_half_peak_kib=%ld\n", label.c_str(), times,
                peak[0], peak[1]);
    std::fflush(stdout);
    return true;
}

int CmdSession(const Options& o) {
    Watcher w;
    Child ch = Spawn(o);
    w.Reset(uint32_t(ch.pid));
    StartResult r = WaitStart(w, ch, o, w.hasTray());
    if (!r.mapMs) {
        Stop(w, ch);
        Die("no window of the program was mapped");
    }
    std::printf("session-start pid=%d map_ms=%s tray_ms=%s\n", ch.pid, Ms(r.mapMs).c_str(), Ms(r.trayMs).c_str());
    std::fflush(stdout);
    Session s{w, ch, r.firstWindow, {}};
    int status = 0;
    char line[512];
    while (std::fgets(line, sizeof line, stdin)) {
        char cmd[64] = {}, arg[256] = {};
        double num = 0;
        const int got = std::sscanf(line, "%63s %255s %lf", cmd, arg, &num);
        if (got <= 0 || cmd[0] == '#') continue;
        if (Exited(ch)) {
            std::fprintf(stderr, "xwatch: the program ended\n");
            status = 1;
            break;
        }
        const std::string c = cmd;
        bool ok = true;
        if (c == "settle") {
            w.Settle(std::atof(arg));
        } else if (c == "mem") {
            Mem(ch.pid, arg, int(s.notes.size()));
        } else if (c == "idle") {
            Idle(w, ch.pid, arg, num > 0 ? num : 60);
        } else if (c == "create") {
            ok = Create(s, std::atoi(arg), num > 0 ? num : 200);
        } else if (c == "remind") {
            ok = Remind(s, std::atoi(arg));
        } else if (c == "paste") {
            ok = Paste(s, arg);
        } else if (c == "repaste") {
            ok = Repaste(s, arg, num > 0 ? int(num) : 5);
        } else if (c == "run") {
            std::string command = line + std::strspn(line, " \t") + 3;
            std::fflush(stdout);
            const int rc = std::system(command.c_str());
            std::printf("run rc=%d\n", rc);
            ok = rc == 0;
        } else {
            std::fprintf(stderr, "xwatch: unknown command %s\n", cmd);
            ok = false;
        }
        std::fflush(stdout);
        if (!ok) {
            status = 1;
            break;
        }
    }
    Stop(w, ch);
    return status;
}

void Usage() {
    std::fprintf(stderr,
                 "usage: xwatch start|session [--runs N] [--warmup N] [--timeout S] [--tray-wait MS] [--log FILE]"
                 " -- PROGRAM ARGS...\n");
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) Usage();
    const std::string mode = argv[1];
    Options o;
    int i = 2;
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--") {
            ++i;
            break;
        }
        if (i + 1 >= argc) Usage();
        if (a == "--runs") o.runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--warmup") o.warmup = std::max(0, std::atoi(argv[++i]));
        else if (a == "--timeout") o.timeoutMs = std::atof(argv[++i]) * 1000;
        else if (a == "--tray-wait") o.trayWaitMs = std::atof(argv[++i]);
        else if (a == "--log") o.log = argv[++i];
        else Usage();
    }
    if (i >= argc) Usage();
    for (; i < argc; ++i) o.argv.push_back(argv[i]);
    o.argv.push_back(nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    // Ahead of the programs for the CPU, so that an event is timed when it
    // comes and not when a busy machine next lets us run (allowed for root
    // only; the program itself keeps the priority it would have had).
    errno = 0;
    o.nice = getpriority(PRIO_PROCESS, 0);
    if (errno) o.nice = 0;
    setpriority(PRIO_PROCESS, 0, std::max(-20, o.nice - 10));
    if (mode == "start") return CmdStart(o);
    if (mode == "session") return CmdSession(o);
    Usage();
}
