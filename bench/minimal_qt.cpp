// The yardstick for start-up time and memory: the smallest Qt Widgets program with one
// window and one button.
#include <QApplication>
#include <QPushButton>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QPushButton button(QStringLiteral("Minimal"));
    button.setWindowTitle(QStringLiteral("Minimal Qt program"));
    button.resize(529, 496);
    button.show();
    return app.exec();
}
