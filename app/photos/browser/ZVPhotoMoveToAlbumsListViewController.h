#pragma once
// The album list of the photo preview's move popover: a header "Move photo
// to" and one 30-point row per album (icon and name, cut at the end), 202
// points wide, a hover highlight and a thin scroller once the list is capped
// at 620 points. Picking a row tells selectRowBlock the row's index (every
// time a selection is allowed); the caller closes the popover and moves the
// photo. The popover is held weakly: it lives while shown, and a second
// attach while it is open does nothing. Main thread.

#include "Views/ZVArrowPopover/ZVArrowPopover.h"
#include "Views/ZVArrowPopover/ZVArrowPopoverPosition.h"
#include "photos/browser/ZVPhotoMoveToAlbumsTableView.h"

#include "content/ZVViewModel.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>
#include <functional>

class ZVPhotoMoveToAlbumsListViewController : public QObject
{
    Q_OBJECT
public:
    static constexpr qreal kWidth = 202;
    static constexpr qreal kRowPitch = 30;
    static constexpr qreal kMaxHeight = 620;

    explicit ZVPhotoMoveToAlbumsListViewController(QObject *parent = nullptr);
    ~ZVPhotoMoveToAlbumsListViewController() override;

    // The list's view: plain, white at 0.9. Its size is the popover's size.
    QWidget *view() const { return m_view; }
    void setView(QWidget *view);
    // The height the preview gives the view for n albums: min((n + 1) × 30 + 6, 620).
    static qreal viewHeightForAlbumCount(qsizetype count);

    // Builds the list inside the view (call after the view has its size).
    void addTableView();
    void attachPopoverInWindowAtPointPositionDisplay(QWidget *window, const QPointF &point,
                                                     ZVArrowPopoverPosition position, bool display);

    ZVViewModelList albums() const { return m_albums; }
    void setAlbums(const ZVViewModelList &albums);
    std::function<void(qsizetype)> selectRowBlock() const { return m_selectRowBlock; }
    void setSelectRowBlock(std::function<void(qsizetype)> block) { m_selectRowBlock = std::move(block); }
    ZVArrowPopover *popover() const { return m_popover; }
    ZVPhotoMoveToAlbumsTableView *tableView() const { return m_tableView; }
    QScrollArea *tableContainerView() const { return m_tableContainerView; }

    // Data source and delegate of the list.
    qsizetype numberOfRows() const { return m_albums.size(); }
    QString objectValueForRow(qsizetype row) const;
    QString titleForRow(qsizetype row) const;
    // Tells selectRowBlock and allows the selection.
    bool shouldSelectRow(qsizetype row);

private:
    QPointer<QWidget> m_view;
    ZVViewModelList m_albums;
    QPointer<ZVArrowPopover> m_popover;
    std::function<void(qsizetype)> m_selectRowBlock;
    QPointer<ZVPhotoMoveToAlbumsTableView> m_tableView;
    QPointer<QScrollArea> m_tableContainerView;
};
