#pragma once
// The application's launch options, read from the process arguments:
// "-ll=<LEVEL>" (the first one counts; the level is the first of DEBUG,
// INFORMATION, WARNING, ERROR, CRITICAL that the upper-cased argument ends
// with, else INFORMATION), "-switch2sidebar=<URL>" (the last one counts) and
// "-s <serial>:<location>:<address>:<vendor>:<product>" (the device identity
// the USB agent passes; any other form is ignored).
//
// "--help" and "--version" ask only for a text on standard output: the
// program prints it and ends before it opens a window, takes the single-copy
// lock or writes a log.

#include <QString>
#include <QStringList>
#include <optional>

struct TDLaunchDevice
{
    QString serialNumber;
    qint64 locationId = 0;
    quint16 addressId = 0;
    quint16 vendorId = 0;
    quint16 productId = 0;
};

struct TDLaunchOptions
{
    QString logLevel = QStringLiteral("INFORMATION");
    QString startURL;
    std::optional<TDLaunchDevice> device;

    static TDLaunchOptions fromArguments(const QStringList &arguments);

    // The usage or version text the arguments ask for ("--help" or
    // "--version", the first of them counts); nothing when they ask for none.
    static std::optional<QString> informationText(const QStringList &arguments);
    static QString usageText();
    static QString versionText();
};
