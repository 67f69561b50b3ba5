// zorvia-phone: makes and drives simulated phones from outside a running
// application. Phones live in the folder of simulated phones, the same one the
// application watches ($ZORVIA_PHONES_DIR or the application's data folder;
// --dir overrides both); a phone is named by its folder name there or by a
// path. `zorvia-phone --help` lists every command.

#include "zorviacore/ZVDemoPhone.h"
#include "zorviacore/ZVPhoneFolder.h"
#include "zorviacore/ZVSimulatedPhone.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStringList>
#include <QTextStream>
#include <optional>

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

// One line per command; the help and the usage error print the same text.
const char *const CommandHelp = "usage: zorvia-phone [--dir PHONES_DIR] COMMAND [ARGUMENTS]\n"
                                "\n"
                                "Makes and drives the simulated phones the application shows. A phone is named\n"
                                "by its folder in the phones folder, or by a path.\n"
                                "\n"
                                "commands:\n"
                                "  create NAME [--from FOLDER] [--serial S] [--model M] [--name \"SHOWN NAME\"]\n"
                                "         [--usb|--wifi|--wifi-found|--unplugged] [--sdcard]\n"
                                "                        make a phone; --name is the name the application shows,\n"
                                "                        --from copies a folder into its storage\n"
                                "  demo [NAME]           make the demo phone with photos, music and files\n"
                                "  plug NAME [--usb|--wifi|--wifi-found]\n"
                                "                        connect the phone (over USB unless told otherwise)\n"
                                "  unplug NAME           disconnect the phone\n"
                                "  fault NAME heartbeat|timeout|storage|storage-sdcard|slow BYTES_PER_SECOND|clear\n"
                                "                        inject a fault, or clear every fault\n"
                                "  fault NAME deviceinfo CODE\n"
                                "                        fail the phone's device information with the error\n"
                                "                        code (3 unauthorized, 5 unsupported, 40 app too old ...)\n"
                                "  set NAME KEY=VALUE... change identity values (batteryPercentage=20 ...)\n"
                                "  sdcard NAME insert|eject\n"
                                "                        insert or eject the SD card\n"
                                "  clipboard NAME copy TEXT\n"
                                "                        copy a text on the phone, as its user would\n"
                                "  list                  list the phones: folder, serial number, connection\n"
                                "\n"
                                "options:\n"
                                "  --dir PHONES_DIR      the phones folder (default: the application's, or\n"
                                "                        $ZORVIA_PHONES_DIR)\n"
                                "  -h, --help            show this help\n";

int usage()
{
    err() << CommandHelp;
    err().flush();
    return 2;
}

// The code of "fault NAME deviceinfo CODE" (the arguments after NAME): a
// whole number, or nothing.
std::optional<qint64> deviceInfoFaultCode(const QStringList &args)
{
    if (args.size() != 2)
        return std::nullopt;
    bool number = false;
    const qint64 code = args.at(1).toLongLong(&number);
    return number ? std::optional<qint64>(code) : std::nullopt;
}

QString phonePath(const QString &phonesDir, const QString &name)
{
    if (name.contains(QLatin1Char('/')))
        return QFileInfo(name).absoluteFilePath();
    return phonesDir + QLatin1Char('/') + name;
}

QVariant parseValue(const QString &text)
{
    bool ok = false;
    const qlonglong number = text.toLongLong(&ok);
    if (ok)
        return number;
    if (text == QStringLiteral("true") || text == QStringLiteral("false"))
        return text == QStringLiteral("true");
    return text;
}

QString transportOption(const QStringList &args, const QString &fallback)
{
    if (args.contains(QStringLiteral("--wifi")))
        return ZVPhoneFolder::TransportWifi;
    if (args.contains(QStringLiteral("--wifi-found")))
        return ZVPhoneFolder::TransportWifiFound;
    if (args.contains(QStringLiteral("--unplugged")))
        return ZVPhoneFolder::TransportNone;
    if (args.contains(QStringLiteral("--usb")))
        return ZVPhoneFolder::TransportUSB;
    return fallback;
}

