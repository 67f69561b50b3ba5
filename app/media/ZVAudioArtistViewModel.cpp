/*
 * Builds the model of one artist from a file and a client, and sorts its albums whenever they are
 * stored, so readers of the list get them in order without sorting.
 */
#include "media/ZVAudioArtistViewModel.h"

#include <algorithm>

std::shared_ptr<ZVAudioArtistViewModel> ZVAudioArtistViewModel::initWithZVFileWithClient(const ZVFilePtr &artist,
                                                                                         ZVDeviceClient *client)
{
    auto model = ZVViewModel::create<ZVAudioArtistViewModel>();
    model->setZvfile(artist);
    model->setClient(client);
    return model;
}

ZVAudioArtistViewModel::ZVAudioArtistViewModel() = default;

void ZVAudioArtistViewModel::setAlbums(const QList<ZVAudioAlbumViewModelPtr> &albums)
{
    QList<ZVAudioAlbumViewModelPtr> sorted = albums;
    // A null album counts as year 0: the years 2001, null, 2015 come out as 2015, 2001, null.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const ZVAudioAlbumViewModelPtr &a, const ZVAudioAlbumViewModelPtr &b) {
                         return (a ? a->year() : 0) > (b ? b->year() : 0);
                     });
    m_albums = sorted;
}

QString ZVAudioArtistViewModel::description() const
{
    QStringList names;
    // A null album adds an empty name, so the names keep the positions of the albums.
    for (const ZVAudioAlbumViewModelPtr &album : m_albums)
        names << (album ? album->name() : QString());
    return QStringLiteral("ZVAudioArtistViewModel : artistName = %1, albums = (%2)")
        .arg(m_artistName, names.join(QStringLiteral(", ")));
}
