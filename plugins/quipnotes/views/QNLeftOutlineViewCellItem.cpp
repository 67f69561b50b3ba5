/*
 * Models the rows of a list tree, where nine fixed identifiers take their title key, icon name,
 * count field and colour code from one static table. itemWithIdentifier fills a new item from that
 * table, and setNumWithModel returns to the same entry to copy the right count out of a count
 * record. Items hold their children through shared pointers and have no link to a parent.
 */
#include "views/QNLeftOutlineViewCellItem.h"

#include "QNBundle.h"

namespace {

struct ListFacts
{
    const char *titleKey;
    const char *iconName;
    // A pointer to member: it says which field of a count record to read and holds no count
    // itself, so one static table serves every record.
    qint64 QNCountModel::*count;
    qint64 colorTag;
};

const ListFacts *factsFor(qint64 identifier)
{
    static const ListFacts facts[] = {
        {"QNItemID_ALL", "Quipnote_边栏导航_全部Quip", &QNCountModel::count, -1},
        {"QNItemID_Blue", "left_blue_icon", &QNCountModel::blue_count, 4},
        {"QNItemID_Red", "left_red_icon", &QNCountModel::red_count, 1},
        {"QNItemID_Yellow", "left_yellow_icon", &QNCountModel::yellow_count, 2},
        {"QNItemID_Green", "left_green_icon", &QNCountModel::green_count, 3},
        {"QNItemID_Purple", "left_purple_icon", &QNCountModel::purple_count, 5},
        {"QNItemID_Scheduled", "left_scheme_icon", &QNCountModel::scheduled_count, -1},
        {"QNItemID_Completed", "left_complete_icon", &QNCountModel::completed_count, -1},
        {"QNItemID_Trash", "left_delete_icon", &QNCountModel::trash_count, -1},
    };
    if (identifier < 1 || identifier > 9)
        return nullptr;
    // The position is the identifier minus one, so 3 reads entry 2, the red list; reordering the
    // table would renumber the lists.
    return &facts[identifier - 1];
}

} // namespace

QNLeftOutlineViewCellItemPtr QNLeftOutlineViewCellItem::itemWithIdentifier(qint64 identifier)
{
    if (!factsFor(identifier))
        return nullptr;
    auto item = itemWithTitleIcon(QNLocalized(titleKeyForIdentifier(identifier)),
                                  QNBundle::image(iconNameForIdentifier(identifier), 2.0));
    item->setIdentifier(identifier);
    return item;
}

QNLeftOutlineViewCellItemPtr QNLeftOutlineViewCellItem::itemWithTitleIcon(const QString &title, const QPixmap &icon)
{
    auto item = std::make_shared<QNLeftOutlineViewCellItem>();
    item->setTitle(title);
    item->setIcon(icon);
    return item;
}

QNLeftOutlineViewCellItemPtr QNLeftOutlineViewCellItem::rootItemWithTitle(const QString &title)
{
    return itemWithTitleIcon(title, QPixmap());
}

QNLeftOutlineViewCellItemPtr QNLeftOutlineViewCellItem::itemWithModel(const QVariant &)
{
    return nullptr;
}

QString QNLeftOutlineViewCellItem::titleKeyForIdentifier(qint64 identifier)
{
    const ListFacts *facts = factsFor(identifier);
    return facts ? QString::fromUtf8(facts->titleKey) : QString();
}

QString QNLeftOutlineViewCellItem::iconNameForIdentifier(qint64 identifier)
{
    const ListFacts *facts = factsFor(identifier);
    return facts ? QString::fromUtf8(facts->iconName) : QString();
}

qint64 QNLeftOutlineViewCellItem::colorTagForIdentifier(qint64 identifier)
{
    const ListFacts *facts = factsFor(identifier);
    return facts ? facts->colorTag : -1;
}

void QNLeftOutlineViewCellItem::addChildItem(const QNLeftOutlineViewCellItemPtr &child)
{
    m_children.append(child);
}

void QNLeftOutlineViewCellItem::insertChildItemAtIndex(const QNLeftOutlineViewCellItemPtr &child, int index)
{
    // The bounds keep the index valid for QList: with two children, -1 inserts at 0 and 9 appends
    // at 2.
    m_children.insert(qBound(0, index, int(m_children.size())), child);
}

void QNLeftOutlineViewCellItem::removeChildItem(const QNLeftOutlineViewCellItemPtr &child)
{
    // Compares pointers, so a different item with the same identifier stays.
    m_children.removeAll(child);
}

void QNLeftOutlineViewCellItem::setNumWithModel(const QNCountModelPtr &counts)
{
    const ListFacts *facts = factsFor(m_identifier);
    if (facts && counts)
        m_num = (*counts).*(facts->count);
}
