/*
 * Builds the photo preview's navigation bar and keeps its layout, visibility, enabled state, title
 * and zoom reading up to date. setupNavBar has to run first, because the other methods do nothing
 * useful until the bar's controls exist. Positions are worked out in coordinates whose y grows
 * upwards from the bottom edge and are flipped into widget coordinates when they are applied. The
 * preview configuration drives both the layout and the visibility, in separate methods, so a
 * configuration change needs layoutSubView as well as updateSubview. Button presses go to the
 * target by method name, while zoom changes go to the slider's delegate.
 */
#include "photos/preview/ZVPhotoPreviewNavBar.h"

#include "photos/preview/ZVPhotoImageView1.h"
#include "photos/preview/ZVPhotoPreviewSlideButton.h"
#include "photos/preview/ZVZoomSlider.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSFont+Typography.h"
#include "Categories/NSImage+FinderImage.h"
#include "Views/Buttons/ZVButton.h"
#include "Views/ZVNavbarView.h"
#include "Views/ZVTextField.h"
#include "content/ZVRightViewController.h"
#include "photos/data/ZVPhotoDataProvider.h"
#include "photos/data/ZVPhotoPhoneDataProvider.h"
#include "photos/data/ZVPhotoPreviewConfig.h"
#include "platform/Geometry.h"
#include "sync/ZVSyncItem.h"
#include "sync/ZVSyncMacDevice.h"
#include "sync/ZVSyncPhoneDevice.h"
#include "sync/ZVSynchManager.h"

#include <cmath>

using platform::Geometry::flipped;

namespace {

// Space between neighbouring buttons in the right-hand group, and also the distance from the right
// edge when the move button is absent.
constexpr qreal kButtonGap = 10;
constexpr qreal kLoadingSize = 52;
constexpr qreal kSideButtonInset = 52;
// Bar width kept free of the title, both sides together, for the buttons, the zoom controls and
// the previous/next arrows.
constexpr qreal kTitleSlack = 350;

} // namespace

ZVPhotoPreviewNavBar::ZVPhotoPreviewNavBar(QObject *target, QObject *parent) : QObject(parent), m_target(target) {}

ZVPhotoPreviewNavBar::~ZVPhotoPreviewNavBar()
{
    // The bar is owned by whichever bar the host put it in, or by this object
    // while it sits nowhere.
    if (m_navbarView && !m_navbarView->parentWidget())
        delete m_navbarView.data();
}

// The new button becomes a child of the bar, so the bar must already exist, and deleting the bar
// deletes the button. The action is a plain string matching a Q_INVOKABLE method of the preview
// controller; the compiler does not check it, so a rename there has to be repeated here.
ZVButton *ZVPhotoPreviewNavBar::makeImageButton(const QString &normal, const QString &pressed, const QByteArray &action)
{
    auto *button = new ZVButton(m_navbarView);
    button->resize(40, 27);
    button->setFullImageButton(true);
    button->setImage(NSImageFinderImage::imageNamed(normal));
    button->setAlternateImage(NSImageFinderImage::imageNamed(pressed));
    button->setImagePosition(1);
    button->setTarget(m_target);
    button->setAction(action);
    button->setEnabled(true);
    return button;
}

