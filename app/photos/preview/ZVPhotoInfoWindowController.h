#pragma once
// The small window that shows the information panel for the photo page's
// first selected photo. Made once by its host and reused: each update fills
// the panel, titles the window with the photo's name and resizes it to the
// panel keeping its top edge; a place that arrives later refits it again.
// Main thread.

#include "photos/preview/ZVPhotoInfoPopverContentView.h"

#include "content/ZVViewModel.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

class ZVPhotoInfoWindowController : public QObject
{
    Q_OBJECT
public:
    explicit ZVPhotoInfoWindowController(QObject *parent = nullptr);
    ~ZVPhotoInfoWindowController() override;

    ZVPhotoInfoPopverContentView *infoContentView() const { return m_infoContentView; }
    QWidget *window() const { return m_window; }
    // The widget whose window the information window comes up over.
    void setOwner(QWidget *owner) { m_owner = owner; }

    // Fills the panel from the item's local file and shows the window.
    void updateInfoWithItemIsLocal(const ZVViewModelPtr &item, bool isLocal);
    // The same read from a file on this computer that stands for the item
    // (a phone photo's downloaded copy).
    void updateInfoWithItemIsLocalFilePath(const ZVViewModelPtr &item, bool isLocal, const QString &filePath);

private:
    void fitWindowToPanel();

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_owner;
    QPointer<ZVPhotoInfoPopverContentView> m_infoContentView;
};
