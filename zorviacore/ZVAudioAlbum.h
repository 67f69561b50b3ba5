#pragma once
// A music album of the phone's library: the songs that share an album tag,
// as children, with the album's name, artist and year. Its albumId is made
// from the album's name alone, so the same album has the same id in every
// scan and every run. An artwork request fills thumbnailImage and keeps the
// encoded bytes it came from in thumbnailData (JPEG); the caller clears both.

#include "zorviacore/ZVAlbum.h"

class ZVAudioAlbum : public ZVAlbum
{
public:
    using ZVAlbum::ZVAlbum;

    QString className() const override { return QStringLiteral("ZVAudioAlbum"); }
    ZVFilePtr copy() const override { return std::make_shared<ZVAudioAlbum>(*this); }

    ZV_PROPERTY(QString, artist, setArtist)
    ZV_PROPERTY(qint64, year, setYear)
    // The encoded form of thumbnailImage.
    ZV_PROPERTY(QByteArray, thumbnailData, setThumbnailData)
};
using ZVAudioAlbumPtr = std::shared_ptr<ZVAudioAlbum>;
