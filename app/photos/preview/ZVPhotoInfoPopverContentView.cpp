/*
 * Builds the panel that lists a photo's file facts and embedded metadata as rows of key and value,
 * and shows it in an arrow popover. An update deletes the old rows, appends the general section
 * and then the metadata section, and finally fits the panel's height and that of a window showing
 * it. Each new element goes below the lowest one in m_subviews, and later lookups and refits
 * depend on that list's order. Layout is computed in bottom-left coordinates, so a frame's y is
 * its lower edge. The place name arrives through a callback, which moves the rows around it.
 */
#include "photos/preview/ZVPhotoInfoPopverContentView.h"

#include "photos/preview/ZVPhotoPlaceGeocoder.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSColor+VTExtension.h"
#include "Categories/NSFont+Typography.h"
#include "Categories/NSImage+MetaData.h"
#include "Categories/NSString+Format.h"
#include "Utils/ZVLogger.h"
#include "Views/ZVArrowPopover/ZVArrowPopover.h"
#include "Views/ZVColorView.h"
#include "Views/ZVMultiplineTextField.h"
#include "Views/ZVTextField.h"
#include "platform/Geometry.h"
#include "platform/LocalZone.h"
#include "platform/Localization.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QImageReader>
#include <QJsonDocument>
#include <QMimeDatabase>
#include <QTimeZone>
#include <cmath>

using platform::Geometry::flipped;
using namespace NSImageMetaData;

namespace {

// Used above a separator, between it and the section title, and below the last row, so changing it
// moves all three distances together.
constexpr qreal kSectionGap = 29;
constexpr qreal kRowHeight = 25;
constexpr qreal kKeyX = 20;
constexpr qreal kKeyWidth = 90;
constexpr qreal kKeyToValue = 8;
// What the value column keeps at least when a language's keys are long.
constexpr qreal kMinValueWidth = 150;
const QString kMissing = QStringLiteral("-");
const QString kExifDateFormat = QStringLiteral("yyyy:MM:dd HH:mm:ss");
const QString kShownDateFormat = QStringLiteral("yyyy/MM/dd HH:mm:ss");

// A fitted label's height in lines of 25 points, whatever the font's own
// line spacing.
qreal heightInRows(const ZVTextField *field)
{
    // Counts lines by dividing the fitted height by the font's spacing, then gives each 25 points:
    // a height of 34 with a spacing of 17 makes 2 lines, so 50. The inner maximum prevents a
    // division by zero, and the outer one gives an empty label a full row.
    const qreal spacing = std::max<qreal>(1, QFontMetricsF(field->font()).lineSpacing());
    return kRowHeight * std::max<qreal>(1, std::round(field->height() / spacing));
}

// A read-only label without border or background.
void makePlainLabel(ZVTextField *label, const QColor &color, const QFont &font, bool selectable)
{
    label->setTextColor(color);
    label->setFont(font);
    label->setBordered(false);
    label->setDrawsBackground(false);
    label->setEditable(false);
    label->setSelectable(selectable);
}

qreal contentWidth(qreal w)
{
    // Leaves 20 points free at the left and at the right: a panel 340 wide has 300 for its
    // content.
    return std::trunc(w - 40);
}

// Every key a panel may show, so that all rows share one key column.
const QStringList &rowKeys()
{
    // The keys stay untranslated here, since keyColumnWidth translates them when it measures. A
    // key passed to addInfoField but absent from this list is not measured and may not fit the
    // column.
    static const QStringList keys = {
        QStringLiteral("Info Name:"),         QStringLiteral("Info Path:"),
        QStringLiteral("Info Kind:"),         QStringLiteral("Info FileSize:"),
        QStringLiteral("Info Created:"),      QStringLiteral("Info Modified:"),
        QStringLiteral("Info Captured:"),     QStringLiteral("Info ISOSpeedRatings:"),
        QStringLiteral("Info FNumber:"),      QStringLiteral("Info ExposureTime:"),
        QStringLiteral("Info MeteringMode:"), QStringLiteral("Info Dimensions:"),
        QStringLiteral("Info Model:"),        QStringLiteral("Info GPS:"),
        QStringLiteral("Info Description:"),
    };
    return keys;
}

} // namespace

