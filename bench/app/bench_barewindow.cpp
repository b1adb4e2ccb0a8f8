// The floor of the start-up benchmark: a Qt program that shows one plain
// window of the main window's size and waits, as any Qt program would.
#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.setFixedSize(536, 321);
    window.show();
    return application.exec();
}
