// The file page's views: building them, layout, the empty-folder view, the
// hiding of the data views while a folder loads, the status line and the
// app icons of folders on visible tiles.
#include "files/ZVFileViewController.h"

#include "Categories/NSImage+FinderImage.h"
#include "Utils/ZVLogger.h"
#include "Views/Buttons/ZVSegButton.h"
#include "Views/IBCollectionView/IBCollectionItemView.h"
#include "Views/IBCollectionView/IBCollectionView.h"
#include "Views/IBCollectionView/IBSectionViewLayoutManager.h"
#include "Views/ZVCenterIconTextFieldCell.h"
#include "Views/ZVOutlineView.h"
#include "Views/ZVScrollView.h"
#include "Views/ZVTableColumn.h"
#include "content/ZVWindowBottomStatusView.h"
#include "files/ZVFileItemView.h"
#include "platform/Geometry.h"
#include "platform/Localization.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <cmath>

namespace {

// Takes a frame whose y counts up from the bar's bottom edge and flips it into Qt's top-down
// coordinates, so barHeight must be the current height of the widget's parent. toRect() then
// rounds to whole pixels.
void placeInBar(QWidget *widget, const QRectF &frame, double barHeight)
{
    widget->setGeometry(platform::Geometry::flipped(frame, barHeight).toRect());
}

} // namespace

// Builds new views on each call. The order matters towards the end: the grid and its layout
// manager must exist before the zoom level is applied, and reloadGrid() comes last because it
// needs both the list and the grid for its layout pass.
void ZVFileViewController::buildViews()
{
    QWidget *root = view();

    // 1. The top bar.
    deleteButton()->setHidden(false);
    // Qt hides a widget when its parent changes, hence the show() that follows. The reparented
    // title also lands on top of its new siblings, and raise() brings the delete button to the
    // front of its own.
    toolbarTitle()->setParent(navbarView());
    toolbarTitle()->show();
    deleteButton()->raise();
    setToolbarTitleString(platform::L(QStringLiteral("File")));
    ZVButton *back = createBackButtonWithTargetAndAction(this, QByteArrayLiteral("backButtonAction"));
    back->setParent(navbarView());
    setBackButton(back);
    viewStyleButton()->setParent(navbarView());
    viewStyleButton()->show();
    navbarView()->setHasPathView(false);

    // 2. The path bar.
    pathView()->setParent(root);
    pathView()->setAcceptDrops(true);

    // 3. The list.
    m_listScrollView = new ZVScrollView();
    m_listScrollView->setObjectName(QStringLiteral("listScrollView"));
    // Only a starting size. The scroll view has no parent yet; layoutSubView() gives it its real
    // geometry once hideEmptyDataViewRestoringDataView() has put it into the page.
    m_listScrollView->resize(513, 351);
    m_listScrollView->setWidgetResizable(true);
    m_listScrollView->setAutomaticallyAdjustsContentInsets(true);
    m_listScrollView->setAllowsMagnification(false);
    m_listScrollView->setVerticalScrollElasticity(1);
    m_listScrollView->setHorizontalScrollElasticity(1);
    m_listScrollView->setFrameShape(QFrame::NoFrame);
    m_listScrollView->setStyleSheet(QStringLiteral("background: white;"));
    m_listView = new ZVOutlineView();
    m_listView->setObjectName(QStringLiteral("filelistview"));
    m_listView->setIdentifier(QStringLiteral("filelistview"));
    m_listView->resize(513, 351);
    m_listView->setDataSource(this);
    m_listView->setDelegate(this);
    m_listView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Must be the first column added: the sectionMoved handler below guards position 0, not this
    // identifier.
    ZVTableColumn *name = m_listView->addColumnWithTitleWithAlignment(
        QStringLiteral("filename"), platform::L(QStringLiteral("TableHeaderFilename")), Qt::AlignLeft);
    name->setMinWidth(200);
    name->setCanHide(false);
    name->setEditable(true);
    name->setDataCell(new ZVCenterIconTextFieldCell);
    const struct
    {
        const char *identifier;
        const char *titleKey;
        qreal width;
        qreal minimum;
    } columns[] = {{"filesize", "TableHeaderFilesize", 125, 80},
                   {"filetype", "TableHeaderFiletype", 125, 80},
                   {"lastmodifieddate", "TableHeaderLastmodifieddate", 400, 120}};
    // The order of the table is the order of the columns after the name. All three share the
    // maximum of 400, so lastmodifieddate, which starts at 400, can be narrowed down to 120 but
    // not widened.
    for (const auto &spec : columns) {
        ZVTableColumn *column = m_listView->addColumnWithTitleWithAlignment(
            QString::fromLatin1(spec.identifier), platform::L(QString::fromLatin1(spec.titleKey)), Qt::AlignLeft);
        column->setWidth(spec.width);
        column->setMinWidth(spec.minimum);
        column->setMaxWidth(400);
        column->setCanHide(true);
    }
    m_listView->setupTableHeaderMenu();
    m_listScrollView->setWidget(m_listView);
    connect(m_listView, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { outlineViewDoubleClicked(m_listView->rowOfIndex(index)); });
    // Bound to the selection model the view has now. In Qt, setModel() gives a view a new
    // selection model, so setting another model later would silently end these updates.
    connect(m_listView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        validationButtons();
        resetPathViewLastItem();
        updateStatusLabel();
        reloadQuicklookIfShown();
    });
    // Expanding or collapsing a folder changes the number of rows, which statusText() uses as the
    // total in list style.
    connect(m_listView, &QTreeView::expanded, this, [this] { updateStatusLabel(); });
    connect(m_listView, &QTreeView::collapsed, this, [this] { updateStatusLabel(); });
    if (QHeaderView *header = m_listView->header()) {
        // The name column stays first.
        connect(header, &QHeaderView::sectionMoved, this, [header](int, int from, int to) {
            // Undoes a move that takes the first column away or puts another in its place: a drag
            // from 0 to 2 is answered by moveSection(2, 0). Signals are blocked meanwhile because
            // that move would emit sectionMoved with position 0 again, and the two moves would
            // undo each other without end.
            if (from == 0 || to == 0) {
                const bool blocked = header->blockSignals(true);
                header->moveSection(to, from);
                header->blockSignals(blocked);
            }
        });
    }
    ZVLogger::debug(QStringLiteral("self.listView.enclosingScrollView=%1").arg(m_listScrollView->objectName()));

    // 4. The grid.
    m_sectionLayoutManager = new IBSectionViewLayoutManager();
    m_gridView = new IBCollectionView();
    m_gridView->setObjectName(QStringLiteral("gridView"));
    // The lower bound matters while the root is still small: a height of 30 gives 0 here, not -13.
    m_gridView->resize(root->width(), std::max(0, root->height() - 43));
    m_gridView->setDelegate(this);
    m_gridView->setDataSource(this);
    m_gridView->registerClassForViewReuseIdentifier<IBCollectionItemView>(kItemViewIdentifier);
    setMaxIconWidth(250);
    // Only the grid enters the page here. The list stays outside until a reload in list style
    // restores it.
    addContentViewShowPathView(m_gridView, true);
    setZoomLevelApplyingGeometry(40);
    reloadGrid();
}

