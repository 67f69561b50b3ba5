#pragma once
// A small simulated phone in a temporary folder with its device client, and
// the pictures the model tests put on it.

#include "support/TestSupport.h"
#include "zorviacore/ZVDeviceClient.h"
#include "zorviacore/ZVSimulatedPhone.h"
#include "zorviacore/ZVUSBDevice.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <memory>
#include <string>

#include <ostream>

// Readable texts in failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace contenttest {

// A simulated phone whose deletions take their time, as over a slow link.
class SlowDeletePhone : public ZVSimulatedPhone
{
public:
    SlowDeletePhone(const QString &folder, int millisecondsPerItem)
        : ZVSimulatedPhone(folder), m_delay(millisecondsPerItem)
    {}
    bool removeItem(const QString &path, platform::Error *error) override;

private:
    int m_delay;
};

// A simulated phone in a temporary folder with its device client; the client
// ends its work when the phone goes.
class Phone
{
public:
    struct Options
    {
        bool wifi = false;
        // Each deletion waits this long first (0: at full speed).
        int deleteDelayMs = 0;
        bool sdcard = false;
        QString serialNumber = QStringLiteral("VIEWMODEL01");
    };
    explicit Phone(bool sdcard = false, const QString &serialNumber = QStringLiteral("VIEWMODEL01"))
        : Phone(Options{false, 0, sdcard, serialNumber})
    {}
    explicit Phone(const Options &options);
    ~Phone();

    QString path() const { return m_path; }
    // Local file of a phone path below internal storage ("DCIM/Camera/a.jpg").
    QString local(const QString &relative) const;
    // The phone path of such a file ("/storage/emulated/0/DCIM/Camera/a.jpg").
    static QString phonePath(const QString &relative);
    // Writes a JPEG (with the EXIF orientation tag when not 1) and answers
    // the phone's own record of it.
    ZVFilePtr writeJpeg(const QString &relative, const QImage &image, int exifOrientation = 1) const;
    ZVFilePtr write(const QString &relative, const QByteArray &bytes) const;
    // The record the phone gives for a path.
    ZVFilePtr fileAt(const QString &relative) const;
    void setFault(const QString &name, const QVariant &value) const;

    ZVDeviceClient *client() const { return m_client.get(); }
    QString serialNumber() const { return m_serial; }

private:
    testsupport::TempDir m_dir;
    QString m_path;
    QString m_serial;
    std::shared_ptr<ZVSimulatedPhone> m_transport;
    ZVGenericDevicePtr m_device;
    std::unique_ptr<ZVDeviceClient> m_client;
};

// A test-name suffix from a description: words joined in camel case.
std::string caseName(const char *description);

// Left half one colour, right half another.
QImage halves(const QSize &size, const QColor &left, const QColor &right);
// True when the pixel is close to the colour (JPEG shifts colours a little).
bool near(QRgb pixel, const QColor &colour, int tolerance = 40);

} // namespace contenttest
