/*
 * Builds the application, the window and, where a lister is given, the port watch, then runs the
 * event loop and returns its exit code.
 */
#include "run_program.h"

#include "Unit1.h"
#include "app_identity.h"
#include "error_report.h"
#include "port_watch.h"

#include <QApplication>

int RunProgram(int argc, char** argv, const reader::PortOpener& openPort,
               const std::vector<ports::OfferedPort>& offeredPorts,
               const TForm1::PortLister& relist) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(ErrorReport::ApplicationTitle));
    AppIdentity::Apply();
    TForm1 Form1(openPort, offeredPorts, relist);
    // Declared after the form, so it is destroyed first and cannot signal a form that is gone.
    std::unique_ptr<PortWatch> watch;
    if (relist) {
        watch = std::make_unique<PortWatch>(ports::OpenPortChangeSocket());
        QObject::connect(watch.get(), &PortWatch::changed, &Form1, [&Form1] {
            ErrorReport::Run(&Form1, [&Form1] { Form1.portsChanged(); });
        });
    }
    Form1.show();
    return QApplication::exec();
}
