#pragma once
// The system-profile reader: what the usage log says about the machine. The
// facts come from the kernel's /proc and /sys files and QSysInfo; nothing
// here talks to the network. discover() is what the first line of every day
// file carries; osversion() and machinemodel() go into every event record.
// Class operations only; any thread.

#include <QString>
#include <QVariantList>
#include <optional>

class SystemProfile
{
public:
    // One record per machine property, in this order: "MACHINE_MODEL",
    // "RAM_SIZE", "CPU_TYPE", "CPU_SPEED", "CPU_COUNT", "CPU_64BIT",
    // "OS_VERSION", "LANGUAGE". Each record holds "key", "visibleKey",
    // "value" and "visibleValue", every one a text (empty when unknown).
    static QVariantList discover();

    // The operating system's version, e.g. "12 (linux 6.1.0-18-amd64)",
    // without a leading "Version ".
    static QString osversion();

    // The hardware's model name (DMI product name, or the device-tree model on
    // boards without DMI); none when the machine does not say.
    static std::optional<QString> machinemodel();

    // Folder that stands for "/" when reading /proc and /sys; tests point it at
    // a fake tree. An empty text restores the real root.
    static void setRootDirectory(const QString &root);
    static QString rootDirectory();
};
