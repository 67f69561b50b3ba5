/*
 * Keeps a pretend Wi-Fi network in JSON files: one for the computer in the phones folder, one in
 * each phone's folder. A change reads the whole map, sets its own keys and writes the map back, so
 * the other keys survive. Changes to the computer's side all go through mergeNetwork, while a
 * phone's address and trust answer share one file and must not overwrite each other. WifiFacts is
 * handed just the path of the computer's file, and creating the network does not install it.
 */
#include "zorviacore/ZVSimulatedWirelessNetwork.h"

#include "platform/WifiFacts.h"
#include "zorviacore/ZVPhoneFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

QString phonesFolder(const QString &phonesDir)
{
    return phonesDir.isEmpty() ? ZVPhoneFolder::phonesDirectory() : phonesDir;
}

// With no stored network the defaults go in first and the changes on top, so turning off a network
// that was never made still writes a complete one, with connected false.
bool mergeNetwork(const QString &phonesDir, const QVariantMap &changes, platform::Error *error)
{
    const QString dir = phonesFolder(phonesDir);
    QDir().mkpath(dir);
    QVariantMap network = ZVSimulatedWirelessNetwork::read(dir);
    if (network.isEmpty())
        network = {{QStringLiteral("ssid"), ZVSimulatedWirelessNetwork::DefaultName},
                   {QStringLiteral("address"), ZVSimulatedWirelessNetwork::DefaultAddress},
                   {QStringLiteral("connected"), true}};
    for (auto it = changes.begin(); it != changes.end(); ++it)
        network.insert(it.key(), it.value());
    return ZVPhoneFolder::writeJson(ZVSimulatedWirelessNetwork::networkFile(dir), network, error);
}

QString phoneFile(const QString &phoneFolder)
{
    return phoneFolder + QLatin1Char('/') + ZVSimulatedWirelessNetwork::PhoneFileName;
}

} // namespace

QString ZVSimulatedWirelessNetwork::networkFile(const QString &phonesDir)
{
    return phonesFolder(phonesDir) + QLatin1Char('/') + NetworkFileName;
}

bool ZVSimulatedWirelessNetwork::exists(const QString &phonesDir)
{
    return QFileInfo::exists(networkFile(phonesDir));
}

QVariantMap ZVSimulatedWirelessNetwork::read(const QString &phonesDir)
{
    return ZVPhoneFolder::readJson(networkFile(phonesDir));
}

bool ZVSimulatedWirelessNetwork::turnOn(const QString &phonesDir, const QString &name, platform::Error *error)
{
    QVariantMap changes{{QStringLiteral("connected"), true}};
    // An empty name leaves the stored one, so turning the network off and on again keeps its name
    // and address.
    if (!name.isEmpty())
        changes.insert(QStringLiteral("ssid"), name);
    return mergeNetwork(phonesDir, changes, error);
}

bool ZVSimulatedWirelessNetwork::turnOff(const QString &phonesDir, platform::Error *error)
{
    return mergeNetwork(phonesDir, {{QStringLiteral("connected"), false}}, error);
}

bool ZVSimulatedWirelessNetwork::changeAddress(const QString &phonesDir, const QString &address, platform::Error *error)
{
    QString next = address;
    if (next.isEmpty()) {
        const QString current = read(phonesDir).value(QStringLiteral("address")).toString();
        next = current == DefaultAddress ? SecondAddress : DefaultAddress;
    }
    if (!isStrictIPv4(next) || !next.startsWith(QStringLiteral("127."))) {
        if (error)
            *error = platform::Error::withDescription(
                QStringLiteral("ZVSimulatedWirelessNetwork"), 1,
                QStringLiteral("the simulated network's address must be a dotted loopback address (127.x.y.z)"));
        return false;
    }
    return mergeNetwork(phonesDir, {{QStringLiteral("address"), next}}, error);
}

void ZVSimulatedWirelessNetwork::install(const QString &phonesDir)
{
    platform::WifiFacts::shared().setSimulatedNetworkFile(networkFile(phonesDir));
}

bool ZVSimulatedWirelessNetwork::createIfNoWifi(const QString &phonesDir)
{
    if (exists(phonesDir))
        return true;
    platform::WifiFacts &facts = platform::WifiFacts::shared();
    const QString installed = facts.simulatedNetworkFile();
    // The simulated file is set aside for the question, or a network installed earlier could pass
    // for real Wi-Fi; whatever was installed is put back afterwards.
    facts.setSimulatedNetworkFile(QString());
    const bool realWifi = facts.address().has_value();
    facts.setSimulatedNetworkFile(installed);
    return realWifi || turnOn(phonesDir, QString());
}

