/*
 * Shows one album's songs in a grid under the title, artist and shuffle button, acting as the
 * grid's data source and delegate. Rows are filled on request from m_albumModel. A change of
 * selection comes back through selectionModeChange, which rounds the highlights, stores the chosen
 * songs in the album and has the page validate its buttons. Playing and shuffling go straight to
 * m_audioViewController, while open, export and delete are posted as notifications. Album and page
 * may both be null, so they are tested before use.
 */
#include "media/ZVAudioAlbumDetailView.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSFont+Typography.h"
#include "Categories/NSImage+FinderImage.h"
#include "Views/IBCollectionView/IBCollectionContentView.h"
#include "Views/IBCollectionView/IBCollectionView.h"
#include "common/TDSettingsKeys.h"
#include "media/ZVAudioAlbumDetailItemView.h"
#include "media/ZVAudioAlbumItemView.h"
#include "media/ZVAudioPlayerListModel.h"
#include "media/ZVAudioViewController.h"
#include "media/ZVPlayButton.h"
#include "platform/Geometry.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <cmath>

using platform::L;

namespace {

const QString ItemViewReuseIdentifier = QStringLiteral("__itemview__");

// The settings the detail gives every manager of its songs.
void configure(ZVAlbumListViewLayoutManager &manager)
{
    // 395 is also the width a ZVAudioAlbumDetailItemView gives itself. The view's own manager and
    // the measuring one in viewHeightForWidthNumberOfItems both pass through here, so that
    // predicted and real layouts use the same values.
    manager.setItemSize(QSizeF(395, ZVAudioAlbumDetailView::rowHeight()));
    manager.setItemViewWSpacing(10);
    manager.setItemViewHSpacing(0);
    manager.setSectionHeaderViewHeight(0);
    manager.setSectionBottomViewHeight(0);
    manager.setItemViewMarginMaxY(0);
    manager.setItemViewMarginMinY(0);
}

void setTextColour(QLabel *label, const QColor &colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace

// Labels, button, layout manager and grid must all exist before tableViewReloadDataWithModel runs,
// because it ends in layoutParts, which dereferences them. The early resize sends no resizeEvent
// yet, as the widget is still hidden.
ZVAudioAlbumDetailView::ZVAudioAlbumDetailView(const QRectF &frame, const ZVAudioAlbumViewModelPtr &album,
                                               ZVAudioViewController *page, QWidget *parent)
    : QWidget(parent), m_audioViewController(page)
{
    setObjectName(QStringLiteral("ZVAudioAlbumDetailView"));
    resize(frame.size().toSize());
    m_titleText = new QLabel(this);
    m_titleText->setFont(NSFontTypography::zorviaLargeFont());
    setTextColour(m_titleText, NSColorTandemoTheme::TDCellTextColor());
    // layoutParts moves the labels but keeps their sizes, so longer text is cut at this width.
    m_titleText->resize(600, 22);
    m_artistText = new QLabel(this);
    m_artistText->setFont(NSFontTypography::zorviaDataFont());
    setTextColour(m_artistText, NSColorTandemoTheme::TDAlbumNumNormalColor());
    m_artistText->resize(400, 20);
    // Plain text keeps an album name that looks like markup as typed.
    for (QLabel *label : {m_titleText, m_artistText}) {
        label->setTextFormat(Qt::PlainText);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    m_shuffleButton =
        new ZVPlayButton(QRectF(745, 0, 25, 14), NSImageFinderImage::imageNamed(QStringLiteral("shuffle")),
                         NSImageFinderImage::imageNamed(QStringLiteral("shuffle_highlight")), this);
    m_shuffleButton->setObjectName(QStringLiteral("albumShuffleButton"));
    m_shuffleButton->setToolTip(L(QStringLiteral("Shuffle Album")));
    connect(m_shuffleButton, &QAbstractButton::clicked, this, [this] { shuffleButtonAction(); });
    // Without the player nothing can be shuffled: the button is not offered.
    m_shuffleButton->setVisible(useAudioPlayer());

    m_sectionLayoutManager = std::make_unique<ZVAlbumListViewLayoutManager>();
    configure(*m_sectionLayoutManager);
    m_gridView = new IBCollectionView(this);
    m_gridView->setObjectName(QStringLiteral("ZVAudioAlbumDetailView"));
    m_gridView->setHasSuperCollectionView(true);
    // layoutParts gives the grid its whole content height, so it has nothing to scroll by itself.
    m_gridView->setDisableScrolling(true);
    m_gridView->setDistinctSingleDoubleClick(true);
    m_gridView->registerClassForViewReuseIdentifier<IBCollectionItemView>(ItemViewReuseIdentifier);
    m_gridView->registerForDraggedTypes({QStringLiteral("text/uri-list")});
    m_gridView->setGeometry(0, 0, 100, 10);
    m_gridView->setDataSource(this);
    m_gridView->setDelegate(this);

    tableViewReloadDataWithModel(album);
    // The callback captures this, so the destructor has to remove the observer.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, QStringLiteral("AudioPlayActionNotification"), nullptr,
        [this](const platform::Notification &) { audioPlayActionNotification(); });
    layoutParts();
    buildMenu();
}

ZVAudioAlbumDetailView::~ZVAudioAlbumDetailView()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // The grid is a child widget, deleted by QWidget after this class's own members are gone.
    // Cutting both links first keeps it from calling back into a half-destroyed object.
    if (m_gridView) {
        m_gridView->setDelegate(nullptr);
        m_gridView->setDataSource(nullptr);
    }
}

bool ZVAudioAlbumDetailView::useAudioPlayer() const
{
    // Read afresh on each call: the button and the menu take the value at construction, a double
    // click takes the current one.
    return platform::UserDefaults::standard().boolForKey(TDSettingsKeys::UseAudioPlayer);
}

double ZVAudioAlbumDetailView::viewHeightForWidthNumberOfItems(double width, qint64 numberOfItems)
{
    // One manager, made at the first call and kept for good, serves all calls. It holds on to the
    // values of the last call, so count and width are handed over anew each time.
    static ZVAlbumListViewLayoutManager *shared = [] {
        auto *manager = new ZVAlbumListViewLayoutManager;
        configure(*manager);
        return manager;
    }();
    shared->setItemCount(numberOfItems);
    // The returned height is dropped. The call has to come before countOfColumn() because it is
    // what gives the manager the width.
    shared->contentHeightWithLayoutWidth(width);
    // At least two columns are assumed, which also keeps the division below from dividing by zero.
    const qint64 columns = std::max<qint64>(2, qint64(shared->countOfColumn()));
    // Rounds up: 7 songs in 2 columns give (7 + 1) / 2 = 4 rows. No songs give 0 rows, leaving
    // HeaderHeight alone.
    const qint64 rows = (numberOfItems + columns - 1) / columns;
    return rowHeight() * double(rows) + HeaderHeight;
}

// ---- Model ----

void ZVAudioAlbumDetailView::tableViewReloadDataWithModel(const ZVAudioAlbumViewModelPtr &album)
{
    // The model goes in before reloadData, since the grid's questions about count and rows are
    // answered from it. The layout comes last, as the grid's height follows from the songs. A null
    // album clears both texts and leaves the grid empty.
    m_albumModel = album;
    m_titleText->setText(album ? album->shownName() : QString());
    m_artistText->setText(album ? album->artist() : QString());
    m_gridView->reloadData();
    layoutParts();
}

void ZVAudioAlbumDetailView::reloadDataAndKeepSelection()
{
    // Taken before the reload and put back by position, so the same places are selected again
    // whatever songs they now hold.
    const QList<IBSectionIndexSet> selected = m_gridView->selectedItemIndexSets();
    m_gridView->reloadData();
    if (!selected.isEmpty())
        m_gridView->selectItemWithIndexSets(selected);
}

void ZVAudioAlbumDetailView::deselectAll(QObject *sender)
{
    m_gridView->deselectAll(sender);
}

QList<ZVAudioViewModelPtr> ZVAudioAlbumDetailView::songModels() const
{
    // Makes new models at each call, bound to the page's client. rightPlayAction looks up its song
    // here by grid index, so the list has to keep album order with one entry for each song.
    QList<ZVAudioViewModelPtr> list;
    if (!m_albumModel)
        return list;
    ZVDeviceClient *client = m_audioViewController ? m_audioViewController->client() : nullptr;
    for (const ZVAudioAlbumViewModel::Song &song : m_albumModel->songs()) {
        if (const auto *model = std::get_if<ZVAudioViewModelPtr>(&song))
            list.append(ZVAudioViewModel::initWithAudioFileWithClient((*model)->zvfile(), client));
        else if (const auto *file = std::get_if<ZVFilePtr>(&song))
            list.append(ZVAudioViewModel::initWithAudioFileWithClient(*file, client));
    }
    return list;
}

// ---- Layout and drawing ----

void ZVAudioAlbumDetailView::layoutParts()
{
    // The parts hang from the top of the view. With h = 300 and a grid 160 high, the grid starts
    // at 300 - 84 - 160 - 4 - 8 = 44 and ends at 204, which is 96 below the top; the title then
    // covers 250 to 272 and the artist 226 to 246.
    const double w = width();
    const double h = height();
    const double gridHeight = m_sectionLayoutManager->contentHeightWithLayoutWidth(w);
    const QRectF grid(0, std::trunc(h - 84 - gridHeight - 4 - 8), w, gridHeight);
    const auto place = [h](QWidget *part, const QRectF &frame) {
        part->setGeometry(platform::Geometry::flipped(frame, h).toRect());
    };
    place(m_gridView, grid);
    const double top = grid.top() + grid.height();
    place(m_titleText, QRectF(37, std::trunc(top + 38 + 8), m_titleText->width(), m_titleText->height()));
    place(m_artistText, QRectF(37, std::trunc(top + 20 - 6 + 8), m_artistText->width(), m_artistText->height()));
    place(m_shuffleButton, QRectF(std::trunc(w - 55), std::trunc(top + 23), 25, 14));
}

void ZVAudioAlbumDetailView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutParts();
}

