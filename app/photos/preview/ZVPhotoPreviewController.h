#pragma once
// The full-size preview of one photo, laid over its host's page: the zoomable
// picture, a spinner while a phone photo is fetched, a broken-image mark when
// it cannot be read, an information panel, a navigation bar that the host puts
// into its own bar (back, zoom, title with previous/next, star, rotate, info,
// move), a context menu, and the editing actions (rotate, star, move to
// album, delete, save as, copy to the other side).
//
// The controller never picks photos or fetches files: the host shows it for a
// photo, hands it the file when there is one, and answers the delegate's
// callbacks (previous, next, delete, export, star, move, sync, closed).
// Rotations and moves are written here, straight to the computer library,
// and pushed to the phone by a one-way sync while real-time sync is on.
//
// Guarantees:
// - An edit (rotate, star, move, and the menu's copy, move, save and delete)
//   is refused with a toast while a photo sync of the library and the phone
//   runs, whatever route it came by; nothing of it is applied.
// - A rotation shows on the picture, the file object and the provider only
//   once its record was written; a failed write changes nothing and is
//   reported with a toast. Quick rotations in a row collapse into one host
//   refresh and one push, 1.0 s after the last written one.
// - Every block handed to a view or a device holds the controller weakly and
//   does nothing once it is gone.
// Main thread only; startLoadingAnimation/stopLoadingAnimation may be called
// from any thread and queue their work on the main queue, so a stop right
// after a start still wins.

#include "content/ZVViewModel.h"
#include "photos/preview/ZVPhotoPreviewBaseViewDelegate.h"
#include "photos/preview/ZVPhotoPreviewControllerDelegate.h"
#include "photos/preview/ZVZoomSliderDelegate.h"

#include "platform/ZVWeakDelegate.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QWidget;
class ZVButton;
class ZVDeviceClient;
class ZVNavbarView;
class ZVPhotoDataProvider;
class ZVPhotoImageView1;
class ZVPhotoInfoPopverContentView;
class ZVPhotoMoveToAlbumsListViewController;
class ZVPhotoPreviewBaseView;
class ZVPhotoPreviewConfig;
class ZVPhotoPreviewNavBar;
class ZVPhotoPreviewSlideButton;
class ZVSyncFileMetaData;
class ZVSyncFileMoveResult;
class ZVSyncItem;
class ZVTextField;
class ZVVisualFile;
class ZVZoomSlider;

class ZVPhotoPreviewController : public QObject, public ZVPhotoPreviewBaseViewDelegate, public ZVZoomSliderDelegate
{
    Q_OBJECT
public:
    // Tag of the context menu's copy-to-the-other-side item.
    static constexpr int SyncMenuItemTag = 90;
    static constexpr int LoadingDelayMilliseconds = 300;
    static constexpr int RotateDebounceMilliseconds = 1000;
    static constexpr double MaximumZoomFactor = 2.0;
    static constexpr double MiddleZoomFactor = 1.5;

    // Takes the configuration (which buttons the source offers); the host
    // then sets the data provider and the delegate.
    explicit ZVPhotoPreviewController(std::shared_ptr<ZVPhotoPreviewConfig> previewConfig, QObject *parent = nullptr);
    ~ZVPhotoPreviewController() override;

    // Asks whether the previewed photo is to be deleted, warning that it
    // cannot be restored; true for Delete (Escape cancels).
    static bool confirmDeletingPreviewedPhoto();

    ZVPhotoPreviewControllerDelegate *delegate() const;
    void setDelegate(ZVPhotoPreviewControllerDelegate *delegate);
    ZVPhotoDataProvider *dataProvider() const;
    void setDataProvider(ZVPhotoDataProvider *provider);
    std::shared_ptr<ZVPhotoPreviewConfig> previewConfig() const { return m_previewConfig; }
    // The object that answers the page-host questions (the open phone); the
    // window or the page that shows the preview. Held weakly.
    void setPageHost(QObject *host) { m_pageHost = host; }
    ZVDeviceClient *currentClient() const;

