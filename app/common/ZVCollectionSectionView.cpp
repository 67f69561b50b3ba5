/*
 * Keeps the settings of a section's title and copies them to a header view that it makes when
 * first needed. A new title carries the stored alignment and attributes with it, so these must be
 * set before the title to reach an existing header. A title set before there is a header is just
 * stored and handed over when the header is made.
 */
#include "common/ZVCollectionSectionView.h"

#include "common/ZVCollectionSectionHeaderView.h"

ZVCollectionSectionView::ZVCollectionSectionView(QWidget *parent) : IBCollectionSectionView(nullptr)
{
    // Must come before setParent below, because the move handler makes a header only when this
    // flag is on.
    setHasHeader(true);
    setHasBottom(false);
    setReuseIdentifier(kReuseIdentifier);
    setAttribute(Qt::WA_NoSystemBackground);
    // Made without a parent so that moving into one runs this class's handling.
    if (parent)
        setParent(parent);
}

ZVCollectionSectionHeaderView *ZVCollectionSectionView::sectionHeaderView() const
{
    // Gives null both when there is no header and when the header is of another class, so callers
    // must test the result.
    return qobject_cast<ZVCollectionSectionHeaderView *>(headerView());
}

void ZVCollectionSectionView::passSettings(ZVCollectionSectionHeaderView *header, bool withDivider) const
{
    if (withDivider)
        header->setBottomDivideHidden(m_bottomDivideHidden);
    header->setAlignment(m_alignment);
    // Unset attributes are held back, since passing an empty map would count as set and switch off
    // the header's default.
    if (m_titleAttribute)
        header->setTitleAttribute(*m_titleAttribute);
    header->setSectionTitle(m_sectionTitle);
}

void ZVCollectionSectionView::setSectionTitle(const QString &title)
{
    // The same title again (a copy of the stored text, not merely equal
    // text) changes nothing.
    if (m_hasTitle && title.constData() == m_sectionTitle.constData() && title.size() == m_sectionTitle.size())
        return;
    m_sectionTitle = title;
    // Without this flag a first empty title could be taken for the initial empty one and skipped.
    m_hasTitle = true;
    if (hasHeader()) {
        if (ZVCollectionSectionHeaderView *header = sectionHeaderView()) {
            passSettings(header, false);
            header->update();
        }
    }
    update();
}

void ZVCollectionSectionView::viewDidMoveToSuperview()
{
    // The test for an existing header keeps later moves from making a second one.
    if (hasHeader() && !headerView()) {
        auto *header = new ZVCollectionSectionHeaderView(this);
        header->resize(0, 0);
        passSettings(header, true);
        setHeaderView(header);
    }
    IBCollectionSectionView::viewDidMoveToSuperview();
}
