#include "run_program.h"

#include "Unit1.h"
#include "app_identity.h"
#include "error_report.h"

#include <QApplication>

int RunProgram(int argc, char** argv, const reader::PortOpener& openPort,
               const reader::PortSystem& ports) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(ErrorReport::ApplicationTitle));
    AppIdentity::Apply();
    TForm1 Form1(openPort, ports);
    Form1.show();
    return QApplication::exec();
}
