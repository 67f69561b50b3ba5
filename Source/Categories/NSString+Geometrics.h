#pragma once
// Plain-text forms of the attributed-text measurements: the text with the
// given attributes (or one font) measured at a width. The width-for-height
// forms answer the text's natural one-line width, rounded up.

#include <QFont>
#include <QSizeF>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace NSStringGeometrics {

QSizeF sizeForWidthHeightAttributes(const QString &text, float width, float height, const QVariantMap &attributes);
float heightForWidthAttributes(const QString &text, float width, const QVariantMap &attributes);
float widthForHeightAttributes(const QString &text, float height, const QVariantMap &attributes);
// Without a font: one ERROR line and the zero size.
QSizeF sizeForWidthHeightFont(const QString &text, float width, float height, const std::optional<QFont> &font);
float heightForWidthFont(const QString &text, float width, const std::optional<QFont> &font);
float widthForHeightFont(const QString &text, float height, const std::optional<QFont> &font);

} // namespace NSStringGeometrics
