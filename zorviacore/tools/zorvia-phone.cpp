// zorvia-phone: makes and drives simulated phones from outside a running
// application. Phones live in the folder of simulated phones, the same one the
// application watches ($ZORVIA_PHONES_DIR or the application's data folder;
// --dir overrides both); a phone is named by its folder name there or by a
// path. `zorvia-phone --help` lists every command.

#include "zorviacore/ZVDemoPhone.h"
#include "zorviacore/ZVPhoneFolder.h"
#include "zorviacore/ZVSimulatedPhone.h"
#include "zorviacore/ZVSimulatedWirelessNetwork.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHostAddress>
#include <QImage>
#include <QStringList>
#include <QTcpSocket>
#include <QTextStream>

#include <optional>
#include <zbar.h>

namespace {

// One buffered stream shared by all commands. What is still in the buffer is written when the
// static is destroyed after main() returns, so commands must end by returning.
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
                                "  fault NAME readonly|readonly-sdcard\n"
                                "                        make the storage, or the SD card only, refuse writes\n"
                                "  fault NAME deviceinfo CODE\n"
                                "                        fail the phone's device information with the error\n"
                                "                        code (3 unauthorized, 5 unsupported, 40 app too old ...)\n"
                                "  set NAME KEY=VALUE... change identity values (batteryPercentage=20 ...)\n"
                                "  sdcard NAME insert|eject\n"
                                "                        insert or eject the SD card\n"
                                "  clipboard NAME copy TEXT\n"
                                "                        copy a text on the phone, as its user would\n"
                                "  list                  list the phones: folder, serial number, connection\n"
                                "  wifi on [--name NETWORK]|off|change [ADDRESS]\n"
                                "                        the simulated wireless network: join it (made when\n"
                                "                        missing), leave it, or give the computer another\n"
                                "                        loopback address\n"
                                "  trust NAME accept|refuse|cancel\n"
                                "                        answer the computer's trust request on the phone\n"
                                "  scan NAME ADDRESS:PORT | scan NAME --image FILE\n"
                                "                        the phone scans a pairing code (its text, or a picture\n"
                                "                        of it), connects to it from its own address and sends\n"
                                "                        that address\n"
                                "\n"
                                "options:\n"
                                "  --dir PHONES_DIR      the phones folder (default: the application's, or\n"
                                "                        $ZORVIA_PHONES_DIR)\n"
                                "  -h, --help            show this help\n";

// Exit code 2 marks a malformed command line, while 1 is used for a well-formed command that
// failed. Callers return this value directly.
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
    // The word "deviceinfo" is still the first argument here, so a valid call has exactly two. "5"
    // gives 5, "5x" gives nothing, and "0" gives a present value of zero, which still counts as a
    // code.
    if (args.size() != 2)
        return std::nullopt;
    bool number = false;
    const qint64 code = args.at(1).toLongLong(&number);
    return number ? std::optional<qint64>(code) : std::nullopt;
}

// A name with a slash is a path and is resolved against the current directory; a bare one is a
// child of the phones folder. With the phones folder /tmp/p, "blue" becomes /tmp/p/blue, while
// "./blue" ignores that folder.
QString phonePath(const QString &phonesDir, const QString &name)
{
    if (name.contains(QLatin1Char('/')))
        return QFileInfo(name).absoluteFilePath();
    return phonesDir + QLatin1Char('/') + name;
}

// Tries a whole number first, then the exact words true and false, and keeps the rest as text. So
// "20" is stored as the number 20, "1" as a number and not as true, and "2.5" or "True" as
// strings.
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

// The order of the tests decides when several flags are given, not their order on the command
// line: "--usb --wifi" means Wi-Fi. The fallback applies when none is present.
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

// An absent option and one with nothing after it both give an empty string, which callers treat as
// not given. The first occurrence wins.
QString optionValue(const QStringList &args, const QString &option)
{
    const int index = int(args.indexOf(option));
    return index >= 0 && index + 1 < args.size() ? args.at(index + 1) : QString();
}

// ---- read-only storage ----

bool isReadOnlyFault(const QStringList &args)
{
    // The empty test must come first, because first() may not be called on an empty list.
    return !args.isEmpty() &&
           (args.first() == QStringLiteral("readonly") || args.first() == QStringLiteral("readonly-sdcard"));
}