void ZVAudioAlbumDetailView::paintEvent(QPaintEvent *event)
{
    (void)event;
    QPainter painter(this);
    // At any height the line lies 85 points below the top, which leaves 10 points between it and
    // the songs.
    painter.fillRect(platform::Geometry::flipped(QRectF(0, height() - 86.0, width(), 1), height()),
                     QColor(0xda, 0xda, 0xda));
}

void ZVAudioAlbumDetailView::mousePressEvent(QMouseEvent *event)
{
    // Presses on the detail stay here: the albums grid under it would take
    // them for a click on its empty space.
    event->accept();
}

void ZVAudioAlbumDetailView::mouseReleaseEvent(QMouseEvent *event)
{
    // A click outside the song rows clears their selection.
    m_gridView->deselectAll(nullptr);
    event->accept();
}

void ZVAudioAlbumDetailView::onSynchronizedViewContentBoundsDidChange()
{
    // Title, artist and button need no change here: they follow this view's own size through
    // resizeEvent.
    m_gridView->updateLayout();
}

// ---- Grid ----

quint64 ZVAudioAlbumDetailView::collectionViewItemCountSectionIndex(IBCollectionView *view, qint64 section)
{
    (void)view;
    (void)section;
    return m_albumModel ? quint64(m_albumModel->numberOfSongs()) : 0;
}