// The level goes to setZoomLevel() alone; the tile size, gaps and margins below are the same for
// each level. The call also leaves both data views hidden, so unhideDataViewTemporarily() has to
// follow before the user sees the folder.
void ZVFileViewController::setZoomLevelApplyingGeometry(double level)
{
    setZoomLevel(level);
    IBSectionViewLayoutManager *layout = sectionLayoutManager();
    if (layout) {
        layout->setItemSize(QSizeF(kItemWidth, kItemHeight));
        layout->setItemViewHSpacing(6);
        layout->setItemViewWSpacing(12);
        layout->setItemViewMarginMinX(22);
        layout->setItemViewMarginMaxX(29);
        layout->setItemViewMarginMaxY(25);
        layout->setItemViewMarginMinY(25);
        layout->setSectionHeaderViewHeight(5);
        layout->setSectionBottomViewHeight(5);
    }
    hideDataViewTemporarily();
}

QWidget *ZVFileViewController::firstResponder() const
{
    if (isListStyle())
        return m_listView;
    return m_gridView;
}

// Safe to repeat: positions are computed afresh from the current sizes. It returns early until the
// bar and both data views exist, since the base class may lay out the page before that.
void ZVFileViewController::layoutSubView()
{
    ZVRightViewController::layoutSubView();
    if (!m_gridView || !m_listScrollView || !navbarView())
        return;
    const double barHeight = navbarView()->height();
    const double barWidth = navbarView()->width();
    ZVButton *back = backButton();
    if (back) {
        back->sizeToFit();
        placeInBar(back,
                   QRectF(double(navbarView()->leftMargin()), double(navbarView()->bottomButtonY()), back->width(), 25),
                   barHeight);
    }
    if (m_viewStyleButton && m_viewStyleButton->parentWidget()) {
        // The delete button must already be in its final place, because this button is set 10 to
        // the left of it: with deleteX at 400 it starts at 400 - 10 - 67 = 323.
        const double deleteX = deleteButton()->geometry().x();
        const double width = 67;
        m_viewStyleButton->resize(int(width), 25);
        placeInBar(m_viewStyleButton, QRectF(deleteX - 10 - width, double(navbarView()->bottomButtonY()), width, 25),
                   barHeight);
    }
    if (m_folderButton && m_folderButton->parentWidget()) {
        m_folderButton->sizeToFit();
        // Measured after sizeToFit(), so the centring uses the width of the current text. A bar of
        // 800 and a button of 101 give 349.5, cut to 349.
        const double width = m_folderButton->width();
        const double backY = back ? double(navbarView()->bottomButtonY()) : 9;
        placeInBar(m_folderButton, QRectF(std::trunc((barWidth - width) * 0.5), std::trunc(backY), width, 25),
                   barHeight);
    }
    // The data view of the style shown fills the space between the path bar and the status line.
    QWidget *root = view();
    // isVisibleTo() asks whether the path bar would show if the root did, so the height is right
    // even while the page itself is off screen. A path bar that is hidden or has no parent takes
    // no space.
    const double pathHeight = pathView()->parentWidget() && pathView()->isVisibleTo(root) ? double(kPathBarHeight) : 0;
    const double statusHeight = bottomStatusView()->height();
    QWidget *data = isListStyle() ? static_cast<QWidget *>(m_listScrollView) : m_gridView;
    // Measured from the bottom. With a root 600 high, a path bar of 40 and a status line of 24,
    // the frame starts at 24 and is 536 high; flipped, its top is at 40, just below the path bar.
    const QRectF frame(0, statusHeight, root->width(), root->height() - pathHeight - statusHeight);
    if (data->parentWidget() == root)
        data->setGeometry(platform::Geometry::flipped(frame, root->height()).toRect());
    if (ZVEmptyView *empty = emptyDataView(); empty && empty->parentWidget() == root)
        empty->setGeometry(platform::Geometry::flipped(frame, root->height()).toRect());
}

