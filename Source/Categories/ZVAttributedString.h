#pragma once
// Text with attributes over ranges of it (font, colour, paragraph style,
// link, underline, shadow), the form in which styled text is measured and
// drawn. Attribute names are the texts below; values are QVariants holding
// QFont, QColor, ZVParagraphStyle, QUrl, int or ZVShadow. A plain value.

#include "Categories/ZVParagraphStyle.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QTextLayout>
#include <QVariantMap>

inline const QString NSFontAttributeName = QStringLiteral("NSFont");
inline const QString NSForegroundColorAttributeName = QStringLiteral("NSColor");
inline const QString NSParagraphStyleAttributeName = QStringLiteral("NSParagraphStyle");
inline const QString NSLinkAttributeName = QStringLiteral("NSLink");
inline const QString NSUnderlineStyleAttributeName = QStringLiteral("NSUnderline");
inline const QString NSShadowAttributeName = QStringLiteral("NSShadow");
// A size entry of a font description; text drawing does not read it.
inline const QString NSFontSizeAttribute = QStringLiteral("NSFontSizeAttribute");

class ZVAttributedString
{
public:
    struct Run
    {
        qsizetype start = 0;
        qsizetype length = 0;
        QVariantMap attributes;
    };

    ZVAttributedString() = default;
    explicit ZVAttributedString(const QString &string, const QVariantMap &attributes = {});

    QString string() const { return m_string; }
    qsizetype length() const { return m_string.size(); }
    bool isEmpty() const { return m_string.isEmpty(); }

    // Sets one attribute over a range (clipped to the text).
    void addAttributeValueRange(const QString &name, const QVariant &value, qsizetype start, qsizetype length);
    void addAttributesRange(const QVariantMap &attributes, qsizetype start, qsizetype length);
    QVariantMap attributesAtIndex(qsizetype index) const;
    // Consecutive ranges of equal attributes covering the whole text.
    QList<Run> runs() const;

    // Text drawn without a font attribute uses Helvetica at 12 pixels.
    static QFont defaultFont();
    QFont fontAtIndex(qsizetype index) const;
    // The paragraph style of the first character (the default style when none).
    ZVParagraphStyle paragraphStyle() const;
    // Character formats for a QTextLayout of the text.
    QList<QTextLayout::FormatRange> formats() const;

    bool operator==(const ZVAttributedString &) const = default;

private:
    struct Span
    {
        qsizetype start;
        qsizetype length;
        QString name;
        QVariant value;
        bool operator==(const Span &) const = default;
    };
    QString m_string;
    QList<Span> m_spans; // later spans win
};