IBSectionViewLayoutManager *ZVAudioAlbumDetailView::collectionViewSectionLayoutManagerSectionIndex(IBCollectionView *,
                                                                                                   qint64)
{
    return m_sectionLayoutManager.get();
}

IBCollectionItemView *ZVAudioAlbumDetailView::collectionViewItemViewWithIndexSet(IBCollectionView *view,
                                                                                 const IBSectionIndexSet &indexSet)
{
    // An index past the end of the album gets no row.
    if (!m_albumModel || indexSet.itemIndex() >= m_albumModel->numberOfSongs())
        return nullptr;
    // The cast gives null when there is nothing to reuse and also when the view is of another
    // type; either way a new row is made and tagged for reuse.
    auto *row =
        qobject_cast<ZVAudioAlbumDetailItemView *>(view->dequeueReusableViewWithIdentifier(ItemViewReuseIdentifier));
    if (!row) {
        row = new ZVAudioAlbumDetailItemView;
        row->setReuseIdentifier(ItemViewReuseIdentifier);
    }
    ZVDeviceClient *client = m_audioViewController ? m_audioViewController->client() : nullptr;
    const ZVAudioAlbumViewModel::Song entry = m_albumModel->objectAtIndexedSubscript(indexSet.itemIndex());
    ZVAudioViewModelPtr song;
    if (const auto *model = std::get_if<ZVAudioViewModelPtr>(&entry))
        song = *model;
    else if (const auto *file = std::get_if<ZVFilePtr>(&entry))
        song = ZVAudioViewModel::initWithAudioFileWithClient(*file, client);
    // A reused row still holds another song's values, so name, length, number and icon are all set
    // again; an empty icon name takes away a speaker left from before.
    row->setAudioViewModel(song);
    // The number is the position in the album counted from 1, not a value read from the song.
    row->setSongNum(QString::number(indexSet.itemIndex() + 1));
    QString icon;
    if (m_audioViewController && song && m_audioViewController->isPlayingAudioItem(song))
        icon = m_audioViewController->isAudioPlayerPaused() ? QStringLiteral("volumeNoneTemplate")
                                                            : QStringLiteral("volumeHighTemplate");
    row->setIconImageNamed(icon);
    row->update();
    return row;
}

