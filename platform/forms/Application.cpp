#include "platform/forms/Application.h"

#include <QApplication>
#include <QLocale>
#include <QTimer>
#include <algorithm>
#include <cassert>
#include <clocale>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/qt/QtDesktop.h"
#include "platform/desktop/qt/SingleInstance.h"
#include "platform/desktop/qt/X11Display.h"
#include "platform/forms/Errors.h"
#include "platform/forms/QtTranslations.h"
#include "platform/forms/Runtime.h"
#include "platform/forms/native/ScreenReaderWatch.h"
#include "platform/win32/CallState.h"

namespace forms {

struct Runtime::State : win32::CallState {
    using CallState::CallState;
    std::vector<std::unique_ptr<Form>> loaded;
    std::vector<std::unique_ptr<Form>> unloaded;
    bool ended = false;
    bool collectScheduled = false;
    // The deferred collection goes with the runtime that asked for it.
    QObject collector;
};

namespace {

// As the system does after a display change: every window hears of it (the
// launcher places itself again), then one left off every screen is moved
// onto the nearest.
void DisplayChanged() {
    if (!desktop::installed() || Ended()) return;
    for (Form* f : Forms())
        if (f->Loaded() && !Ended()) f->DisplayChanged();
    for (Form* f : Forms())
        if (f->Loaded() && !Ended()) f->KeepReachable();
}

}  // namespace

Runtime::Runtime(desktop::Desktop& desktop) : state_(std::make_unique<State>(desktop)) {
    desktop::install(state_.get());
    desktop.onDisplayChange([] { DisplayChanged(); });
}

Runtime::~Runtime() {
    // The forms go while the desktop and the tables are still there: their
    // controls delete their icons and stop their timers.
    state_->loaded.clear();
    state_->unloaded.clear();
    // Widgets and timers deleted later by the forms go now.
    if (QCoreApplication::instance()) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (desktop::installed() == state_.get()) {
        desktop::current().onDisplayChange({});
        desktop::install(nullptr);
    }
}

// The one installation there is comes from a runtime.
Runtime::State& Runtime::Current() { return static_cast<State&>(win32::Current()); }

namespace {

Runtime::State& State() { return Runtime::Current(); }

void ScheduleCollect() {
    Runtime::State& rt = State();
    if (rt.collectScheduled || !QCoreApplication::instance()) return;
    rt.collectScheduled = true;
    QTimer::singleShot(0, &rt.collector, [] { CollectUnloaded(); });
}

}  // namespace

void Fire(const std::function<void()>& handler) {
    if (State().ended || !handler) return;
    try {
        handler();
    } catch (const errors::ToolkitError&) {  // NOLINT(bugprone-empty-catch): dropped on purpose
        // A failure that reaches the toolkit is dropped: nothing is shown or logged.
    }
}

void Fire(Form& form, const std::function<void()>& handler) {
    if (!form.Loaded()) return;
    Fire(handler);
}

Form& Adopt(std::unique_ptr<Form> form) {
    Form& ref = *form;
    State().loaded.push_back(std::move(form));
    return ref;
}

void Load(Form& form) {
    if (State().ended) return;
    form.DoLoad();
}

void Unload(Form& form) {
    form.DoUnload();
    if (form.Loaded()) return;
    Runtime::State& rt = State();
    auto it = std::find_if(rt.loaded.begin(), rt.loaded.end(), [&](auto& f) { return f.get() == &form; });
    if (it == rt.loaded.end()) return;
    rt.unloaded.push_back(std::move(*it));
    rt.loaded.erase(it);
    ScheduleCollect();
}

void End() {
    Runtime::State& rt = State();
    if (rt.ended) return;
    rt.ended = true;
    for (auto& f : rt.loaded) f->Shutdown();
    desktop::current().endProgram();
}

bool Ended() { return State().ended; }

std::vector<Form*> Forms() {
    std::vector<Form*> out;
    for (auto& f : State().loaded)
        if (f->Loaded()) out.push_back(f.get());
    return out;
}

Form* FindDefault(const std::function<bool(Form&)>& matches) {
    for (auto& f : State().loaded)
        if (matches(*f)) return f.get();
    return nullptr;
}

void CollectUnloaded() {
    Runtime::State& rt = State();
    rt.collectScheduled = false;
    rt.unloaded.clear();
}

namespace {

// Tells why a start that asked the running program ends, and with what status.
std::optional<int> HandOverStatus(desktop::qt::SingleInstance::Claim claim, const std::string& request) {
    using Claim = desktop::qt::SingleInstance::Claim;
    switch (claim) {
        case Claim::HandedOver:
        case Claim::NoneRunning: return 0;
        case Claim::NoAnswer:
            std::cerr << "nimbet-note: already running on this display, but it does not answer\n";
            return 1;
        case Claim::Refused:
            std::cerr << "nimbet-note: the program running on this display does not take '" << request
                      << "' (an older version?)\n";
            return 1;
        case Claim::Holder:
        case Claim::Alone: break;
    }
    return std::nullopt;
}

}  // namespace

int StartUp(const CommandLine& line, const std::function<Form&()>& createStartupForm, const Requests& requests) {
    if (const auto problem = desktop::qt::DisplayProblem()) {
        std::cerr << "nimbet-note: " << *problem << "\n";
        return 1;
    }
    const StartRequest& request = line.request;
    desktop::qt::SingleInstance instance(desktop::qt::DisplayKey());
    const auto claim = request.startsProgram ? instance.claim(request.name) : instance.ask(request.name);
    if (const auto status = HandOverStatus(claim, request.name)) return *status;

    // Always X11 (XWayland in a Wayland session): every window service needs
    // it. The program's own name first: Qt's session management restarts it so.
    static std::vector<std::string> args;
    static std::vector<char*> argv;
    args = {line.program, "-platform", "xcb"};
    args.insert(args.end(), line.toolkitArgs.begin(), line.toolkitArgs.end());
    argv.clear();
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    static int argc;
    argc = int(args.size());
    QApplication app(argc, argv.data());
    QApplication::setQuitOnLastWindowClosed(false);
    std::setlocale(LC_ALL, "");
    // The window class and the tray item's id stay "nimbet-note"; titles and
    // desktops show the display name; the desktop file ties windows to the menu entry.
    QApplication::setApplicationName("nimbet-note");
    QApplication::setApplicationDisplayName("Nimbet Note ++");
    QApplication::setDesktopFileName("io.nimbet.nimbetnote");
    LoadQtTranslations(QLocale());

    desktop::qt::QtDesktop desk;
    Runtime runtime(desk);
    Form& startup = createStartupForm();
    // A close the program did not make goes through the start-up form's Unload;
    // with that form already gone, the program just ends.
    desk.onCloseRequest([&startup] {
        if (Ended()) return;
        if (startup.Loaded()) Unload(startup);
        if (!Ended()) End();
    });
    desktop::qt::SingleInstance::Handlers handlers;
    for (const auto& [name, handler] : requests)
        handlers[name] = [&startup, handler = handler] { Fire(startup, handler); };
    instance.listen(handlers);
    Load(startup);
    if (!Ended() && startup.Loaded()) startup.setVisible(True);
    // A request that started the program is carried out once it runs.
    if (request.runsAtStart) {
        if (const auto it = handlers.find(request.name); it != handlers.end()) QTimer::singleShot(0, &app, it->second);
    }
    // The first frame needs no screen reader: Qt's bridge, made with the first
    // caption, answers one that asks; whether one runs is asked after it.
    desk.afterFirstFrame([] { native::ScreenReaderWatch::Start(); });
    return app.exec();
}

}  // namespace forms