// ---------------------------------------------------------------- redisplay and the empty view

void ZVFileViewController::reloadGrid()
{
    // Comes first, even for an empty folder, because the observed tiles are keyed by their
    // position in the old items.
    cleanThumbnailObservers();
    if (!m_gridView)
        return;
    if (items().isEmpty()) {
        showEmptyDataView();
        return;
    }
    hideEmptyDataViewRestoringDataView();
    m_gridView->reloadData();
}

void ZVFileViewController::reloadList()
{
    if (!m_listView)
        return;
    // The first click on a selected name after each reload never edits it.
    m_editingOutlineViewItemAskingCount = 0;
    // No current folder counts as empty too.
    const bool any = m_currentDirectory && !m_currentDirectory->childrenViewModels().isEmpty();
    if (any) {
        hideEmptyDataViewRestoringDataView();
        m_listView->reloadData();
    } else {
        // The list is reloaded even with nothing to show, so that rows of the previous folder do
        // not linger behind the empty view.
        m_listView->reloadData();
        showEmptyDataView();
    }
}

void ZVFileViewController::fillEmptyView(const QString &image, const QString &titleKey, const QString &subTitleKey)
{
    // Has to run before emptyDataView() is asked for, and layoutSubView() after both, since it
    // only sizes an empty view that is already a child of the root.
    showEmptyDataViewShowPathView(!isListStyle());
    if (ZVEmptyView *empty = emptyDataView()) {
        empty->setImage(NSImageFinderImage::imageNamed(image));
        empty->setTitle(platform::L(titleKey));
        empty->setSubTitle(platform::L(subTitleKey));
        empty->update();
    }
    layoutSubView();
}

void ZVFileViewController::showEmptyDataView()
{
    fillEmptyView(QStringLiteral("empty_file"), QStringLiteral("Folder Empty"),
                  QStringLiteral("Files in this foleder will be displayed here"));
}

void ZVFileViewController::hideEmptyDataViewRestoringDataView()
{
    ZVRightViewController::hideEmptyDataView();
    QWidget *data = isListStyle() ? static_cast<QWidget *>(m_listScrollView) : m_gridView;
    // Adds the data view only when it is not in the page already. This is also how the list gets
    // in the first time.
    if (data && data->parentWidget() != view())
        addContentViewShowPathView(data, !isListStyle());
    layoutSubView();
}

void ZVFileViewController::hideDataViewTemporarily()
{
    m_dataViewsHidden = true;
    if (m_gridView)
        m_gridView->setVisible(false);
    if (m_listScrollView)
        m_listScrollView->setVisible(false);
}

void ZVFileViewController::unhideDataViewTemporarily()
{
    m_dataViewsHidden = false;
    // The parent test is essential: in Qt, showing a widget without a parent opens it as a window
    // of its own.
    if (m_gridView && m_gridView->parentWidget())
        m_gridView->setVisible(true);
    if (m_listScrollView && m_listScrollView->parentWidget())
        m_listScrollView->setVisible(true);
    // The folder shown takes the keys (type to select, the arrows) without a
    // click into it first; a text field keeps what the user is typing.
    QWidget *responder = firstResponder();
    // isVisible() is false while an ancestor is hidden, so a page that is not on screen does not
    // take the focus.
    if (responder && responder->isVisible() && !qobject_cast<QLineEdit *>(QApplication::focusWidget()))
        responder->setFocus(Qt::OtherFocusReason);
}

