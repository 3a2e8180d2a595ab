// The yardstick for start-up time and memory: the smallest Qt Widgets program with one
// window and one button. With --tick the button's caption counts down once a second, as
// Brisklet's run button does: the floor for the idle cost of a window that shows a clock.
#include <QApplication>
#include <QPushButton>
#include <QTimer>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QPushButton button(QStringLiteral("Minimal"));
    button.setWindowTitle(QStringLiteral("Minimal Qt program"));
    button.resize(529, 496);
    QTimer tick;
    qint64 left = 600;
    if (app.arguments().contains(QStringLiteral("--tick"))) {
        tick.setInterval(1000);
        QObject::connect(&tick, &QTimer::timeout, &button, [&] {
            left = left > 1 ? left - 1 : 600;
            button.setText(QStringLiteral("Stop && Start (%1)").arg(left));
        });
        tick.start();
    }
    button.show();
    return app.exec();
}