ZVPhotoInfoPopverContentView *ZVPhotoInfoPopverContentView::contentView(QWidget *parent)
{
    return new ZVPhotoInfoPopverContentView(parent);
}

ZVPhotoInfoPopverContentView::ZVPhotoInfoPopverContentView(QWidget *parent) : QWidget(parent)
{
    QWidget::resize(int(kWidth), int(kInitialHeight));
    // Lets what lies behind the panel show through wherever the panel paints nothing.
    setAttribute(Qt::WA_TranslucentBackground);
}

// Turns Qt's top-left geometry into a bottom-left frame: a child 25 high at y 10 in a panel 400
// high gives y 365. The result holds only for the current height, so a frame read before a resize
// must not be used after it. A null subview gives an empty rectangle.
QRectF ZVPhotoInfoPopverContentView::frameOf(const QWidget *subview) const
{
    return subview ? flipped(QRectF(subview->geometry()), height()) : QRectF();
}

void ZVPhotoInfoPopverContentView::setFrameOf(QWidget *view, const QRectF &frame)
{
    // The inverse of frameOf, rounded to whole pixels; it too depends on the panel's current
    // height.
    view->setGeometry(flipped(frame, height()).toRect());
}

void ZVPhotoInfoPopverContentView::addSubview(QWidget *view, const QRectF &frame)
{
    view->setParent(this);
    setFrameOf(view, frame);
    // Qt hides a widget when its parent changes, so it has to be shown again.
    view->show();
    // The position in this list carries meaning: valueForKey and updateGPSFieldWithValue expect a
    // key right before its value, and fitHeight takes the last entry as the end of the content.
    m_subviews.append(view);
}

ZVTextField *ZVPhotoInfoPopverContentView::addInfoSectionLabel(const QString &title)
{
    const qreal W = width();
    qreal top = std::trunc(maxY());
    // The first section gets no separator. A later one hangs below the lowest element: with that
    // element's lower edge at 300 the separator lands at 271, and a title 22 high gets y 271 - 22
    // - 29 = 220.
    if (!m_subviews.isEmpty()) {
        for (const QWidget *view : std::as_const(m_subviews)) {
            const qreal y = frameOf(view).y();
            if (y < top)
                top = std::trunc(y);
        }
        top -= kSectionGap;
        auto *line = new ZVColorView();
        line->setBgColor(NSColorTandemoTheme::TDPhotoPopoverLineColor());
        addSubview(line, QRectF(20, top, contentWidth(W), 1));
    }
    auto *label = new ZVTextField();
    // addInfoField recognises a title by this tag and leaves extra room below it.
    label->setTag(kSectionTitleTag);
    makePlainLabel(label, NSColorTandemoTheme::TDPhotoInfoPopoverTitleColor(), NSFontTypography::zorviaLargePlusFont(),
                   false);
    label->setStringValue(title);
    addSubview(label, QRectF(20, top, contentWidth(W), 25));
    // The height is known only after fitting, so the frame given above is provisional. Fitting may
    // also change the width, which is why the final frame sets the full content width again.
    label->sizeToFit();
    const qreal fitted = label->height();
    // Its top edge lands 29 points below the separator (or the panel's top).
    setFrameOf(label, QRectF(20, top - fitted - kSectionGap, contentWidth(W), fitted));
    return label;
}

