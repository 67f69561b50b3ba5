#pragma once
// The songs side shared by the artists and genres views: a one-column list
// of songs grouped by album. Each album opens with a header (116 points for
// the first, 126 for the others) and its songs follow (36 points each);
// closing rows (11 points) end a group or the list, as the owner lays them
// out. Only song rows can be selected. Album artwork is asked for once per
// album at a time; a picture that arrives for a header now showing another
// album is dropped, and headers are only touched on the main thread.
//
// The owner answers, through the hooks, who is playing, keys, menus,
// double-clicks, drops and what a header's shuffle button does. Main thread.

#include "Views/ZVSongTableViewDelegate.h"
#include "Views/ZVTableView.h"
#include "Views/ZVTableViewDataSource.h"
#include "media/ZVAudioAlbumViewModel.h"
#include "media/ZVAudioViewModel.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>

class QLabel;
class QMimeData;
class QSplitter;
class ZVAudioViewController;
class ZVDeviceClient;
class ZVPlayButton;
class ZVSongSectionHeaderView;

// The bar above a grouped songs list: a title, the album and song counts
// "( 2 albums  5 songs )" and a shuffle button, on a light grey ground,
// laid out left to right from x 20. Frames with the origin at the bottom left.
class ZVSongsNavbar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Height = 52;
    ZVSongsNavbar(const QString &shuffleToolTip, QWidget *parent = nullptr);
    QLabel *titleField() const { return m_title; }
    QLabel *detailField() const { return m_detail; }
    ZVPlayButton *shuffleButton() const { return m_shuffle; }
    void setTexts(const QString &title, const QString &detail);
    void layoutParts();
    QRectF frameOf(const QWidget *part) const;
    // The counts text from the "1_album"/"N_albums" and "1_song"/"N_songs" texts.
    static QString countsText(qsizetype albums, qsizetype songs);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *m_title = nullptr;
    QLabel *m_detail = nullptr;
    ZVPlayButton *m_shuffle = nullptr;
};

class ZVGroupedSongList : public QObject, public ZVTableViewDataSource, public ZVSongTableViewDelegate
{
    Q_OBJECT
public:
    struct Row
    {
        enum Kind { Header, Song, Closing };
        Kind kind = Closing;
        ZVAudioAlbumViewModelPtr album;
        ZVAudioViewModelPtr song;
        // The song's place in its album, from 0.
        qint64 indexInAlbum = 0;
        // The number shown for the song.
        qint64 number = 0;
    };

    struct Hooks
    {
        std::function<bool(const ZVAudioViewModelPtr &)> isPlaying;
        std::function<bool()> isPaused;
        std::function<void(int row)> shuffleAlbumAtRow;
        std::function<void()> selectionChanged;
        std::function<std::optional<bool>(QKeyEvent *)> keyDown;
        std::function<QMenu *(int clickedRow)> menuForRow;
        std::function<void(int row)> doubleClicked;
        std::function<bool(const QMimeData *, bool onRow)> validateDrop;
        std::function<bool(const QMimeData *)> acceptDrop;
        std::function<void()> deleteCommand;
        std::function<void()> becameFirstResponder;
    };

    static constexpr int FirstHeaderHeight = 116;
    static constexpr int HeaderHeight = 126;
    static constexpr int SongHeight = 36;
    static constexpr int ClosingHeight = 11;

    explicit ZVGroupedSongList(QWidget *parent = nullptr);
    ~ZVGroupedSongList() override;

    ZVTableView *tableView() const { return m_table; }
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    QList<Row> rows() const { return m_rows; }
    void setRows(const QList<Row> &rows);
    // Rows shown again (who plays may have changed), selection kept.
    void reloadKeepingSelection();
    static int heightOfRow(const Row &row, int index);
    int rowHeight(int row) const;
    // The view shown in a row (a ZVArtistSongRowView).
    QWidget *rowViewAt(int row) const;
    ZVSongSectionHeaderView *headerAt(int row) const;
    QList<int> selectedRows() const;
    void selectRows(const QList<int> &rows);
    void selectAll();
    QList<ZVAudioViewModelPtr> selectedSongs() const;
    // Forgets the headers waiting for artwork.
    void cleanThumbnailObservers() { m_observed.clear(); }
    int observedHeaderCount() const { return int(m_observed.size()); }
    // Whether a drop at this viewport point lands on a row (not between rows).
    bool isOnRow(const QPoint &viewportPoint) const;
    // Makes the row the table's only selected row, shown or not (the
    // table's own selectRow needs a laid-out header).
    static void selectOnlyRow(QTableView *table, int row);
    // The album's songs as phone files, in the album's order.
    static QVariantList filesOfAlbum(const ZVAudioAlbumViewModelPtr &album);
    // The local file paths of dragged or pasted data.
    static QStringList localPathsOf(const QMimeData *data);
    // Whether a path's extension is one of the audio kinds a drop imports.
    static bool isImportableAudioPath(const QString &path);

    // ZVTableViewDataSource / ZVSongTableViewDelegate.
    int numberOfRowsInTableView(ZVTableView *tableView) override;
    QVariant tableViewObjectValueForTableColumnRow(ZVTableView *tableView, ZVTableColumn *column, int row) override;
    void tableViewDidBecomeFirstResponder(ZVTableView *tableView) override;
    std::optional<bool> tableViewKeyDownEvent(ZVTableView *tableView, QKeyEvent *event) override;
    std::optional<QMenu *> tableViewMenuForEvent(ZVTableView *tableView, QContextMenuEvent *event) override;
    std::optional<bool> validateMenuItem(QAction *item) override;
    void deleteAction(QObject *sender) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *makeRowView(int index);
    void loadArtwork(int index, ZVSongSectionHeaderView *header, const ZVAudioAlbumViewModelPtr &album);
    void onSelectionChanged();
    void refreshSelectionLook();

    QPointer<ZVTableView> m_table;
    QList<Row> m_rows;
    Hooks m_hooks;
    QHash<int, QPointer<ZVSongSectionHeaderView>> m_observed;
    bool m_adjustingSelection = false;
};

// What the artists and genres views share: a split view whose right pane
// holds the bar above the grouped songs list, the page's client for the
// requests, and the speaker marks that follow the player.
class ZVGroupedSongsView : public QWidget
{
    Q_OBJECT
public:
    ZVGroupedSongsView(const QRectF &frame, QWidget *parent = nullptr);
    ~ZVGroupedSongsView() override;

    ZVDeviceClient *client() const;
    void setClient(ZVDeviceClient *client);
    void setDelegate(ZVAudioViewController *page) { m_page = page; }
    void setAudioViewController(ZVAudioViewController *page) { m_page = page; }
    ZVAudioViewController *delegate() const { return m_page; }
    ZVGroupedSongList *songList() const { return m_songList; }
    ZVSongsNavbar *navbarView() const { return m_navbar; }
    QSplitter *split() const { return m_split; }

protected:
    // Puts the list at the left of the split view (200 to 400 points wide).
    void setLeftPane(QWidget *pane);
    // Hooks of the song list that ask the page who plays.
    ZVGroupedSongList::Hooks playerHooks() const;
    void layoutParts();
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    QSplitter *m_split = nullptr;
    QWidget *m_rightView = nullptr;
    ZVSongsNavbar *m_navbar = nullptr;
    ZVGroupedSongList *m_songList = nullptr;
    QPointer<QObject> m_client;
    QPointer<ZVAudioViewController> m_page;
};
