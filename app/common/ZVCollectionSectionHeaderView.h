#pragma once
// The drawn title strip of a grid section (date sections of the photo and
// video pages, the notice above the photo recycle bin): a nearly opaque white
// band with the title placed left, right or centred and an optional one-point
// divider along its bottom edge. It takes no events; whoever changes a
// setting asks for the redraw.

#include "Views/IBCollectionView/IBCollectionSectionHeaderView.h"

#include <QRectF>
#include <QString>
#include <QVariantMap>
#include <optional>

class ZVCollectionSectionHeaderView : public IBCollectionSectionHeaderView
{
    Q_OBJECT
public:
    // Title placements; any other value places the title as Left does.
    enum Alignment : quint64 { Left = 0, Right = 1, Centered = 2 };
    // Distance of a left or right title from its edge.
    static constexpr qreal kTitleInset = 22;

    explicit ZVCollectionSectionHeaderView(QWidget *parent = nullptr);

    QString sectionTitle() const { return m_sectionTitle; }
    void setSectionTitle(const QString &title) { m_sectionTitle = title; }
    quint64 alignment() const { return m_alignment; }
    void setAlignment(quint64 alignment) { m_alignment = alignment; }
    // The attributes set, or a default made once: bold 11 px Helvetica in a
    // dark grey, left-aligned, truncated in the middle.
    QVariantMap titleAttribute() const;
    void setTitleAttribute(const QVariantMap &attributes) { m_titleAttribute = attributes; }
    bool bottomDivideHidden() const { return m_bottomDivideHidden; }
    void setBottomDivideHidden(bool hidden) { m_bottomDivideHidden = hidden; }

    // Where the title is drawn, in widget coordinates, at its own measured
    // size (a title wider than the strip is clipped, never shortened).
    QRectF titleRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_sectionTitle;
    quint64 m_alignment = Left;
    std::optional<QVariantMap> m_titleAttribute;
    mutable std::optional<QVariantMap> m_defaultTitleAttribute;
    bool m_bottomDivideHidden = false;
};
