#pragma once
// Colour construction and derivation shared by every control and page:
// hexadecimal colour texts (parsed once per text and kept for the life of the
// process), the reverse conversion, and the derived colours (darker, paler,
// inverted). Qt has one RGB model; "device" and "calibrated" colours are both
// plain RGB colours here. Results are never clamped by these helpers: an RGB
// colour with components outside 0..1 becomes an extended-RGB colour.
//
// The hex cache is guarded, so colours may be made on any thread.

#include <QColor>
#include <QString>
#include <stdexcept>

namespace NSColorVTExtension {

// Raised for a hexadecimal colour text that does not have three or six
// characters once "0x" and every "#" are removed. A programming error.
class InvalidHexException : public std::invalid_argument
{
public:
    InvalidHexException();
    static QString name() { return QStringLiteral("InvalidHexException"); }
    static QString reasonText() { return QStringLiteral("Hex color not three or six characters excluding hash"); }
};

// "#abc", "abc", "0xABC", "#aabbcc" … → opaque colour; throws InvalidHexException.
QColor colorWithHex(const QString &hex);
QColor colorWithHexWithAlphaComponent(const QString &hex, qreal alpha);
// Whether the text is in the hex cache (exact text).
bool isHexColorCached(const QString &text);

QColor colorWithRedGreenBlueAlpha(qreal red, qreal green, qreal blue, qreal alpha);
// An RGB colour (white, white, white, alpha), never a grey-space one.
QColor colorWithWhiteAlpha(qreal white, qreal alpha);
QColor blackColorWithAlpha(qreal alpha);

// "#RRGGBB", upper case, components truncated toward zero; alpha not written.
QString hexColor(const QColor &color);
// True when the threshold is strictly greater than the colour's brightness.
bool colorIsDarkThan(const QColor &color, qreal threshold);
// Same hue, saturation and alpha; brightness lowered by the amount.
QColor darkenBy(const QColor &color, qreal amount);
// Saturation lowered by the amount (a positive amount makes the colour paler).
QColor saturateBy(const QColor &color, qreal amount);
QColor saturateByDarkenBy(const QColor &color, qreal saturation, qreal brightness);
// (1 − r, 1 − g, 1 − b), alpha kept.
QColor invert(const QColor &color);

} // namespace NSColorVTExtension