// Adds one row and returns its value field, so that the caller can fill it later, as addInfoExif
// does for the place. A value of two lines grows downwards from the key's top edge, and the next
// row starts below it because the search takes the lowest edge found.
ZVMultiplineTextField *ZVPhotoInfoPopverContentView::addInfoField(const QString &key, const QString &value)
{
    const qreal W = width();
    qreal top = std::trunc(maxY() - 4);
    // The 8 points count only directly after a title: a title at y 220 makes top 212 and the row's
    // y 187. For the row after that, the key at 187 is lower still and replaces the 212.
    for (const QWidget *view : std::as_const(m_subviews)) {
        const qreal y = frameOf(view).y();
        if (y < top) {
            top = std::trunc(y);
            auto *text = qobject_cast<const ZVTextField *>(view);
            if (text && text->tag() == kSectionTitleTag)
                top -= 8;
        }
    }
    auto *keyLabel = new ZVTextField();
    makePlainLabel(keyLabel, NSColorTandemoTheme::TDPhotoPopoverTextColor(), NSFontTypography::zorviaDataFont(), false);
    keyLabel->setAlignment(Qt::AlignRight);
    keyLabel->setLineHeight(kRowHeight);
    keyLabel->setStringValue(key);
    const qreal keyWidth = keyColumnWidth();
    addSubview(keyLabel, QRectF(kKeyX, top - kRowHeight, keyWidth, kRowHeight));
    keyLabel->sizeToFit();
    const qreal keyHeight = heightInRows(keyLabel);
    // Fitting keeps the bottom edge where the row was placed.
    const QRectF keyFrame(kKeyX, top - kRowHeight, keyWidth, keyHeight);
    setFrameOf(keyLabel, keyFrame);

    const qreal valueX = kKeyX + keyWidth + kKeyToValue;
    // With a panel 340 wide and a key column of 90, the value starts at 118 and is at most 300 -
    // 90 - 8 = 202 wide, so it ends 20 points before the right edge.
    const qreal valueWidth = contentWidth(W) - keyWidth - kKeyToValue;
    auto *field = new ZVMultiplineTextField();
    makePlainLabel(field, NSColorTandemoTheme::TDPhotoPopoverTextColor(), NSFontTypography::zorviaDataFont(), true);
    field->setAlignment(Qt::AlignLeft);
    field->setMaximumNumberOfLines(2);
    field->setMaximumWidth(valueWidth);
    field->setLineHeight(kRowHeight);
    field->setStringValue(value);
    addSubview(field, QRectF(valueX, top - kRowHeight, valueWidth, kRowHeight));
    field->sizeToFit();
    const QSizeF fitted(field->width(), heightInRows(field));
    // Aligns the upper edges of key and value: beside a key at y 187 and 25 high, a value 50 high
    // gets y 187 + 25 - 50 = 162.
    setFrameOf(field,
               QRectF(valueX, keyFrame.y() + keyFrame.height() - fitted.height(), fitted.width(), fitted.height()));
    return field;
}

// Measures the translated keys once and keeps the result, so later photos shown in the same panel
// use the same column. A stored width that is not positive means nothing has been measured yet.
qreal ZVPhotoInfoPopverContentView::keyColumnWidth() const
{
    if (m_keyColumnWidth > 0)
        return m_keyColumnWidth;
    // 90 points hold the keys of most languages; a longer key ("Exposure
    // Time:") widens the column for every row rather than being cut.
    ZVTextField probe;
    probe.setFont(NSFontTypography::zorviaDataFont());
    probe.setLineHeight(kRowHeight);
    qreal widest = kKeyWidth;
    for (const QString &key : rowKeys()) {
        probe.setStringValue(platform::L(key));
        probe.sizeToFit();
        widest = std::max<qreal>(widest, probe.width());
    }
    // The cap wins over the widest key, so that the value column keeps its 150 points.
    m_keyColumnWidth = std::min(widest, contentWidth(kWidth) - kKeyToValue - kMinValueWidth);
    return m_keyColumnWidth;
}

// Rows may have been placed below the panel's old lower edge, with a negative y. At a height of
// 400 and a last y of -120 the new height is 400 + 120 + 29 = 549. Calling it again without moving
// rows changes nothing, and an empty panel keeps its size.
void ZVPhotoInfoPopverContentView::fitHeight()
{
    if (m_subviews.isEmpty())
        return;
    const qreal h = height();
    const qreal lastY = frameOf(m_subviews.last()).y();
    // Every element keeps its distance to the top edge (top-left widget
    // geometry does that by itself), so the lowest ends 29 points above the bottom.
    QWidget::resize(int(kWidth), int(std::ceil(h - lastY + kSectionGap)));
}

