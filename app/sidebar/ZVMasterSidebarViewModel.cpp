/*
 * Turns a dictionary of loosely typed values into one sidebar node, and gives locked access to the
 * node's texts, images and device client. Construction starts from the member defaults, then
 * readDictionary picks a converter by key; a converter answers nullopt for a value it cannot use,
 * and only a successful answer reaches a setter. A failed key keeps its default while the loop
 * goes on. Each accessor takes the mutex itself and the mutex is not recursive, so an accessor
 * must not be called with the lock already held.
 */
#include "sidebar/ZVMasterSidebarViewModel.h"

#include "Utils/ZVLogger.h"

#include <QIcon>
#include <QMutexLocker>
#include <QPixmap>
#include <cmath>
#include <optional>

namespace {

// Bool is left out on purpose: truthOf, integerOf and textOf test for it separately.
bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isText(const QVariant &value)
{
    return value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray;
}

// The leading part of a text after white space and an optional sign.
QStringView numberPart(const QString &text, bool *negative)
{
    // The result is a view into the caller's string, so that string must outlive it. White space
    // is dropped only before the sign and one sign is taken: "--5" leaves "-5", which then reads
    // as no number.
    QStringView rest = QStringView(text).trimmed();
    *negative = false;
    if (!rest.isEmpty() && (rest.front() == QLatin1Char('+') || rest.front() == QLatin1Char('-'))) {
        *negative = rest.front() == QLatin1Char('-');
        rest = rest.mid(1);
    }
    return rest;
}

// Truth read from text as the usual "YES" / "true" / non-zero number forms.
bool textTruth(const QString &text)
{
    bool negative = false;
    QStringView rest = numberPart(text, &negative);
    // Leading zeros are skipped so that the first remaining character decides: "007" is true
    // through its 7, "-0" runs empty and is false, and "0.5" stops at the point and is false.
    while (!rest.isEmpty() && rest.front() == QLatin1Char('0'))
        rest = rest.mid(1);
    if (rest.isEmpty())
        return false;
    const QChar first = rest.front();
    return QStringLiteral("YyTt123456789").contains(first);
}

// The whole number at the start of the text, 0 when there is none.
qint64 textInteger(const QString &text)
{
    bool negative = false;
    const QStringView rest = numberPart(text, &negative);
    qint64 result = 0;
    for (const QChar c : rest) {
        // isDigit also accepts digits of other scripts; the second test keeps to ASCII, which the
        // subtraction of '0' relies on.
        if (!c.isDigit() || c.unicode() > '9')
            break;
        const int digit = c.unicode() - '0';
        // Tested before multiplying, since signed overflow is undefined. With 922337203685477580
        // read so far, a 7 still fits and gives the maximum, while an 8 ends the reading at the
        // limit for the sign.
        if (result > (std::numeric_limits<qint64>::max() - digit) / 10)
            return negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
        result = result * 10 + digit;
    }
    return negative ? -result : result;
}

std::optional<bool> truthOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (isNumber(value))
        return value.toDouble() != 0.0;
    if (isText(value))
        return textTruth(value.toString());
    return std::nullopt;
}

// Whole number of a value, clamped to the qint64 range instead of wrapping. An empty variant gives
// nullopt here and in truthOf, unlike textOf and imageOf, where it counts as an empty value.
std::optional<qint64> integerOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double d = value.toDouble();
        // Infinity and NaN have no whole number, and converting them to an integer would be
        // undefined.
        if (!std::isfinite(d))
            return std::nullopt;
        // The bound lies just under 2^63 (about 9.223e18), so the cast below stays in range; it
        // cuts towards zero, 2.9 becoming 2.
        if (d >= 9.2e18 || d <= -9.2e18)
            return d > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
        return qint64(d);
    }
    // Unsigned 64-bit values go apart from the other integers because their upper half does not
    // fit in qint64.
    if (value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::ULong) {
        const qulonglong u = value.toULongLong();
        return u > qulonglong(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max() : qint64(u);
    }
    if (isNumber(value))
        return value.toLongLong();
    if (isText(value))
        return textInteger(value.toString());
    return std::nullopt;
}

// Absent (an empty variant) is the empty value.
std::optional<QString> textOf(const QVariant &value)
{
    if (!value.isValid())
        return QString();
    if (isText(value) || isNumber(value) || value.typeId() == QMetaType::Bool || value.typeId() == QMetaType::QUrl)
        return value.toString();
    return std::nullopt;
}

std::optional<QImage> imageOf(const QVariant &value)
{
    if (!value.isValid())
        return QImage();
    switch (value.typeId()) {
    case QMetaType::QImage:
        return value.value<QImage>();
    case QMetaType::QPixmap:
        return value.value<QPixmap>().toImage();
    case QMetaType::QIcon: {
        const QIcon icon = value.value<QIcon>();
        const QList<QSize> sizes = icon.availableSizes();
        // An icon may list no sizes, for instance when it is drawn on demand; 128 by 128 is then
        // requested. Otherwise the last listed size is used.
        const QSize size = sizes.isEmpty() ? QSize(128, 128) : sizes.last();
        return icon.pixmap(size).toImage();
    }
    default:
        return std::nullopt;
    }
}

