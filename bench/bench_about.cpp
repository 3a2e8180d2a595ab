// Opens the about window on the current display, lets the rain run, and reports this
// process's CPU time over the measured span, with the work the rain has to do per tick
// (the floor: every drop redraws its head, its dim copy and one blank cell each 50 ms).
//
//   bench_about [--seconds N] [--screenshot file.png] [--egg]
// --egg slides the panel away first, so the screenshot shows the hidden picture.
#include "about.h"
#include "appstate.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <sys/resource.h>

namespace {
double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    int seconds = 10;
    QString screenshot;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        // (flags without a value are read below)
        if (args[i] == QLatin1String("--seconds"))
            seconds = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--screenshot"))
            screenshot = args[i + 1];
    }
    const bool egg = args.contains(QLatin1String("--egg"));
    AppProduct = QStringLiteral("Brisklet");
    ShortVersion = QStringLiteral("2.0");

    auto* box = new TAboutBox(QApplication::applicationDirPath());
    box->setAttribute(Qt::WA_DeleteOnClose, false);
    box->show();

    double cpu0 = 0;
    qint64 cells0 = 0;
    int tick0 = 0;
    QElapsedTimer wall;
    // One second to settle (first paint, glyph cache), then the measured span.
    QTimer::singleShot(1000, [&] {
        cpu0 = cpuSeconds();
        cells0 = box->cellsPainted();
        tick0 = box->rain().tick();
        wall.start();
    });
    if (egg)
        QTimer::singleShot(500, box, &TAboutBox::Image1DblClick);
    if (!screenshot.isEmpty()) {
        QTimer::singleShot(2500, [&] {
            const QRect frame = box->frameGeometry();
            QPixmap shot =
                box->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
            shot.save(screenshot);
        });
    }
    QTimer::singleShot(1000 + seconds * 1000, [&] {
        const double cpu = cpuSeconds() - cpu0;
        const double span = double(wall.elapsed()) / 1000.0;
        const int ticks = box->rain().tick() - tick0;
        const qint64 cells = box->cellsPainted() - cells0;
        std::printf("about window rain: %d drops in %d columns x %d rows\n",
                    box->rain().dropCount(), box->rain().matrixWidth(), box->rain().matrixHeight());
        std::printf("ticks: %d in %.2f s (%.1f per second)\n", ticks, span, ticks / span);
        std::printf("floor: at most %d cell operations per tick (3 per drop); painted %.1f "
                    "per tick (those under the panel are clipped away)\n",
                    3 * box->rain().dropCount(), ticks ? double(cells) / ticks : 0.0);
        std::printf("cpu: %.3f s in %.2f s = %.2f%% of one core (goal: at most 3%%)\n", cpu, span,
                    100.0 * cpu / span);
        // For bench/run.sh: figure, ours, yardstick, unit, the most the ratio may be.
        std::printf("RESULT\tabout window animation CPU\t%.2f\t3\t%% of a core\t1\n",
                    100.0 * cpu / span);
        QApplication::quit();
    });
    const int rc = app.exec();
    delete box;
    return rc;
}
