#pragma once
// The artists tab of the music page: at the left the artists of the phone's
// music (ZVArtistController), at the right a bar with the artist's name,
// album and song counts and a shuffle button, above all of the artist's
// songs grouped by album, newest album first. The user plays, shuffles,
// opens, exports and deletes songs or whole artists, pastes and drops audio
// files to import them, and sees which song plays. Every request goes to
// the music page, directly or as a notification carrying the page's client.
//
// After a reload the artist of the same name (case-sensitive) stays
// selected; when it is gone the shown artist is one within the new list.
// The artist rows are 53 points high. Main thread.

#include "Views/ZVSongTableViewDelegate.h"
#include "Views/ZVTableViewDataSource.h"
#include "content/ZVViewModel.h"
#include "media/ZVAudioArtistViewModel.h"
#include "media/ZVGroupedSongList.h"

#include <QPointer>
#include <QWidget>

class QMenu;
class QSplitter;
class ZVArtistListView;
class ZVAudioViewController;
class ZVDeviceClient;
class ZVTableView;

class ZVArtistController : public QObject, public ZVTableViewDataSource, public ZVSongTableViewDelegate
{
    Q_OBJECT
public:
    static constexpr int RowHeight = 53;
    static constexpr int StandingRowHeight = 8000;

    explicit ZVArtistController(ZVArtistListView *artistListView);
    ~ZVArtistController() override;

    QWidget *view() const;
    ZVTableView *artistsTable() const { return m_artistsTable; }
    QList<ZVAudioArtistViewModelPtr> artistArray() const { return m_artistArray; }
    void setArtistArray(const QList<ZVAudioArtistViewModelPtr> &artists);
    QList<ZVAudioArtistViewModelPtr> selectedArtists() const { return m_selectedArtists; }
    qint64 lastSelectedRow() const { return m_lastSelectedRow; }
    QMenu *rightClickMenu() const { return m_rightClickMenu; }
    // The table's standing row height: 53 while the rows overflow the pane,
    // else 8000. Rows are 53 high either way; a switch repaints the list and
    // keeps its selection.
    int standingRowHeight() const { return m_standingRowHeight; }
    int rowHeightReloads() const { return m_rowHeightReloads; }
    void resetRowHeight();
    void resetSelectedModels();

    void rightPlayAction();
    void rightExportAction();
    void rightDeleteAction();
    void tableViewDidDoubleClickAction();

    int numberOfRowsInTableView(ZVTableView *tableView) override;
    QVariant tableViewObjectValueForTableColumnRow(ZVTableView *tableView, ZVTableColumn *column, int row) override;
    void tableViewWillDisplayCellForTableColumnRow(ZVTableView *tableView, ZVTextFieldCell *cell, ZVTableColumn *column,
                                                   int row) override;
    void tableViewDidBecomeFirstResponder(ZVTableView *tableView) override;
    std::optional<QMenu *> tableViewMenuForEvent(ZVTableView *tableView, QContextMenuEvent *event) override;
    std::optional<bool> tableViewKeyDownEvent(ZVTableView *tableView, QKeyEvent *event) override;
    std::optional<bool> validateMenuItem(QAction *item) override;
    void deleteAction(QObject *sender) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void selectionChanged();
    void publish();
    void postForSelectedArtists(const QString &name);

    QPointer<ZVArtistListView> m_artistListView;
    QPointer<ZVTableView> m_artistsTable;
    QList<ZVAudioArtistViewModelPtr> m_artistArray;
    qint64 m_lastSelectedRow = 0;
    QList<ZVAudioArtistViewModelPtr> m_selectedArtists;
    QPointer<QMenu> m_rightClickMenu;
    QAction *m_playItem = nullptr;
    QAction *m_exportItem = nullptr;
    int m_standingRowHeight = StandingRowHeight;
    int m_rowHeightReloads = 0;
    bool m_replacing = false;
};

class ZVArtistListView : public ZVGroupedSongsView
{
    Q_OBJECT
public:
    explicit ZVArtistListView(const QRectF &frame, QWidget *parent = nullptr);
    ~ZVArtistListView() override;

    void reloadDataWithArtists(const QList<ZVAudioArtistViewModelPtr> &artists);
    ZVArtistController *artistController() const { return m_artistController.get(); }
    ZVTableView *songsTable() const { return m_songList->tableView(); }
    QMenu *rightClickMenu() const { return m_rightClickMenu; }

    ZVViewModelList selectModels() const { return m_selectModels; }
    void setSelectModels(const ZVViewModelList &models) { m_selectModels = models; }
    qint64 selectItemCount() const { return m_selectItemCount; }
    qint64 allItemCount() const { return m_allItemCount; }
    void setCounts(qint64 selected, qint64 all)
    {
        m_selectItemCount = selected;
        m_allItemCount = all;
    }
    qint64 artistSelectIndex() const { return m_artistSelectIndex; }
    void didArtstSelectionChanged(qint64 row);
    QList<ZVAudioViewModelPtr> selectedSongs() const { return m_selectedSongs; }

    // Songs of an artist, album after album, as phone files.
    static QVariantList songFilesOfArtist(const ZVAudioArtistViewModelPtr &artist);
    ZVAudioArtistViewModelPtr shownArtist() const;
    void tellDelegate();

    // Songs side actions.
    void rightPlayAction();
    void rightOpenAction();
    void rightExportAction();
    void rightDeleteAction();
    void shuffleButtonClick();
    void shuffleButtonInAlbumClick(int row);
    void tableViewDidDoubleClickAction(int row);
    QMenu *songsMenuForRow(int clickedRow);
    // The paste menu of the empty area (none without audio files).
    QMenu *pasteMenu();
    std::optional<bool> keyDown(QKeyEvent *event, bool artistSide);
    bool validateDrop(const QMimeData *data, bool onRow) const;
    bool acceptDrop(const QMimeData *data);
    void postPlay(const QVariantList &files, qint64 index);
    void postShuffle(const QVariantList &files);
    void postAlbumListRequest(const QString &name);
    // The Export item's title for a selection.
    static QString exportTitle(const QStringList &names);

private:
    void reloadDataSongTable();
    void songSelectionChanged();
    // The selected songs become what the page acts on, then the request goes.
    void postForSelectedSongs(const QString &name);

    std::unique_ptr<ZVArtistController> m_artistController;
    QPointer<QMenu> m_rightClickMenu;
    QAction *m_exportItem = nullptr;
    QAction *m_playItem = nullptr;
    QPointer<QMenu> m_pasteMenu;
    qint64 m_artistSelectIndex = 0;
    QList<ZVAudioViewModelPtr> m_selectedSongs;
    qint64 m_allSongCount = 0;
    ZVViewModelList m_selectModels;
    qint64 m_selectItemCount = 0;
    qint64 m_allItemCount = 0;
};
