#pragma once
// The navigation bar of the photo preview and the controls laid over the
// picture: from left to right the back button, the zoom slider with its
// percentage label, the title (the photo's position) between two small
// previous/next arrows, and at the right the star, rotate, information and
// move buttons; it also places the preview's loading spinner, its side arrow
// buttons and refits its image view. The preview controller owns one bar,
// makes its controls once (setupNavBar) with itself as the target of every
// button, and asks the bar to lay out, to show the buttons its configuration
// offers (updateSubview) and to enable the editing buttons by the sync state
// (validationButtons: star, rotate and move are disabled while a photo sync
// of the computer library and the phone runs; a disabled button still sends
// its disabled action, which explains the refusal).
//
// Geometry is bottom-left in the root view, as the layout rules state it.
// The views handed in (root, loading, image, side buttons) are held weakly;
// the bar's own controls belong to navbarView. Main thread.

#include "photos/preview/ZVPhotoImageView1.h"
#include "photos/preview/ZVPhotoPreviewSlideButton.h"
#include "photos/preview/ZVZoomSlider.h"

#include "Views/Buttons/ZVButton.h"
#include "Views/ZVNavbarView.h"
#include "Views/ZVTextField.h"
#include "photos/data/ZVPhotoDataProvider.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

class ZVPhotoPreviewConfig;

class ZVPhotoPreviewNavBar : public QObject
{
    Q_OBJECT
public:
    // target receives the buttons' actions (backButtonAction, rotateImageAction,
    // movePhotoAction, showInfoAction, favoriteAction / unFavoriteAction,
    // nextAction, previousAction: invokable members taking the sender QObject*).
    explicit ZVPhotoPreviewNavBar(QObject *target, QObject *parent = nullptr);
    ~ZVPhotoPreviewNavBar() override;

    static constexpr qreal kBarHeight = 47;

    // Builds every control once, in the order of the bar; the title starts empty.
    void setupNavBar(ZVZoomSliderDelegate *sliderDelegate = nullptr);

    // The views the layout places besides the bar's own.
    void setRootView(QWidget *view) { m_rootView = view; }
    void setLoadingView(QWidget *view) { m_loadingView = view; }
    void setImageView(ZVPhotoImageView1 *view);
    void setSlideButtons(ZVPhotoPreviewSlideButton *previous, ZVPhotoPreviewSlideButton *next);
    // What decides which buttons show; not owned (the provider is held weakly).
    void setConfig(const ZVPhotoPreviewConfig *config) { m_config = config; }
    void setDataProvider(ZVPhotoDataProvider *provider);

    void layoutSubView();
    void updateSubview();
    bool finalNavBarStarItemVisable() const;
    void validationButtons();
    // Star button look and action for the photo's star state.
    void updateStarButtonWithCurrentFavoriteStatus(bool starred);

    // None hides the title; any text shows it (tool tip too) and lays out.
    void setToolbarTitleString(const std::optional<QString> &title);
    void setTitle(const QString &title) { setToolbarTitleString(title); }
    QString title() const;
    bool isTitleHidden() const;
    // Slider to the image view's zoom factor; label to that factor in percent.
    void resetNavbar();
    // The zoom label's text for a factor ("100%").
    static QString zoomLabelText(double factor);

    ZVNavbarView *navbarView() const { return m_navbarView; }
    ZVButton *backButton() const { return m_backButton; }
    ZVButton *rotateButton() const { return m_rotateButton; }
    ZVButton *moveButton() const { return m_moveButton; }
    ZVButton *infoButton() const { return m_infoButton; }
    ZVButton *starButton() const { return m_starButton; }
    ZVTextField *toolbarTitle() const { return m_toolbarTitle; }
    ZVZoomSlider *zoomSlider() const { return m_zoomSlider; }
    ZVTextField *zoomLabel() const { return m_zoomLabel; }
    ZVButton *navBarNextButton() const { return m_navBarNextButton; }
    ZVButton *navBarPrevButton() const { return m_navBarPrevButton; }

    // A control's bottom-left frame in the root view (the bar's controls are
    // converted from the bar); empty when it has no geometry there.
    QRectF frameInRootView(const QWidget *control) const;

private:
    ZVButton *makeImageButton(const QString &normal, const QString &pressed, const QByteArray &action);
    void setFrameInBar(QWidget *control, const QRectF &frame);
    QRectF frameInBar(const QWidget *control) const;

    QPointer<QObject> m_target;
    QPointer<QWidget> m_rootView;
    QPointer<QWidget> m_loadingView;
    QPointer<ZVPhotoImageView1> m_imageView;
    QPointer<ZVPhotoPreviewSlideButton> m_previousSlide;
    QPointer<ZVPhotoPreviewSlideButton> m_nextSlide;
    const ZVPhotoPreviewConfig *m_config = nullptr;
    QPointer<ZVPhotoDataProvider> m_dataProvider;
    bool m_titleHidden = false;

    QPointer<ZVNavbarView> m_navbarView;
    QPointer<ZVButton> m_backButton;
    QPointer<ZVButton> m_rotateButton;
    QPointer<ZVButton> m_moveButton;
    QPointer<ZVButton> m_infoButton;
    QPointer<ZVButton> m_starButton;
    QPointer<ZVTextField> m_toolbarTitle;
    QPointer<ZVZoomSlider> m_zoomSlider;
    QPointer<ZVTextField> m_zoomLabel;
    QPointer<ZVButton> m_navBarNextButton;
    QPointer<ZVButton> m_navBarPrevButton;
};
