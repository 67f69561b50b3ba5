// The yardstick of the start-up benchmark: the least a Qt Widgets program
// does to show a main window, quitting once the window is up, as Tandemo
// does under TANDEMO_QUIT_AFTER_START.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("Hello")));
    window.resize(1036, 687);
    window.show();
    QTimer::singleShot(0, &app, &QApplication::quit);
    return app.exec();
}
