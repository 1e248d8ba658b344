// The yardstick for start-up: an empty Qt window, built like the program.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare window"));
    window.resize(579, 381);
    window.show();
    return QApplication::exec();
}