QString typeNameOf(const QVariant &value)
{
    return value.isValid() ? QString::fromLatin1(value.metaType().name()) : QStringLiteral("nothing");
}

} // namespace

ZVMasterSidebarViewModel::ZVMasterSidebarViewModel() = default;

ZVMasterSidebarViewModel::ZVMasterSidebarViewModel(const QVariantMap &dictionary) : ZVMasterSidebarViewModel()
{
    readDictionary(dictionary);
}

ZVMasterSidebarViewModel::Pointer ZVMasterSidebarViewModel::modelWithDictionary(const QVariantMap &dictionary)
{
    return std::make_shared<ZVMasterSidebarViewModel>(dictionary);
}

// Keys are independent of each other, and an unknown key leaves "read" true, so it passes without
// a warning.
void ZVMasterSidebarViewModel::readDictionary(const QVariantMap &dictionary)
{
    for (auto it = dictionary.constBegin(); it != dictionary.constEnd(); ++it) {
        const QString &key = it.key();
        const QVariant &value = it.value();
        bool read = true;
        if (key == NodeTitleKey || key == UrlStringKey || key == VcClassKey) {
            const std::optional<QString> text = textOf(value);
            if ((read = text.has_value())) {
                if (key == NodeTitleKey)
                    setNodeTitle(*text);
                else if (key == UrlStringKey)
                    setUrlString(*text);
                else
                    setVcClass(*text);
            }
        } else if (key == NodeIconKey || key == NodeIconLargeKey) {
            const std::optional<QImage> image = imageOf(value);
            if ((read = image.has_value()))
                key == NodeIconKey ? setNodeIcon(*image) : setNodeIconLarge(*image);
        } else if (key == ExpandedKey || key == SelectedKey || key == HiddenKey || key == LoadingKey) {
            const std::optional<bool> truth = truthOf(value);
            if ((read = truth.has_value())) {
                if (key == ExpandedKey)
                    setExpanded(*truth);
                else if (key == SelectedKey)
                    setSelected(*truth);
                else if (key == HiddenKey)
                    setHidden(*truth);
                else
                    setLoading(*truth);
            }
        } else if (key == BadgeKey) {
            const std::optional<qint64> number = integerOf(value);
            if ((read = number.has_value()))
                setBadge(*number);
        }
        if (!read) {
            // Logs the key and the type name, not the value itself.
            ZVLogger::warning(QStringLiteral("%1 %2").arg(
                QStringLiteral("-[ZVMasterSidebarViewModel initWithDictionary:]"),
                QStringLiteral("value of \"%1\" (%2) cannot be read").arg(key, typeNameOf(value))));
        }
    }
}

QString ZVMasterSidebarViewModel::nodeTitle() const
{
    QMutexLocker lock(&m_mutex);
    return m_nodeTitle;
}

void ZVMasterSidebarViewModel::setNodeTitle(const QString &title)
{
    QMutexLocker lock(&m_mutex);
    m_nodeTitle = title;
}

QImage ZVMasterSidebarViewModel::nodeIcon() const
{
    QMutexLocker lock(&m_mutex);
    return m_nodeIcon;
}

void ZVMasterSidebarViewModel::setNodeIcon(const QImage &icon)
{
    QMutexLocker lock(&m_mutex);
    m_nodeIcon = icon;
}

QImage ZVMasterSidebarViewModel::nodeIconLarge() const
{
    QMutexLocker lock(&m_mutex);
    return m_nodeIconLarge;
}

void ZVMasterSidebarViewModel::setNodeIconLarge(const QImage &icon)
{
    QMutexLocker lock(&m_mutex);
    m_nodeIconLarge = icon;
}

QString ZVMasterSidebarViewModel::urlString() const
{
    QMutexLocker lock(&m_mutex);
    return m_urlString;
}

void ZVMasterSidebarViewModel::setUrlString(const QString &url)
{
    QMutexLocker lock(&m_mutex);
    m_urlString = url;
}

QString ZVMasterSidebarViewModel::vcClass() const
{
    QMutexLocker lock(&m_mutex);
    return m_vcClass;
}

void ZVMasterSidebarViewModel::setVcClass(const QString &className)
{
    QMutexLocker lock(&m_mutex);
    m_vcClass = className;
}

// The lock covers the pointer field, not the client's lifetime: the result may be null, and
// holding it does not keep the client alive.
ZVDeviceClient *ZVMasterSidebarViewModel::client() const
{
    QMutexLocker lock(&m_mutex);
    return m_client.data();
}

void ZVMasterSidebarViewModel::setClient(ZVDeviceClient *client)
{
    QMutexLocker lock(&m_mutex);
    m_client = client;
}

// Takes the list as given: unlike addChild, it neither marks the nodes as child rows nor leaves
// out null entries, so the caller sees to both.
void ZVMasterSidebarViewModel::setChildren(const QList<Pointer> &children)
{
    m_children = children;
}

void ZVMasterSidebarViewModel::addChild(const Pointer &child)
{
    if (!child)
        return;
    child->setIsChild(true);
    m_children.append(child);
}
