#include "Views/ZVListStyle.h"

#include "platform/AppInfo.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <algorithm>

namespace ZVListStyle {

namespace {

QColor rgb(int r, int g, int b)
{
    return QColor(r, g, b);
}

QColor white(int level)
{
    return QColor(level, level, level);
}

QFont systemFont(int pixelSize)
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(pixelSize);
    return font;
}

QFont helvetica(int pixelSize)
{
    QFont font(QStringLiteral("Helvetica"));
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace

QColor TDControlTextColor()
{
    return rgb(91, 92, 98);
}

QColor TDAlbumSpeakerNormalColor()
{
    return rgb(131, 132, 135);
}

QColor TDBackgroundLightGrayColor()
{
    return white(250);
}

QColor TDIntroTextLighterGrayColor()
{
    return QColor(0, 0, 0, qRound(0.22 * 255));
}

QColor TDMasterSidebarBgColor()
{
    return colorWithHex(QStringLiteral("fafafa"));
}

QColor TDMasterBottombarLineColor()
{
    return colorWithHex(QStringLiteral("e0e0e0"));
}

QColor TDTableGridColor()
{
    return white(239);
}

QColor TDTableHeaderBgColor()
{
    return white(252);
}

QColor TDTableHeaderBorderColor()
{
    return white(221);
}

QColor TDHighlightBlueBgColor()
{
    return rgb(84, 133, 244);
}

QColor TDNonKeyHighlightBlueBgColor()
{
    return white(146);
}

QColor TDBlueButtonBorderColor()
{
    return QColor::fromHsvF(221.0 / 360.0, 0.69, 0.84);
}

QColor alternatingRowColor(int row)
{
    return row % 2 == 0 ? white(255) : white(247);
}

QColor colorWithHex(const QString &hex)
{
    QString digits = hex;
    if (digits.startsWith(QLatin1Char('#')))
        digits.remove(0, 1);
    else if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        digits.remove(0, 2);
    if (digits.size() == 3)
        digits = QString(digits[0]) + digits[0] + digits[1] + digits[1] + digits[2] + digits[2];
    bool ok = false;
    const uint value = digits.toUInt(&ok, 16);
    if (!ok || digits.size() != 6)
        return QColor(Qt::black);
    return QColor((value >> 16) & 0xff, (value >> 8) & 0xff, value & 0xff);
}

QColor darkenBy(const QColor &color, double amount)
{
    float h = 0, s = 0, v = 0, a = 0;
    color.toHsv().getHsvF(&h, &s, &v, &a);
    const double brightness = std::clamp(double(v) - amount, 0.0, 1.0);
    return QColor::fromHsvF(h < 0 ? 0 : h, s, float(brightness), a);
}

QFont zorviaControlFont()
{
    return systemFont(13);
}

QFont zorviaHeaderCellFont()
{
    return systemFont(13);
}

QFont zorviaSmallControlFont()
{
    return systemFont(11);
}

QFont zorviaNormalFont()
{
    return helvetica(13);
}

QFont zorviaNormalMinusFont()
{
    return helvetica(12);
}

QFont zorviaSmallDataFont()
{
    return helvetica(11);
}

QPixmap namedImage(const QString &name)
{
    static QHash<QString, QPixmap> cache;
    const auto found = cache.constFind(name);
    if (found != cache.constEnd())
        return *found;
    QPixmap pixmap;
    for (const char *suffix : {".png", ".svg"}) {
        const QString path = platform::AppInfo::resourcePath(QStringLiteral("images/") + name + QLatin1String(suffix));
        if (QFileInfo::exists(path) && pixmap.load(path))
            break;
    }
    cache.insert(name, pixmap);
    return pixmap;
}

} // namespace ZVListStyle

#include <QPainter>

namespace ZVListStyle {

QPixmap tintedImage(const QPixmap &source, const QColor &color, const QSizeF &size)
{
    QPixmap result(size.toSize());
    result.fill(color);
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawPixmap(QRectF(QPointF(0, 0), size), source, QRectF(source.rect()));
    return result;
}

} // namespace ZVListStyle