int setReadOnlyFault(const ZVPhoneFolder &phone, const QString &fault)
{
    platform::Error error;
    // Both forms use the single "readOnly" fault and differ in its value: "all" covers the whole
    // storage, "sdcard" just the card.
    const QString which = fault == QStringLiteral("readonly") ? QStringLiteral("all") : QStringLiteral("sdcard");
    if (phone.setFault(QStringLiteral("readOnly"), which, &error))
        return 0;
    err() << "zorvia-phone: could not update " << phone.path() << ": " << error.localizedDescription() << '\n';
    return 1;
}

// The text of the first QR code in the picture; empty when none is found.
// Small pictures (a code grabbed from the screen) are also tried enlarged.
QString decodeQRCodeImage(const QString &file)
{
    using namespace zbar;
    // A file that cannot be read as a picture gives the same empty result as one without a code,
    // so the caller has one failure to report.
    const QImage picture(file);
    if (picture.isNull())
        return {};
    QString text;
    zbar_image_scanner_t *scanner = zbar_image_scanner_create();
    // Switches every symbol type off, then QR codes back on. In the reverse order the general
    // setting would switch QR codes off again.
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
    // Stops at the first size that yields text. A picture 100 pixels wide is tried at 100, 200,
    // 300 and 400; the fast transformation repeats pixels and so keeps the edges of the modules
    // sharp.
    for (int scale = 1; scale <= 4 && text.isEmpty(); ++scale) {
        const QImage gray = picture.scaled(picture.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                                .convertToFormat(QImage::Format_Grayscale8);
        QByteArray pixels;
        pixels.reserve(gray.width() * gray.height());
        // Rows are copied one at a time because QImage pads each to a multiple of four bytes,
        // while zbar expects them packed. At a width of 102, a row takes 104 bytes in the image
        // and 102 of them are copied; passing the image's memory directly would skew the picture.
        for (int y = 0; y < gray.height(); ++y)
            pixels.append(reinterpret_cast<const char *>(gray.constScanLine(y)), gray.width());
        zbar_image_t *image = zbar_image_create();
        zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
        zbar_image_set_size(image, unsigned(gray.width()), unsigned(gray.height()));
        // With no cleanup handler zbar does not free the data: it stays owned by pixels, which
        // must live until the image is destroyed below.
        zbar_image_set_data(image, pixels.constData(), unsigned(pixels.size()), nullptr);
        if (zbar_scan_image(scanner, image) > 0) {
            // The symbols belong to the image, so the text is copied into a QString before the
            // image goes. Walking stops at the first QR code with text in it.
            for (const zbar_symbol_t *symbol = zbar_image_first_symbol(image); symbol && text.isEmpty();
                 symbol = zbar_symbol_next(symbol))
                if (zbar_symbol_get_type(symbol) == ZBAR_QRCODE)
                    text = QString::fromUtf8(zbar_symbol_get_data(symbol), int(zbar_symbol_get_data_length(symbol)));
        }
        zbar_image_destroy(image);
    }
    zbar_image_scanner_destroy(scanner);
    return text;
}

// What the companion app does after scanning a pairing code "ADDRESS:PORT":
// one connection from the phone's own address, which it then writes.
int pairWithCode(const QString &phoneFolder, const QString &code)
{
    // With no colon the index is -1, and with nothing before it 0. Both leave the host empty and
    // portOk false, so the check below rejects them.
    const int colon = int(code.lastIndexOf(QLatin1Char(':')));
    bool portOk = false;
    const QString host = colon > 0 ? code.left(colon) : QString();
    const int port = colon > 0 ? code.mid(colon + 1).toInt(&portOk) : 0;
    // The range check matters for the cast to quint16 further down: 70000 is a valid int but would
    // wrap to port 4464.
    if (!ZVSimulatedWirelessNetwork::isStrictIPv4(host) || !portOk || port <= 0 || port > 65535) {
        err() << "zorvia-phone: not a pairing code (ADDRESS:PORT): " << code << '\n';
        return 1;
    }
    const QString own = ZVSimulatedWirelessNetwork::addressOfPhone(phoneFolder);
    QTcpSocket socket;
    // Binding has to come before connecting, since it fixes the address the other side sees as the
    // sender. No port is named, so the system picks a free one. It fails when this computer does
    // not have the phone's address.
    if (!socket.bind(QHostAddress(own))) {
        err() << "zorvia-phone: cannot use the phone's address " << own << ": " << socket.errorString() << '\n';
        return 1;
    }
    socket.connectToHost(QHostAddress(host), quint16(port));
    // No event loop runs in this tool, so the blocking wait calls are what drive the socket. This
    // one gives up after ten seconds.
    if (!socket.waitForConnected(10000)) {
        err() << "zorvia-phone: cannot reach " << code << ": " << socket.errorString() << '\n';
        return 1;
    }
    socket.write(own.toUtf8());
    // write() may do no more than queue the bytes; this wait pushes them out before the connection
    // is closed.
    if (!socket.waitForBytesWritten(10000)) {
        err() << "zorvia-phone: the address could not be sent: " << socket.errorString() << '\n';
        return 1;
    }
    socket.disconnectFromHost();
    // The socket may already be closed after disconnectFromHost(), and waiting for a disconnection
    // is not valid in that state. The address has been written by now, so the outcome of the wait
    // does not change the exit code.
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.waitForDisconnected(5000);
    out() << "sent " << own << " to " << code << '\n';
    return 0;
}

// The commands of the simulated wireless network; nothing when the command is another.
std::optional<int> runWirelessCommand(const QString &command, QStringList args, const QString &phonesDir)
{
    // The argument list is this function's own copy, so taking words from it leaves main()'s list
    // whole for the commands handled there.
    platform::Error error;
    if (command == QStringLiteral("wifi")) {
        if (args.isEmpty())
            return usage();
        const QString action = args.takeFirst();
        bool ok = false;
        // Optional words may be missing: optionValue() and value(0) then give an empty string,
        // which is passed on to the network call instead of being refused here.
        if (action == QStringLiteral("on"))
            ok = ZVSimulatedWirelessNetwork::turnOn(phonesDir, optionValue(args, QStringLiteral("--name")), &error);
        else if (action == QStringLiteral("off"))
            ok = ZVSimulatedWirelessNetwork::turnOff(phonesDir, &error);
        else if (action == QStringLiteral("change"))
            ok = ZVSimulatedWirelessNetwork::changeAddress(phonesDir, args.value(0), &error);
        else
            return usage();
        if (!ok) {
            err() << "zorvia-phone: " << error.localizedDescription() << '\n';
            return 1;
        }
        // The state is read back after the change, so on, off and change all print the same
        // tab-separated line: network name, address, and "connected" or "off".
        const QVariantMap network = ZVSimulatedWirelessNetwork::read(phonesDir);
        out() << network.value(QStringLiteral("ssid")).toString() << '\t'
              << network.value(QStringLiteral("address")).toString() << '\t'
              << (network.value(QStringLiteral("connected")).toBool() ? "connected" : "off") << '\n';
        return 0;
    }
    // An empty result tells main() to go on looking for the command. It differs from 0, which
    // means handled with success.
    if (command != QStringLiteral("trust") && command != QStringLiteral("scan"))
        return std::nullopt;
    // Both commands need NAME and at least one more word. Once NAME is taken below, first() is the
    // trust answer, or the code or "--image" of a scan.
    if (args.size() < 2)
        return usage();
    const QString path = phonePath(phonesDir, args.takeFirst());
    if (!ZVPhoneFolder(path).isPhone()) {
        err() << "zorvia-phone: no phone at " << path << '\n';
        return 1;
    }
    if (command == QStringLiteral("trust")) {
        // The answer is passed on as typed. A failure to record it is printed with the error's own
        // text and ends with exit code 1.
        if (!ZVSimulatedWirelessNetwork::writeTrustAnswer(path, args.first(), &error)) {
            err() << "zorvia-phone: " << error.localizedDescription() << '\n';
            return 1;
        }
        return 0;
    }
    QString code = args.first();
    if (code == QStringLiteral("--image")) {
        // NAME is gone by now, so "--image FILE" leaves exactly two words; fewer means the file
        // name is missing.
        if (args.size() < 2)
            return usage();
        code = decodeQRCodeImage(args.at(1));
        if (code.isEmpty()) {
            err() << "zorvia-phone: no QR code found in " << args.at(1) << '\n';
            return 1;
        }
    }
    // A typed code and one read from a picture take the same path from here, so both get the same
    // format check.
    return pairWithCode(path, code);
}

} // namespace

