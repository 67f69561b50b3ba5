/*
 * Gives the file page its Download root, made from the client on request, and compares the shown
 * folder with that root to choose the empty-view texts.
 */
#include "files/ZVDownloadViewController.h"

#include "Categories/NSString+Path.h"
#include "common/ZVSidebarRows.h"
#include "platform/Localization.h"

ZVDownloadViewController::ZVDownloadViewController(QObject *parent) : ZVFileViewController(parent)
{
    setToolbarTitleString(platform::L(QStringLiteral("Download")));
}

ZVViewModelPtr ZVDownloadViewController::currentroot()
{
    // The flag, not the pointer, marks the root as made, and it is set only once a client is
    // there. A call before that answers null and a later one tries again.
    if (!m_downloadRootMade && client()) {
        m_downloadRootMade = true;
        // Without a Download folder the root wraps nothing and lists no entries.
        m_downloadRoot = ZVViewModel::initWithZVFileWithClient(client()->downloadDir(), client());
    }
    return m_downloadRoot;
}

QString ZVDownloadViewController::basePathName()
{
    const QString name = platform::L(ZVSidebarRows::SidebarDownload);
    // Asking for the name also writes it into the path bar.
    pathView()->setBasePathName(name);
    return name;
}

void ZVDownloadViewController::showEmptyDataView()
{
    const ZVViewModelPtr root = currentroot();
    const ZVViewModelPtr shown = currentDirectory();
    // A missing folder or root counts as the root, which also keeps the path comparison away from
    // null pointers.
    const bool atRoot = !shown || !root || NSStringPath::isSamePath(shown->path(), root->path());
    if (atRoot)
        fillEmptyView(QStringLiteral("empty_download"), QStringLiteral("Download Empty"),
                      QStringLiteral("Files in your Download folder will be displayed here"));
    else
        fillEmptyView(QStringLiteral("empty_file"), QStringLiteral("Folder Empty"),
                      QStringLiteral("Files in this foleder will be displayed here"));
}

void ZVDownloadViewController::lazyUpdateDiskTabsAndTitleFieldVisibility()
{
    if (toolbarTitle())
        toolbarTitle()->show();
}
