/*
 * Builds, compares, copies and merges the star, rotation and update time that sync for a photo.
 * JSON text from the phone goes through extDataObject() and then the three single-value readers,
 * and metaDataWithExtData() fills their gaps with defaults. isEqual() and hash() both reduce the
 * update time to whole seconds with one helper, while mergedMetaDataWithEitherOther() compares the
 * full values. The default constructor stamps the current time, so code that builds a record from
 * existing data has to set the update time afterwards.
 */
#include "sync/ZVSyncFileMetaData.h"

#include "platform/Clock.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <limits>

const QString ZVSyncFileMetaData::ExtDataStarKey = QStringLiteral("star");
const QString ZVSyncFileMetaData::ExtDataOrientationKey = QStringLiteral("orientation");
const QString ZVSyncFileMetaData::ExtDataUpdateTimeKey = QStringLiteral("updateTime");

namespace {

double nowSeconds()
{
    return double(platform::Clock::currentMSecsSinceEpoch()) / 1000.0;
}

// Whole seconds of a time; a time that is not finite counts as 0 and one out
// of range is held at the range's end, so equality and hash never meet an
// undefined conversion.
qint64 wholeSeconds(double seconds)
{
    if (!std::isfinite(seconds))
        return 0;
    const double truncated = std::trunc(seconds);
    // The limit lies just below 2^63 (about 9.223e18), so whatever passes both checks fits the
    // cast. Converting a larger double to qint64 would be undefined.
    if (truncated >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (truncated <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return qint64(truncated);
}

bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

} // namespace

ZVSyncFileMetaData::ZVSyncFileMetaData() : m_updateTime(nowSeconds()) {}

// Takes over the extras whole, so a copy of a none marker is still marked as none. deepCopy()
// differs here.
ZVSyncFileMetaData::ZVSyncFileMetaData(const ZVSyncFileMetaData &other)
    : m_texts(other.m_texts), m_starred(other.m_starred), m_rotation(other.m_rotation),
      m_updateTime(other.m_updateTime), m_extras(other.m_extras)
{}

ZVSyncFileMetaData &ZVSyncFileMetaData::operator=(const ZVSyncFileMetaData &other)
{
    if (this == &other)
        return *this;
    m_texts = other.m_texts;
    m_starred = other.m_starred;
    m_rotation = other.m_rotation;
    m_updateTime = other.m_updateTime;
    m_extras = other.m_extras;
    return *this;
}

ZVSyncFileMetaData::~ZVSyncFileMetaData() = default;

bool ZVSyncFileMetaData::isEqual(const ZVSyncFileMetaData *other) const
{
    if (!other)
        return false;
    if (other == this)
        return true;
    // 100.2 and 100.9 count as the same time, 100.9 and 101.0 do not. The related file, pixel
    // size, taken time, row identity and none flag play no part.
    return m_texts.sameText(UniPathSlot, other->m_texts) && m_starred == other->m_starred &&
           m_rotation == other->m_rotation && wholeSeconds(m_updateTime) == wholeSeconds(other->m_updateTime);
}

size_t ZVSyncFileMetaData::hash() const
{
    // Mixes just the fields isEqual() compares, with the time in the same whole seconds. A field
    // added here but not there would give equal records different hashes.
    return size_t(qHash(uniPath())) ^ size_t(quint64(m_starred)) ^ size_t(m_rotation) ^
           size_t(quint64(wholeSeconds(m_updateTime)));
}

ZVSyncFileMetaDataPtr ZVSyncFileMetaData::deepCopy() const
{
    // Creates the base type and copies no none flag, which is what turns a marker into a plain
    // record. The new record's own time stamp is overwritten below.
    auto copy = std::make_shared<ZVSyncFileMetaData>();
    copy->setUniPath(uniPath());
    copy->m_starred = m_starred;
    copy->m_rotation = m_rotation;
    copy->m_updateTime = m_updateTime;
    copy->setRelatedFileCreateTime(relatedFileCreateTime());
    copy->setRelatedFileSize(relatedFileSize());
    copy->setRelatedFileChecksum(relatedFileChecksum());
    return copy;
}

QString ZVSyncFileMetaData::description() const
{
    return QStringLiteral("{class=%1, uniPath=%2, starred=%3, rotation=%4, updateTime=%5}")
        .arg(isNoneMetaData() ? QStringLiteral("ZVSyncFileNoneMetaData") : QStringLiteral("ZVSyncFileMetaData"),
             uniPath())
        .arg(m_starred)
        .arg(m_rotation)
        .arg(m_updateTime, 0, 'f', 3);
}

std::optional<QVariantMap> ZVSyncFileMetaData::extDataObject(const QString &extData)
{
    if (extData.isEmpty())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(extData.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object().toVariantMap();
}

std::optional<bool> ZVSyncFileMetaData::extDataStar(const QVariantMap &object)
{
    // A missing key gives an invalid QVariant, which is neither Bool nor a number and so ends as
    // none.
    const QVariant value = object.value(ExtDataStarKey);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    // Only 1 is a star; -1 (unset) or any other number says nothing.
    if (isNumber(value) && (value.toDouble() == 0 || value.toDouble() == 1))
        return value.toDouble() == 1;
    return std::nullopt;
}

std::optional<quint64> ZVSyncFileMetaData::extDataOrientation(const QVariantMap &object)
{
    const QVariant value = object.value(ExtDataOrientationKey);
    if (!isNumber(value))
        return std::nullopt;
    const double degrees = value.toDouble();
    // The range is checked before the cast, since converting a negative or huge double to quint64
    // is undefined. 90 passes and 90.5 or -90 does not; 45 passes too, as quarter turns are not
    // required.
    if (!std::isfinite(degrees) || degrees < 0 || degrees > double(RotationUnset) || std::trunc(degrees) != degrees)
        return std::nullopt;
    return quint64(degrees);
}

std::optional<double> ZVSyncFileMetaData::extDataUpdateTime(const QVariantMap &object)
{
    const QVariant value = object.value(ExtDataUpdateTimeKey);
    if (!isNumber(value))
        return std::nullopt;
    const double seconds = value.toDouble();
    if (!std::isfinite(seconds) || seconds < 0)
        return std::nullopt;
    return std::trunc(seconds);
}

ZVSyncFileMetaDataPtr ZVSyncFileMetaData::metaDataWithExtData(const QString &extData)
{
    const std::optional<QVariantMap> object = extDataObject(extData);
    if (!object)
        return nullptr;
    auto meta = std::make_shared<ZVSyncFileMetaData>();
    meta->setStarred(extDataStar(*object).value_or(false) ? 1 : 0);
    meta->setRotation(extDataOrientation(*object).value_or(0));
    // Replaces the constructor's fractional time in either case, so the record holds whole seconds
    // whether or not the phone sent a time.
    meta->setUpdateTime(extDataUpdateTime(*object).value_or(std::trunc(nowSeconds())));
    return meta;
}

ZVSyncFileMetaDataPtr ZVSyncFileMetaData::mergedMetaDataWithEitherOther(const ZVSyncFileMetaDataPtr &either,
                                                                        const ZVSyncFileMetaDataPtr &other)
{
    if (!either || !other)
        return either ? either->deepCopy() : other ? other->deepCopy() : nullptr;
    // Compares with fractions: 100.7 wins over 100.2, although isEqual() sees the same second.
    if (either->updateTime() > other->updateTime())
        return either->deepCopy();
    if (other->updateTime() > either->updateTime())
        return other->deepCopy();
    // Keeps the constructor's current time rather than the tied one, and leaves related file
    // fields at zero. Stars -1 and 0 merge to 0, and rotations 90 and 180 to 0.
    auto merged = std::make_shared<ZVSyncFileMetaData>();
    merged->setUniPath(either->uniPath());
    merged->setStarred(either->isStarred() || other->isStarred() ? 1 : 0);
    merged->setRotation(either->rotation() == other->rotation() ? either->rotation() : 0);
    return merged;
}

quint64 ZVSyncFileMetaData::nextRotationForRotation(quint64 rotation)
{
    switch (rotation) {
    case 0:
        return 90;
    case 90:
        return 180;
    case 180:
        return 270;
    default:
        return 0;
    }
}
