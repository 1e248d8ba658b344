// The advice names the README that came with the program. This program's folder holds one where
// an install puts it beside the programs.
#include "error_report.h"
#include "readme_place.h"

#include "modal_driver.h"

#include "ports/port_error.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(ReadmePlace, TheErrorBoxNamesTheReadmeInstalledForTheProgram) {
    BoxSeen seen;
    ModalDriver driver;
    driver.then(Answer("OK", &seen)).run([] {
        ErrorReport::Run(nullptr, [] {
            throw ports::PrivilegedInstruction(ports::PortAdvice{ports::Cause::NoParallelPort});
        });
    });
    ASSERT_TRUE(driver.allAnswered());
    const QRegularExpressionMatch named =
        QRegularExpression(QStringLiteral("tells more \\((.+)\\)\\.$")).match(seen.informativeText);
    ASSERT_TRUE(named.hasMatch()) << seen.informativeText.toStdString();
    const QString readme = named.captured(1);
    EXPECT_TRUE(QDir::isAbsolutePath(readme)) << readme.toStdString();
    EXPECT_EQ(readme, QDir::toNativeSeparators(readme));
    QFile file(readme);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << readme.toStdString();
    EXPECT_TRUE(file.readLine().startsWith("# Orva Reader"));
}

// A program run from its build folder has no README beside it: the advice names none rather
// than a file that is not there.
TEST(ReadmePlace, AFolderWithoutAnInstalledReadmeHasNone) {
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    EXPECT_EQ(ReadmePlace::Beside(folder.path()), QString());
    EXPECT_EQ(ReadmePlace::Beside(folder.filePath(QStringLiteral("missing"))), QString());
}

} // namespace