void ZVPhotoInfoPopverContentView::updateWithImageURLIsLocalPath(const QUrl &url, bool isLocal, const QString &path,
                                                                 const QDateTime &created)
{
    m_imageURL = url;
    m_isLocal = isLocal;
    m_path = path;
    m_createdDate = created;
    for (QWidget *view : std::as_const(m_subviews))
        delete view;
    // Must happen before rows are added: placement reads each entry, and these pointers now refer
    // to deleted widgets.
    m_subviews.clear();
    m_placeField = nullptr;
    // Taken before the rows are built, because fitHeight changes it and the window is resized by
    // the difference.
    const qreal before = height();
    addInfoGeneral();
    addInfoExif();
    fitHeight();
    // Only a window that shows the panel is refitted: the preview keeps the
    // panel hidden in its page between two popovers, and the page's window
    // must not take the panel's size as its own.
    if (QWidget *host = window(); host && host != this && isVisibleTo(host)) {
        // The window grows or shrinks at its bottom; its top edge stays.
        const QRect frame = host->geometry();
        // Applying only the difference preserves what the window has around the panel: a window of
        // 520 whose panel grows from 500 to 560 becomes 580.
        host->resize(frame.width(), int(frame.height() - before + height()));
        host->repaint();
    }
}

void ZVPhotoInfoPopverContentView::addInfoGeneral()
{
    const QString filePath = m_imageURL.toLocalFile();
    const QFileInfo info(filePath);
    addInfoSectionLabel(platform::L(QStringLiteral("Info General:")));
    addInfoField(platform::L(QStringLiteral("Info Name:")), info.fileName());
    // Only photos that are not local get a folder row. It shows the part before the last slash:
    // "/a/b.jpg" gives "/a", "/b.jpg" gives "/", and a path without a slash gives an empty value.
    if (!m_isLocal) {
        const qsizetype slash = m_path.lastIndexOf(QLatin1Char('/'));
        addInfoField(platform::L(QStringLiteral("Info Path:")),
                     slash > 0 ? m_path.left(slash) : (slash == 0 ? QStringLiteral("/") : QString()));
    }
    addInfoField(platform::L(QStringLiteral("Info Kind:")), kindText(filePath));
    // A file that does not exist still gets its name, kind and a size of 0, but no date rows.
    const bool readable = info.exists();
    addInfoField(platform::L(QStringLiteral("Info FileSize:")), byteSizeText(readable ? info.size() : 0));
    if (!readable)
        return;
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm");
    // A valid date from the caller wins. The file's birth time is a fallback for local photos
    // only, and it is invalid where the file system does not provide it; the row is then left out.
    const QDateTime created = m_createdDate.isValid() ? m_createdDate : (m_isLocal ? info.birthTime() : QDateTime());
    if (created.isValid())
        addInfoField(platform::L(QStringLiteral("Info Created:")),
                     platform::LocalZone::toLocal(created).toString(format));
    const QDateTime modified = info.lastModified();
    if (modified.isValid())
        addInfoField(platform::L(QStringLiteral("Info Modified:")),
                     platform::LocalZone::toLocal(modified).toString(format));
}

QString ZVPhotoInfoPopverContentView::kindText(const QString &filePath)
{
    // What the desktop calls the file ("JPEG image"), from its name and, for a
    // name that says nothing, its first bytes.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(filePath);
    // The default type is Qt's answer when it recognises nothing, so the suffix says more: an
    // unrecognised "scan.xyz" shows "XYZ", and a name without a suffix shows the dash.
    if (type.isValid() && !type.isDefault() && !type.comment().isEmpty())
        return type.comment();
    const QString suffix = QFileInfo(filePath).suffix();
    return suffix.isEmpty() ? kMissing : suffix.toUpper();
}

QString ZVPhotoInfoPopverContentView::byteSizeText(qint64 bytes)
{
    return NSStringFormat::formatFromByteSize(bytes);
}