void ZVPhotoPreviewNavBar::setupNavBar(ZVZoomSliderDelegate *sliderDelegate)
{
    // A repeated call keeps the existing bar and controls, and with them the slider delegate given
    // the first time.
    if (m_navbarView)
        return;
    const qreal width = m_rootView ? m_rootView->width() : 0;
    // Created without a parent, so it belongs to this object until the host places it in a bar of
    // its own; the destructor relies on that distinction.
    m_navbarView = new ZVNavbarView();
    m_navbarView->resize(int(width), int(kBarHeight));
    m_navbarView->setDrawBackgroud(false);
    m_navbarView->setLeftMargin(10);
    m_navbarView->setRightMargin(10);
    m_navbarView->setBottomButtonY(9);

    m_backButton = ZVRightViewController::createBackButtonWithTargetAndAction(m_target, "backButtonAction");
    m_backButton->setParent(m_navbarView);
    m_backButton->setHidden(false);
    m_backButton->setEnabled(true);
    // The fitted width matters beyond the button itself, since layoutSubView starts the zoom
    // slider from the back button's right end.
    m_backButton->sizeToFit();

    m_rotateButton = makeImageButton(QStringLiteral("Tandemo_照片_相册预览_照片旋转_normal"),
                                     QStringLiteral("Tandemo_照片_相册预览_照片旋转_pressed"), "rotateImageAction");
    m_rotateButton->setDisableAction("rotateImageAction");
    m_moveButton = makeImageButton(QStringLiteral("Tandemo_照片_相册预览_移动照片_normal"),
                                   QStringLiteral("Tandemo_照片_相册预览_移动照片_pressed"), "movePhotoAction");
    m_moveButton->setDisableAction("movePhotoAction");
    m_infoButton = makeImageButton(QStringLiteral("Tandemo_照片_相册预览_照片详情_normal"),
                                   QStringLiteral("Tandemo_照片_相册预览_照片详情_pressed"), "showInfoAction");
    m_starButton = makeImageButton(QStringLiteral("Tandemo_照片_相册预览_加星收藏btn_normal"),
                                   QStringLiteral("Tandemo_照片_相册预览_加星收藏btn_pressed"), "favoriteAction");
    // Also sets the disable action, which makeImageButton leaves unset, so the star button starts
    // in a complete unstarred state.
    updateStarButtonWithCurrentFavoriteStatus(false);

    m_toolbarTitle = new ZVTextField(m_navbarView);
    m_toolbarTitle->resize(100, 25);
    m_toolbarTitle->setAlignment(Qt::AlignHCenter);
    m_toolbarTitle->setFont(NSFontTypography::zorviaLargePlusFont());
    m_toolbarTitle->setTextColor(NSColorTandemoTheme::TDMasterSidebarTitleTextColor());
    m_toolbarTitle->setBackgroundStyle(ZVTextField::BackgroundStyleRaised);
    m_toolbarTitle->setStringValue(QString());

    m_zoomSlider = new ZVZoomSlider(m_navbarView);
    m_zoomSlider->resize(120, 25);
    m_zoomSlider->setDelegate(sliderDelegate);
    m_zoomSlider->setMinValue(0);
    m_zoomSlider->setMaxValue(1.0);
    m_zoomSlider->setCurrentValue(0);

    m_zoomLabel = new ZVTextField(m_navbarView);
    m_zoomLabel->resize(40, 25);
    m_zoomLabel->setAlignment(Qt::AlignHCenter);
    m_zoomLabel->setEditable(false);
    m_zoomLabel->setBordered(false);
    m_zoomLabel->setDrawsBackground(false);
    m_zoomLabel->setFont(NSFontTypography::zorviaSmallPlusDataFont());
    m_zoomLabel->setTextColor(NSColorTandemoTheme::TDPhotoZoomTitleColor());
    m_zoomLabel->setStringValue(QStringLiteral("100%"));

    m_navBarNextButton = makeImageButton(QStringLiteral("Tandemo_照片详情_右切换见图_normal"),
                                         QStringLiteral("Tandemo_照片详情_右切换见图_pressed"), "nextAction");
    m_navBarPrevButton = makeImageButton(QStringLiteral("Tandemo_照片详情_左切换见图_normal"),
                                         QStringLiteral("Tandemo_照片详情_左切换见图_pressed"), "previousAction");

    // Stays last: setting a title through setToolbarTitleString lays out the whole bar, and
    // layoutSubView uses the zoom and previous/next controls without null checks.
    setTitle(QStringLiteral(""));
}

