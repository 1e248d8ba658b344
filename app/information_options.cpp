/*
 * Looks through the raw arguments for a help or version option and, if one is there, builds a
 * console-only application and parser to print the answer. Without one it returns before creating
 * anything of Qt's.
 */
#include "information_options.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstring>

namespace InformationOptions {

void AnswerIfAsked(int argc, char** argv, const char* description) {
    bool asked = false;
    for (int i = 1; i < argc; ++i) {
        for (const char* option : {"-h", "--help", "--help-all", "-v", "--version"}) {
            asked = asked || std::strcmp(argv[i], option) == 0;
        }
    }
    // The usual start costs no parser and no application of its own.
    if (!asked) {
        return;
    }
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVA_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(description));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    // Unlike process, parse does not end the program on an unknown option, so Qt's own may stand
    // beside --help.
    parser.parse(QCoreApplication::arguments());
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        parser.showHelp(0);
    }
    // showHelp does not return, so help wins when both are asked for.
    parser.showVersion();
}

} // namespace InformationOptions
