#pragma once
// The photo information panel: a 371-point column of label pairs in two
// sections, a general one from the file system (name, the folder on the phone
// for a phone photo, kind, size, created and modified dates) and an image one
// from the photo's EXIF (capture time, ISO, aperture, exposure, metering mode,
// pixel size, camera model, place, description). Every update rebuilds all
// rows and refits the panel's height (29 points below the lowest row); inside
// a window it also resizes that window keeping its top edge. Missing values
// show "-". The panel always reads a file on this computer (a phone photo's
// local copy); the phone path is only shown.
//
// The place is looked up through ZVPhotoPlaceGeocoder only when the user
// allowed it; when the answer arrives the row is filled in, the row below it
// moves, and gecodeDidReversed runs so the host refits. An answer for an
// earlier update no longer finds its row and only refits. The properties
// read from the file, GPS position included, are logged at debug level only.
//
// Geometry is bottom-left, as the layout rules state it; rows are kept in
// insertion order (infoSubviews). Main thread.

#include "Views/ZVArrowPopover/ZVArrowPopover.h"
#include "Views/ZVArrowPopover/ZVArrowPopoverPosition.h"
#include "Views/ZVMultiplineTextField.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <optional>

class ZVTextField;

class ZVPhotoInfoPopverContentView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSectionTitleTag = 123;
    static constexpr qreal kWidth = 371;
    static constexpr qreal kInitialHeight = 540;

    // A new panel (0, 0, 371, 540) with its shadow.
    static ZVPhotoInfoPopverContentView *contentView(QWidget *parent = nullptr);
    explicit ZVPhotoInfoPopverContentView(QWidget *parent = nullptr);

    QUrl imageURL() const { return m_imageURL; }
    void setImageURL(const QUrl &url) { m_imageURL = url; }
    QString path() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }
    bool isLocal() const { return m_isLocal; }
    void setIsLocal(bool local) { m_isLocal = local; }
    std::function<void(ZVArrowPopover *)> popoverDidCloseBlock() const { return m_popoverDidClose; }
    void setPopoverDidClose(std::function<void(ZVArrowPopover *)> block) { m_popoverDidClose = std::move(block); }
    std::function<void()> gecodeDidReversed() const { return m_gecodeDidReversed; }
    void setGecodeDidReversed(std::function<void()> block) { m_gecodeDidReversed = std::move(block); }
    ZVArrowPopover *infoPopover() const { return m_infoPopover; }
    void setInfoPopover(ZVArrowPopover *popover) { m_infoPopover = popover; }

    // `created` is the photo's own creation date (the phone file's, or the
    // library file's): a phone photo is read from a temporary copy, whose
    // creation date is only the moment the copy was made. Without it a
    // library file's own date is shown, and a phone photo has no such row.
    void updateWithImageURLIsLocalPath(const QUrl &url, bool isLocal, const QString &path,
                                       const QDateTime &created = {});
    // Adds a section title (with a separator above it when the panel has rows).
    ZVTextField *addInfoSectionLabel(const QString &title);
    // Adds one row; answers its value field.
    ZVMultiplineTextField *addInfoField(const QString &key, const QString &value);
    // Replaces one row's value and moves the row below it; refits the height.
    void updateGPSFieldWithValue(ZVMultiplineTextField *field, const QString &value);
    // The anchor rectangle, when given, is what the point is beside (the
    // information button): kept inside its window, the popover aims at it
    // from whichever side it opens on.
    void attachPopoverInWindowAtPointPosition(QWidget *window, const QPointF &point, ZVArrowPopoverPosition position,
                                              bool display, const QRectF &anchorRect = QRectF());
    Q_INVOKABLE void popoverDidClose(ZVArrowPopover *popover);

    // The panel's children in the order added, and their bottom-left frames.
    QList<QWidget *> infoSubviews() const { return m_subviews; }
    QRectF frameOf(const QWidget *subview) const;
    // The text of the row with the given key (its localized label); none when absent.
    std::optional<QString> valueForKey(const QString &key) const;
    // The value field of the place row of the last update.
    ZVMultiplineTextField *placeField() const { return m_placeField; }

    // Row formatting rules, shared with tests and the window.
    static QString captureTimeText(const QVariantMap &properties);
    static QString isoText(const QVariant &value);
    static QString exposureTimeText(const QVariant &value);
    static QString meteringModeKey(const QVariant &value);
    static QString byteSizeText(qint64 bytes);
    // The kind of file as the desktop names it ("JPEG image").
    static QString kindText(const QString &filePath);
    // The width of the key column: 90 points, or the widest key when longer.
    qreal keyColumnWidth() const;

private:
    void addInfoGeneral();
    void addInfoExif();
    void addSubview(QWidget *view, const QRectF &frame);
    void setFrameOf(QWidget *view, const QRectF &frame);
    void fitHeight();
    qreal maxY() const { return height(); }

    QUrl m_imageURL;
    QString m_path;
    QDateTime m_createdDate;
    bool m_isLocal = false;
    std::function<void(ZVArrowPopover *)> m_popoverDidClose;
    std::function<void()> m_gecodeDidReversed;
    QPointer<ZVArrowPopover> m_infoPopover;
    QList<QWidget *> m_subviews;
    QPointer<ZVMultiplineTextField> m_placeField;
    mutable qreal m_keyColumnWidth = 0;
};
