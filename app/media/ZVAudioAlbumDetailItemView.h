#pragma once
// One song of the album detail: track number, title, a speaker while it is
// the song playing, and its length. A selected song is highlighted; runs of
// selected songs in one column draw as one highlight whose outer corners
// alone are rounded (topRounded, bottomRounded).

#include "Views/IBCollectionView/IBCollectionItemView.h"
#include "media/ZVAudioViewModel.h"

#include <QImage>

class ZVAudioAlbumDetailItemView : public IBCollectionItemView
{
    Q_OBJECT
public:
    static constexpr int RowHeight = 40;

    Q_INVOKABLE explicit ZVAudioAlbumDetailItemView(QWidget *parent = nullptr);

    // Takes the title and the formatted length of the song.
    void setAudioViewModel(const ZVAudioViewModelPtr &song);
    QString songName() const { return m_songName; }
    void setSongName(const QString &name);
    QString songNum() const { return m_songNum; }
    void setSongNum(const QString &number) { m_songNum = number; }
    QString songDuration() const { return m_songDuration; }
    void setSongDuration(const QString &duration) { m_songDuration = duration; }
    QImage iconImage() const { return m_iconImage; }
    // The name of the speaker shown, empty for none.
    QString iconName() const { return m_iconName; }
    void setIconImageNamed(const QString &name);
    bool topRounded() const { return m_topRounded; }
    void setTopRounded(bool rounded) { m_topRounded = rounded; }
    bool bottomRounded() const { return m_bottomRounded; }
    void setBottomRounded(bool rounded) { m_bottomRounded = rounded; }
    QSizeF songNameSize() const { return m_songNameSize; }

    // The highlight's corners: which of top-left, top-right, bottom-right,
    // bottom-left (on screen) are rounded.
    struct Corners
    {
        bool topLeft, topRight, bottomRight, bottomLeft;
        bool operator==(const Corners &) const = default;
    };
    Corners roundedCorners() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSizeF m_songNameSize;
    bool m_topRounded = false;
    bool m_bottomRounded = false;
    QString m_songNum;
    QImage m_iconImage;
    QString m_iconName;
    QString m_songName;
    QString m_songDuration;
};
