#pragma once
// One artist of the music pages: a file model over a ZVArtist that the page
// made, with the name shown and the albums that hold the artist's songs,
// always kept newest year first. Main thread.

#include "content/ZVViewModel.h"
#include "media/ZVAudioAlbumViewModel.h"

class ZVAudioArtistViewModel : public ZVViewModel
{
public:
    static std::shared_ptr<ZVAudioArtistViewModel> initWithZVFileWithClient(const ZVFilePtr &artist,
                                                                            ZVDeviceClient *client);
    ZVAudioArtistViewModel();

    QString artistName() const { return m_artistName; }
    void setArtistName(const QString &name) { m_artistName = name; }
    QList<ZVAudioAlbumViewModelPtr> albums() const { return m_albums; }
    // Stores the albums sorted by year, the greatest first (equal years in
    // no set order).
    void setAlbums(const QList<ZVAudioAlbumViewModelPtr> &albums);

    QString description() const override;

private:
    QString m_artistName;
    QList<ZVAudioAlbumViewModelPtr> m_albums;
};
using ZVAudioArtistViewModelPtr = std::shared_ptr<ZVAudioArtistViewModel>;
