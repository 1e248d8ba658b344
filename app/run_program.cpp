#include "run_program.h"

#include "Unit1.h"
#include "app_identity.h"
#include "error_report.h"

#include <QApplication>

int RunProgram(int argc, char** argv, const reader::PortOpener& openPort,
               const std::vector<ports::OfferedPort>& offeredPorts) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(ErrorReport::ApplicationTitle));
    AppIdentity::Apply();
    TForm1 Form1(openPort, offeredPorts);
    Form1.show();
    return QApplication::exec();
}