void ZVAudioAlbumDetailView::collectionViewDidDoubleClickItemView(IBCollectionView *view,
                                                                  const IBSectionIndexSet &indexSet)
{
    (void)view;
    (void)indexSet;
    // Both actions work on the grid's selection, not on indexSet.
    if (useAudioPlayer())
        rightPlayAction();
    else
        rightOpenAction();
}

void ZVAudioAlbumDetailView::collectionViewSelectionDidChange(IBCollectionView *view)
{
    (void)view;
    selectionModeChange();
}

void ZVAudioAlbumDetailView::selectionModeChange()
{
    // Collects the chosen songs and sets the corners of their rows in one pass; album and page are
    // told at the end, once the list is complete. An empty selection takes the same path and
    // clears what the album had stored.
    const QList<IBSectionIndexSet> selected = m_gridView->selectedItemIndexSets();
    ZVAlbumListViewLayoutManager *manager = m_sectionLayoutManager.get();
    const qint64 fitted = qint64(manager->countOfColumn());
    const qint64 count = manager->itemCount();
    // Zero-based and rounded up: 7 songs in 2 columns give (7 + 2 - 1) / 2 - 1 = 3. The test
    // avoids dividing by zero when there are no columns.
    const qint64 lastRow = fitted > 0 ? (count + fitted - 1) / fitted - 1 : 0;
    QSet<IBSectionIndexSet> chosen(selected.cbegin(), selected.cend());
    QList<ZVAudioViewModelPtr> songs;
    ZVDeviceClient *client = m_audioViewController ? m_audioViewController->client() : nullptr;
    for (const IBSectionIndexSet &pair : selected) {
        if (m_albumModel && pair.itemIndex() < m_albumModel->numberOfSongs()) {
            const ZVAudioAlbumViewModel::Song entry = m_albumModel->objectAtIndexedSubscript(pair.itemIndex());
            if (const auto *model = std::get_if<ZVAudioViewModelPtr>(&entry))
                songs.append(ZVAudioViewModel::initWithAudioFileWithClient((*model)->zvfile(), client));
            else if (const auto *file = std::get_if<ZVFilePtr>(&entry))
                songs.append(ZVAudioViewModel::initWithAudioFileWithClient(*file, client));
        }
        // The song was collected before this test, so a selected song for which the grid has no
        // row still counts.
        auto *row = qobject_cast<ZVAudioAlbumDetailItemView *>(m_gridView->itemViewWithIndexSet(pair));
        if (!row)
            continue;
        const IBSectionIndexSet above = manager->aboveIndexSetOfIndexSetWithCollectionView(pair, m_gridView);
        const IBSectionIndexSet below = manager->belowIndexSetOfIndexSetWithCollectionView(pair, m_gridView);
        // A neighbour equal to the song itself is taken as none in that direction. Of three
        // selected songs one under another, the upper gets round top corners, the middle none and
        // the lower round bottom corners.
        const bool aboveSelected = !(above == pair) && chosen.contains(above);
        const bool belowSelected = !(below == pair) && chosen.contains(below);
        const qint64 row_ = qint64(manager->rowOfIndex(pair.itemIndex()));
        row->setTopRounded(row_ == 0 || !aboveSelected);
        row->setBottomRounded(row_ == lastRow || !belowSelected || pair.itemIndex() == count - 1);
        row->update();
    }
    // One song chosen: the albums grid scrolls it into view.
    if (selected.size() == 1) {
        // The search stops at the nearest collection view around this one, whether or not the song
        // has a row to scroll to.
        for (QWidget *ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
            auto *outer = qobject_cast<IBCollectionView *>(ancestor);
            if (!outer)
                continue;
            if (IBCollectionItemView *row = m_gridView->itemViewWithIndexSet(selected.first())) {
                QWidget *document = outer->collectionContentView();
                // The frame is given in the coordinates of the outer content view. mapTo needs
                // that view to be an ancestor of the row.
                const QRect frame(row->mapTo(document, QPoint(0, 0)), row->size());
                outer->scrollRectToVisible(QRectF(frame));
            }
            break;
        }
    }
    if (m_audioViewController) {
        if (ZVAudioAlbumItemView *tile = m_audioViewController->expandedAlbumItemView()) {
            // The expanded album's tile loses focus while any song is selected and regains it with
            // an empty selection.
            tile->setLoseFocus(!selected.isEmpty());
            if (tile->parentWidget())
                tile->parentWidget()->update();
            tile->update();
        }
    }
    // Stored before the page validates its buttons, so the new selection is already there to read;
    // validateExportItem reads it as well.
    if (m_albumModel)
        m_albumModel->setSelectedSongs(songs);
    if (m_audioViewController)
        m_audioViewController->validationButtons();
}

