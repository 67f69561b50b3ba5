// What the page's first version needs of its neighbours: the window's photo
// preview while it shows a photo of this page, the status strip's text, the Get Info
// window and the usage count. Each is the least the loading, navigation and
// status work calls.

#include "photos/browser/ZVPhotoViewController.h"
#include "platform/Geometry.h"

#include "photos/browser/ZVPhotoAlbumItemView.h"
#include "photos/preview/ZVPhotoInfoWindowController.h"
#include "photos/preview/ZVPhotoPreviewController.h"
#include "photos/syncsettings/ZVPhotoStatusView.h"
#include "platform/Localization.h"

#include "UsageStatistics/FRLog.h"
#include "Views/IBCollectionView/IBCollectionView.h"
#include "Views/ZVArrowPopover/ZVArrowPopover.h"
#include "content/ZVPageHost.h"

ZVPhotoPreviewController *ZVPhotoViewController::photoPreviewController() const
{
    return m_photoPreviewController.data();
}

void ZVPhotoViewController::setPhotoPreviewController(ZVPhotoPreviewController *preview)
{
    m_photoPreviewController = preview;
}

ZVPhotoInfoWindowController *ZVPhotoViewController::infoWindowController() const
{
    return m_infoWindowController.data();
}

void ZVPhotoViewController::showInfoForItem(const ZVViewModelPtr &item)
{
    if (!item || !item->zvfile())
        return;
    if (!m_infoWindowController)
        m_infoWindowController = new ZVPhotoInfoWindowController(this);
    m_infoWindowController->setOwner(view());
    if (isLocalDataProvider()) {
        m_infoWindowController->updateInfoWithItemIsLocal(item, true);
        return;
    }
    // A phone photo is read from its copy on this computer.
    QPointer<ZVPhotoViewController> self(this);
    fetchPhoneCopyThen(item, [self, item](const QString &copy) {
        if (!self || !self->m_infoWindowController)
            return;
        if (copy.isEmpty()) {
            self->showHUDWithMsg(platform::L(QStringLiteral("PhotoInfoNotRead")));
            return;
        }
        self->m_infoWindowController->updateInfoWithItemIsLocalFilePath(item, false, copy);
    });
}

void ZVPhotoViewController::logUsage(const QString &tag, const QString &subTag)
{
    if (FRLog *log = FRLog::sharedReporter())
        log->logTagSubTagDataActionNumberType(tag, subTag, QVariant(), QString(), 1, 1);
}

ZVPhotoAlbumItemView *ZVPhotoViewController::editingItemView() const
{
    return m_editingItemView.data();
}

void ZVPhotoViewController::setEditingItemView(ZVPhotoAlbumItemView *view)
{
    m_editingItemView = view;
}

void ZVPhotoViewController::cancelAlbumTitleEdit()
{
    if (m_editingItemView)
        m_editingItemView->cancelInput();
}

void ZVPhotoViewController::setStatusStripText(const QString &text)
{
    if (m_statusView && m_statusView->mainView() && m_statusView->mainView()->statusLabel())
        m_statusView->mainView()->statusLabel()->setStringValue(text);
}
