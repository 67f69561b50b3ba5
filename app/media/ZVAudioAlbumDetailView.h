#pragma once
// The album detail: what opens under an album of the albums grid. A header
// with the album's title, its artist and a shuffle button, a thin divider,
// and the album's songs in a nested grid that fills columns top to bottom
// (at least two). The user selects songs (click, Command/Shift click, the
// arrow keys), plays or opens them by double-click or the context menu,
// exports them (menu or Command+C), deletes them and shuffles the album.
// The view keeps the album's selected songs for the page and moves its
// speaker mark whenever the player reports a change.
//
// It never acts on the phone: play and shuffle call the music page, open,
// export and delete are requests the page posts to itself
// ("DoOpenFromAlbumListView" …, object the page's client). One detail view
// serves a page; each expansion reloads it with another album. Frames are
// described with the origin at the bottom left. Main thread.

#include "Views/IBCollectionView/IBCollectionViewDataSource.h"
#include "Views/IBCollectionView/IBCollectionViewDelegate.h"
#include "media/ZVAlbumListViewLayoutManager.h"
#include "media/ZVAudioAlbumViewModel.h"

#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <memory>

class IBCollectionView;
class ZVAudioViewController;
class ZVPlayButton;

class ZVAudioAlbumDetailView : public QWidget, public IBCollectionViewDataSource, public IBCollectionViewDelegate
{
    Q_OBJECT
public:
    static constexpr int HeaderHeight = 108;

    ZVAudioAlbumDetailView(const QRectF &frame, const ZVAudioAlbumViewModelPtr &album, ZVAudioViewController *page,
                           QWidget *parent = nullptr);
    ~ZVAudioAlbumDetailView() override;

    static double rowHeight() { return 40; }
    // The panel height for an album of this many songs at this width:
    // 40 per row of the fullest column, plus 108.
    static double viewHeightForWidthNumberOfItems(double width, qint64 numberOfItems);

    ZVAudioAlbumViewModelPtr albumModel() const { return m_albumModel; }
    void tableViewReloadDataWithModel(const ZVAudioAlbumViewModelPtr &album);
    void reloadDataAndKeepSelection();
    void deselectAll(QObject *sender = nullptr);

    IBCollectionView *gridView() const { return m_gridView; }
    ZVAlbumListViewLayoutManager *sectionLayoutManager() const { return m_sectionLayoutManager.get(); }
    QLabel *titleText() const { return m_titleText; }
    QLabel *artistText() const { return m_artistText; }
    ZVPlayButton *shuffleButton() const { return m_shuffleButton; }
    QMenu *rightClickMenu() const { return m_rightClickMenu; }
    // The menu as the grid asks for it, validated.
    QMenu *menuForSelection();

    // Actions.
    void rightPlayAction();
    void shuffleButtonAction();
    void rightOpenAction();
    void rightExportAction();
    void rightDeleteAction();
    // Songs of the album as song models with the page's client.
    QList<ZVAudioViewModelPtr> songModels() const;

    // IBCollectionViewDataSource / IBCollectionViewDelegate.
    quint64 collectionViewItemCountSectionIndex(IBCollectionView *view, qint64 section) override;
    IBSectionViewLayoutManager *collectionViewSectionLayoutManagerSectionIndex(IBCollectionView *view,
                                                                               qint64 section) override;
    IBCollectionItemView *collectionViewItemViewWithIndexSet(IBCollectionView *view,
                                                             const IBSectionIndexSet &indexSet) override;
    void collectionViewDidDoubleClickItemView(IBCollectionView *view, const IBSectionIndexSet &indexSet) override;
    void collectionViewSelectionDidChange(IBCollectionView *view) override;
    QMenu *collectionViewMenuIndextSet(IBCollectionView *view, const IBSectionIndexSet &indexSet) override;
    void collectionViewDidKeyDownEvent(IBCollectionView *view, QKeyEvent *event) override;
    std::optional<bool> validateMenuItem(QAction *menuItem) override;
    void delete_(QObject *sender) override;

    // Asks the song grid to lay out again (the enclosing grid moved).
    Q_INVOKABLE void onSynchronizedViewContentBoundsDidChange();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void layoutParts();
    void selectionModeChange();
    void buildMenu();
    void validateExportItem();
    void audioPlayActionNotification();
    void postAlbumListRequest(const QString &name);
    bool useAudioPlayer() const;

    QPointer<ZVAudioViewController> m_audioViewController;
    ZVAudioAlbumViewModelPtr m_albumModel;
    QLabel *m_titleText = nullptr;
    QLabel *m_artistText = nullptr;
    ZVPlayButton *m_shuffleButton = nullptr;
    QPointer<QMenu> m_rightClickMenu;
    QAction *m_playItem = nullptr;
    QAction *m_openItem = nullptr;
    QAction *m_openWithItem = nullptr;
    QAction *m_exportItem = nullptr;
    QAction *m_deleteItem = nullptr;
    IBCollectionView *m_gridView = nullptr;
    std::unique_ptr<ZVAlbumListViewLayoutManager> m_sectionLayoutManager;
};
