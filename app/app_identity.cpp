#include "app_identity.h"

#include "pictures.h"

#include <QGuiApplication>
#include <QString>

namespace AppIdentity {

const char ApplicationId[] = "org.example.OrvaReader";

QIcon ApplicationIcon() {
    QIcon icon;
    // The large sizes cost start-up time to decode and send; menus and task bars take those from
    // the icon files installed for the desktop.
    for (const int pixels : {16, 32, 48, 64}) {
        icon.addPixmap(Pictures::Read(QStringLiteral(":/icons/%1.png").arg(pixels)));
    }
    return icon;
}

void Apply() {
    QGuiApplication::setWindowIcon(ApplicationIcon());
    QGuiApplication::setDesktopFileName(QString::fromLatin1(ApplicationId));
}

} // namespace AppIdentity
