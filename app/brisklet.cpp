// Program entry: the named lock, the application object, the main window, the loop.
#include "main.h"
#include "platform.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>

namespace {
bool haveDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}
} // namespace

int main(int argc, char* argv[])
{
    platform::CreateNamedLock(QStringLiteral("TALMERA_Brisklet"));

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
    options.arguments = QApplication::arguments().mid(1);

    TAppForm form(options);
    form.show();
    return app.exec();
}
