#pragma once
// The content tests' view of the shared simulated phone, and the pictures
// the model tests put on it.

#include "support/SimulatedPhone.h"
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

// A simulated phone in a temporary folder (the shared builder) with its
// device client, written to the content tests' way: each write answers the
// phone's own record of the file.
class Phone : public testsupport::SimulatedPhone
{
public:
    struct Options
    {
        bool wifi = false;
        // Each deletion waits until the test allows it.
        bool holdDeletions = false;
        bool sdcard = false;
        QString serialNumber = QStringLiteral("VIEWMODEL01");
    };
    explicit Phone(bool sdcard = false, const QString &serialNumber = QStringLiteral("VIEWMODEL01"))
        : Phone(Options{false, false, sdcard, serialNumber})
    {}
    explicit Phone(const Options &options)
        : SimulatedPhone(
              SimulatedPhone::Options{options.serialNumber, {}, options.sdcard, options.wifi, options.holdDeletions})
    {}

    // Writes a JPEG (with the EXIF orientation tag when not 1) and answers
    // the phone's own record of it.
    ZVFilePtr writeJpeg(const QString &relative, const QImage &image, int exifOrientation = 1) const;
    ZVFilePtr write(const QString &relative, const QByteArray &bytes) const
    {
        writeFile(relative, bytes);
        return fileAt(relative);
    }
};

// A test-name suffix from a description: words joined in camel case.
std::string caseName(const char *description);

// Left half one colour, right half another.
QImage halves(const QSize &size, const QColor &left, const QColor &right);
// True when the pixel is close to the colour (JPEG shifts colours a little).
bool near(QRgb pixel, const QColor &colour, int tolerance = 40);

} // namespace contenttest
