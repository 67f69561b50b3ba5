#pragma once
// One row of the notes page's left list: a group header (identifier 0) or
// one of the nine note lists (1 all, 2 blue, 3 red, 4 yellow, 5 green,
// 6 purple, 7 scheduled, 8 completed, 9 trash), with its title, icon and
// note count.

#include "core/QNCountModel.h"

#include <QList>
#include <QMetaType>
#include <QPixmap>
#include <QString>
#include <QVariant>
#include <memory>

class QNLeftOutlineViewCellItem;
using QNLeftOutlineViewCellItemPtr = std::shared_ptr<QNLeftOutlineViewCellItem>;

class QNLeftOutlineViewCellItem
{
public:
    // The item of a list id 1..9 with its localized title and icon; null for any other id.
    static QNLeftOutlineViewCellItemPtr itemWithIdentifier(qint64 identifier);
    static QNLeftOutlineViewCellItemPtr itemWithTitleIcon(const QString &title, const QPixmap &icon);
    // A group header: a titled item without icon.
    static QNLeftOutlineViewCellItemPtr rootItemWithTitle(const QString &title);
    // Always null.
    static QNLeftOutlineViewCellItemPtr itemWithModel(const QVariant &model);

    // The title key and icon name of a list id ("" for other ids).
    static QString titleKeyForIdentifier(qint64 identifier);
    static QString iconNameForIdentifier(qint64 identifier);
    // The note colour code of a list (4 blue, 1 red, 2 yellow, 3 green,
    // 5 purple), -1 for the lists that are not colours.
    static qint64 colorTagForIdentifier(qint64 identifier);

    qint64 identifier() const { return m_identifier; }
    void setIdentifier(qint64 identifier) { m_identifier = identifier; }
    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    QPixmap icon() const { return m_icon; }
    void setIcon(const QPixmap &icon) { m_icon = icon; }
    qint64 num() const { return m_num; }
    void setNum(qint64 num) { m_num = num; }
    QVariant model() const { return m_model; }
    void setModel(const QVariant &model) { m_model = model; }
    QList<QNLeftOutlineViewCellItemPtr> children() const { return m_children; }
    void setChildren(const QList<QNLeftOutlineViewCellItemPtr> &children) { m_children = children; }
    qint64 colorTag() const { return colorTagForIdentifier(m_identifier); }

    void addChildItem(const QNLeftOutlineViewCellItemPtr &child);
    void insertChildItemAtIndex(const QNLeftOutlineViewCellItemPtr &child, int index);
    void removeChildItem(const QNLeftOutlineViewCellItemPtr &child);
    bool hasChildren() const { return !m_children.isEmpty(); }
    // num = the count of this item's list; ids outside 1..9 keep their num.
    void setNumWithModel(const QNCountModelPtr &counts);

private:
    qint64 m_identifier = 0;
    QString m_title;
    QPixmap m_icon;
    qint64 m_num = 0;
    QVariant m_model;
    QList<QNLeftOutlineViewCellItemPtr> m_children;
};

Q_DECLARE_METATYPE(QNLeftOutlineViewCellItemPtr)
