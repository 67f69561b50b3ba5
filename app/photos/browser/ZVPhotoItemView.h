#pragma once
// The tile of the photo grid: one square cell showing a photo's thumbnail (or
// a grey placeholder while it is missing or failed), a selection ring whose
// colour follows the window's key state, an optional caption strip over the
// bottom of the thumbnail, a panorama mark with its tool tip, a star mark in
// the lower-left corner that stars or unstars the photo when clicked, and a
// download pie while the photo is fetched for the preview.
//
// The page owns every property: it sets them each time it hands the tile out
// and redraws; the tile changes none of them itself. A new represented object
// clears the previous thumbnail and error, so a reused tile never shows the
// previous photo. A click on the star only asks the page (starChangedAction);
// the page sets isStar once the change is applied. Geometry is in the view's
// own coordinates, origin top left. Main thread only.
//
// The thumbnail scaled to the tile, its frame and its caption are kept as one
// pixmap at the screen's pixel ratio and remade when the thumbnail, the
// error, the caption, the tile's size or the pixel ratio change, so a tile
// that only moved (the grid scrolled) repaints with a single blit.

#include "Views/IBCollectionView/IBCollectionItemView.h"
#include "Views/ZVPieProgressBar.h"
#include "Views/ZVQuickLookPanel/QuickLookDownloadItemView.h"
#include "content/ZVViewModel.h"
#include "photos/browser/ZVTilePixmapCache.h"

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <functional>
#include <optional>

class ZVPhotoItemView : public IBCollectionItemView, public QuickLookDownloadItemView
{
    Q_OBJECT
public:
    // Called with the tile and the star value the user asked for.
    using StarChangedAction = std::function<void(ZVPhotoItemView *itemView, bool isStar)>;

    explicit ZVPhotoItemView(QWidget *parent = nullptr);
    ~ZVPhotoItemView() override;

    ZVViewModelPtr representedObject() const { return m_representedObject; }
    // A different object also clears image and error.
    void setRepresentedObject(const ZVViewModelPtr &object);
    QImage image() const { return m_image; }
    void setImage(const QImage &image) { m_image = image; }
    // Set when making the thumbnail failed: the placeholder is drawn instead of the image.
    std::optional<QString> error() const { return m_error; }
    void setError(const std::optional<QString> &error) { m_error = error; }
    // The caption strip's text; empty draws no strip.
    QString imageLabel() const { return m_imageLabel; }
    void setImageLabel(const QString &label) { m_imageLabel = label; }
    bool isPanorama() const { return m_isPanorama; }
    void setIsPanorama(bool isPanorama);
    bool isStar() const { return m_isStar; }
    // Always applies: picks the star image and shows or hides the mark.
    void setIsStar(bool isStar);
    bool isFillStarButtonVisable() const { return m_isFillStarButtonVisable; }
    void setIsFillStarButtonVisable(bool visible) { m_isFillStarButtonVisable = visible; }
    bool isStrokeStarButtonVisable() const { return m_isStrokeStarButtonVisable; }
    void setIsStrokeStarButtonVisable(bool visible) { m_isStrokeStarButtonVisable = visible; }
    // A drag hovers over the tile; kept for the page, not drawn.
    bool dropOn() const { return m_dropOn; }
    void setDropOn(bool dropOn) { m_dropOn = dropOn; }
    StarChangedAction starChangedAction() const { return m_starChangedAction; }
    void setStarChangedAction(StarChangedAction action) { m_starChangedAction = std::move(action); }
    // The download pie while one is shown, else null.
    ZVPieProgressBar *pie() const { return m_pie; }
    // The star mark; null once the view hierarchy dropped it.
    QLabel *starImageView() const { return m_starImageView; }

    // Where the thumbnail is drawn, the caption strip and the panorama mark.
    QRectF imageRect() const;
    QRectF imageLabelBgRect() const;
    QRectF panoramaRect() const;

    // The panorama tool tip's text for its tag; none for any other tag.
    std::optional<QString> viewStringForToolTipPointUserData(QWidget *view, qint64 tag, const QPointF &point,
                                                             void *userData) const;
    // The tag of the installed panorama tool tip; 0 when none is installed.
    qint64 panoramaToolTipTag() const { return m_panoramaToolTipTag; }

    bool clickTest(const QPointF &point) const override;
    bool accpetSelectWithRect(const QRectF &rect) const override;
    void windowStatusChanged() override;
    void mouseDown(QMouseEvent *event) override;

    // Pointer over the tile (only while its window is active).
    virtual void mouseEntered();
    virtual void mouseMoved();
    virtual void mouseExited();

    void startDownloadingAnimation(QObject *sender) override;
    void stopDownloadingAnimation(QObject *sender) override;
    void setMaxValue(double value) override;
    void setDoubleValue(double value) override;

    // Draws the whole tile: the image part, then the panorama mark when isPanorama.
    virtual void drawRect(QPainter &painter);
    virtual void drawImage(QPainter &painter);
    // The video tile replaces this with nothing and draws its own mark.
    virtual void drawPanoramaIcon(QPainter &painter);
    // The kept drawing of the thumbnail, frame and caption.
    const ZVTilePixmapCache &faceCache() const { return m_face; }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    // Thumbnail or placeholder, frame line and caption strip in `image`.
    void drawFace(QPainter &painter, const QRectF &image) const;
    void layoutStarImageView();
    bool isVideoItemView() const;
    bool inKeyWindow() const;

    ZVViewModelPtr m_representedObject;
    QImage m_image;
    std::optional<QString> m_error;
    QString m_imageLabel;
    bool m_isPanorama = false;
    bool m_isStar = false;
    bool m_isFillStarButtonVisable = false;
    bool m_isStrokeStarButtonVisable = false;
    bool m_dropOn = false;
    StarChangedAction m_starChangedAction;
    QPointer<ZVPieProgressBar> m_pie;
    QPointer<QLabel> m_starImageView;
    qint64 m_panoramaToolTipTag = 0;
    ZVTilePixmapCache m_face;
    // Which star image the mark shows (none set yet): a reused tile does not
    // convert the same image to a pixmap again.
    std::optional<bool> m_starShowsFilled;
};
