#pragma once
// A grid section with a drawn title header (ZVCollectionSectionHeaderView),
// made by the sectioned photo and video pages under the reuse identifier
// kReuseIdentifier. The section keeps the title settings and hands them to
// its header: all four when the header is made (the first time the section
// is put into a view), then title, alignment and attributes with each new
// title. The divider flag reaches only a header made after it was set.
// Reused sections keep their header and last settings, so their user sets
// them again each time. The section itself draws nothing and takes no events
// of its own.

#include "Views/IBCollectionView/IBCollectionSectionView.h"

#include <QString>
#include <QVariantMap>
#include <optional>

class ZVCollectionSectionHeaderView;

class ZVCollectionSectionView : public IBCollectionSectionView
{
    Q_OBJECT
public:
    static inline const QString kReuseIdentifier = QStringLiteral("__secitonview__");

    // A section with a header and no bottom strip.
    explicit ZVCollectionSectionView(QWidget *parent = nullptr);

    QString sectionTitle() const { return m_sectionTitle; }
    // Does nothing for the title already set; otherwise stores it, passes
    // title, alignment and attributes to an existing header and redraws both.
    void setSectionTitle(const QString &title);
    quint64 alignment() const { return m_alignment; }
    void setAlignment(quint64 alignment) { m_alignment = alignment; }
    // Empty until set; the header then uses its default attributes.
    QVariantMap titleAttribute() const { return m_titleAttribute.value_or(QVariantMap()); }
    void setTitleAttribute(const QVariantMap &attributes) { m_titleAttribute = attributes; }
    bool bottomDivideHidden() const { return m_bottomDivideHidden; }
    void setBottomDivideHidden(bool hidden) { m_bottomDivideHidden = hidden; }

    // The header made by this section, if any.
    ZVCollectionSectionHeaderView *sectionHeaderView() const;

    // Makes the header on the first move into a view and hands it all four
    // settings. Keeping the header at the top of the visible part of the
    // section while it scrolls (trackHeaderViewWithVisibleRect) is the base
    // section's.
    void viewDidMoveToSuperview() override;

private:
    void passSettings(ZVCollectionSectionHeaderView *header, bool withDivider) const;

    QString m_sectionTitle;
    bool m_hasTitle = false;
    quint64 m_alignment = 0;
    std::optional<QVariantMap> m_titleAttribute;
    bool m_bottomDivideHidden = false;
};