void ZVAudioAlbumDetailView::collectionViewDidKeyDownEvent(IBCollectionView *view, QKeyEvent *event)
{
    (void)view;
    // Qt's ControlModifier is the Command key on macOS. The copy shortcut starts an export, and
    // without a selection it does nothing here.
    if (event->key() == Qt::Key_C && (event->modifiers() & Qt::ControlModifier) &&
        !m_gridView->selectedItemIndexSets().isEmpty())
        rightExportAction();
}

void ZVAudioAlbumDetailView::audioPlayActionNotification()
{
    // The speaker is chosen when a row is filled, so moving it or changing its picture takes a
    // reload.
    reloadDataAndKeepSelection();
}

// ---- Menu ----

void ZVAudioAlbumDetailView::buildMenu()
{
    m_rightClickMenu = new QMenu(this);
    QMenu *menu = m_rightClickMenu;
    // Without the player, Play and Open With are not built and their actions stay unset, which is
    // why menuForSelection tests each item.
    if (useAudioPlayer()) {
        m_playItem = menu->addAction(L(QStringLiteral("AudioPlay")), this, [this] { rightPlayAction(); });
        menu->addSeparator();
    }
    m_openItem = menu->addAction(L(QStringLiteral("Open")), this, [this] { rightOpenAction(); });
    if (useAudioPlayer()) {
        auto *openWith = new QMenu(L(QStringLiteral("Open With")), menu);
        m_openWithItem = menu->addMenu(openWith);
        // The page fills this submenu each time it is about to open.
        connect(openWith, &QMenu::aboutToShow, this, [this, openWith] {
            if (m_audioViewController)
                m_audioViewController->menuWillOpen(openWith);
        });
    }
    menu->addSeparator();
    m_exportItem = menu->addAction(L(QStringLiteral("MenuExport")), this, [this] { rightExportAction(); });
    menu->addSeparator();
    m_deleteItem = menu->addAction(L(QStringLiteral("Delete")), this, [this] { rightDeleteAction(); });
}

