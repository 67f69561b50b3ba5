#pragma once
// The simulated wireless network of the simulated phones: the computer's
// side ("wireless.json" in the phones folder: the network's name "ssid", the
// computer's address, "connected") and each phone's side ("wifi.json" in its
// folder: its own loopback address 127.0.0.N, N from 2, given once and kept,
// and the answer its user gave to a trust request). The application reads
// the computer's side through platform::WifiFacts once it is installed;
// `zorvia-phone wifi` and `zorvia-phone trust` write them. Any thread; the
// files are written atomically.

#include "platform/Error.h"

#include <QString>
#include <QVariantMap>

class ZVSimulatedWirelessNetwork
{
public:
    static inline const QString NetworkFileName = QStringLiteral("wireless.json");
    static inline const QString PhoneFileName = QStringLiteral("wifi.json");
    static inline const QString DefaultAddress = QStringLiteral("127.0.0.1");
    static inline const QString SecondAddress = QStringLiteral("127.0.1.1");
    static inline const QString DefaultName = QStringLiteral("Tandemo Demo Wi-Fi");

    // Trust answers a phone's user gives.
    static inline const QString AnswerAccept = QStringLiteral("accept");
    static inline const QString AnswerRefuse = QStringLiteral("refuse");
    static inline const QString AnswerCancel = QStringLiteral("cancel");

    // The network file of the phones folder (ZVPhoneFolder::phonesDirectory() when empty).
    static QString networkFile(const QString &phonesDir = {});
    static bool exists(const QString &phonesDir = {});
    static QVariantMap read(const QString &phonesDir = {});

    // Joins the network (made when missing), with a name when one is given.
    static bool turnOn(const QString &phonesDir, const QString &name, platform::Error *error = nullptr);
    // The computer leaves the network: no address, not reachable.
    static bool turnOff(const QString &phonesDir, platform::Error *error = nullptr);
    // The computer gets another address (a loopback one, so listeners can
    // bind it): the one given, else the other of 127.0.0.1 and 127.0.1.1.
    static bool changeAddress(const QString &phonesDir, const QString &address, platform::Error *error = nullptr);

    // Makes platform::WifiFacts answer from this folder's network file.
    static void install(const QString &phonesDir = {});
    // The default run on a computer without Wi-Fi: makes the network unless
    // the computer has a real Wi-Fi address or the file exists already.
    static bool createIfNoWifi(const QString &phonesDir = {});

    // The phone's own address, given on first use: the smallest 127.0.0.N
    // (N from 2 to 254) that no other phone of the folder holds.
    static QString addressOfPhone(const QString &phoneFolder);
    // The phone folder of the phones folder that holds the address; empty when none.
    static QString phoneFolderWithAddress(const QString &phonesDir, const QString &address);

    // The phone's user answers a trust request (accept, refuse or cancel).
    static bool writeTrustAnswer(const QString &phoneFolder, const QString &answer, platform::Error *error = nullptr);
    // The answer waiting in the phone's folder, removed as it is read; empty when none.
    static QString takeTrustAnswer(const QString &phoneFolder);

    // Whether the text is exactly a dotted IPv4 address: four decimal parts
    // of 0 to 255, no sign, space, leading zero or anything else.
    static bool isStrictIPv4(const QString &text);
};
