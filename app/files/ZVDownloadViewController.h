#pragma once
// The Download page: the file page rooted at the phone's Download folder,
// the page of the "SidebarDownload" row. It has no storage tabs, ignores the
// SD card, and has its own title, path-bar root name and empty-folder texts.
// The root is the client's Download folder, made the first time it is asked
// for and kept for the page's life. Without a Download folder the page shows
// its empty view and lists nothing.

#include "files/ZVFileViewController.h"

class ZVDownloadViewController : public ZVFileViewController
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit ZVDownloadViewController(QObject *parent = nullptr);

    ZVViewModelPtr currentroot() override;
    QHash<QString, QPointF> &scrollViewOffsetCache() override { return m_downloadOffsets; }
    ZVViewModelList &items() override { return m_downloadItems; }
    QString basePathName() override;
    void showEmptyDataView() override;
    void sdcardDidAdded() override {}
    void sdcardDidRemoved() override {}
    void lazyUpdateDiskTabsAndTitleFieldVisibility() override;

private:
    ZVViewModelPtr m_downloadRoot;
    bool m_downloadRootMade = false;
    QHash<QString, QPointF> m_downloadOffsets;
    ZVViewModelList m_downloadItems;
};