QString ZVSimulatedWirelessNetwork::addressOfPhone(const QString &phoneFolder)
{
    const QVariantMap own = ZVPhoneFolder::readJson(phoneFile(phoneFolder));
    const QString kept = own.value(QStringLiteral("address")).toString();
    // A malformed or missing address falls through and is replaced by a new one.
    if (isStrictIPv4(kept))
        return kept;
    QSet<QString> taken;
    const QDir phones = QFileInfo(phoneFolder).absoluteDir();
    for (const QFileInfo &entry : phones.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (entry.absoluteFilePath() == QFileInfo(phoneFolder).absoluteFilePath())
            continue;
        // A folder without an address adds an empty string, which equals no candidate below.
        taken.insert(
            ZVPhoneFolder::readJson(phoneFile(entry.absoluteFilePath())).value(QStringLiteral("address")).toString());
    }
    QString address;
    for (int n = 2; n <= 254 && address.isEmpty(); ++n)
        if (!taken.contains(QStringLiteral("127.0.0.%1").arg(n)))
            address = QStringLiteral("127.0.0.%1").arg(n);
    // All 253 candidates are taken: the default is returned but not stored, so the next call
    // searches again.
    if (address.isEmpty())
        return DefaultAddress;
    QVariantMap updated = own;
    updated.insert(QStringLiteral("address"), address);
    ZVPhoneFolder::writeJson(phoneFile(phoneFolder), updated);
    return address;
}

QString ZVSimulatedWirelessNetwork::phoneFolderWithAddress(const QString &phonesDir, const QString &address)
{
    // Without this test an empty address would match the first phone that has none yet. The strict
    // form has a single spelling per address, so comparing strings is enough.
    if (!isStrictIPv4(address))
        return {};
    const QDir phones(phonesFolder(phonesDir));
    // Sorted by name, so the same folder wins each time if two phones hold one address.
    for (const QFileInfo &entry : phones.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString folder = entry.absoluteFilePath();
        if (ZVPhoneFolder(folder).isPhone() &&
            ZVPhoneFolder::readJson(phoneFile(folder)).value(QStringLiteral("address")).toString() == address)
            return folder;
    }
    return {};
}

bool ZVSimulatedWirelessNetwork::writeTrustAnswer(const QString &phoneFolder, const QString &answer,
                                                  platform::Error *error)
{
    if (answer != AnswerAccept && answer != AnswerRefuse && answer != AnswerCancel) {
        if (error)
            *error = platform::Error::withDescription(QStringLiteral("ZVSimulatedWirelessNetwork"), 2,
                                                      QStringLiteral("the answer is accept, refuse or cancel"));
        return false;
    }
    // Must come before the read below: it may write a new address to the same file, which a map
    // read earlier would drop again. An answer not yet taken is replaced.
    addressOfPhone(phoneFolder);
    QVariantMap own = ZVPhoneFolder::readJson(phoneFile(phoneFolder));
    own.insert(QStringLiteral("trustAnswer"), answer);
    return ZVPhoneFolder::writeJson(phoneFile(phoneFolder), own, error);
}

QString ZVSimulatedWirelessNetwork::takeTrustAnswer(const QString &phoneFolder)
{
    QVariantMap own = ZVPhoneFolder::readJson(phoneFile(phoneFolder));
    const QString answer = own.take(QStringLiteral("trustAnswer")).toString();
    // The file is rewritten only when an answer was removed; the address stays in it.
    if (!answer.isEmpty())
        ZVPhoneFolder::writeJson(phoneFile(phoneFolder), own);
    return answer;
}

bool ZVSimulatedWirelessNetwork::isStrictIPv4(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (const QString &part : parts) {
        // Empty parts survive the split, so "1..2.3" has four parts and fails here. "0" passes,
        // "01" does not, and three characters at most keep toInt from overflowing.
        if (part.isEmpty() || part.size() > 3 || (part.size() > 1 && part.startsWith(QLatin1Char('0'))))
            return false;
        // Compared with ASCII digits because QChar::isDigit also accepts those of other scripts.
        for (const QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        if (part.toInt() > 255)
            return false;
    }
    return true;
}
