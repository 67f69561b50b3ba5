#pragma once
// Helpers of the home-page tests: sidebar rows with children, a recorder of
// the sidebar selection notification, and the centre of a tile.

#include "home/TDEntranceContentView.h"
#include "platform/NotificationCenter.h"
#include "sidebar/ZVMasterSidebarViewController.h"
#include "sidebar/ZVMasterSidebarViewModel.h"

#include <QImage>
#include <QObject>
#include <QStringList>

namespace hometest {

using Node = ZVMasterSidebarViewModel;

inline QImage largeIcon(const QColor &colour)
{
    QImage image(96, 96, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// A group row (collapsed) with page rows "<prefix>0", "<prefix>1" … below it.
inline Node::Pointer groupWithChildren(const QString &url, int count, const QString &prefix = QStringLiteral("Row"))
{
    auto group = Node::modelWithDictionary({{Node::UrlStringKey, url}, {Node::NodeTitleKey, QStringLiteral("Group")}});
    for (int i = 0; i < count; ++i) {
        group->addChild(
            Node::modelWithDictionary({{Node::UrlStringKey, QString(prefix + QString::number(i))},
                                       {Node::NodeTitleKey, QStringLiteral("Title %1").arg(i)},
                                       {Node::NodeIconLargeKey, QVariant(largeIcon(QColor(40 * i % 255, 90, 160)))},
                                       {Node::VcClassKey, QStringLiteral("ZVRightViewController")}}));
    }
    return group;
}

// Records the row URLs of every sidebar selection posted while it lives.
class SelectionRecorder : public QObject
{
public:
    SelectionRecorder()
    {
        platform::NotificationCenter::defaultCenter().addObserver(
            this, ZVMasterSidebarViewSelectionChangedNotification, nullptr, [this](const platform::Notification &n) {
                const auto entity = n.userInfo.value(ZVMasterSidebarEntityKey).value<Node::Pointer>();
                urls.append(entity ? entity->urlString() : n.userInfo.value(QStringLiteral("url")).toString());
            });
    }
    QStringList urls;
};

inline QPoint centreOf(const QWidget *tile)
{
    return tile->geometry().center();
}

} // namespace hometest
