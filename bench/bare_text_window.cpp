// A second yardstick: the bare window with one line of text, which makes Qt load its fonts.
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare window with text"));
    window.resize(579, 381);
    QLabel label(QStringLiteral("Na kartici ostalo je :"), &window);
    window.show();
    return QApplication::exec();
}
