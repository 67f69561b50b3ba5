/*
 * Collects a description of the machine as a list of records, each with a key, a value and their
 * readable forms. discover() gathers the facts through small readers of /proc and /sys, with Qt's
 * own knowledge as the fallback for some of them. Paths are resolved below a replaceable root,
 * which is the only shared state and is guarded by a mutex. Nothing is cached, so each call reads
 * the system again.
 */
#include "UsageStatistics/SystemProfile.h"

#include <QFile>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSysInfo>
#include <QThread>
#include <QVariantMap>

namespace {

QMutex rootMutex;
QString rootOverride;

QByteArray readSystemFile(const QString &absolutePath)
{
    // The root is put straight before the path, so the path must begin with a slash. An empty root
    // leaves the real system path.
    QFile file(SystemProfile::rootDirectory() + absolutePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Files under /proc report a size of 0, so read until the end.
    return file.readAll();
}

// A file that is missing, unreadable or empty gives an empty text, which callers take as the sign
// to try their next source.
QString firstLineOf(const QString &absolutePath)
{
    // Device-tree strings end in a zero byte.
    QByteArray bytes = readSystemFile(absolutePath);
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return QString::fromUtf8(bytes).section(QLatin1Char('\n'), 0, 0).trimmed();
}

// The values of one field of /proc/cpuinfo, one per processor entry.
QStringList cpuinfoValues(const QString &field)
{
    QStringList values;
    const QString text = QString::fromUtf8(readSystemFile(QStringLiteral("/proc/cpuinfo")));
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        // The name must match whole and in case, so "Model" and "model name" are different fields.
        // The tabs before the colon are trimmed: "cpu MHz\t\t: 2400.000" gives "2400.000". The
        // first colon splits the line, so a value may contain more of them.
        if (colon > 0 && line.left(colon).trimmed() == field)
            values.append(line.mid(colon + 1).trimmed());
    }
    return values;
}

QString ramMegabytes()
{
    const QString text = QString::fromUtf8(readSystemFile(QStringLiteral("/proc/meminfo")));
    // The multiline option lets the anchor match at the start of any line, not only at the start
    // of the text.
    static const QRegularExpression total(QStringLiteral("^MemTotal:\\s*(\\d+)\\s*kB"),
                                          QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = total.match(text);
    if (!match.hasMatch())
        return {};
    // Whole megabytes, rounded down: 16318412 kB gives 15935.
    return QString::number(match.captured(1).toULongLong() / 1024);
}

QString cpuType()
{
    // The field that names the processor differs between architectures, so the names are tried in
    // this order, and an empty first value also moves on to the next one.
    for (const QString &field : {QStringLiteral("model name"), QStringLiteral("Model"), QStringLiteral("cpu model"),
                                 QStringLiteral("Processor")}) {
        const QStringList values = cpuinfoValues(field);
        if (!values.isEmpty() && !values.first().isEmpty())
            return values.first();
    }
    return QSysInfo::currentCpuArchitecture();
}

QString cpuMegahertz()
{
    const QString maxFreq = firstLineOf(QStringLiteral("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq"));
    // The kernel gives this frequency in kHz, so 3600000 becomes 3600. It is the processor's
    // maximum, whereas the cpuinfo value used as the fallback is a current reading.
    if (!maxFreq.isEmpty())
        return QString::number(maxFreq.toULongLong() / 1000);
    const QStringList values = cpuinfoValues(QStringLiteral("cpu MHz"));
    if (values.isEmpty())
        return {};
    return QString::number(qRound64(values.first().toDouble()));
}

QString cpuCount()
{
    // "0-7" or "0,2-5": the processors the kernel brought online.
    const QString online = firstLineOf(QStringLiteral("/sys/devices/system/cpu/online"));
    if (!online.isEmpty()) {
        qint64 count = 0;
        for (const QString &range : online.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QStringList ends = range.split(QLatin1Char('-'));
            // Both ends of a range belong to it: "0,2-5" counts 1 for the single processor and 5 -
            // 2 + 1 = 4 for the range, 5 in all.
            count += ends.size() == 2 ? ends[1].toLongLong() - ends[0].toLongLong() + 1 : 1;
        }
        if (count > 0)
            return QString::number(count);
    }
    const qsizetype listed = cpuinfoValues(QStringLiteral("processor")).size();
    return QString::number(listed > 0 ? listed : QThread::idealThreadCount());
}

bool cpuIs64Bit()
{
    const QStringList flags = cpuinfoValues(QStringLiteral("flags"));
    // The flags are split into words because a plain text search for "lm" would also hit
    // "lahf_lm". Without a flags line, the word size of this build decides.
    if (!flags.isEmpty())
        return flags.first().split(QLatin1Char(' ')).contains(QStringLiteral("lm"));
    return QSysInfo::WordSize == 64;
}

QVariantMap record(const QString &key, const QString &visibleKey, const QString &value, const QString &visibleValue)
{
    return {{QStringLiteral("key"), key},
            {QStringLiteral("visibleKey"), visibleKey},
            {QStringLiteral("value"), value},
            {QStringLiteral("visibleValue"), visibleValue}};
}

QString withUnit(const QString &value, const QString &unit)
{
    // An unknown value stays empty and does not turn into a lone unit such as " MB".
    return value.isEmpty() ? value : value + QLatin1Char(' ') + unit;
}

} // namespace

void SystemProfile::setRootDirectory(const QString &root)
{
    const QMutexLocker locker(&rootMutex);
    rootOverride = root;
}

QString SystemProfile::rootDirectory()
{
    const QMutexLocker locker(&rootMutex);
    return rootOverride;
}

QVariantList SystemProfile::discover()
{
    const QString model = machinemodel().value_or(QString());
    const QString ram = ramMegabytes();
    const QString type = cpuType();
    const QString speed = cpuMegahertz();
    const QString count = cpuCount();
    const bool is64 = cpuIs64Bit();
    const QString os = osversion();
    const QStringList languages = QLocale::system().uiLanguages();
    // The first entry is the most preferred language; the locale's name stands in when the list is
    // empty.
    const QString language = languages.isEmpty() ? QLocale::system().name() : languages.first();
    return {
        record(QStringLiteral("MACHINE_MODEL"), QStringLiteral("Computer Model"), model, model),
        record(QStringLiteral("RAM_SIZE"), QStringLiteral("Memory (MB)"), ram, withUnit(ram, QStringLiteral("MB"))),
        record(QStringLiteral("CPU_TYPE"), QStringLiteral("CPU Type"), type, type),
        record(QStringLiteral("CPU_SPEED"), QStringLiteral("CPU Speed (MHz)"), speed,
               withUnit(speed, QStringLiteral("MHz"))),
        record(QStringLiteral("CPU_COUNT"), QStringLiteral("Number of CPUs"), count, count),
        record(QStringLiteral("CPU_64BIT"), QStringLiteral("CPU is 64-Bit"),
               is64 ? QStringLiteral("1") : QStringLiteral("0"), is64 ? QStringLiteral("Yes") : QStringLiteral("No")),
        record(QStringLiteral("OS_VERSION"), QStringLiteral("OS Version"), os, os),
        record(QStringLiteral("LANGUAGE"), QStringLiteral("Preferred Language"), language, language),
    };
}

QString SystemProfile::osversion()
{
    QString version = QSysInfo::productVersion();
    // Qt answers "unknown" when it cannot tell the product version; the kernel text then stands
    // alone. Otherwise the two are joined, as in "22.04 (linux 5.15.0)".
    if (version == QLatin1String("unknown"))
        version.clear();
    const QString kernel = QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion();
    version = version.isEmpty() ? kernel : version + QStringLiteral(" (") + kernel + QLatin1Char(')');
    if (version.startsWith(QLatin1String("Version ")))
        version.remove(0, 8);
    return version;
}

std::optional<QString> SystemProfile::machinemodel()
{
    // The first path is filled from the firmware tables of PCs, the second on device-tree boards.
    // The first one with text wins, and none at all gives no model, which discover() records as an
    // empty value.
    for (const QString &path :
         {QStringLiteral("/sys/class/dmi/id/product_name"), QStringLiteral("/proc/device-tree/model")}) {
        const QString model = firstLineOf(path);
        if (!model.isEmpty())
            return model;
    }
    return std::nullopt;
}
