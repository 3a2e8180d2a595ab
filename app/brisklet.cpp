// Program entry: the named lock, the application object, the main window, the loop; or,
// with --headless, the same schedule without a window.
#include "appstate.h"
#include "datafolder.h"
#include "headless.h"
#include "main.h"
#include "platform.h"
#include "versioninfo.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

// Any of the three variables being non-empty counts as a display; QT_QPA_PLATFORM alone is
// accepted, whatever platform it names.
bool haveDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

const char kUsage[] =
    "Usage: brisklet [/auto]\n"
    "       brisklet --headless [--once]\n"
    "\n"
    "Restarts programs on a schedule: every period it stops the processes of each row of\n"
    "list.csv, waits the delay and opens the row's start file.\n"
    "\n"
    "  /auto              start minimised to the notification area\n"
    "  --headless         run the schedule without a window, printing each step;\n"
    "                     Ctrl+C or SIGTERM ends it after the current step\n"
    "  --headless --once  do one run now, then exit\n"
    "  --help             show this text\n";

struct CommandLine
{
    bool help = false;
    bool headless = false;
    bool once = false;
    const char* unknown = nullptr;
};

// Our own options are read before any application object exists; everything else is
// left to the window (which looks at "/auto").
CommandLine parse(int argc, char* argv[])
{
    // The first unrecognised argument is reported only when one of this program's own options was
    // also given. So "brisklet /auto" passes through to the window, while "brisklet --headless
    // /auto" fails with "/auto".
    CommandLine c;
    bool ours = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            c.help = true;
            ours = true;
        } else if (std::strcmp(argv[i], "--headless") == 0) {
            c.headless = true;
            ours = true;
        } else if (std::strcmp(argv[i], "--once") == 0) {
            c.once = true;
            ours = true;
        } else if (!c.unknown) {
            c.unknown = argv[i];
        }
    }
    if (!ours)
        c.unknown = nullptr;
    return c;
}

// Written by the signal handler and polled by the timer in runHeadless; an atomic is used because
// the handler can interrupt any code.
std::atomic<int> g_signal{0};

extern "C" void onTerminate(int sig)
{
    g_signal.store(sig);
}

void printLine(std::FILE* stream, const QString& line)
{
    // Each line is converted to the local 8-bit encoding and flushed immediately, so piped output
    // appears step by step.
    const QByteArray bytes = line.toLocal8Bit();
    std::fprintf(stream, "%s\n", bytes.constData());
    std::fflush(stream);
}

int runHeadless(int argc, char* argv[], bool once)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Brisklet"));

    const QString exe = platform::ExecutablePath();
    try {
        // A failure to set up the identity is only printed; the headless run continues.
        SetUpIdentity(exe);
    } catch (const std::exception& e) {
        printLine(stderr, QStringLiteral("brisklet: ") + QString::fromUtf8(e.what()));
    }
    SelectDataDir(QFileInfo(exe).absolutePath());

    auto out = [](const QString& line) { printLine(stdout, line); };
    auto err = [](const QString& line) { printLine(stderr, QStringLiteral("brisklet: ") + line); };
    HeadlessScheduler scheduler(DataDir, out, err);
    printLine(
        stdout,
        QStringLiteral("Brisklet %1 without a window; data folder %2").arg(ShortVersion, DataDir));
    // A list that fails to load ends only a --once run, with exit code 1; the scheduled run goes
    // on.
    if (!scheduler.load() && once)
        return 1;

    std::signal(SIGINT, onTerminate);
    std::signal(SIGTERM, onTerminate);
    // The handler only records the signal; the loop (also the run's waits) looks here.
    QTimer watch;
    watch.setInterval(100);
    // The signal is checked every 100 ms, and stop() is called only once per run, guarded by
    // stopRequested().
    QObject::connect(&watch, &QTimer::timeout, &scheduler, [&scheduler] {
        if (g_signal.load() != 0 && !scheduler.stopRequested()) {
            printLine(stdout, QStringLiteral("Ending on signal %1").arg(g_signal.load()));
            scheduler.stop();
        }
    });
    watch.start();

    // A single run returns 0 when runOnce returns, without entering app.exec().
    if (once) {
        scheduler.runOnce();
        return 0;
    }
    // The connection is queued, so a finished signal emitted before app.exec() starts still ends
    // the loop once it runs.
    QObject::connect(&scheduler, &HeadlessScheduler::finished, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    scheduler.start();
    return app.exec();
}

} // namespace

int main(int argc, char* argv[])
{
    const CommandLine command = parse(argc, argv);
    if (command.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // Usage errors exit with 2 and print the usage text after the message; "--once" without
    // "--headless" is one of them.
    if (command.unknown || (command.once && !command.headless)) {
        std::fprintf(stderr, "brisklet: %s%s\n%s",
                     command.unknown ? "unknown option: " : "--once needs --headless",
                     command.unknown ? command.unknown : "", kUsage);
        return 2;
    }

    // The named lock is taken before either the headless or the window mode starts.
    platform::CreateNamedLock(QStringLiteral("TALMERA_Brisklet"));
    platform::IgnoreFileSizeSignal();

    if (command.headless)
        return runHeadless(argc, argv, command.once);

    // Checked before the QApplication is constructed, so the program exits with a clear message
    // instead of failing inside it.
    if (!haveDisplay()) {
        std::fprintf(stderr,
                     "brisklet: no display found (DISPLAY and WAYLAND_DISPLAY are not set).\n");
        return 1;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brisklet"));
    QApplication::setApplicationDisplayName(QStringLiteral("Brisklet"));
    QApplication::setDesktopFileName(QStringLiteral("brisklet"));

    StartOptions options;
    options.exePath = platform::ExecutablePath();
    options.programFolder = QFileInfo(options.exePath).absolutePath();
    // The arguments minus the program name go to the window, which looks for "/auto".
    options.arguments = QApplication::arguments().mid(1);

    TAppForm form(options);
    form.show();
    return app.exec();
}
