/*
 * Builds one hidden top-level window around an information panel and reuses both for every
 * request. An update hands the file to the panel, which rebuilds itself, then copies the panel's
 * size to the window, and only then places and shows it, so the placement works with the final
 * size. The panel may change height again when a place name arrives, and its callback runs the
 * same size copy.
 */
#include "photos/preview/ZVPhotoInfoWindowController.h"

#include "photos/preview/ZVPhotoInfoPopverContentView.h"

#include "Views/ZVWindowPlacement.h"
#include "zorviacore/ZVFile.h"

#include <QFileInfo>
#include <QWidget>

ZVPhotoInfoWindowController::ZVPhotoInfoWindowController(QObject *parent) : QObject(parent)
{
    auto *window = new QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                            Qt::WindowMinimizeButtonHint);
    // Closing only hides the window, so the next update can show the same window and panel again.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setAutoFillBackground(true);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, Qt::white);
    window->setPalette(palette);
    m_window = window;
    m_infoContentView = ZVPhotoInfoPopverContentView::contentView(window);
    m_infoContentView->move(0, 0);
    fitWindowToPanel();
    QPointer<ZVPhotoInfoWindowController> self(this);
    m_infoContentView->setGecodeDidReversed([self] {
        if (self)
            self->fitWindowToPanel();
    });
}

ZVPhotoInfoWindowController::~ZVPhotoInfoWindowController()
{
    // The window has no parent widget to delete it; the panel is its child and goes with it.
    delete m_window.data();
}

void ZVPhotoInfoWindowController::fitWindowToPanel()
{
    if (!m_window || !m_infoContentView)
        return;
    const QSize size = m_infoContentView->size();
    // The minimum is replaced before the resize: the larger minimum of a taller photo would
    // otherwise stop the window from shrinking.
    m_window->setMinimumSize(size);
    m_window->resize(size);
}

void ZVPhotoInfoWindowController::updateInfoWithItemIsLocal(const ZVViewModelPtr &item, bool isLocal)
{
    if (!item || !item->zvfile())
        return;
    updateInfoWithItemIsLocalFilePath(item, isLocal, item->zvfile()->localAbsPath());
}

void ZVPhotoInfoWindowController::updateInfoWithItemIsLocalFilePath(const ZVViewModelPtr &item, bool isLocal,
                                                                    const QString &filePath)
{
    if (!item || !item->zvfile() || !m_window)
        return;
    const ZVFilePtr file = item->zvfile();
    m_window->setWindowTitle(QFileInfo(file->uniPath()).fileName());
    m_infoContentView->updateWithImageURLIsLocalPath(QUrl::fromLocalFile(filePath), isLocal, item->path(),
                                                     item->createdDate());
    fitWindowToPanel();
    // A window that comes up goes over the window it belongs to, on screen
    // (not at the screen's corner, away from what the user looks at); one
    // already up stays where the user put it and grows downwards.
    if (!m_window->isVisible())
        ZVWindowPlacement::placeOver(m_window, m_owner ? m_owner->window() : nullptr);
    m_window->show();
    m_window->raise();
}
