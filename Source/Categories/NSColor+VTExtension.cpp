#include "Categories/NSColor+VTExtension.h"

#include <QHash>
#include <QMutex>
#include <algorithm>
#include <cmath>

namespace NSColorVTExtension {

InvalidHexException::InvalidHexException() : std::invalid_argument(reasonText().toStdString()) {}

namespace {

QMutex &cacheMutex()
{
    static QMutex mutex;
    return mutex;
}

QHash<QString, QColor> &cachedColor()
{
    static QHash<QString, QColor> cache;
    return cache;
}

int hexDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Leading hexadecimal digits of a group, white space before them skipped;
// a group without a leading digit reads as 0.
int readGroup(const QString &group)
{
    int i = 0;
    while (i < group.size() && group.at(i).isSpace())
        ++i;
    int value = 0;
    for (; i < group.size(); ++i) {
        const int d = hexDigit(group.at(i));
        if (d < 0)
            break;
        value = value * 16 + d;
    }
    return value;
}

// The colour's hue, saturation, brightness and alpha.
void hsv(const QColor &color, float &h, float &s, float &v, float &a)
{
    const QColor c = color.toHsv();
    c.getHsvF(&h, &s, &v, &a);
}

QColor fromHsv(float h, float s, float v, float a)
{
    // Qt's HSV model only holds 0..1; out-of-range values are pinned to the
    // nearest valid one (black for a brightness below zero).
    auto clamp = [](float x) { return std::clamp(x, 0.0f, 1.0f); };
    return QColor::fromHsvF(h < 0 ? -1.0f : clamp(h), clamp(s), clamp(v), clamp(a));
}

} // namespace

QColor colorWithHex(const QString &hex)
{
    {
        QMutexLocker lock(&cacheMutex());
        const auto it = cachedColor().constFind(hex);
        if (it != cachedColor().constEnd())
            return it.value();
    }
    QString working = hex;
    if (working.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        working.remove(0, 2);
    working.remove(QLatin1Char('#'));
    const qsizetype n = working.size();
    if (n != 3 && n != 6)
        throw InvalidHexException();

    // The walk over the characters stops at a NUL; groups beyond it are missing.
    QString walked = working;
    const qsizetype nul = walked.indexOf(QChar(0));
    if (nul >= 0)
        walked.truncate(nul);
    QString groups[3];
    for (int g = 0; g < 3; ++g) {
        if (n == 6)
            groups[g] = walked.mid(g * 2, 2);
        else if (g < walked.size())
            groups[g] = QString(2, walked.at(g));
    }
    const float red = float(readGroup(groups[0])) / 255.0f;
    const float green = float(readGroup(groups[1])) / 255.0f;
    const float blue = float(readGroup(groups[2])) / 255.0f;
    const QColor color = QColor::fromRgbF(red, green, blue, 1.0f);

    QMutexLocker lock(&cacheMutex());
    auto &cache = cachedColor();
    // Entries are only ever added: a text keeps its first colour for good.
    if (!cache.contains(working))
        cache.insert(working, color);
    if (working != hex && !cache.contains(hex))
        cache.insert(hex, color);
    return cache.value(hex);
}

QColor colorWithHexWithAlphaComponent(const QString &hex, qreal alpha)
{
    QColor color = colorWithHex(hex);
    color.setAlphaF(float(alpha));
    return color;
}

bool isHexColorCached(const QString &text)
{
    QMutexLocker lock(&cacheMutex());
    return cachedColor().contains(text);
}

QColor colorWithRedGreenBlueAlpha(qreal red, qreal green, qreal blue, qreal alpha)
{
    return QColor::fromRgbF(float(red), float(green), float(blue), float(alpha));
}

QColor colorWithWhiteAlpha(qreal white, qreal alpha)
{
    return colorWithRedGreenBlueAlpha(white, white, white, alpha);
}

QColor blackColorWithAlpha(qreal alpha)
{
    return colorWithRedGreenBlueAlpha(0, 0, 0, alpha);
}

QString hexColor(const QColor &color)
{
    float r = 0, g = 0, b = 0;
    if (color.isValid()) {
        const QColor rgb = color.spec() == QColor::ExtendedRgb ? color : color.toRgb();
        rgb.getRgbF(&r, &g, &b);
    }
    // Qt keeps components in 16 bits; the small bias keeps an exact n/255
    // from truncating to n − 1 while 0.5 still gives 127.
    auto part = [](float v) { return int(std::trunc(double(v) * 255.0 + 1e-4)); };
    return QStringLiteral("#%1%2%3")
        .arg(part(r), 2, 16, QLatin1Char('0'))
        .arg(part(g), 2, 16, QLatin1Char('0'))
        .arg(part(b), 2, 16, QLatin1Char('0'))
        .toUpper();
}

bool colorIsDarkThan(const QColor &color, qreal threshold)
{
    float h, s, v, a;
    hsv(color, h, s, v, a);
    return threshold > qreal(v);
}

QColor darkenBy(const QColor &color, qreal amount)
{
    return saturateByDarkenBy(color, 0, amount);
}

QColor saturateBy(const QColor &color, qreal amount)
{
    return saturateByDarkenBy(color, amount, 0);
}

QColor saturateByDarkenBy(const QColor &color, qreal saturation, qreal brightness)
{
    float h, s, v, a;
    hsv(color, h, s, v, a);
    return fromHsv(h, s - float(saturation), v - float(brightness), a);
}

QColor invert(const QColor &color)
{
    float r, g, b, a;
    color.toRgb().getRgbF(&r, &g, &b, &a);
    return QColor::fromRgbF(1.0f - r, 1.0f - g, 1.0f - b, a);
}

} // namespace NSColorVTExtension
