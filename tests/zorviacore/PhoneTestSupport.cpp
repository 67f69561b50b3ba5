#include "PhoneTestSupport.h"

#include "platform/Dispatch.h"
#include "zorviacore/ZVDemoPhone.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

namespace zvtest {

TestPhone::TestPhone(const QVariantMap &identity, bool sdcard)
{
    m_path = m_dir.filePath(QStringLiteral("phone"));
    QVariantMap full{{QStringLiteral("serialNumber"), QStringLiteral("TESTSERIAL1")},
                     {QStringLiteral("clockOffset"), 0}};
    for (auto it = identity.begin(); it != identity.end(); ++it)
        full.insert(it.key(), it.value());
    platform::Error error;
    ZVPhoneFolder::create(m_path, full, {}, &error);
    if (sdcard)
        ZVPhoneFolder(m_path).setSDCardPresent(true);
    m_transport = std::make_shared<ZVSimulatedPhone>(m_path);
    m_device = ZVUSBDevicePtr::create(1);
    m_device->setSerialNumber(full.value(QStringLiteral("serialNumber")).toString());
    m_device->setTransport(m_transport);
    m_client = std::make_unique<ZVDeviceClient>(m_device);
}

QString TestPhone::local(const QString &relative) const
{
    return ZVPhoneFolder(m_path).storagePath() + QLatin1Char('/') + relative;
}

QString TestPhone::sdLocal(const QString &relative) const
{
    return ZVPhoneFolder(m_path).sdcardPath() + QLatin1Char('/') + relative;
}

QString TestPhone::phonePath(const QString &relative)
{
    return ZVPhoneFolder::InternalStoragePath + QLatin1Char('/') + relative;
}

QString TestPhone::write(const QString &relative, const QByteArray &bytes) const
{
    const QString path = local(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

QString TestPhone::writePhoto(const QString &relative, const QSize &size, const QDateTime &taken) const
{
    const QString path = local(relative);
    ZVDemoPhone::writePhoto(path, size, taken, QColor(0x336699));
    return path;
}

void Recorder::note(const QString &event)
{
    QMutexLocker lock(&m_mutex);
    m_events << event;
    m_onMain << platform::Dispatch::isMainThread();
}

QStringList Recorder::events() const
{
    QMutexLocker lock(&m_mutex);
    return m_events;
}

int Recorder::count(const QString &event) const
{
    QMutexLocker lock(&m_mutex);
    return int(m_events.count(event));
}

bool Recorder::allOnMain(const QString &event) const
{
    return everyOn(event, true);
}

bool Recorder::noneOnMain(const QString &event) const
{
    return everyOn(event, false);
}

bool Recorder::everyOn(const QString &event, bool mainThread) const
{
    QMutexLocker lock(&m_mutex);
    bool any = false;
    for (int i = 0; i < m_events.size(); ++i) {
        if (m_events.at(i) != event)
            continue;
        any = true;
        if (m_onMain.at(i) != mainThread)
            return false;
    }
    return any;
}

QStringList filesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

} // namespace zvtest
