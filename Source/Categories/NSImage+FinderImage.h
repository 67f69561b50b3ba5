#pragma once
// The pictures that stand for files and folders in lists, grids and panels.
// A type's own resource picture comes first; other types get the generic
// page "icon_other" with the type printed on it (made once per type and kept
// for the life of the process); without that page, the desktop's icon for
// the type's MIME type; last, "finderFileIcon".
//
// Resource pictures live in the resources folder under images/ (PNG or SVG)
// and are loaded once. Images handed out are shared values: a caller that
// draws into its copy gets its own pixels and never changes the cached one.
// Use from the main thread.

#include <QColor>
#include <QImage>
#include <QSizeF>
#include <QString>

namespace NSImageFinderImage {

// A resource picture by name ("icon_folder" …), null when there is none.
QImage imageNamed(const QString &name);

// Lower case, white space and line breaks trimmed.
QString normalizedFileType(const QString &fileType);

QImage iconForFileType(const QString &fileType);
// The desktop's icon for the type, or "finderFileIcon".
QImage finderIconForFileType(const QString &fileType);
QImage finderIconForSmallFolder();
QImage finderIconForLargeFolder();
QImage swatchWithColorSize(const QColor &color, const QSizeF &size);

// Whether a labelled icon was generated for the (normalised) type.
bool isGeneratedIconCached(const QString &fileType);

} // namespace NSImageFinderImage
