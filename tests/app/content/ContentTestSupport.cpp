#include "app/content/ContentTestSupport.h"

#include "zorviacore/ZVMediaProbe.h"
#include "zorviacore/ZVPhoneFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <cctype>

namespace contenttest {

ZVFilePtr Phone::writeJpeg(const QString &relative, const QImage &image, int exifOrientation) const
{
    const QString file = local(relative);
    QDir().mkpath(QFileInfo(file).absolutePath());
    image.save(file, "JPEG", 95);
    if (exifOrientation != 1)
        ZVMediaProbe::writeExif(file, {{QStringLiteral("Exif.Image.Orientation"), QString::number(exifOrientation)}});
    return fileAt(relative);
}

std::string caseName(const char *description)
{
    std::string name;
    bool upper = true;
    for (const char *c = description; *c; ++c) {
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
    painter.fillRect(QRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height()), right);
    painter.end();
    return image;
}

bool near(QRgb pixel, const QColor &colour, int tolerance)
{
    return std::abs(qRed(pixel) - colour.red()) <= tolerance && std::abs(qGreen(pixel) - colour.green()) <= tolerance &&
           std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

} // namespace contenttest
