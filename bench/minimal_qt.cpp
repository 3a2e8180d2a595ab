// The yardstick for start-up time and memory: the smallest Qt Widgets program with one
// window and one button. With --tick the button, of a fixed size like Brisklet's run
// button, counts down once a second in a window of Brisklet's size: the floor for the idle
// cost of a window that shows a clock.
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const bool tick = app.arguments().contains(QStringLiteral("--tick"));
    QWidget window;
    QPushButton* button = tick ? new QPushButton(&window) : new QPushButton;
    QWidget* shown = tick ? &window : button;
    button->setText(QStringLiteral("Minimal"));
    shown->setWindowTitle(QStringLiteral("Minimal Qt program"));
    shown->resize(529, 496);
    QTimer timer;
    qint64 left = 600;
    if (tick) {
        button->setText(QStringLiteral("Stop && Start (99999999 s)"));
        button->setFixedSize(qMax(305, button->sizeHint().width()), button->sizeHint().height());
        button->move(8, 6);
        timer.setInterval(1000);
        QObject::connect(&timer, &QTimer::timeout, button, [&] {
            left = left > 1 ? left - 1 : 600;
            button->setText(QStringLiteral("Stop && Start (%1 s)").arg(left));
        });
        timer.start();
    }
    shown->show();
    const int rc = app.exec();
    if (!tick)
        delete button;
    return rc;
}