bool ZVFileViewController::dataViewsHidden() const
{
    return m_dataViewsHidden;
}

// ---------------------------------------------------------------- status line

QString ZVFileViewController::statusText() const
{
    const auto noun = [](quint64 count) {
        return platform::Localization::stringForCount(qint64(count), QStringLiteral("item"), QStringLiteral("items"));
    };
    // List style counts rows, grid style counts the folder's own items, so the two totals can
    // differ for one folder.
    const quint64 total = quint64(isListStyle() && m_listView ? m_listView->numberOfRows() : items().size());
    const quint64 selected = quint64(selectedViewModelItems().size());
    // For 2 selected of 10, the arguments fill the places in order, giving in English "Selected 2
    // items (Total 10 items)". The call with two strings fills %3 and %4 together.
    if (selected > 0)
        return QStringLiteral("%1 %2 %3 (%4 %5 %6)")
            .arg(platform::L(QStringLiteral("Selected")))
            .arg(selected)
            .arg(noun(selected), platform::L(QStringLiteral("Total")))
            .arg(total)
            .arg(noun(total));
    return QStringLiteral("%1 %2").arg(total).arg(noun(total));
}

void ZVFileViewController::updateStatusLabel()
{
    // A view that is its own window has not been placed in the main window yet, so there is no
    // status line to update.
    if (!view() || view()->window() == view())
        return;
    ZVRightViewController::updateStatusLabel(statusText());
}

// ---------------------------------------------------------------- app icons of folders

void ZVFileViewController::observeAppIcon(const ZVViewModelPtr &item, ZVFileItemView *tile,
                                          const IBSectionIndexSet &indexSet)
{
    item->observerIconLoading = true;
    // Keeps the model alive until cleanThumbnailObservers() runs, even after its icon has arrived.
    m_observedVisibleIcons.append(item);
    m_observedVisibleView.insert(indexSet, tile);
    // The handler holds the model weakly; a shared pointer captured there would keep the model
    // alive for as long as the connection lasts.
    std::weak_ptr<ZVViewModel> weak = item;
    connect(
        item->notifier(), &ZVViewModelNotifier::gotAppIconChanged, this,
        [this, weak] {
            if (const ZVViewModelPtr model = weak.lock())
                appIconArrived(model.get());
        },
        Qt::QueuedConnection);
    // Started only after the connection is made, so that even an icon found at once is reported.
    item->loadIcon(client());
}

void ZVFileViewController::appIconArrived(ZVViewModel *model)
{
    // Delivery is queued, so a call can still arrive after the observation has ended. The cleared
    // flag then keeps it from touching a tile.
    if (model->observerIconLoading) {
        model->observerIconLoading = false;
        // The position is looked up now, by object identity, as the items may have changed since
        // loading began. The third entry gives the pair (0, 2); a model no longer listed leaves -1
        // and no tile is touched.
        qint64 index = -1;
        const ZVViewModelList &entries = items();
        for (qsizetype i = 0; i < entries.size(); ++i)
            if (entries.at(i).get() == model)
                index = i;
        const IBSectionIndexSet pair(0, index);
        if (index >= 0) {
            // The tile may have been destroyed in the meantime; QPointer then reads as null.
            if (QPointer<ZVFileItemView> tile = m_observedVisibleView.value(pair)) {
                if (model->gotAppIcon()) {
                    tile->setNeedIconShadow(false);
                    tile->setImage(model->icon());
                    tile->update();
                }
            }
            m_observedVisibleView.remove(pair);
        }
    }
    // Ending an observation twice is harmless.
    if (ZVViewModelNotifier *notifier = model->notifierIfMade())
        disconnect(notifier, &ZVViewModelNotifier::gotAppIconChanged, this, nullptr);
}

void ZVFileViewController::cleanThumbnailObservers()
{
    // Works on a copy, so the loop stays valid if cancelling a load leads back to code that
    // changes the member list.
    const ZVViewModelList observed = m_observedVisibleIcons;
    for (const ZVViewModelPtr &model : observed) {
        if (!model)
            continue;
        // Disconnects before cancelling, so that a signal raised by the cancellation starts no new
        // delivery. notifierIfMade() avoids creating a notifier just to disconnect it.
        if (ZVViewModelNotifier *notifier = model->notifierIfMade())
            disconnect(notifier, &ZVViewModelNotifier::gotAppIconChanged, this, nullptr);
        model->cancelLoadIcon();
        model->observerIconLoading = false;
    }
    m_observedVisibleIcons.clear();
    m_observedVisibleView.clear();
}