    // ---- Views ----
    QWidget *view() const;
    ZVPhotoPreviewBaseView *baseView() const;
    ZVPhotoImageView1 *imageView() const;
    QLabel *loadingImageView() const;
    ZVPhotoPreviewSlideButton *nextButton() const;
    ZVPhotoPreviewSlideButton *prevButton() const;
    ZVPhotoInfoPopverContentView *infoContentView() const;
    ZVPhotoMoveToAlbumsListViewController *photoDstAlbumsVC() const;
    QMenu *rightMenu() const;
    bool isShowingInfoContentView() const { return m_isShowingInfoContentView; }

    // ---- Navigation bar (built, laid out and enabled by the bar object) ----
    ZVPhotoPreviewNavBar *navBar() const;
    ZVNavbarView *navbarView() const;
    ZVTextField *toolbarTitle() const;
    ZVButton *backButton() const;
    ZVButton *infoButton() const;
    ZVButton *moveButton() const;
    ZVButton *starButton() const;
    ZVButton *rotateButton() const;
    ZVZoomSlider *zoomSlider() const;
    ZVTextField *zoomLabel() const;
    ZVButton *navBarNextButton() const;
    ZVButton *navBarPrevButton() const;
    void layoutSubView();
    void updateSubview();
    void validationButtons();
    // Null hides the title; any other text (the empty one too) shows it.
    void setToolbarTitleString(const QString &title);
    void setTitle(const QString &title) { setToolbarTitleString(title); }
    QString title() const;
    void resetNavbar();

    // ---- Showing ----
    ZVViewModelPtr item() const { return m_item; }
    double progress() const { return m_progress; }
    void setProgress(double progress);
    // Shows the preview over the whole superview for the item; the rectangle
    // (the item's place on screen) is not used.
    void showInSuperviewFromRectWithViewModel(QWidget *superview, const QRectF &fromRect, const ZVViewModelPtr &item);
    Q_INVOKABLE void closeAction(QObject *sender = nullptr);
    Q_INVOKABLE void backButtonAction(QObject *sender = nullptr);
    void startLoadingAnimation();
    void stopLoadingAnimation();
    // Between a start and the stop of a load.
    bool isLoading() const { return !m_hasFinishLoading; }
    bool isShowingLoadingView() const;
    void revealImage(const QUrl &url);
    // The file last revealed.
    QUrl imageURL() const { return m_imageURL; }
    QUrl revealedImage() const { return m_imageURL; }
    void showBrokenImage();
    bool isShowingBrokenImage() const { return m_broken; }

    // ---- Zoom ----
    void zoomInAction(ZVZoomSlider *slider) override;
    void zoomOutAction(ZVZoomSlider *slider) override;
    void zoomAction(ZVZoomSlider *slider) override;

    // ---- Navigation and root-view events ----
    Q_INVOKABLE void previousAction(QObject *sender = nullptr);
    Q_INVOKABLE void nextAction(QObject *sender = nullptr);
    void closeAction(ZVPhotoPreviewBaseView *view) override;
    void previousAction(ZVPhotoPreviewBaseView *view) override;
    void nextAction(ZVPhotoPreviewBaseView *view) override;
    void showNextAndPreviousButton(ZVPhotoPreviewBaseView *view) override;
    void hideNextAndPreviousButton(ZVPhotoPreviewBaseView *view) override;
    void getInfoMenuAction(ZVPhotoPreviewBaseView *view) override;

    // ---- Information panel ----
    Q_INVOKABLE void showInfoAction(QObject *sender = nullptr);
    Q_INVOKABLE void getInfoMenuAction(QObject *sender = nullptr);
    // Below the information button's right end, in window coordinates.
    QPointF infoButtonPoint() const;
    // The information button, in the same coordinates.
    QRectF infoButtonRect() const;

