/*
 * Builds a simulated phone in a temporary folder, with a device client on top, and supplies small
 * picture and naming helpers. The folder on disk is the shared state: files, faults and the SD
 * card are changed there directly, while the transport reads the same folder. A write therefore
 * ends by asking the transport for the file, so tests receive the phone's own record of it. The
 * folder must exist before the transport, and the device needs its serial number and transport
 * before the client is made.
 */
#include "app/content/ContentTestSupport.h"

#include "zorviacore/ZVMediaProbe.h"
#include "zorviacore/ZVPhoneFolder.h"
#include "zorviacore/ZVWifiDevice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QThread>
#include <cctype>

namespace contenttest {

bool SlowDeletePhone::removeItem(const QString &path, platform::Error *error)
{
    QThread::msleep(m_delay); // fixed-wait-ok: the phone itself is slow
    return ZVSimulatedPhone::removeItem(path, error);
}

Phone::Phone(const Options &options) : m_serial(options.serialNumber)
{
    m_path = m_dir.filePath(QStringLiteral("phone"));
    platform::Error error;
    ZVPhoneFolder::create(m_path, {{QStringLiteral("serialNumber"), m_serial}, {QStringLiteral("clockOffset"), 0}}, {},
                          &error);
    if (options.sdcard)
        ZVPhoneFolder(m_path).setSDCardPresent(true);
    if (options.deleteDelayMs > 0)
        m_transport = std::make_shared<SlowDeletePhone>(m_path, options.deleteDelayMs);
    else
        m_transport = std::make_shared<ZVSimulatedPhone>(m_path);
    if (options.wifi)
        m_device = ZVGenericDevicePtr(new ZVWifiDevice());
    else
        m_device = ZVGenericDevicePtr(new ZVUSBDevice(1));
    m_device->setSerialNumber(m_serial);
    m_device->setTransport(m_transport);
    m_client = std::make_unique<ZVDeviceClient>(m_device);
}

Phone::~Phone()
{
    // Running work is given up to 10 s to finish before the members are destroyed, since it may
    // still use the folder.
    m_client->cleanUpForQuit();
    ZVDeviceClient::waitForIdle(10000);
}

QString Phone::local(const QString &relative) const
{
    return ZVPhoneFolder(m_path).storagePath() + QLatin1Char('/') + relative;
}

QString Phone::phonePath(const QString &relative)
{
    return ZVPhoneFolder::InternalStoragePath + QLatin1Char('/') + relative;
}

ZVFilePtr Phone::writeJpeg(const QString &relative, const QImage &image, int exifOrientation) const
{
    const QString file = local(relative);
    // QImage::save does not create missing folders.
    QDir().mkpath(QFileInfo(file).absolutePath());
    image.save(file, "JPEG", 95);
    // Orientation 1 means upright, the same as having no tag, so nothing is written for it.
    if (exifOrientation != 1)
        ZVMediaProbe::writeExif(file, {{QStringLiteral("Exif.Image.Orientation"), QString::number(exifOrientation)}});
    return fileAt(relative);
}

ZVFilePtr Phone::write(const QString &relative, const QByteArray &bytes) const
{
    const QString file = local(relative);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    if (out.open(QIODevice::WriteOnly))
        out.write(bytes);
    out.close();
    return fileAt(relative);
}

ZVFilePtr Phone::fileAt(const QString &relative) const
{
    platform::Error error;
    return m_transport->fileAtPath(phonePath(relative), &error);
}

void Phone::setFault(const QString &name, const QVariant &value) const
{
    ZVPhoneFolder(m_path).setFault(name, value);
}

// Characters other than letters and digits are dropped and capitalise what follows, because test
// names allow no spaces or punctuation: "a 3-way split" becomes "A3WaySplit".
std::string caseName(const char *description)
{
    std::string name;
    bool upper = true;
    for (const char *c = description; *c; ++c) {
        // The cast matters: passing a negative char to isalnum is undefined.
        if (std::isalnum(static_cast<unsigned char>(*c))) {
            name += upper ? char(std::toupper(static_cast<unsigned char>(*c))) : *c;
            upper = false;
        } else {
            upper = true;
        }
    }
    return name;
}

QImage halves(const QSize &size, const QColor &left, const QColor &right)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, size.width() / 2, size.height()), left);
    // The right half takes the odd column: a width of 5 is split into 2 and 3.
    painter.fillRect(QRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height()), right);
    painter.end();
    return image;
}

// Each colour channel is compared on its own, limit included; alpha is ignored.
bool near(QRgb pixel, const QColor &colour, int tolerance)
{
    return std::abs(qRed(pixel) - colour.red()) <= tolerance && std::abs(qGreen(pixel) - colour.green()) <= tolerance &&
           std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

} // namespace contenttest
