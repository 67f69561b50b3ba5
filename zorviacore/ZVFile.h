#pragma once
// One item on the phone as the framework reports it: a file, a folder, a photo,
// a video, a song or an album. Items are shared objects: callers keep them in
// lists, change their uniPath and children in place, and the framework hands
// a thumbnail back in the same object it was asked about. Kinds are told apart
// by class (ZVDirectoryFile, ZVVisualFile and their subclasses), so tests use
// std::dynamic_pointer_cast. The object itself is not locked: one thread
// writes it at a time (the framework before its answer, the caller after).

#include "platform/LazyFields.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>
#include <memory>

#define ZV_PROPERTY(Type, name, setter)                                                                                \
public:                                                                                                                \
    Type name() const                                                                                                  \
    {                                                                                                                  \
        return m_##name;                                                                                               \
    }                                                                                                                  \
    void setter(const Type &value)                                                                                     \
    {                                                                                                                  \
        m_##name = value;                                                                                              \
    }                                                                                                                  \
                                                                                                                       \
private:                                                                                                               \
    Type m_##name{};

// A field most items never set (see the rare fields below).
#define ZV_RARE_PROPERTY(Type, name, setter)                                                                           \
public:                                                                                                                \
    Type name() const                                                                                                  \
    {                                                                                                                  \
        return m_rare.get().name;                                                                                      \
    }                                                                                                                  \
    void setter(const Type &value)                                                                                     \
    {                                                                                                                  \
        m_rare.set(&Rare::name, value);                                                                                \
    }

class ZVFile;
using ZVFilePtr = std::shared_ptr<ZVFile>;
using ZVFileList = QList<ZVFilePtr>;
// Library answers and change notices: a key ("photos", "added" …) to a list.
using ZVFileListMap = QMap<QString, ZVFileList>;

class ZVFile : public std::enable_shared_from_this<ZVFile>
{
public:
    // What kind of item this is; `type` of the record.
    enum Type : qint64 { TypeOther = 0, TypeDirectory = 1, TypeImage = 2, TypeVideo = 3, TypeAudio = 4 };

    ZVFile() = default;
    explicit ZVFile(const QString &path) : m_path(path) {}
    virtual ~ZVFile() = default;
    ZVFile(const ZVFile &) = default;
    ZVFile &operator=(const ZVFile &) = default;

    static ZVFilePtr fileWithPath(const QString &path) { return std::make_shared<ZVFile>(path); }

    virtual bool isDirectory() const { return false; }
    // The item's class name, for logs and kind tests that want a text.
    virtual QString className() const { return QStringLiteral("ZVFile"); }
    // The most derived class of the object, told without a cast (the models
    // ask it for every photo of a library).
    enum class Kind { File, Directory, Album, ImageAlbum, VideoAlbum, Visual, Image, Video, Audio };
    virtual Kind kind() const { return Kind::File; }
    // A new object of the same class with the same fields (children shared).
    virtual ZVFilePtr copy() const { return std::make_shared<ZVFile>(*this); }

    // Last component of the path (the stored name when set). A name that is
    // not valid UTF-8 keeps its stray bytes as escape characters
    // (ZVConfinedTree::decodeName); rawName() gives back its exact bytes.
    QString name() const;
    QByteArray rawName() const;
    void setName(const QString &name) { m_rare.set(&Rare::name, name); }

    // Same item: the same path on the phone (or, without one, the same uniPath).
    bool isEqual(const ZVFile &other) const;
    // The empty file that keeps an album folder alive on the phone.
    bool isAlbumMarkFile() const;

    static bool isSupportedImageExt(const QString &extension);
    static bool isSupportedVideoExt(const QString &extension);
    // The one rule of what photo sync owns, on the phone and on the computer
    // alike: a file whose name (last path component) has an image extension
    // and is not hidden. Videos and everything else stay out of it.
    static bool isPhotoSyncFileName(const QString &name);
    static bool isSupportedAudioExt(const QString &extension);
    // "image/jpeg" … from the file name's extension; empty when unknown.
    static QString mimeTypeForPath(const QString &path);
    // The same for an extension already taken off the name.
    static QString mimeTypeForExtension(const QString &extension);

    ZV_PROPERTY(QString, path, setPath)
    ZV_PROPERTY(QString, uniPath, setUniPath)
    ZV_RARE_PROPERTY(QString, localAbsPath, setLocalAbsPath)
    ZV_PROPERTY(qint64, type, setType)
    ZV_PROPERTY(qint64, size, setSize)
    ZV_PROPERTY(QString, checksum, setChecksum)
    ZV_PROPERTY(QDateTime, createdDate, setCreatedDate)
    ZV_PROPERTY(QDateTime, modifiedDate, setModifiedDate)
    ZV_PROPERTY(QString, mimeType, setMimeType)
    // Path below the SD card's root when the item lies on the card.
    ZV_PROPERTY(QString, relativePathToSDCard, setRelativePathToSDCard)
    // The phone's per-file attributes as JSON text ({"star":…,"orientation":…,"updateTime":…}).
    ZV_RARE_PROPERTY(QString, extData, setExtData)
    ZV_RARE_PROPERTY(ZVFileList, children, setChildren)
    // A thumbnail handed back by a thumbnail request; cleared by the caller.
    ZV_RARE_PROPERTY(QImage, thumbnailImage, setThumbnailImage)
    // 1 when the phone failed to make a thumbnail.
    ZV_RARE_PROPERTY(qint64, getThumbnailError, setGetThumbnailError)
    // Why the phone could not read the file for a photo sync's listing
    // (the file then carries no checksum); empty when it could.
    ZV_RARE_PROPERTY(QString, readError, setReadError)

private:
    // What only some items hold (a folder's children, a thumbnail, the
    // phone's attributes, a name of its own, a computer path): a phone's scan
    // of 100,000 photos holds as many items at once, which carried these
    // fields empty.
    struct Rare
    {
        QString localAbsPath;
        QString extData;
        ZVFileList children;
        QImage thumbnailImage;
        qint64 getThumbnailError = 0;
        QString name;
        QString readError;
    };
    platform::LazyFields<Rare> m_rare;
};
