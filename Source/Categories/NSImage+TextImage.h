#pragma once
// A short text rendered into a small JPEG file (the album mark file, for
// example). JPEG has no transparency, so the text is drawn on opaque white.

#include <QString>

namespace NSImageTextImage {

// Black text in the system font at width × 0.25 pixels, centred, lines at
// least height × 0.25 apart, from the top; compressed under 1 KB when asked.
// False when the file cannot be written.
bool generateImageWithTextWidthHeightCompressAtPath(const QString &text, qreal width, qreal height, bool compress,
                                                    const QString &path);

} // namespace NSImageTextImage
