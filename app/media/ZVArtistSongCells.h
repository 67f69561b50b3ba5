#pragma once
// The rows of a songs list grouped by album, shared by the artists and
// genres views:
// - ZVSongSectionHeaderView: the album's header: artwork (the "audioAlbum"
//   picture until the owner sets it), title and year, a line at the top and
//   at the bottom, and a shuffle button shown only while the mouse is over
//   the header, 6 points right of the title;
// - ZVArtistsSongCell: track number, title, a speaker behind the title for
//   the song playing (without waves while the player is paused) and the
//   song's length, in white while selected;
// - ZVArtistSongLastCell: the thin row that closes the list, a grey line;
// - ZVArtistSongRowView: the row that holds one of them and paints the
//   selection (the blue gradient, paler when the list is not focused).
// Frames are described with the origin at the bottom left.

#include "Views/ZVColorView.h"
#include "media/ZVPlayButton.h"

#include <QLabel>
#include <QWidget>

class ZVSongSectionHeaderView : public ZVColorView
{
    Q_OBJECT
public:
    static constexpr int FirstHeight = 116;
    static constexpr int Height = 126;

    explicit ZVSongSectionHeaderView(const QRectF &frame, QWidget *parent = nullptr);

    QLabel *iconView() const { return m_iconView; }
    QLabel *titleTextField() const { return m_titleTextField; }
    QLabel *artistTextField() const { return m_artistTextField; }
    QLabel *dateTextField() const { return m_dateTextField; }
    ZVPlayButton *shuffleButton() const { return m_shuffleButton; }
    QImage icon() const { return m_icon; }
    void setIcon(const QImage &image);
    // Places title, date and lines (see the widths in the .cpp).
    void layoutParts();
    void mouseEntered();
    void mouseExited();
    // Frames in bottom-left coordinates.
    QRectF frameOf(const QWidget *part) const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void placeTitle(double room);
    void place(QWidget *part, const QRectF &frame);
    double textX() const;

    QLabel *m_iconView = nullptr;
    QLabel *m_titleTextField = nullptr;
    QLabel *m_artistTextField = nullptr;
    QLabel *m_dateTextField = nullptr;
    ZVPlayButton *m_shuffleButton = nullptr;
    QWidget *m_bottomLine = nullptr;
    QWidget *m_topLine = nullptr;
    QImage m_icon;
};

class ZVArtistsSongCell : public QWidget
{
    Q_OBJECT
public:
    static constexpr int RowHeight = 36;

    explicit ZVArtistsSongCell(const QRectF &frame, QWidget *parent = nullptr);

    QLabel *numberTextField() const { return m_numberTextField; }
    QLabel *titleTextField() const { return m_titleTextField; }
    QLabel *voiceImageView() const { return m_voiceImageView; }
    QLabel *duratonTextField() const { return m_duratonTextField; }
    void setContentWithNumberTitleDuration(const QString &number, const QString &title, const QString &duration);
    bool isAudioPlaying() const { return m_isAudioPlaying; }
    void setIsAudioPlaying(bool paused);
    // The speaker's image name now ("volumeHighTemplate", …"_white").
    QString voiceImageName() const { return m_voiceImageName; }
    bool selectedColours() const { return m_selected; }
    void setSubViewsColorSelected(bool selected);
    QRectF frameOf(const QWidget *part) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void setVoiceImage(const QString &name);
    void layoutParts();

    QLabel *m_numberTextField = nullptr;
    QLabel *m_titleTextField = nullptr;
    QLabel *m_voiceImageView = nullptr;
    QLabel *m_duratonTextField = nullptr;
    bool m_isAudioPlaying = false;
    bool m_selected = false;
    QString m_voiceImageName;
};

class ZVArtistSongLastCell : public QWidget
{
    Q_OBJECT
public:
    static constexpr int RowHeight = 11;
    explicit ZVArtistSongLastCell(const QRectF &frame, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

class ZVArtistSongRowView : public QWidget
{
    Q_OBJECT
public:
    explicit ZVArtistSongRowView(QWidget *content, QWidget *parent = nullptr);

    QWidget *content() const { return m_content; }
    bool isSelected() const { return m_selected; }
    // Whether the selection is drawn in the focused look.
    bool isKey() const { return m_key; }
    void setSelected(bool selected, bool key);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_content = nullptr;
    bool m_selected = false;
    bool m_key = false;
};
