/*
 * Reads the process arguments into a plain options value and supplies the texts for the two
 * informational switches. One pass picks up the log level and the sidebar target; a separate
 * lookup takes the device tuple that follows a bare "-s". Arguments it does not recognise are
 * passed over without an error, so the defaults stay. The functions keep no state, so the
 * informational question can be asked before or after the options are read.
 */
#include "shell/TDLaunchOptions.h"

#include "platform/AppInfo.h"

TDLaunchOptions TDLaunchOptions::fromArguments(const QStringList &arguments)
{
    TDLaunchOptions options;
    bool levelSeen = false;
    for (const QString &argument : arguments) {
        if (argument.startsWith(QStringLiteral("-ll="))) {
            if (levelSeen)
                continue;
            // Set even when the level turns out to be unknown: "-ll=foo -ll=ERROR" keeps
            // INFORMATION, because the second argument is no longer looked at.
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
    // A "-s" at the very end has no value to read, and the bounds test keeps at() within the list.
    if (s >= 0 && s + 1 < arguments.size()) {
        const QStringList fields = arguments.at(s + 1).split(QLatin1Char(':'));
        // Empty fields count, so "::::" passes with an empty serial and zeros, while a serial that
        // itself contains a colon gives six fields and is ignored.
        if (fields.size() == 5) {
            TDLaunchDevice device;
            device.serialNumber = fields.at(0);
            // Text that is not a decimal number converts to 0. The casts below keep the low 16
            // bits, so 65537 becomes 1.
            device.locationId = fields.at(1).toLongLong();
            device.addressId = quint16(fields.at(2).toLongLong());
            device.vendorId = quint16(fields.at(3).toLongLong());
            device.productId = quint16(fields.at(4).toLongLong());
            options.device = device;
        }
    }
    return options;
}

std::optional<QString> TDLaunchOptions::informationText(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        if (argument == QStringLiteral("--help"))
            return usageText();
        if (argument == QStringLiteral("--version"))
            return versionText();
    }
    return std::nullopt;
}

QString TDLaunchOptions::versionText()
{
    return QStringLiteral("%1 %2\n").arg(platform::AppInfo::productName(), platform::AppInfo::version());
}

QString TDLaunchOptions::usageText()
{
    return QStringLiteral("Usage: Tandemo [options]\n"
                          "Manages an Android phone from this computer: photos, music, videos and files.\n"
                          "\n"
                          "Options:\n"
                          "  -switch2sidebar=<row>  select a sidebar row once the window is open,\n"
                          "                         for example -switch2sidebar=SidebarFile\n"
                          "  -s <serial>:<location>:<address>:<vendor>:<product>\n"
                          "                         the USB phone the phone watcher started the program for\n"
                          "  -ll=<level>            log level: DEBUG, INFORMATION (the default), WARNING,\n"
                          "                         ERROR or CRITICAL\n"
                          "  --help                 print this text and exit\n"
                          "  --version              print the version and exit\n"
                          "\n"
                          "Launched while Tandemo is running, it brings the running window to the front\n"
                          "and hands it -switch2sidebar= and -s.\n");
}
