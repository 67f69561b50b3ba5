/*
 * Keeps one genre's name, songs and album models behind a single mutex, with the accessors of all
 * three generated from one macro. Each call locks by itself, so two successive reads may straddle
 * another thread's write.
 */
#include "media/ZVGenreViewModel.h"

#include "platform/Localization.h"

// Null and empty differ here: QString() is kept as it is, while an empty non-null text takes the
// localised name. setName stores its value without this substitution.
ZVGenreViewModel::ZVGenreViewModel(const QString &name)
    : m_name(!name.isNull() && name.isEmpty() ? platform::L(QStringLiteral("Unknown Genres")) : name)
{}

// Getters return a copy, which the caller can walk after the lock is released. Type must hold no
// bare comma, which the preprocessor would read as an argument separator.
#define ZV_GENRE_FIELD(Type, name, setter, member)                                                                     \
    Type ZVGenreViewModel::name() const                                                                                \
    {                                                                                                                  \
        QMutexLocker lock(&m_lock);                                                                                    \
        return member;                                                                                                 \
    }                                                                                                                  \
    void ZVGenreViewModel::setter(const Type &value)                                                                   \
    {                                                                                                                  \
        QMutexLocker lock(&m_lock);                                                                                    \
        member = value;                                                                                                \
    }
ZV_GENRE_FIELD(QString, name, setName, m_name)
ZV_GENRE_FIELD(ZVFileList, songs, setSongs, m_songs)
ZV_GENRE_FIELD(QList<ZVAudioAlbumViewModelPtr>, albums, setAlbums, m_albums)
#undef ZV_GENRE_FIELD