// Prefers the GPS stamps, but only when both date and time are present; otherwise it reads the
// TIFF date. Text that does not match the format exactly, such as seconds with a fraction, ends as
// the dash.
QString ZVPhotoInfoPopverContentView::captureTimeText(const QVariantMap &properties)
{
    const QVariantMap gps = properties.value(kGPSDictionaryKey).toMap();
    QDateTime date;
    if (gps.contains(kGPSDateStampKey) && gps.contains(kGPSTimeStampKey)) {
        // The GPS clock is UTC; the TIFF date is not consulted even when this
        // does not parse.
        const QString text =
            gps.value(kGPSDateStampKey).toString() + QLatin1Char(' ') + gps.value(kGPSTimeStampKey).toString();
        date = QDateTime::fromString(text, kExifDateFormat);
        if (date.isValid()) {
            // The parsed value counts as local time. setTimeZone keeps the clock reading and
            // merely declares it UTC, so that toLocal can shift it: two hours ahead of UTC,
            // 10:20:30 becomes 12:20:30.
            date.setTimeZone(QTimeZone::utc());
            date = platform::LocalZone::toLocal(date);
        }
    } else {
        const QString text = properties.value(kTIFFDictionaryKey).toMap().value(kTIFFDateTimeKey).toString();
        const QDateTime wall = QDateTime::fromString(text, kExifDateFormat);
        // The TIFF text names no zone, so its clock reading is taken as local time.
        if (wall.isValid())
            date = platform::LocalZone::fromLocal(wall.date(), wall.time());
    }
    if (!date.isValid())
        return kMissing;
    return date.toString(kShownDateFormat);
}

QString ZVPhotoInfoPopverContentView::isoText(const QVariant &value)
{
    QVariant v = value;
    // The property may hold a list; its first entry is shown, so 400 and 800 give 400.
    if (v.typeId() == QMetaType::QVariantList || v.typeId() == QMetaType::QStringList) {
        const QVariantList list = v.toList();
        if (list.isEmpty())
            return kMissing;
        v = list.first();
    }
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    bool ok = false;
    const double number = v.toDouble(&ok);
    if (!ok || !v.isValid() || v.typeId() == QMetaType::QVariantMap)
        return kMissing;
    // The integer conversion cuts a fraction: 125.7 shows as 125.
    return QString::number(qulonglong(qint64(number)));
}