    // ---- Editing actions ----
    Q_INVOKABLE void rotateImageAction(QObject *sender = nullptr);
    Q_INVOKABLE void favoriteAction(QObject *sender = nullptr);
    Q_INVOKABLE void unFavoriteAction(QObject *sender = nullptr);
    void updateStarButtonWithCurrentFavoriteStatus(bool starred);
    // The host's word that the photo's record changed: stores and shows it.
    void updateMetaData(const std::shared_ptr<ZVSyncFileMetaData> &metaData);
    Q_INVOKABLE void movePhotoAction(QObject *sender = nullptr);
    Q_INVOKABLE void movePhotoActionWithMenuItem(QObject *menuItem);
    void showAlbumsPopoverWithAlbumsNumber(qsizetype count);
    void moveActionWithResults(const QMap<QString, std::shared_ptr<ZVSyncFileMoveResult>> &results);
    // The context menu's Delete, Save as... and copy item.
    Q_INVOKABLE void deleteAction(QObject *sender = nullptr);
    Q_INVOKABLE void exportAction(QObject *sender = nullptr);
    Q_INVOKABLE void syncMenuAction(QObject *sender = nullptr);
    void didRotateImage();
    void rotateSync();
    bool hasPendingDidRotateImage() const { return m_didRotateTimer.isActive(); }
    void showHUDWithMsg(const QString &message);

    // ---- Context menu ----
    QMenu *getRightMenu();
    void menuWillOpen(QMenu *menu);
    bool validateMenuItem(QAction *menuItem) const;
    // The copy item's title for the current configuration and phone.
    QString syncMenuItemTitle() const;

    // Whether a photo sync of the library and the phone runs now.
    static bool isPhotoSyncing();
    // The two-way item of the library, the phone and photos.
    static std::shared_ptr<ZVSyncItem> photoSyncItem();

Q_SIGNALS:
    // A toast was shown (its text), for the views and tests that follow it.
    void hudShown(const QString &message);

private:
    void addNotification();
    void removeNotification();
    void windowDidResizeNotification();
    void showLoadingView();
    void updateZoomLabel(double factor);
    void updateInfoContent();
    void attachInfoPopoverAt(const QPointF &anchor, quint64 position, const QRectF &anchorRect = QRectF());
    bool refuseEditDuringSync(QObject *sender);
    void attemptFavorite(QObject *sender, bool favorite);
    void moveToAlbum(const ZVViewModelPtr &album, bool onlyChangedPlaces);
    bool isLocalProvider() const;
    // The shown photo's file object with its star and rotation, or none.
    std::shared_ptr<ZVVisualFile> visualFile() const;
    bool eventFilter(QObject *watched, QEvent *event) override;

    std::shared_ptr<ZVPhotoPreviewConfig> m_previewConfig;
    ZVWeakDelegate<ZVPhotoPreviewControllerDelegate> m_delegate;
    QPointer<ZVPhotoDataProvider> m_dataProvider;
    QPointer<QObject> m_pageHost;
    ZVViewModelPtr m_item;
    double m_progress = 0;
    QUrl m_imageURL;
    bool m_hasFinishLoading = true;
    bool m_broken = false;
    bool m_isShowingInfoContentView = false;
    bool m_observingWindowResize = false;
    QPointer<QWidget> m_observedWindow;

    QPointer<ZVPhotoPreviewBaseView> m_view;
    QPointer<ZVPhotoImageView1> m_imageView;
    QPointer<QLabel> m_loadingImageView;
    QPointer<ZVPhotoPreviewSlideButton> m_nextButton;
    QPointer<ZVPhotoPreviewSlideButton> m_prevButton;
    QPointer<ZVPhotoInfoPopverContentView> m_infoContentView;
    QPointer<ZVPhotoMoveToAlbumsListViewController> m_photoDstAlbumsVC;
    QPointer<QMenu> m_rightMenu;
    QPointer<QMenu> m_moveSubmenu;
    // The albums the open move submenu lists, by item index.
    ZVViewModelList m_menuAlbums;
    QPointer<QObject> m_spin;

    QPointer<ZVPhotoPreviewNavBar> m_navBar;

    QTimer m_didRotateTimer;
    // The photos rotated since the last push, by library path.
    QStringList m_rotatedPaths;
    QObject m_notificationOwner;
};