QString optionValue(const QStringList &args, const QString &option)
{
    const int index = int(args.indexOf(option));
    return index >= 0 && index + 1 < args.size() ? args.at(index + 1) : QString();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tandemo"));
    QStringList args = app.arguments().mid(1);
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h")) ||
        (!args.isEmpty() && args.first() == QStringLiteral("help"))) {
        out() << CommandHelp;
        return 0;
    }

    QString phonesDir = ZVPhoneFolder::phonesDirectory();
    if (args.size() >= 2 && args.first() == QStringLiteral("--dir")) {
        phonesDir = QFileInfo(args.at(1)).absoluteFilePath();
        args = args.mid(2);
    }
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    QDir().mkpath(phonesDir);

    if (command == QStringLiteral("list")) {
        for (const QFileInfo &entry : QDir(phonesDir).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            const ZVPhoneFolder phone(entry.absoluteFilePath());
            if (!phone.isPhone())
                continue;
            out() << entry.fileName() << '\t' << phone.identity().value(QStringLiteral("serialNumber")).toString()
                  << '\t' << phone.transport() << '\n';
        }
        return 0;
    }
    if (command == QStringLiteral("demo")) {
        const QString path = phonePath(phonesDir, args.isEmpty() ? ZVDemoPhone::DemoFolderName : args.first());
        platform::Error error;
        if (!ZVDemoPhone::create(path, &error)) {
            err() << "zorvia-phone: cannot create the demo phone: " << error.localizedDescription() << '\n';
            return 1;
        }
        out() << path << '\n';
        return 0;
    }
    if (args.isEmpty())
        return usage();
    const QString path = phonePath(phonesDir, args.takeFirst());
    const ZVPhoneFolder phone(path);

    if (command == QStringLiteral("create")) {
        QVariantMap identity;
        if (!optionValue(args, QStringLiteral("--serial")).isEmpty())
            identity.insert(QStringLiteral("serialNumber"), optionValue(args, QStringLiteral("--serial")));
        if (!optionValue(args, QStringLiteral("--model")).isEmpty())
            identity.insert(QStringLiteral("model"), optionValue(args, QStringLiteral("--model")));
        // The application shows a phone by its friendly name (the name the
        // user gave it on the phone), so --name sets that beside the name.
        const QString shownName = optionValue(args, QStringLiteral("--name"));
        if (!shownName.isEmpty()) {
            identity.insert(QStringLiteral("phoneName"), shownName);
            identity.insert(QStringLiteral("friendlyName"), shownName);
        }
        // The connection is written before the identity makes the folder a
        // phone, so a watching application sees it arrive the right way.
        QDir().mkpath(path);
        platform::Error error;
        if (!phone.setTransport(transportOption(args, ZVPhoneFolder::TransportUSB), &error)) {
            err() << "zorvia-phone: could not update " << path << ": " << error.localizedDescription() << '\n';
            return 1;
        }
        if (args.contains(QStringLiteral("--sdcard")))
            phone.setSDCardPresent(true);
        if (!ZVPhoneFolder::create(path, identity, optionValue(args, QStringLiteral("--from")), &error)) {
            err() << "zorvia-phone: " << error.localizedDescription() << '\n';
            return 1;
        }
        out() << path << '\n';
        return 0;
    }
    if (!phone.isPhone()) {
        err() << "zorvia-phone: no phone at " << path << '\n';
        return 1;
    }
    bool ok = true;
    platform::Error error;
    if (command == QStringLiteral("plug")) {
        ok = phone.setTransport(transportOption(args, ZVPhoneFolder::TransportUSB), &error);
    } else if (command == QStringLiteral("unplug")) {
        ok = phone.setTransport(ZVPhoneFolder::TransportNone, &error);
    } else if (command == QStringLiteral("fault")) {
        if (args.isEmpty())
            return usage();
        const QString fault = args.first();
        if (fault == QStringLiteral("heartbeat"))
            ok = phone.setFault(QStringLiteral("heartbeatLost"), true, &error);
        else if (fault == QStringLiteral("timeout"))
            ok = phone.setFault(QStringLiteral("timeout"), true, &error);
        else if (fault == QStringLiteral("storage"))
            ok = phone.setFault(QStringLiteral("storageUnavailable"), true, &error);
        else if (fault == QStringLiteral("storage-sdcard"))
            ok = phone.setFault(QStringLiteral("storageUnavailable"), QStringLiteral("sdcard"), &error);
        else if (fault == QStringLiteral("slow") && args.size() >= 2)
            ok = phone.setFault(QStringLiteral("slowTransferBytesPerSecond"), args.at(1).toLongLong(), &error);
        else if (fault == QStringLiteral("deviceinfo") && deviceInfoFaultCode(args))
            ok = phone.setFault(ZVPhoneFolder::DeviceInfoFault, *deviceInfoFaultCode(args), &error);
        else if (fault == QStringLiteral("clear"))
            ok = phone.clearFaults(&error);
        else
            return usage();
    } else if (command == QStringLiteral("set")) {
        QVariantMap changes;
        for (const QString &pair : args) {
            const int eq = int(pair.indexOf(QLatin1Char('=')));
            if (eq <= 0)
                return usage();
            changes.insert(pair.left(eq), parseValue(pair.mid(eq + 1)));
        }
        ok = phone.updateIdentity(changes, &error);
    } else if (command == QStringLiteral("clipboard")) {
        if (args.size() != 2 || args.first() != QStringLiteral("copy"))
            return usage();
        ok = ZVSimulatedPhone::copyTextOnPhone(phone.path(), args.at(1), &error);
    } else if (command == QStringLiteral("sdcard")) {
        if (args.isEmpty())
            return usage();
        ok = phone.setSDCardPresent(args.first() == QStringLiteral("insert"));
    } else {
        return usage();
    }
    if (!ok) {
        err() << "zorvia-phone: could not update " << path;
        if (error)
            err() << ": " << error.localizedDescription();
        err() << '\n';
        return 1;
    }
    return 0;
}