void ZVPhotoPreviewNavBar::updateStarButtonWithCurrentFavoriteStatus(bool starred)
{
    if (!m_starButton)
        return;
    // The button's action carries the starred state: a starred photo's button asks to remove the
    // star, an unstarred one's to add it. Action and disable action have to change together, or
    // the button would ask for different things when enabled and when disabled.
    const QByteArray action = starred ? QByteArray("unFavoriteAction") : QByteArray("favoriteAction");
    m_starButton->setAction(action);
    m_starButton->setDisableAction(action);
    m_starButton->setImage(
        NSImageFinderImage::imageNamed(starred ? QStringLiteral("Tandemo_照片_相册预览_已加星收藏btn_normal")
                                               : QStringLiteral("Tandemo_照片_相册预览_加星收藏btn_normal")));
    m_starButton->setAlternateImage(
        NSImageFinderImage::imageNamed(starred ? QStringLiteral("Tandemo_照片_相册预览_已加星收藏btn_pressed")
                                               : QStringLiteral("Tandemo_照片_相册预览_加星收藏btn_pressed")));
    m_starButton->update();
}

void ZVPhotoPreviewNavBar::setImageView(ZVPhotoImageView1 *view)
{
    m_imageView = view;
}

// Only stores the pointers; the buttons take their places at the next layoutSubView, which skips a
// null one.
void ZVPhotoPreviewNavBar::setSlideButtons(ZVPhotoPreviewSlideButton *previous, ZVPhotoPreviewSlideButton *next)
{
    m_previousSlide = previous;
    m_nextSlide = next;
}

// The provider affects whether the star button is shown, so a change becomes visible only at the
// next updateSubview.
void ZVPhotoPreviewNavBar::setDataProvider(ZVPhotoDataProvider *provider)
{
    m_dataProvider = provider;
}

// Inverse of setFrameInBar, apart from rounding. For example, a control 27 high whose widget top
// is 10 in a bar 46 high has y = 46 - 10 - 27 = 9 here. A missing control or bar gives an empty
// rectangle.
QRectF ZVPhotoPreviewNavBar::frameInBar(const QWidget *control) const
{
    if (!control || !m_navbarView)
        return {};
    return flipped(QRectF(control->geometry()), m_navbarView->height());
}

void ZVPhotoPreviewNavBar::setFrameInBar(QWidget *control, const QRectF &frame)
{
    if (!control || !m_navbarView)
        return;
    // Whole points, as the widgets take them; the layout rules give whole
    // values except for centring, which rounds to the nearest point.
    control->setGeometry(flipped(frame, m_navbarView->height()).toRect());
}

QRectF ZVPhotoPreviewNavBar::frameInRootView(const QWidget *control) const
{
    if (!control || !m_rootView)
        return {};
    // For example, with a root view 600 high and a bar 46 high, the bar's bottom is at 554, so a
    // button at y 9 in the bar is at y 563 in the root view. Other controls take the mapTo path
    // below, which requires them to be descendants of the root view.
    if (control->parentWidget() == m_navbarView) {
        // The bar's controls live in bar space; the bar spans the root view's top.
        const QRectF inBar = frameInBar(control);
        const qreal barBottom = m_rootView->height() - m_navbarView->height();
        return inBar.translated(0, barBottom);
    }
    const QPoint topLeft = control->mapTo(m_rootView, QPoint(0, 0));
    return flipped(QRectF(topLeft, QSizeF(control->size())), m_rootView->height());
}

