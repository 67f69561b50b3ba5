// The Get Info popover of the page base: rows stacked from the top down, in
// a content view whose geometry is stated with the origin at the bottom left
// (each new row lies below the lowest one, and the view ends 18 points below
// the last row). Children keep their distance to the top when the view's
// height changes, as Qt children do.

#include "content/ZVRightViewController.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSFont+Typography.h"
#include "Categories/NSImage+FinderImage.h"
#include "Categories/NSObject+Description.h"
#include "Utils/ZVLogger.h"
#include "Views/ZVArrowPopover/ZVArrowPopover.h"
#include "platform/Geometry.h"
#include "platform/Localization.h"

#include <QFileInfo>
#include <QLabel>
#include <cmath>

namespace {

// Dynamic property that marks section labels for infoContentTop. A widget without it reads as 0,
// so ordinary rows never match kInfoSectionLabelTag (123).
const char *const kTagProperty = "tag";

QString L(const char *key)
{
    return platform::L(QString::fromUtf8(key));
}

QString valueText(const QVariant &value)
{
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return QString::number(value.toDouble(), 'g', 10);
    return value.toString();
}

// "n/d" as its two integers; false when the text is no such fraction.
bool readFraction(const QString &text, qint64 *numerator, qint64 *denominator)
{
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    // Without a slash the outputs stay untouched, so callers preset them to 0.
    if (slash < 0)
        return false;
    bool okN = false;
    bool okD = false;
    *numerator = text.left(slash).trimmed().toLongLong(&okN);
    *denominator = text.mid(slash + 1).trimmed().toLongLong(&okD);
    // A zero denominator still counts as read, so each caller has to test it before dividing.
    // "1/2/3" fails, because all that follows the first slash must be one integer.
    return okN && okD;
}

// A number that may come as a fraction text ("28/10") or a decimal.
std::optional<double> readNumber(const QVariant &value)
{
    qint64 n = 0;
    qint64 d = 0;
    const QString text = valueText(value);
    // "28/10" gives 2.8 and "5/0" gives no number. Text that is no fraction goes on to the decimal
    // reading below, where "abc" gives no number either.
    if (readFraction(text, &n, &d))
        return d == 0 ? std::nullopt : std::optional<double>(double(n) / double(d));
    bool ok = false;
    const double number = text.toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

// A number shown plainly: fractions as decimals, other values as they come.
QString plainNumberText(const QVariant &value)
{
    qint64 n = 0;
    qint64 d = 0;
    // "28/10" becomes "2.8" and "1/3" becomes "0.333333". A fraction over zero is shown as it came
    // instead of being divided.
    if (readFraction(valueText(value), &n, &d) && d != 0)
        return QString::number(double(n) / double(d), 'g', 6);
    return valueText(value);
}

// Shows an exposure time as "1/…s" when it is below a second and as seconds otherwise. A zero,
// negative or unreadable time is returned as its plain text, which also keeps zero out of the
// divisions below.
QString exposureTimeText(const QVariant &value)
{
    // m is the smallest integer not below 1 / t, read exactly from a fraction.
    qint64 n = 0;
    qint64 d = 0;
    qint64 m = 0;
    double seconds = 0;
    if (readFraction(valueText(value), &n, &d) && n > 0 && d > 0) {
        // Integer division rounded up: "1/60" gives 60, and "2/5" gives (5 + 2 - 1) / 2 = 3.
        m = (d + n - 1) / n;
        seconds = double(n) / double(d);
    } else if (const std::optional<double> t = readNumber(value); t && *t > 0) {
        // The small subtraction keeps a quotient that lands a hair above a whole number through
        // floating-point error from being rounded up to the next one.
        m = qint64(std::ceil(1.0 / *t - 1e-9));
        seconds = *t;
    } else {
        return valueText(value);
    }
    if (m >= 10) {
        // Rounds down to a multiple of ten up to 99 and to a multiple of a hundred from 100 on: 60
        // stays 60, 1250 becomes 1200.
        const qint64 shown = m <= 99 ? m / 10 * 10 : m / 100 * 100;
        return QStringLiteral("1/%1s").arg(shown);
    }
    // Long exposures: a fraction below a second, else whole seconds.
    if (seconds < 1)
        return QStringLiteral("1/%1s").arg(m);
    // Four significant digits are kept, so "5/2" shows as "2.5s" and "30/1" as "30s".
    return QStringLiteral("%1s").arg(QString::number(seconds, 'g', 4));
}

// Only a fraction is converted and given the unit: "5400/1000" becomes "5.40mm". Other text, and a
// fraction over zero, is returned unchanged.
QString focalLengthText(const QVariant &value)
{
    const QString text = valueText(value);
    qint64 n = 0;
    qint64 d = 0;
    if (text.contains(QLatin1Char('/')) && readFraction(text, &n, &d) && d != 0)
        return QString::asprintf("%.2fmm", double(float(n) / float(d)));
    return text;
}

// Translates a numeric code through a table whose values are localization keys, not display texts.
// The number is truncated to an integer first, so "3/1" finds entry 3. An unreadable value and a
// code missing from the table both end at the unknown key.
QString fromTable(const QVariant &value, const QMap<qint64, const char *> &table, const char *unknown)
{
    const std::optional<double> number = readNumber(value);
    const auto found = number ? table.constFind(qint64(*number)) : table.constEnd();
    return L(found != table.constEnd() ? found.value() : unknown);
}

} // namespace

// Replaces m_popover and m_infoContentView together, so later addInfo… calls fill the new popover.
// It is returned without being shown and without rows; the caller adds those.
ZVArrowPopover *ZVRightViewController::getInfoPopover(const ZVViewModelPtr &item)
{
    // A popover on screen goes away by being closed. One that is not visible would get no close to
    // delete it, so it is deleted here.
    if (m_popover) {
        if (m_popover->isVisible())
            m_popover->closePopover();
        else
            m_popover->deleteLater();
    }
    auto *content = new QWidget();
    content->setObjectName(QStringLiteral("infoContentView"));
    content->resize(260, 450);
    m_infoContentView = content;
    // Single-use and without a parent: it deletes itself once closed.
    auto *popover = new ZVArrowPopover(content, this);
    popover->setAnimates(false);
    // The light, plain look of a minimal popover.
    popover->setBackgroundColor(Qt::white);
    popover->setBorderColor(QColor(0xe0, 0xe0, 0xe0));
    popover->setBorderWidth(1);
    m_popover = popover;

    // The Exif answer is only logged here and adds no rows. The callback captures neither the page
    // nor the popover, so it does not depend on either being alive when the answer arrives.
    if (ZVDeviceClient *device = client(); device && item && item->zvfile())
        device->exifForFileWithCallback(item->zvfile(), [](const QVariantMap &exif, const platform::Error &) {
            if (!exif.isEmpty())
                ZVLogger::debug(NSObjectDescription::description(exif));
        });
    return popover;
}

// Finds the lowest bottom edge among the content view's children, measured from the bottom of the
// view; the next row goes below it. An empty view answers its height less 3, so 447 for the
// initial 450. The content view must exist: callers check it first.
int ZVRightViewController::infoContentTop(bool sectionLabelsGap) const
{
    QWidget *content = m_infoContentView;
    const qreal height = content->height();
    int top = int(height - 3);
    for (QObject *child : content->children()) {
        auto *view = qobject_cast<QWidget *>(child);
        if (!view)
            continue;
        const qreal y = platform::Geometry::flipped(QRectF(view->geometry()), height).y();
        if (y < top) {
            // With the gap wanted, a section label counts as 5 points lower, which sets its first
            // row a little further off than rows are from each other.
            const bool sectionLabel = view->property(kTagProperty).toInt() == kInfoSectionLabelTag;
            top = int(y) - (sectionLabelsGap && sectionLabel ? 5 : 0);
        }
    }
    return top;
}

// Adds a heading below the lowest row. It does not resize the content view; the next addInfoRow
// call does that, so a heading should be followed by at least one row. Returns null when there is
// no content view.
QLabel *ZVRightViewController::addInfoSectionLabel(const QString &title)
{
    QWidget *content = m_infoContentView;
    if (!content)
        return nullptr;
    const int top = infoContentTop(false);
    const int width = int(content->width() - 20);
    auto *label = new QLabel(title, content);
    label->setProperty(kTagProperty, kInfoSectionLabelTag);
    // QLabel would otherwise guess the format and could render a text that looks like markup as
    // rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(NSFontTypography::zorviaControlFont());
    label->setStyleSheet(
        QStringLiteral("color: %1;").arg(NSColorTandemoTheme::TDControlTextColor().name(QColor::HexArgb)));
    label->setWordWrap(false);
    // The label is 20 points high and starts 30 below the lowest edge, leaving 10 points of space
    // above it. In an empty view of 450 it spans 417 to 437 from the bottom, which is 13 points
    // from the top in Qt's coordinates.
    label->setGeometry(platform::Geometry::flipped(QRectF(10, top - 30, width, 20), content->height()).toRect());
    label->show();
    return label;
}

QLabel *ZVRightViewController::addInfoFieldWithValue(const QString &title, const QString &value)
{
    return addInfoRow(title, nullptr, value);
}

// The image stands in place of a title text; addInfoRow puts a colon after it.
QLabel *ZVRightViewController::addInfoFieldWithValue(const QImage &title, const QString &value)
{
    return addInfoRow(QString(), &title, value);
}

// Adds one row: the title right-aligned in a left column, the value in a right column, then fits
// the content view and any popover window to the new height. Returns the value label, which the
// content view owns, or null when there is no content view.
QLabel *ZVRightViewController::addInfoRow(const QString &title, const QImage *image, const QString &value)
{
    QWidget *content = m_infoContentView;
    if (!content)
        return nullptr;
    // The height from before the resize. The row's y is measured against it, so flipping with the
    // new height would misplace the row.
    const qreal height = content->height();
    const int top = infoContentTop(true);
    const int width = int(content->width() - 20);
    // Rows are 18 points high on a pitch of 20. In a full-height view with one heading at 417, the
    // top is 417 - 5 = 412 and y becomes 392.
    const int y = top - 20;
    const QString colour =
        QStringLiteral("color: %1;").arg(NSColorTandemoTheme::TDControlTextColor().name(QColor::HexArgb));
    auto place = [height](QWidget *view, const QRectF &frame) {
        view->setGeometry(platform::Geometry::flipped(frame, height).toRect());
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        view->show();
    };

    auto *titleLabel = new QLabel(image ? QStringLiteral(":") : title, content);
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setFont(NSFontTypography::zorviaSmallControlFont());
    titleLabel->setStyleSheet(colour);
    titleLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(titleLabel, QRectF(10, y, 90, 18));
    // The image ends at x = 94 while the title label ends at 100, which leaves room for the colon.
    // Its bottom edge is one point above the row's, so it does not change what infoContentTop
    // finds.
    if (image) {
        auto *imageView = new QLabel(content);
        imageView->setObjectName(QStringLiteral("infoTitleImage"));
        imageView->setPixmap(QPixmap::fromImage(*image));
        imageView->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        place(imageView, QRectF(10, y + 1, 84, 18));
    }

    // With a content width of 260 this is 240 - 95 = 145, so the value runs from 105 to 250 and
    // keeps the 10-point margin on the right.
    const int valueWidth = width - 95;
    auto *valueLabel = new QLabel(content);
    valueLabel->setTextFormat(Qt::PlainText);
    valueLabel->setFont(NSFontTypography::zorviaSmallControlFont());
    valueLabel->setStyleSheet(colour);
    valueLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    valueLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Cut at the tail when too long; the whole value stays in the tool tip.
    const QString shown = valueLabel->fontMetrics().elidedText(value, Qt::ElideRight, valueWidth);
    valueLabel->setText(shown);
    if (shown != value)
        valueLabel->setToolTip(value);
    // The label's text may be shortened, so code that needs the full value reads this property.
    valueLabel->setProperty("value", value);
    place(valueLabel, QRectF(105, y, valueWidth, 18));

    // The popover ends 18 points below the last row; rows keep their place from the top.
    const int newHeight = int(height) - y + 18;
    content->resize(content->width(), newHeight);
    // The popover's window is framed around its content once, when given it:
    // handing the content over again frames it around the new size.
    if (m_popover && m_popover->popoverWindow()) {
        ZVArrowPopoverWindow *window = m_popover->popoverWindow();
        window->setContentView(nullptr);
        window->setContentView(content);
        window->setMinSize(QSizeF(content->size()));
    }
    return valueLabel;
}

void ZVRightViewController::addInfoGeneral(const ZVViewModelPtr &item)
{
    if (!item)
        return;
    addInfoSectionLabel(L("Info General:"));
    if (item->isDir()) {
        addInfoFieldWithValue(L("Info Kind:"), L("Info Kind Folder"));
    } else {
        // The kind is the text after the last dot, "gz" for "a.tar.gz", and is empty for a name
        // without a dot.
        addInfoFieldWithValue(L("Info Kind:"), QFileInfo(item->rawfilename()).suffix());
        addInfoFieldWithValue(L("Info FileSize:"), QStringLiteral("%1 bytes").arg(item->filesize()));
    }
    const QString created = item->createdDateLocalized();
    // A date text of at most one character is treated as no date and gets no row.
    if (created.size() > 1)
        addInfoFieldWithValue(L("Info Created:"), created);
    const QString modified = item->modifiedDateLocalized();
    if (modified.size() > 1)
        addInfoFieldWithValue(L("Info Modified:"), modified);
}

// Shows the known tags first, in a fixed order and with translated titles, then whatever is left
// under its raw key.
void ZVRightViewController::addInfoExif(const QVariantMap &exif)
{
    addInfoSectionLabel(L("Info Exif:"));
    // A working copy: each tag shown is taken out of it, so the closing loop does not list it a
    // second time.
    QVariantMap rest = exif;
    auto take = [&rest](const QString &key) { return rest.take(key); };
    auto has = [&rest](const char *key) { return rest.contains(QString::fromUtf8(key)); };
    auto key = [](const char *name) { return QString::fromUtf8(name); };

    // Both sides are needed. A lone ImageWidth or ImageLength stays in the map and appears at the
    // end under its own name.
    if (has("ImageWidth") && has("ImageLength")) {
        const QString width = valueText(take(key("ImageWidth")));
        const QString length = valueText(take(key("ImageLength")));
        addInfoFieldWithValue(L("Info Dimensions:"), QStringLiteral("%1 × %2").arg(width, length));
    }
    if (has("ExposureProgram")) {
        static const QMap<qint64, const char *> programs{
            {0, "Info ExposureProgram Not defined"},      {1, "Info ExposureProgram Manual"},
            {2, "Info ExposureProgram Normal program"},   {3, "Info ExposureProgram Aperture priority"},
            {4, "Info ExposureProgram Shutter priority"}, {5, "Info ExposureProgram Creative program"},
            {6, "Info ExposureProgram Action program"},   {7, "Info ExposureProgram Portrait mode"},
            {8, "Info ExposureProgram Landscape mode"}};
        addInfoFieldWithValue(L("Info ExposureProgram:"),
                              fromTable(take(key("ExposureProgram")), programs, "Info ExposureProgram Unknown"));
    }
    if (has("ExposureTime"))
        addInfoFieldWithValue(L("Info ExposureTime:"), exposureTimeText(take(key("ExposureTime"))));
    if (has("FNumber"))
        addInfoFieldWithValue(L("Info FNumber:"), QStringLiteral("ƒ/%1").arg(plainNumberText(take(key("FNumber")))));
    if (has("FocalLength"))
        addInfoFieldWithValue(L("Info FocalLength:"), focalLengthText(take(key("FocalLength"))));
    if (has("MeteringMode")) {
        static const QMap<qint64, const char *> modes{
            {1, "Info MeteringMode Average"}, {2, "Info MeteringMode CenterWeightedAverage"},
            {3, "Info MeteringMode Spot"},    {4, "Info MeteringMode MultiSpot"},
            {5, "Info MeteringMode Pattern"}, {6, "Info MeteringMode Partial"},
            {255, "Info MeteringMode other"}};
        addInfoFieldWithValue(L("Info MeteringMode:"),
                              fromTable(take(key("MeteringMode")), modes, "Info MeteringMode Unknown"));
    }
    // "-1/3" shows as "-0.333333 EV".
    if (has("ExposureBiasValue"))
        addInfoFieldWithValue(L("Info ExposureBiasValue:"),
                              QStringLiteral("%1 EV").arg(plainNumberText(take(key("ExposureBiasValue")))));
    if (has("ISOSpeedRatings"))
        addInfoFieldWithValue(NSImageFinderImage::imageNamed(QStringLiteral("ISO")),
                              valueText(take(key("ISOSpeedRatings"))));
    if (has("Flash")) {
        // In Exif the lowest bit of Flash tells whether it fired and the higher bits hold other
        // details: 25 is odd and counts as fired, 16 does not. An unreadable value shows as not
        // fired.
        const std::optional<double> flash = readNumber(take(key("Flash")));
        addInfoFieldWithValue(L("Info Flash:"),
                              L(flash && (qint64(*flash) & 1) ? "Info Flash Fire" : "Info Flash Not Fire"));
    }
    if (has("Orientation")) {
        // These strings are passed on unchanged as lookup keys, so the space at the end of the
        // LEFTTOP key is part of that key.
        static const QMap<qint64, const char *> orientations{
            {1, "Info Orientation TOPLEFT"},  {2, "Info Orientation TOPRIGHT"}, {3, "Info Orientation BOTRIGHT"},
            {4, "Info Orientation BOTLEFT"},  {5, "Info Orientation LEFTTOP "}, {6, "Info Orientation RIGHTTOP"},
            {7, "Info Orientation RIGHTBOT"}, {8, "Info Orientation LEFTBOT"}};
        addInfoFieldWithValue(L("Info Orientation:"),
                              fromTable(take(key("Orientation")), orientations, "Info Orientation Unknown"));
    }
    // As with the dimensions, a date or time stamp without its partner is left for the closing
    // loop.
    if (has("GPSDateStamp") && has("GPSTimeStamp")) {
        const QString date = valueText(take(key("GPSDateStamp")));
        const QString time = valueText(take(key("GPSTimeStamp")));
        addInfoFieldWithValue(L("Info GPSDateTime:"), QStringLiteral("%1 %2").arg(date, time));
    }
    if (has("DateTime"))
        addInfoFieldWithValue(L("Info DateTime:"), valueText(take(key("DateTime"))));
    if (has("Make"))
        addInfoFieldWithValue(L("Info Make:"), valueText(take(key("Make"))));
    if (has("Model"))
        addInfoFieldWithValue(L("Info Model:"), valueText(take(key("Model"))));

    // QVariantMap iterates in key order, so the remaining tags come out sorted by name. Their
    // titles are the raw keys, without translation.
    for (auto it = rest.constBegin(); it != rest.constEnd(); ++it)
        addInfoFieldWithValue(it.key(), valueText(it.value()));
}
