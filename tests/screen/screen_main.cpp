#include "pinned_look.h"

#include "app_identity.h"
#include "error_report.h"

#include <QApplication>
#include <QCursor>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>

// The window as a screen shows it, started the way the program starts it.
int main(int argc, char** argv) {
    QTemporaryDir fonts;
    const QString problem =
        fonts.isValid() ? PinnedLook::Apply(fonts.path()) : QStringLiteral("no temporary folder");
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "cannot pin the look: %s\n", qPrintable(problem));
        return 1;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(ErrorReport::ApplicationTitle));
    AppIdentity::Apply();
    // Away from the window, so that nothing is drawn hovered.
    QCursor::setPos(0, 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