void ZVPhotoPreviewNavBar::layoutSubView()
{
    if (!m_navbarView)
        return;
    QWidget *root = m_rootView;
    const qreal W = root ? root->width() : m_navbarView->width();
    const qreal H = root ? root->height() : 0;
    const qreal rightEdge = W;

    // The bar's size must be settled before any control is placed, because setFrameInBar flips
    // against the bar's current height. Inside a host's bar it fills that bar; otherwise it takes
    // the root view's width and the fixed bar height.
    if (QWidget *super = m_navbarView->parentWidget())
        m_navbarView->setGeometry(super->rect());
    else
        m_navbarView->resize(int(W), int(kBarHeight));

    if (m_loadingView && root)
        m_loadingView->setGeometry(
            flipped(QRectF(W / 2 - kLoadingSize / 2, H / 2 - kLoadingSize / 2, kLoadingSize, kLoadingSize), H)
                .toRect());

    const qreal baseline = qreal(m_navbarView->bottomButtonY());
    const QSizeF back = m_backButton->size();
    setFrameInBar(m_backButton, QRectF(qreal(m_navbarView->leftMargin()), baseline, back.width(), back.height()));

    // The right-hand group is laid out from the right edge inwards, and an absent button leaves no
    // gap. With a width of 1000, buttons 40 wide and a right margin of 10, move is at 950, info at
    // 900, rotate at 850 and star at 800. Without move, info takes 950, rotate 900 and star 850.
    const bool showMove = m_config && m_config->isNavBarMovePhotoItemVisable();
    const bool showRotate = m_config && m_config->isNavBarRotateItemVisable();
    qreal moveX = 0;
    if (showMove) {
        moveX = rightEdge - m_moveButton->width() - qreal(m_navbarView->rightMargin());
        setFrameInBar(m_moveButton, QRectF(moveX, baseline, m_moveButton->width(), m_moveButton->height()));
    }
    const qreal infoX = (showMove ? moveX : rightEdge) - m_infoButton->width() - kButtonGap;
    setFrameInBar(m_infoButton, QRectF(infoX, baseline, m_infoButton->width(), m_infoButton->height()));
    qreal rotateX = 0;
    if (showRotate) {
        rotateX = infoX - m_rotateButton->width() - kButtonGap;
        setFrameInBar(m_rotateButton, QRectF(rotateX, baseline, m_rotateButton->width(), m_rotateButton->height()));
    }
    // Star comes last in the chain and nothing is placed relative to it, so hiding it never shifts
    // another button.
    const qreal starX = (showRotate ? rotateX : infoX) - m_starButton->width() - kButtonGap;
    setFrameInBar(m_starButton, QRectF(starX, baseline, m_starButton->width(), m_starButton->height()));

    const QRectF backFrame = frameInBar(m_backButton);
    // The zoom controls follow the back button: if that ends at x 70, a slider 120 wide runs from
    // 78 to 198 and the label starts at 198, centred on the slider's height.
    const QRectF sliderFrame(backFrame.right() + 8, backFrame.y() + 1, m_zoomSlider->width(), m_zoomSlider->height());
    setFrameInBar(m_zoomSlider, sliderFrame);
    setFrameInBar(m_zoomLabel, QRectF(sliderFrame.right(), sliderFrame.center().y() - m_zoomLabel->height() / 2.0,
                                      m_zoomLabel->width(), m_zoomLabel->height()));

    if (root) {
        if (m_nextSlide) {
            const QSizeF size = m_nextSlide->size();
            // Truncating keeps the vertical position whole when the leftover height is odd: a
            // button 40 high in a view 601 high gets y 280 rather than 280.5.
            m_nextSlide->setGeometry(flipped(QRectF(W - size.width() - kSideButtonInset,
                                                    std::trunc((H - size.height()) / 2), size.width(), size.height()),
                                             H)
                                         .toRect());
        }
        if (m_previousSlide) {
            const QSizeF size = m_previousSlide->size();
            m_previousSlide->setGeometry(
                flipped(QRectF(kSideButtonInset, std::trunc((H - size.height()) / 2), size.width(), size.height()), H)
                    .toRect());
        }
    }

    if (m_imageView)
        m_imageView->resize();

    const qreal barWidth = m_navbarView->width();
    m_toolbarTitle->sizeToFit();
    const qreal fitted = m_toolbarTitle->width();
    // In a bar 1000 wide, text fitting in 200 gets a title 206 wide at x 397, while text needing
    // 700 is cut to 650 at x 175.
    const qreal titleWidth = fitted > barWidth - kTitleSlack ? barWidth - kTitleSlack : fitted + 6;
    const QRectF title((barWidth - titleWidth) / 2, 11, titleWidth, 22);
    setFrameInBar(m_toolbarTitle, title);
    // Read back after placing, so the arrows follow the rounded title frame. For a title from 397
    // to 603, the previous arrow starts at 361 and the next one at 623, each 20 away from the text
    // field.
    const QRectF placed = frameInBar(m_toolbarTitle);
    setFrameInBar(m_navBarPrevButton, QRectF(placed.x() - 36, placed.y(), 16, 24));
    setFrameInBar(m_navBarNextButton, QRectF(placed.right() + 20, placed.y(), 16, 24));
}

