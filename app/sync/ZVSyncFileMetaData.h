#pragma once
// The attributes of a photo that sync apart from its bytes: its star, its
// rotation and the time of their last change, keyed by the photo's uniPath.
// The Mac library keeps one stored row per photo (the table is named after
// this class); the phone reports the same attributes as JSON text on its file
// objects ("star", "orientation", "updateTime").
//
// Units and unset values, the same wherever a record is made:
// - `updateTime` is seconds since 1970, on the Mac and in the phone's JSON;
// - `starred` is -1 unset, 0 not starred, 1 starred; only 1 is a star;
// - `rotation` is 0, 90, 180 or 270 degrees clockwise, 9999 unset.
// The phone's JSON is read defensively: a value of the wrong type counts as
// absent. Records are plain shared values used by one thread at a time.
//
// A plan holds a record per photo and side, so a record is a plain value: its
// texts packed in one block, the fields most records leave at zero made only
// when one is set. The store maps it through ZVSyncFileMetaDataRow.

#include "platform/LazyFields.h"
#include "sync/ZVSyncFileTexts.h"

#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

class ZVSyncFileMetaData;
using ZVSyncFileMetaDataPtr = std::shared_ptr<ZVSyncFileMetaData>;

class ZVSyncFileMetaData
{
public:
    static constexpr qint64 StarredUnset = -1;
    static constexpr quint64 RotationUnset = 9999;

    // starred -1, rotation 9999, updateTime now (seconds with fraction), the
    // rest zero or empty.
    ZVSyncFileMetaData();
    ZVSyncFileMetaData(const ZVSyncFileMetaData &other);
    ZVSyncFileMetaData &operator=(const ZVSyncFileMetaData &other);
    ~ZVSyncFileMetaData();

    QString uniPath() const { return m_texts.text(UniPathSlot); }
    void setUniPath(const QString &uniPath) { setText(UniPathSlot, uniPath); }
    qint64 starred() const { return m_starred; }
    void setStarred(qint64 starred) { m_starred = starred; }
    quint64 rotation() const { return m_rotation; }
    void setRotation(quint64 rotation) { m_rotation = rotation; }
    double updateTime() const { return m_updateTime; }
    void setUpdateTime(double seconds) { m_updateTime = seconds; }
    double relatedFileCreateTime() const { return extra().relatedFileCreateTime; }
    void setRelatedFileCreateTime(double seconds) { setExtra(&Extras::relatedFileCreateTime, seconds); }
    QString relatedFileChecksum() const { return m_texts.text(RelatedFileChecksumSlot); }
    void setRelatedFileChecksum(const QString &checksum) { setText(RelatedFileChecksumSlot, checksum); }
    qint64 relatedFileSize() const { return extra().relatedFileSize; }
    void setRelatedFileSize(qint64 size) { setExtra(&Extras::relatedFileSize, size); }
    double relatedFileDelTime() const { return extra().relatedFileDelTime; }
    void setRelatedFileDelTime(double seconds) { setExtra(&Extras::relatedFileDelTime, seconds); }
    double width() const { return extra().width; }
    void setWidth(double width) { setExtra(&Extras::width, width); }
    double height() const { return extra().height; }
    void setHeight(double height) { setExtra(&Extras::height, height); }
    // Capture time in seconds since 1970; -1 when the photo has none.
    double takenTime() const { return extra().takenTime; }
    void setTakenTime(double seconds) { setExtra(&Extras::takenTime, seconds); }

    // The identity of the stored row the record was read from or written as
    // (row id and stable identity); none for a record never stored.
    qint64 autoincrement_id() const { return extra().autoincrementId; }
    void setAutoincrement_id(qint64 id) { setExtra(&Extras::autoincrementId, id); }
    QString local_uuid() const { return m_texts.text(LocalUuidSlot); }
    void setLocal_uuid(const QString &uuid) { setText(LocalUuidSlot, uuid); }

    // A set star: starred is exactly 1 (an unset -1 is no star).
    bool isStarred() const { return m_starred == 1; }
    // True only for the marker that removes a uniPath's metadata.
    bool isNoneMetaData() const { return extra().isNone; }

    // The same object, or a record with an equal uniPath, star and rotation
    // whose update times agree in whole seconds. Null is equal to nothing.
    bool isEqual(const ZVSyncFileMetaData *other) const;
    // Consistent with isEqual.
    size_t hash() const;
    // A plain record (also for the none marker) with uniPath, star, rotation,
    // update time and the related file's creation time, size and checksum;
    // delete time, pixel size and taken time are left at zero.
    ZVSyncFileMetaDataPtr deepCopy() const;
    // uniPath, starred, rotation and update time, for logs.
    QString description() const;

    // The record of the phone's JSON text; null for empty text, text that is
    // not JSON, or JSON that is not an object. starred is 1 or 0 ("star",
    // absent 0), rotation "orientation" (absent 0), updateTime "updateTime" in
    // seconds (absent: now in whole seconds). uniPath is left for the caller.
    static ZVSyncFileMetaDataPtr metaDataWithExtData(const QString &extData);
    // The later of the two by update time (a copy); at equal times a new
    // record starred when either is starred and keeping the rotation only
    // when both agree. A null side gives a copy of the other.
    static ZVSyncFileMetaDataPtr mergedMetaDataWithEitherOther(const ZVSyncFileMetaDataPtr &either,
                                                               const ZVSyncFileMetaDataPtr &other);
    // One clockwise quarter turn: 0 → 90 → 180 → 270 → 0; anything else → 0.
    static quint64 nextRotationForRotation(quint64 rotation);

    // The JSON keys the phone uses.
    static const QString ExtDataStarKey;        // "star"
    static const QString ExtDataOrientationKey; // "orientation"
    static const QString ExtDataUpdateTimeKey;  // "updateTime"

    // Readers of one JSON value, shared with the file transform: none when
    // the value is absent or of the wrong type. A star is a boolean or the
    // number 1 or 0 (-1, unset, is no star); an orientation a whole number
    // 0 … 9999;
    // an update time a finite number of seconds, not negative.
    static std::optional<bool> extDataStar(const QVariantMap &object);
    static std::optional<quint64> extDataOrientation(const QVariantMap &object);
    static std::optional<double> extDataUpdateTime(const QVariantMap &object);
    // The JSON object of the text; none when it is not a JSON object.
    static std::optional<QVariantMap> extDataObject(const QString &extData);

protected:
    // Makes this record the none marker (ZVSyncFileNoneMetaData).
    void markAsNone() { setExtra(&Extras::isNone, true); }

private:
    enum Slot { UniPathSlot, RelatedFileChecksumSlot, LocalUuidSlot, SlotCount };
    void setText(Slot slot, const QString &text) { m_texts.setText(slot, text, SlotCount, 0); }

    struct Extras
    {
        double relatedFileCreateTime = 0;
        qint64 relatedFileSize = 0;
        double relatedFileDelTime = 0;
        double width = 0;
        double height = 0;
        double takenTime = 0;
        qint64 autoincrementId = 0;
        // Kept here rather than told by a virtual function: a pointer to a
        // function table in every record would cost more than the rare
        // marker's extras.
        bool isNone = false;
    };
    const Extras &extra() const { return m_extras.get(); }
    template <typename T>
    void setExtra(T Extras::*field, const T &value)
    {
        m_extras.set(field, value);
    }

    ZVSyncFileTexts m_texts;
    qint64 m_starred = StarredUnset;
    quint64 m_rotation = RotationUnset;
    double m_updateTime = 0;
    platform::LazyFields<Extras> m_extras;
};