QString ZVPhotoInfoPopverContentView::exposureTimeText(const QVariant &value)
{
    bool ok = false;
    const float t = float(value.toDouble(&ok));
    // The form !(t > 0) refuses NaN as well as zero and negative times.
    if (!ok || !(t > 0) || !std::isfinite(t))
        return kMissing;
    // Float error can lift the result by one: 0.02 is stored slightly low, so its reciprocal is
    // just above 50 and becomes 51. Rounding down to tens further below brings back 50.
    const double reciprocal = std::ceil(1.0 / double(t));
    if (reciprocal < 10) {
        // A tenth of a second and longer: the rounding of short times gives
        // nothing useful; show whole seconds, or the fraction as it is.
        if (t >= 1)
            return QStringLiteral("%1s").arg(QString::number(double(t), 'g', 3));
        return QStringLiteral("1/%1s").arg(int(reciprocal));
    }
    // Clamped before the cast, since converting a double beyond the int range is undefined.
    int n = reciprocal > double(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : int(reciprocal);
    // Integer division rounds down to hundreds, or to tens below 100: 0.008 s gives 125 and shows
    // "1/100s", while a sixtieth gives 60 and stays.
    if (n >= 100)
        n = n / 100 * 100;
    else
        n = n / 10 * 10;
    return QStringLiteral("1/%1s").arg(n);
}

// Returns a localisation key, which the caller translates. A value that is not a number reads as 0
// and so falls to the default case, like any number not listed.
QString ZVPhotoInfoPopverContentView::meteringModeKey(const QVariant &value)
{
    switch (value.toInt()) {
    case 1:
        return QStringLiteral("Info MeteringMode Average");
    case 2:
        return QStringLiteral("Info MeteringMode CenterWeightedAverage");
    case 3:
        return QStringLiteral("Info MeteringMode Spot");
    case 4:
        return QStringLiteral("Info MeteringMode MultiSpot");
    case 5:
        return QStringLiteral("Info MeteringMode Pattern");
    case 6:
        return QStringLiteral("Info MeteringMode Partial");
    case 255:
        return QStringLiteral("Info MeteringMode other");
    default:
        return QStringLiteral("Info MeteringMode Unknown");
    }
}

void ZVPhotoInfoPopverContentView::addInfoExif()
{
    const QString filePath = m_imageURL.toLocalFile();
    const QVariantMap properties = imagePropertiesWithUrl(filePath);
    // Without properties there is no metadata section at all. Once the section exists, a missing
    // value shows the dash instead of dropping its row.
    if (properties.isEmpty())
        return;
    // Capture time and position are the user's private data: debug level only.
    ZVLogger::debug(QString::fromUtf8(QJsonDocument::fromVariant(properties).toJson(QJsonDocument::Compact)));
    const QVariantMap exif = properties.value(kExifDictionaryKey).toMap();
    const QVariantMap tiff = properties.value(kTIFFDictionaryKey).toMap();
    const QVariantMap gps = properties.value(kGPSDictionaryKey).toMap();

    addInfoSectionLabel(platform::L(QStringLiteral("Info Exif:")));
    addInfoField(platform::L(QStringLiteral("Info Captured:")), captureTimeText(properties));
    addInfoField(platform::L(QStringLiteral("Info ISOSpeedRatings:")),
                 exif.contains(kExifISOSpeedRatingsKey) ? isoText(exif.value(kExifISOSpeedRatingsKey)) : kMissing);
    // QString::number drops trailing zeros: 2.8 shows as ƒ/2.8 and 4.0 as ƒ/4.
    addInfoField(platform::L(QStringLiteral("Info FNumber:")),
                 exif.contains(kExifFNumberKey)
                     ? QStringLiteral("ƒ/%1").arg(QString::number(exif.value(kExifFNumberKey).toDouble()))
                     : kMissing);
    addInfoField(platform::L(QStringLiteral("Info ExposureTime:")),
                 exif.contains(kExifExposureTimeKey) ? exposureTimeText(exif.value(kExifExposureTimeKey)) : kMissing);
    addInfoField(platform::L(QStringLiteral("Info MeteringMode:")),
                 exif.contains(kExifMeteringModeKey) ? platform::L(meteringModeKey(exif.value(kExifMeteringModeKey)))
                                                     : kMissing);
    addInfoField(platform::L(QStringLiteral("Info Dimensions:")),
                 properties.contains(kPixelWidthKey) && properties.contains(kPixelHeightKey)
                     ? QStringLiteral("%1 × %2").arg(properties.value(kPixelWidthKey).toString(),
                                                     properties.value(kPixelHeightKey).toString())
                     : kMissing);
    addInfoField(platform::L(QStringLiteral("Info Model:")),
                 tiff.contains(kTIFFModelKey) ? tiff.value(kTIFFModelKey).toString() : kMissing);
    // Starts with the dash and keeps it when no position is stored, when either degree is zero or
    // less, or when the lookup answers with an empty line.
    ZVMultiplineTextField *place = addInfoField(platform::L(QStringLiteral("Info GPS:")), kMissing);
    m_placeField = place;
    if (gps.contains(kGPSLatitudeKey) && gps.contains(kGPSLongitudeKey)) {
        const double latitude = gps.value(kGPSLatitudeKey).toDouble();
        const double longitude = gps.value(kGPSLongitudeKey).toDouble();
        if (latitude > 0 && longitude > 0) {
            // The stored degrees are unsigned; the reference letters give the hemisphere.
            const double signedLatitude =
                gps.value(kGPSLatitudeRefKey).toString() == QStringLiteral("S") ? -latitude : latitude;
            const double signedLongitude =
                gps.value(kGPSLongitudeRefKey).toString() == QStringLiteral("W") ? -longitude : longitude;
            // An answer may come after another update has deleted this label. The pointer is null
            // by then, and updateGPSFieldWithValue leaves the new photo's rows alone.
            QPointer<ZVMultiplineTextField> field(place);
            ZVPhotoPlaceGeocoder::lookUp(signedLatitude, signedLongitude, this, [this, field](const QString &line) {
                if (line.isEmpty())
                    return;
                updateGPSFieldWithValue(field, line);
                // Runs after the rows and the panel's height are settled, so the receiver reads
                // the final size.
                if (m_gecodeDidReversed)
                    m_gecodeDidReversed();
            });
        }
    }
    addInfoField(platform::L(QStringLiteral("Info Description:")), kMissing);
}

// Writes the place and reflows the rows around it. Only the one row after it is moved, which
// suffices while the description is the last row; further rows would have to be shifted too. The
// size checks allow for the place still being the last entry. A null or unknown field gives index
// -1 and moves nothing.
void ZVPhotoInfoPopverContentView::updateGPSFieldWithValue(ZVMultiplineTextField *field, const QString &value)
{
    const qsizetype i = field ? m_subviews.indexOf(field) : -1;
    if (i > 0) {
        field->setStringValue(value);
        field->sizeToFit();
        field->resize(field->width(), int(heightInRows(field)));
        const QRectF key = frameOf(m_subviews.at(i - 1));
        QRectF placed = frameOf(field);
        // QRectF's top is y, which is the lower edge in this space. With the place's key at y 187
        // and 25 high, a place of two lines goes to 162, and the next key, 25 high, to 137.
        placed.moveTop(key.y() + key.height() - placed.height());
        setFrameOf(field, placed);
        if (i + 1 < m_subviews.size()) {
            QWidget *nextKey = m_subviews.at(i + 1);
            QRectF nextKeyFrame = frameOf(nextKey);
            nextKeyFrame.moveTop(placed.y() - nextKeyFrame.height());
            setFrameOf(nextKey, nextKeyFrame);
            if (i + 2 < m_subviews.size()) {
                QWidget *nextValue = m_subviews.at(i + 2);
                QRectF nextValueFrame = frameOf(nextValue);
                nextValueFrame.moveTop(nextKeyFrame.y() + nextKeyFrame.height() - nextValueFrame.height());
                setFrameOf(nextValue, nextValueFrame);
            }
        }
    }
    fitHeight();
}

// Looks for a label whose text equals the translated key and whose next entry is a value field.
// Section titles and separators never match, as no value field follows them directly. A row that
// was left out gives nullopt, which differs from a row showing the dash.
std::optional<QString> ZVPhotoInfoPopverContentView::valueForKey(const QString &key) const
{
    for (qsizetype i = 0; i + 1 < m_subviews.size(); ++i) {
        auto *label = qobject_cast<ZVTextField *>(m_subviews.at(i));
        auto *value = qobject_cast<ZVMultiplineTextField *>(m_subviews.at(i + 1));
        if (label && value && label->stringValue() == platform::L(key))
            return value->stringValue();
    }
    return std::nullopt;
}

void ZVPhotoInfoPopverContentView::attachPopoverInWindowAtPointPosition(QWidget *window, const QPointF &point,
                                                                        ZVArrowPopoverPosition position, bool display,
                                                                        const QRectF &anchorRect)
{
    auto *popover = new ZVArrowPopover(this, this);
    popover->setAnimates(false);
    popover->setCanBecomeKeyWindow(false);
    popover->setResizable(true);
    popover->setBorderWidth(1);
    popover->setBorderColor(NSColorVTExtension::colorWithHexWithAlphaComponent(QStringLiteral("ffffff"), 0.9));
    popover->setArrowWidth(12);
    popover->setArrowHeight(8);
    popover->setArrowMargin(20);
    popover->setCornerRadius(8);
    popover->setViewMargin(0);
    popover->setPosition(position);
    popover->setBackgroundColor(Qt::white);
    // The panel is tall: by a short window's edge it would hang out past it.
    popover->setStaysInsideWindow(true);
    popover->setAnchorRect(anchorRect);
    // Comes after the settings, so the popover first appears with them applied. With display false
    // it is configured and kept in m_infoPopover without being shown.
    if (display)
        popover->displayPopoverInWindowAtPoint(window, point);
    m_infoPopover = popover;
}

void ZVPhotoInfoPopverContentView::popoverDidClose(ZVArrowPopover *popover)
{
    // The panel outlives its popover: the host shows it again in the next one.
    if (parentWidget()) {
        // A Qt parent deletes its children, so the panel is detached to survive the popover. From
        // here on it has no parent until it is shown in another one. The close callback runs
        // afterwards and already finds it detached.
        hide();
        setParent(nullptr);
    }
    if (m_popoverDidClose)
        m_popoverDidClose(popover);
}