bool ZVPhotoPreviewNavBar::finalNavBarStarItemVisable() const
{
    if (!m_config || !m_config->isNavBarStarItemVisable())
        return false;
    // The cast gives null for a missing provider as well as for one that is not a phone's, and
    // then the configuration alone decides. For a phone, the device must also support photo
    // metadata.
    auto *phone = qobject_cast<ZVPhotoPhoneDataProvider *>(m_dataProvider.data());
    if (!phone)
        return true;
    return ZVDeviceClientSupportPhotoMetaData::supportPhotoMetaData(phone->client());
}

void ZVPhotoPreviewNavBar::updateSubview()
{
    if (!m_navbarView)
        return;
    // Without a configuration, the move, rotate and star buttons are all hidden.
    m_moveButton->setHidden(!(m_config && m_config->isNavBarMovePhotoItemVisable()));
    m_rotateButton->setHidden(!(m_config && m_config->isNavBarRotateItemVisable()));
    m_starButton->setHidden(!finalNavBarStarItemVisable());
    m_backButton->setHidden(false);
    m_infoButton->setHidden(false);
    m_zoomSlider->setHidden(false);
    m_zoomLabel->setHidden(false);
    // Reapplies the remembered choice, so refreshing the bar does not bring back a title that was
    // hidden on purpose.
    m_toolbarTitle->setHidden(m_titleHidden);
}

// Takes a snapshot of the sync state and only touches the editing buttons. Nothing here follows
// the sync, so the caller has to call this again when one starts or ends.
void ZVPhotoPreviewNavBar::validationButtons()
{
    if (!m_navbarView)
        return;
    const ZVSyncItemPtr item = ZVSyncItem::itemWithDevice1Device2FileType(ZVSyncMacDevice::sharedInstance(),
                                                                          ZVSyncPhoneDevice::sharedInstance(), 1);
    const bool syncing = ZVSynchManager::sharedManager()->isSyncIngForItem(item);
    m_rotateButton->setEnabled(!syncing);
    m_moveButton->setEnabled(!syncing);
    m_starButton->setEnabled(!syncing);
}

void ZVPhotoPreviewNavBar::setToolbarTitleString(const std::optional<QString> &title)
{
    if (!m_toolbarTitle)
        return;
    // No value hides the field but leaves its old text in place, so title() still returns that
    // text. An empty string is a value, and shows an empty title.
    if (!title) {
        m_titleHidden = true;
        m_toolbarTitle->setHidden(true);
        return;
    }
    m_titleHidden = false;
    m_toolbarTitle->setHidden(false);
    m_toolbarTitle->setStringValue(*title);
    m_toolbarTitle->setToolTip(*title);
    // The title's width depends on its text, and the previous/next arrows sit against its ends, so
    // new text needs a new layout.
    layoutSubView();
}

QString ZVPhotoPreviewNavBar::title() const
{
    // Returns an empty but non-null string. The controller's title setter treats null as a request
    // to hide, so passing this result back to it keeps the title shown.
    if (!m_toolbarTitle || m_toolbarTitle->stringValue().isEmpty())
        return QStringLiteral("");
    return m_toolbarTitle->stringValue();
}

bool ZVPhotoPreviewNavBar::isTitleHidden() const
{
    return m_titleHidden;
}

// For example, 0.29 * 100 comes out just under 29 in floating point, and the nudge makes it read
// 29%. A real fraction is still dropped: 0.999 reads 99%.
QString ZVPhotoPreviewNavBar::zoomLabelText(double factor)
{
    // Truncated to whole percent; the nudge keeps 0.22 from reading 21.
    return QStringLiteral("%1%").arg(qint64(factor * 100 + 1e-9));
}

void ZVPhotoPreviewNavBar::resetNavbar()
{
    if (!m_zoomSlider)
        return;
    // The label shows the same factor as the slider, as every other writer
    // of the label does, so the two never disagree.
    const double factor = m_imageView ? m_imageView->zoomFactor() : m_zoomSlider->currentValue();
    m_zoomSlider->setCurrentValue(factor);
    m_zoomLabel->setStringValue(zoomLabelText(factor));
}