// Commands are tried in the order of what they need: help needs nothing, list and demo can run
// without a NAME, the wireless commands check their own arguments, and the rest take NAME first. A
// command that works on an existing phone belongs after the isPhone() test near the end.
int main(int argc, char **argv)
{
    // Lets the tool run without a display. It must be set before QGuiApplication is constructed,
    // which is when Qt loads its platform plugin; a value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Qt builds an application's data folder from this name, so it is set before the default
    // phones folder is asked for.
    QCoreApplication::setApplicationName(QStringLiteral("Tandemo"));
    QStringList args = app.arguments().mid(1);
    // The two flags count anywhere on the line, so "create blue --help" prints the help and makes
    // nothing. The bare word "help" counts in first place alone and can be an ordinary argument
    // elsewhere. Help that was asked for goes to standard output with exit code 0, unlike usage().
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h")) ||
        (!args.isEmpty() && args.first() == QStringLiteral("help"))) {
        out() << CommandHelp;
        return 0;
    }

    QString phonesDir = ZVPhoneFolder::phonesDirectory();
    // The option is recognised before the command and nowhere else. A lone "--dir" is not
    // consumed: it is taken as the command, matches none and ends in the usage text.
    if (args.size() >= 2 && args.first() == QStringLiteral("--dir")) {
        phonesDir = QFileInfo(args.at(1)).absoluteFilePath();
        args = args.mid(2);
    }
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    // Creates missing parent folders too, and changes nothing when the folder is there. It runs
    // before the command is checked, so even an unknown command leaves the phones folder behind.
    QDir().mkpath(phonesDir);

    if (command == QStringLiteral("list")) {
        for (const QFileInfo &entry : QDir(phonesDir).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            const ZVPhoneFolder phone(entry.absoluteFilePath());
            // Other folders may lie among the phones and are left out of the list.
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
    // The condition tests whether there is a result, not its value, so an exit code of 0 also
    // returns from here.
    if (const std::optional<int> wireless = runWirelessCommand(command, args, phonesDir))
        return *wireless;
    if (args.isEmpty())
        return usage();
    // From here on args holds what follows NAME, which is what the size checks below count.
    const QString path = phonePath(phonesDir, args.takeFirst());
    const ZVPhoneFolder phone(path);

    if (command == QStringLiteral("create")) {
        // Holds just the values given on the command line: "create blue --serial S1" yields one
        // entry, serialNumber. An option with an empty value is treated as absent.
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
        // Set ahead of create() for the same reason as the connection: the card is in place by the
        // time the folder counts as a phone.
        if (args.contains(QStringLiteral("--sdcard")))
            phone.setSDCardPresent(true);
        if (!ZVPhoneFolder::create(path, identity, optionValue(args, QStringLiteral("--from")), &error)) {
            err() << "zorvia-phone: " << error.localizedDescription() << '\n';
            return 1;
        }
        out() << path << '\n';
        return 0;
    }
    // Placed after create, which works on a folder that need not be a phone yet. The commands
    // below change an existing phone.
    if (!phone.isPhone()) {
        err() << "zorvia-phone: no phone at " << path << '\n';
        return 1;
    }
    // Handled apart from the other faults because setReadOnlyFault() prints its own error and
    // returns the exit code.
    if (command == QStringLiteral("fault") && isReadOnlyFault(args))
        return setReadOnlyFault(phone, args.first());
    // The branches below store their outcome in these two, and the end of main() reports it once
    // for all of them. Wrong arguments leave at once through usage().
    bool ok = true;
    platform::Error error;
    if (command == QStringLiteral("plug")) {
        ok = phone.setTransport(transportOption(args, ZVPhoneFolder::TransportUSB), &error);
    } else if (command == QStringLiteral("unplug")) {
        ok = phone.setTransport(ZVPhoneFolder::TransportNone, &error);
    } else if (command == QStringLiteral("fault")) {
        if (args.isEmpty())
            return usage();
        // The names typed here are not the stored ones: "storage" and "storage-sdcard" both set
        // storageUnavailable, to true or to "sdcard". The argument checks are part of the
        // conditions, so "slow" without a number, or "deviceinfo" with a code that does not parse,
        // matches no case and ends in the usage text.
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
        // All pairs are collected before anything is written, so one malformed pair leaves the
        // phone's identity as it was.
        QVariantMap changes;
        for (const QString &pair : args) {
            // Splits at the first equals sign, so a value may contain more of them: "note=a=b"
            // sets note to "a=b". In "batteryPercentage=20" the index is 17 and the value becomes
            // the number 20. An index of -1 (no sign) or 0 (no key) is refused.
            const int eq = int(pair.indexOf(QLatin1Char('=')));
            if (eq <= 0)
                return usage();
            changes.insert(pair.left(eq), parseValue(pair.mid(eq + 1)));
        }
        ok = phone.updateIdentity(changes, &error);
    } else if (command == QStringLiteral("clipboard")) {
        // The text must arrive as a single argument, so one with spaces has to be quoted in the
        // shell.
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
        // Inserting or ejecting the card is not given the error object, so a failure there leaves
        // it unset and the message ends after the path.
        if (error)
            err() << ": " << error.localizedDescription();
        err() << '\n';
        return 1;
    }
    return 0;
}
