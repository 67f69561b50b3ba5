#pragma once
// One genre of the music pages: its name, its songs and, per phone album
// holding songs of the genre, an album model with only those songs. An empty
// genre text is named with the localised "Unknown Genres" at creation; an
// absent one stays absent. Every field may be read from any thread.

#include "media/ZVAudioAlbumViewModel.h"

#include <QMutex>

class ZVGenreViewModel
{
public:
    explicit ZVGenreViewModel(const QString &name);
    static std::shared_ptr<ZVGenreViewModel> initWithName(const QString &name)
    {
        return std::make_shared<ZVGenreViewModel>(name);
    }

    QString name() const;
    void setName(const QString &name);
    ZVFileList songs() const;
    void setSongs(const ZVFileList &songs);
    QList<ZVAudioAlbumViewModelPtr> albums() const;
    void setAlbums(const QList<ZVAudioAlbumViewModelPtr> &albums);

private:
    mutable QMutex m_lock;
    QString m_name;
    ZVFileList m_songs;
    QList<ZVAudioAlbumViewModelPtr> m_albums;
};
using ZVGenreViewModelPtr = std::shared_ptr<ZVGenreViewModel>;
