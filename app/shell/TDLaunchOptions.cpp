#include "shell/TDLaunchOptions.h"

TDLaunchOptions TDLaunchOptions::fromArguments(const QStringList &arguments)
{
    TDLaunchOptions options;
    bool levelSeen = false;
    for (const QString &argument : arguments) {
        if (argument.startsWith(QStringLiteral("-ll="))) {
            if (levelSeen)
                continue;
            levelSeen = true;
            const QString upper = argument.toUpper();
            for (const QString &level :
                 {QStringLiteral("DEBUG"), QStringLiteral("INFORMATION"), QStringLiteral("WARNING"),
                  QStringLiteral("ERROR"), QStringLiteral("CRITICAL")}) {
                if (upper.endsWith(level)) {
                    options.logLevel = level;
                    break;
                }
            }
        } else if (argument.startsWith(QStringLiteral("-switch2sidebar="))) {
            options.startURL = argument.mid(int(qstrlen("-switch2sidebar=")));
        }
    }

    const qsizetype s = arguments.indexOf(QStringLiteral("-s"));
    if (s >= 0 && s + 1 < arguments.size()) {
        const QStringList fields = arguments.at(s + 1).split(QLatin1Char(':'));
        if (fields.size() == 5) {
            TDLaunchDevice device;
            device.serialNumber = fields.at(0);
            device.locationId = fields.at(1).toLongLong();
            device.addressId = quint16(fields.at(2).toLongLong());
            device.vendorId = quint16(fields.at(3).toLongLong());
            device.productId = quint16(fields.at(4).toLongLong());
            options.device = device;
        }
    }
    return options;
}
