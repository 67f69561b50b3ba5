#pragma once
// The genres tab of the music page: at the left the genre names, at the
// right a bar (genre name, album and song counts, a shuffle button) above
// the selected genre's songs grouped by album. The user plays, opens,
// exports, deletes and shuffles genres, albums and songs by double-click,
// shuffle buttons, two context menus and keys, and drops audio files on the
// songs to import them. The view never acts on the phone itself: every
// request goes to the page as a notification carrying the page's client
// ("ZVPlaySong", "ZVOpenSong", "ZVExportSong", "ZVDeleteSong",
// "ZVImportSong", "ShuffleButtonActionFromAlbumListView").
//
// The selected genre is remembered by row: after a reload the same row
// stays selected when it is still in the list, else the first. Songs of an
// album are numbered after sorting them by file name.
//
// The song menu's Open With submenu is the view's own: it lists the
// applications that open the file named when the menu was last asked for
// (the default one first, marked "(default)", then the others by name; a
// name two applications share carries the desktop entry's identity), and
// the one chosen opens the selected songs ("ZVOpenSong" with "appPath").
// Main thread.

#include "Views/ZVSongTableViewDelegate.h"
#include "Views/ZVTableViewDataSource.h"
#include "media/ZVGenreViewModel.h"
#include "media/ZVGroupedSongList.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QMenu;
class QSplitter;
class ZVAudioViewController;
class ZVDeviceClient;
class ZVPlayButton;
class ZVTableView;
class ZVGenresView;

// The genre list's delegate: plain text cells 53 points high; menus go to the genres view.
class ZVTableViewCellDeleateOnly : public QObject, public ZVSongTableViewDelegate
{
    Q_OBJECT
public:
    explicit ZVTableViewCellDeleateOnly(ZVGenresView *delegate);
    void tableViewWillDisplayCellForTableColumnRow(ZVTableView *tableView, ZVTextFieldCell *cell, ZVTableColumn *column,
                                                   int row) override;
    std::optional<QMenu *> tableViewMenuForEvent(ZVTableView *tableView, QContextMenuEvent *event) override;
    std::optional<bool> tableViewKeyDownEvent(ZVTableView *tableView, QKeyEvent *event) override;
    void deleteAction(QObject *sender) override;

private:
    QPointer<ZVGenresView> m_delegate;
};

class ZVGenresView : public ZVGroupedSongsView, public ZVTableViewDataSource
{
    Q_OBJECT
public:
    static constexpr qint64 NoRow = std::numeric_limits<qint64>::max();
    static constexpr int GenreRowHeight = 53;
    static constexpr int NavbarHeight = 52;

    explicit ZVGenresView(const QRectF &frame, QWidget *parent = nullptr);
    ~ZVGenresView() override;

    void reloadData(const QList<ZVGenreViewModelPtr> &genres);
    void loadSongByGenre(const ZVGenreViewModelPtr &genre);
    QList<ZVAudioViewModelPtr> selectedSongs() const { return m_songList->selectedSongs(); }
    qint64 itemCount() const { return m_itemCount; }

    ZVTableView *genresListView() const { return m_genresListView; }
    ZVTableView *songListView() const { return m_songList->tableView(); }
    QList<ZVGenreViewModelPtr> genres() const { return m_genres; }
    qint64 lastGenreSelectRow() const { return m_lastGenreSelectRow; }
    QSplitter *splitView() const { return m_split; }
    // The genre selected, or none.
    ZVGenreViewModelPtr selectedGenre() const;

    // Menus as the lists ask for them (none when nothing fits).
    QMenu *genreMenuForEvent();
    QMenu *songMenuForRow(int clickedRow);
    QMenu *genreMenu() const { return m_menuGenres; }
    QMenu *songMenu() const { return m_menuSongs; }
    QMenu *songOpenWithMenu() const { return m_songOpenWithMenu; }
    // The file name of the first selected song when the song menu was last asked for.
    std::optional<QString> lastOpenWithSongName() const { return m_lastOpenWithSongName; }
    // Fills the Open With submenu; nothing before the song menu was asked for.
    void songOpenWithMenuWillOpen();

    // Actions.
    void onMenuPlayGenre();
    void onMenuExportGenre();
    void onMenuPlaySong();
    void onMenuOpenSong();
    void onMenuExportSong();
    void onMenuOpenWithItem(const QString &appPath);
    void onMenuDeleteSong();
    void deleteGenre();
    void shuffleButtonClick();
    void shuffleButtonInAlbumClick(int row);
    void genresListViewDidDoubleClickAction();
    void songListDidDoubleClickAction(int row);
    std::optional<bool> songListKeyDown(QKeyEvent *event);
    bool validateDrop(const QMimeData *data, bool onRow) const;
    bool acceptDrop(const QMimeData *data);

    // ZVTableViewDataSource (the genre list).
    int numberOfRowsInTableView(ZVTableView *tableView) override;
    QVariant tableViewObjectValueForTableColumnRow(ZVTableView *tableView, ZVTableColumn *column, int row) override;

private:
    void buildMenus();
    void genreSelectionChanged();
    void songSelectionChanged();
    void tellDelegate();
    void postSongRequest(const QString &name, const QVariant &object, const QVariantMap &extra = {});
    void postShuffle(const QVariantList &files);
    // The genre's songs album by album, each album in its own order.
    static QVariant songModelsOfGenre(const ZVGenreViewModelPtr &genre);

    ZVTableView *m_genresListView = nullptr;
    QList<ZVGenreViewModelPtr> m_genres;
    std::unique_ptr<ZVTableViewCellDeleateOnly> m_genresListViewDelegate;
    qint64 m_lastGenreSelectRow = NoRow;
    QMenu *m_menuGenres = nullptr;
    QMenu *m_menuSongs = nullptr;
    QMenu *m_songOpenWithMenu = nullptr;
    std::optional<QString> m_lastOpenWithSongName;
    QAction *m_exportGenreItem = nullptr;
    QAction *m_exportSongItem = nullptr;
    QAction *m_playSongItem = nullptr;
    qint64 m_itemCount = 0;
    bool m_reloading = false;
};
