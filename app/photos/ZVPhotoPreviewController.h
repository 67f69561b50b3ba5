#pragma once
// Stand-in for the in-window photo preview, holding only what the main window
// needs of it: a view laid over a container (the right pane) showing one
// photo's title, its download progress, a spinner state, the photo once its
// file is there or a broken-image mark, and close, previous, next and delete
// buttons that tell the weakly held delegate. Closing removes the view,
// forgets the item and tells the delegate. The photo-preview work replaces it
// with the full preview (zoom, rotation, star, info). Main thread; the
// loading animation calls may come from any thread and move to the main queue.

#include "content/ZVViewModel.h"
#include "photos/ZVPhotoPreviewControllerDelegate.h"

#include "platform/ZVWeakDelegate.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QUrl>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

class ZVPhotoPreviewController : public QObject
{
    Q_OBJECT
public:
    explicit ZVPhotoPreviewController(QObject *parent = nullptr);
    ~ZVPhotoPreviewController() override;

    ZVPhotoPreviewControllerDelegate *delegate() const;
    void setDelegate(ZVPhotoPreviewControllerDelegate *delegate);

    QWidget *view() const { return m_view; }
    ZVViewModelPtr item() const { return m_item; }

    double progress() const { return m_progress; }
    void setProgress(double progress);
    // Stores the item and lays the preview over the container.
    void showInSuperviewFromRectWithViewModel(QWidget *superview, const QRectF &fromRect, const ZVViewModelPtr &item);
    void startLoadingAnimation();
    void stopLoadingAnimation();
    bool isLoading() const { return m_loading; }
    QString title() const;
    void setTitle(const QString &title);
    void showBrokenImage();
    bool isShowingBrokenImage() const { return m_broken; }
    // Shows the downloaded photo.
    void revealImage(const QUrl &url);
    QUrl revealedImage() const { return m_revealed; }
    // Clears the item, removes the view and tells the delegate.
    void closeAction(QObject *sender);

    QPushButton *closeButton() const { return m_closeButton; }
    QPushButton *previousButton() const { return m_previousButton; }
    QPushButton *nextButton() const { return m_nextButton; }
    QPushButton *deleteButton() const { return m_deleteButton; }

private:
    QPointer<QWidget> m_view;
    QPointer<QLabel> m_titleLabel;
    QPointer<QLabel> m_imageLabel;
    QPointer<QProgressBar> m_bar;
    QPointer<QPushButton> m_closeButton;
    QPointer<QPushButton> m_previousButton;
    QPointer<QPushButton> m_nextButton;
    QPointer<QPushButton> m_deleteButton;
    ZVWeakDelegate<ZVPhotoPreviewControllerDelegate> m_delegate;
    ZVViewModelPtr m_item;
    double m_progress = 0;
    bool m_loading = false;
    bool m_broken = false;
    QUrl m_revealed;
};
