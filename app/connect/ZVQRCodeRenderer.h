#pragma once
// Turns a QR module matrix into a coloured square image of an exact pixel
// size. Modules are whole pixels: the size's remainder becomes a transparent
// margin split between the two sides, so the code is never smoothed and reads
// cleanly from a screen or a screenshot. The matrix comes from libqrencode;
// the renderer adds no quiet zone of its own. Any thread.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

// A square matrix of QR modules, row by row from the top.
class ZVQRCodeMatrix
{
public:
    enum class Level { L, M, Q, H };

    // The smallest version holding the text's UTF-8 bytes at the level;
    // nothing when the text does not fit any version.
    static std::optional<ZVQRCodeMatrix> encode(const QString &text, Level level);
    // Rows of '1' (dark) and other characters (light); every row must be as
    // long as the number of rows.
    static ZVQRCodeMatrix fromRows(const QList<QByteArray> &rows);

    int moduleCount() const { return m_count; }
    bool isDark(int x, int y) const { return m_modules.at(y * m_count + x) != 0; }

private:
    int m_count = 0;
    QByteArray m_modules;
};

class ZVQRCodeRenderer
{
public:
    // Colours are 32-bit values whose bytes in memory are red, green, blue,
    // alpha (alpha not premultiplied): 0xFF000000 is opaque black on this
    // little-endian host.
    static QImage renderDataMatrixImageDimensionWithBgColorWithCodeColorWithIcon(const ZVQRCodeMatrix &matrix,
                                                                                 int dimension, quint32 bgColor,
                                                                                 quint32 codeColor, const QImage &icon);
    static QImage renderDataMatrixImageDimensionWithBgColorWithCodeColor(const ZVQRCodeMatrix &matrix, int dimension,
                                                                         quint32 bgColor, quint32 codeColor);
};