void ZVAudioAlbumDetailView::validateExportItem()
{
    // Names what would be exported: a single song by its title, several by their number, such as 3
    // followed by the word for items. The songs are those selectionModeChange stored in the album;
    // with none the text becomes empty.
    const QList<ZVAudioViewModelPtr> songs =
        m_albumModel ? m_albumModel->selectedSongs() : QList<ZVAudioViewModelPtr>();
    QString title;
    if (songs.size() == 1)
        title = L(QStringLiteral("MenuExport")).replace(QStringLiteral("%@"), songs.first()->title());
    else if (songs.size() > 1)
        title = L(QStringLiteral("MenuExport_Items"))
                    .replace(QStringLiteral("%@"),
                             QStringLiteral("%1 %2").arg(songs.size()).arg(L(QStringLiteral("items"))));
    m_exportItem->setText(title);
}

std::optional<bool> ZVAudioAlbumDetailView::validateMenuItem(QAction *menuItem)
{
    // The answer is true for any item. Asking about the export item matters for its side effect,
    // the new text.
    if (menuItem == m_exportItem)
        validateExportItem();
    return true;
}

QMenu *ZVAudioAlbumDetailView::menuForSelection()
{
    // Refreshes the export text for the present selection before the menu is handed out. Delete is
    // not in the list and keeps its state.
    for (QAction *item : {m_playItem, m_openItem, m_openWithItem, m_exportItem})
        if (item)
            item->setEnabled(validateMenuItem(item).value_or(false));
    return m_rightClickMenu;
}

QMenu *ZVAudioAlbumDetailView::collectionViewMenuIndextSet(IBCollectionView *view, const IBSectionIndexSet &indexSet)
{
    (void)view;
    (void)indexSet;
    // The menu acts on the selection, so the index it was asked for plays no part.
    return menuForSelection();
}

// The underscore is needed because delete is a C++ keyword.
void ZVAudioAlbumDetailView::delete_(QObject *sender)
{
    (void)sender;
    rightDeleteAction();
}

// ---- Actions ----

void ZVAudioAlbumDetailView::rightPlayAction()
{
    // Plays the first selected song but passes the whole album as the list, so playback is not
    // limited to the selection.
    const QList<IBSectionIndexSet> selected = m_gridView->selectedItemIndexSets();
    if (selected.isEmpty() || !m_audioViewController)
        return;
    const QList<ZVAudioViewModelPtr> list = songModels();
    const qint64 index = selected.first().itemIndex();
    // The index comes from the grid and the list from the album, so it is checked before at(),
    // which requires a valid index.
    if (index < 0 || index >= list.size())
        return;
    const ZVAudioViewModelPtr &item = list.at(index);
    if (item->isAudioPlayable())
        m_audioViewController->playItemWithList(item, ZVViewModelList(list.cbegin(), list.cend()));
    else
        m_audioViewController->alertCanNotPlayItem(item);
}

void ZVAudioAlbumDetailView::shuffleButtonAction()
{
    const QList<ZVAudioViewModelPtr> list = songModels();
    if (list.isEmpty() || !m_audioViewController)
        return;
    // bounded(n) leaves out n itself: 12 songs give an index from 0 to 11. The empty list, which
    // has no valid index, has already returned above.
    const ZVAudioViewModelPtr &item = list.at(qsizetype(QRandomGenerator::global()->bounded(quint64(list.size()))));
    m_audioViewController->playItemWithListShuffleRepeatMode(item, ZVViewModelList(list.cbegin(), list.cend()), true,
                                                             ZVAudioPlayerListModel::RepeatAll);
}

void ZVAudioAlbumDetailView::postAlbumListRequest(const QString &name)
{
    // The notification carries its name and the page's client, not the songs; those stay in the
    // album, where selectionModeChange put them. Without a page the client is null.
    QObject *client = m_audioViewController ? m_audioViewController->client() : nullptr;
    platform::NotificationCenter::defaultCenter().post(name, client);
}

void ZVAudioAlbumDetailView::rightOpenAction()
{
    postAlbumListRequest(DoOpenFromAlbumListViewNotification);
}

void ZVAudioAlbumDetailView::rightExportAction()
{
    postAlbumListRequest(DoExportFromAlbumListViewNotification);
}

void ZVAudioAlbumDetailView::rightDeleteAction()
{
    postAlbumListRequest(DoDeleteFromAlbumListViewNotification);
}
