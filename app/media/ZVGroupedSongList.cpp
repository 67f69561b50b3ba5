/*
 * Shows songs grouped by album as a one-column table of row widgets, with a bar above it and a
 * split view around both. setRows is the one way in for data: it stores the rows, reloads the
 * table and gives each row a height and a view, and a header may then start an artwork load that
 * ends on the main thread. The table's selection model holds the selection; onSelectionChanged
 * corrects it, updates the row views and then tells the owner. User actions leave through the
 * hooks, which can be left unset.
 */
#include "media/ZVGroupedSongList.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSFont+Typography.h"
#include "Categories/NSImage+FinderImage.h"
#include "Categories/NSString+Format.h"
#include "Views/ZVTableColumn.h"
#include "media/ZVArtistSongCells.h"
#include "media/ZVAudioViewController.h"
#include "media/ZVPlayButton.h"
#include "platform/Dispatch.h"
#include "platform/Geometry.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "zorviacore/NSString+ZVPath.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QSplitter>

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMimeData>
#include <algorithm>

namespace {

// Key of the property that holds the address of a header's album. The address is compared as an
// identity when a picture arrives, not followed as a pointer.
const char *const AlbumProperty = "zvAlbumModel";

} // namespace

ZVGroupedSongList::ZVGroupedSongList(QWidget *parent) : QObject(parent)
{
    m_table = new ZVTableView(parent);
    m_table->addColumnWithTitle(QStringLiteral("songs_column"), QString());
    m_table->horizontalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setDataSource(this);
    m_table->setDelegate(this);
    m_table->viewport()->setAcceptDrops(true);
    m_table->viewport()->installEventFilter(this);
    connect(m_table, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (m_hooks.doubleClicked)
            m_hooks.doubleClicked(index.row());
    });
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ZVGroupedSongList::onSelectionChanged);
}

// The table is a child of the parent widget, not of this object, so either can go first. A table
// that lives on must not keep this object as its data source and delegate; one already gone leaves
// the QPointer null.
ZVGroupedSongList::~ZVGroupedSongList()
{
    if (m_table) {
        m_table->setDataSource(nullptr);
        m_table->setDelegate(nullptr);
    }
}

// The index matters for headers alone. A first header, two songs and a closing row add up to 116 +
// 36 + 36 + 11 = 199 points.
int ZVGroupedSongList::heightOfRow(const Row &row, int index)
{
    switch (row.kind) {
    case Row::Header:
        return index == 0 ? FirstHeaderHeight : HeaderHeight;
    case Row::Song:
        return SongHeight;
    case Row::Closing:
        return ClosingHeight;
    }
    return SongHeight;
}

int ZVGroupedSongList::rowHeight(int row) const
{
    return m_table ? m_table->rowHeight(row) : 0;
}

// Replaces the whole list. A header's shuffle button captures its row index, so a change in order
// or count has to rebuild the views here.
void ZVGroupedSongList::setRows(const QList<Row> &rows)
{
    m_rows = rows;
    m_observed.clear();
    // Selection changes caused by the reload are muted, so the owner isn't told of them while the
    // row views are out of date. The refreshSelectionLook call at the end makes up for the skipped
    // update.
    m_adjustingSelection = true;
    m_table->reloadData();
    m_adjustingSelection = false;
    for (int i = 0; i < m_rows.size(); ++i) {
        m_table->setRowHeight(i, heightOfRow(m_rows.at(i), i));
        // The table takes ownership of the view and deletes the one it replaces. The index has to
        // exist in the reloaded model first.
        m_table->setIndexWidget(m_table->model()->index(i, 0), makeRowView(i));
    }
    refreshSelectionLook();
}

// Remembering row numbers is enough because the same rows are set again. selectRows runs outside
// the mute in setRows, so the selectionChanged hook can fire during a reload.
void ZVGroupedSongList::reloadKeepingSelection()
{
    const QList<int> selected = selectedRows();
    setRows(m_rows);
    selectRows(selected);
}

QWidget *ZVGroupedSongList::makeRowView(int index)
{
    const Row &row = m_rows.at(index);
    const double width = m_table->viewport()->width();
    QWidget *content = nullptr;
    switch (row.kind) {
    case Row::Header: {
        auto *header = new ZVSongSectionHeaderView(QRectF(0, 0, width, heightOfRow(row, index)));
        const ZVAudioAlbumViewModelPtr &album = row.album;
        header->titleTextField()->setText(album ? album->name() : QString());
        header->artistTextField()->setText(album ? album->artist() : QString());
        header->dateTextField()->setText(album && album->year() >= 1 ? QString::number(album->year()) : QString());
        header->setProperty(AlbumProperty, QVariant::fromValue(reinterpret_cast<quintptr>(album.get())));
        // The index captured here stays right until the next setRows, which builds new headers for
        // the new positions.
        connect(header->shuffleButton(), &QAbstractButton::clicked, this, [this, index] {
            if (m_hooks.shuffleAlbumAtRow)
                m_hooks.shuffleAlbumAtRow(index);
        });
        if (album)
            loadArtwork(index, header, album);
        header->layoutParts();
        content = header;
        break;
    }
    case Row::Song: {
        auto *cell = new ZVArtistsSongCell(QRectF(0, 0, width, 40));
        const ZVAudioViewModelPtr &song = row.song;
        cell->setContentWithNumberTitleDuration(QString::number(row.number), song ? song->title() : QString(),
                                                NSStringFormat::formatAudioDuration(song ? song->duration() : 0));
        const bool playing = song && m_hooks.isPlaying && m_hooks.isPlaying(song);
        cell->voiceImageView()->setVisible(playing);
        if (playing)
            cell->setIsAudioPlaying(m_hooks.isPaused && m_hooks.isPaused());
        content = cell;
        break;
    }
    case Row::Closing:
        content = new ZVArtistSongLastCell(QRectF(0, 0, width, ClosingHeight));
        break;
    }
    auto *rowView = new ZVArtistSongRowView(content);
    // Clicks go to the list underneath.
    rowView->setAttribute(Qt::WA_TransparentForMouseEvents, row.kind != Row::Header);
    return rowView;
}

// The loading flag is on the album model, so it outlasts setRows: a reload during a load registers
// the new header under its row and returns without asking for the picture a second time.
void ZVGroupedSongList::loadArtwork(int index, ZVSongSectionHeaderView *header, const ZVAudioAlbumViewModelPtr &album)
{
    // A picture already on its way (asked for by the header this one
    // replaces in a reload) comes to this header.
    m_observed.insert(index, header);
    if (album->observerThumbnailLoading)
        return;
    album->observerThumbnailLoading = true;
    // Weak references let the album or the list go away during the load; the callback then returns
    // early.
    std::weak_ptr<ZVAudioAlbumViewModel> weak = album;
    QPointer<ZVGroupedSongList> self(this);
    album->loadThumbnailWithCallBack([weak, self](const QImage &image, bool) {
        platform::Dispatch::main(
            [weak, self, image] {
                const ZVAudioAlbumViewModelPtr loaded = weak.lock();
                if (!loaded || !self)
                    return;
                loaded->observerThumbnailLoading = false;
                // The row is looked up again by album because the rows may have changed meanwhile.
                // An album asked for at row 0 and now at row 14 gives its picture to the header
                // observed at 14.
                int row = -1;
                for (int i = 0; i < self->m_rows.size(); ++i)
                    if (self->m_rows.at(i).kind == Row::Header && self->m_rows.at(i).album == loaded) {
                        row = i;
                        break;
                    }
                if (row < 0)
                    return;
                ZVSongSectionHeaderView *header = self->m_observed.value(row);
                // A header that shows another album by now keeps its picture.
                if (header && !image.isNull() &&
                    header->property(AlbumProperty).value<quintptr>() == reinterpret_cast<quintptr>(loaded.get()))
                    header->setIcon(image);
                self->m_observed.remove(row);
            },
            self.data());
    });
}

QWidget *ZVGroupedSongList::rowViewAt(int row) const
{
    return m_table ? m_table->indexWidget(m_table->model()->index(row, 0)) : nullptr;
}

ZVSongSectionHeaderView *ZVGroupedSongList::headerAt(int row) const
{
    auto *view = qobject_cast<ZVArtistSongRowView *>(rowViewAt(row));
    return view ? qobject_cast<ZVSongSectionHeaderView *>(view->content()) : nullptr;
}

QList<int> ZVGroupedSongList::selectedRows() const
{
    QList<int> rows;
    if (!m_table || !m_table->selectionModel())
        return rows;
    for (const QModelIndex &index : m_table->selectionModel()->selectedRows())
        rows.append(index.row());
    // The selection model promises no order. Callers rely on ascending rows: selectedSongs returns
    // songs in list order, and the keyboard menu takes the first entry as the topmost row.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Replaces the selection with the song rows among those given. In a list of a header and two
// songs, asking for {0, 2, 9} selects row 2. An empty list clears the selection.
void ZVGroupedSongList::selectRows(const QList<int> &rows)
{
    QItemSelection selection;
    for (int row : rows)
        if (row >= 0 && row < m_rows.size() && m_rows.at(row).kind == Row::Song)
            selection.select(m_table->model()->index(row, 0), m_table->model()->index(row, 0));
    m_table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void ZVGroupedSongList::selectAll()
{
    QList<int> all;
    for (int i = 0; i < m_rows.size(); ++i)
        all.append(i);
    selectRows(all);
}

QList<ZVAudioViewModelPtr> ZVGroupedSongList::selectedSongs() const
{
    QList<ZVAudioViewModelPtr> songs;
    for (int row : selectedRows())
        if (row < m_rows.size() && m_rows.at(row).kind == Row::Song && m_rows.at(row).song)
            songs.append(m_rows.at(row).song);
    return songs;
}

// Corrects a selection after it was made: rows 1 to 6 with a closing row at 4 and a header at 5
// become 1, 2, 3 and 6. The hook runs last, so it sees the corrected selection.
void ZVGroupedSongList::onSelectionChanged()
{
    if (m_adjustingSelection)
        return;
    // Headers and closing rows cannot be selected.
    QItemSelection refused;
    for (int row : selectedRows())
        if (row >= m_rows.size() || m_rows.at(row).kind != Row::Song)
            refused.select(m_table->model()->index(row, 0), m_table->model()->index(row, 0));
    if (!refused.isEmpty()) {
        // Deselecting sends selectionChanged again; the flag stops that nested call, so the hook
        // runs once for the whole change.
        m_adjustingSelection = true;
        m_table->selectionModel()->select(refused, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        m_adjustingSelection = false;
    }
    refreshSelectionLook();
    if (m_hooks.selectionChanged)
        m_hooks.selectionChanged();
}

// Copies the selection into the row views. It also runs when the table takes the focus, as
// drawsActiveSelection may then answer differently.
void ZVGroupedSongList::refreshSelectionLook()
{
    const QList<int> selected = selectedRows();
    const bool key = m_table->drawsActiveSelection();
    for (int i = 0; i < m_rows.size(); ++i)
        if (auto *view = qobject_cast<ZVArtistSongRowView *>(rowViewAt(i)))
            view->setSelected(selected.contains(i), key);
}

bool ZVGroupedSongList::isOnRow(const QPoint &point) const
{
    const int row = m_table->rowAt(point.y());
    if (row < 0)
        return false;
    const int top = m_table->rowViewportPosition(row);
    const int bottom = top + m_table->rowHeight(row);
    // Strips of 4 at the top and bottom count as between rows. In a song row from 100 to 136,
    // points 105 to 131 are on the row.
    return point.y() > top + 4 && point.y() < bottom - 4;
}

// Returning true for drags and drops keeps them from the table's own handling, so the hooks alone
// decide. Other events go on as usual.
bool ZVGroupedSongList::eventFilter(QObject *watched, QEvent *event)
{
    if (m_table && watched == m_table->viewport()) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto *drag = static_cast<QDragMoveEvent *>(event);
            const bool accepted =
                m_hooks.validateDrop && m_hooks.validateDrop(drag->mimeData(), isOnRow(drag->position().toPoint()));
            if (accepted) {
                drag->setDropAction(Qt::CopyAction);
                drag->accept();
            } else {
                drag->ignore();
            }
            return true;
        }
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            // The drop is validated anew at its final position and is accepted if acceptDrop also
            // reports success. With either hook unset it is refused.
            const bool valid =
                m_hooks.validateDrop && m_hooks.validateDrop(drop->mimeData(), isOnRow(drop->position().toPoint()));
            if (valid && m_hooks.acceptDrop && m_hooks.acceptDrop(drop->mimeData())) {
                drop->setDropAction(Qt::CopyAction);
                drop->accept();
            } else {
                drop->ignore();
            }
            return true;
        }
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

// ---- Table answers ----

int ZVGroupedSongList::numberOfRowsInTableView(ZVTableView *tableView)
{
    (void)tableView;
    return int(m_rows.size());
}

QVariant ZVGroupedSongList::tableViewObjectValueForTableColumnRow(ZVTableView *tableView, ZVTableColumn *column,
                                                                  int row)
{
    (void)tableView;
    (void)column;
    (void)row;
    // Rows are drawn by their views.
    return QString();
}

void ZVGroupedSongList::tableViewDidBecomeFirstResponder(ZVTableView *tableView)
{
    (void)tableView;
    refreshSelectionLook();
    if (m_hooks.becameFirstResponder)
        m_hooks.becameFirstResponder();
}

std::optional<bool> ZVGroupedSongList::tableViewKeyDownEvent(ZVTableView *tableView, QKeyEvent *event)
{
    (void)tableView;
    return m_hooks.keyDown ? m_hooks.keyDown(event) : std::nullopt;
}

// A mouse click reports the row under the pointer, selected or not; a menu opened by keyboard uses
// the topmost selected row. The hook gets -1 when there is neither. Without a hook the result is
// an optional holding a null menu, not an empty optional.
std::optional<QMenu *> ZVGroupedSongList::tableViewMenuForEvent(ZVTableView *tableView, QContextMenuEvent *event)
{
    int clicked = -1;
    if (event && event->reason() == QContextMenuEvent::Mouse)
        clicked = tableView->rowAt(tableView->viewport()->mapFromGlobal(event->globalPos()).y());
    else if (!selectedRows().isEmpty())
        clicked = selectedRows().first();
    return m_hooks.menuForRow ? m_hooks.menuForRow(clicked) : nullptr;
}

std::optional<bool> ZVGroupedSongList::validateMenuItem(QAction *item)
{
    (void)item;
    return true;
}

void ZVGroupedSongList::deleteAction(QObject *sender)
{
    (void)sender;
    if (m_hooks.deleteCommand)
        m_hooks.deleteCommand();
}

void ZVGroupedSongList::selectOnlyRow(QTableView *table, int row)
{
    const QModelIndex index = table->model()->index(row, 0);
    if (index.isValid())
        table->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

QVariantList ZVGroupedSongList::filesOfAlbum(const ZVAudioAlbumViewModelPtr &album)
{
    QVariantList files;
    if (!album)
        return files;
    for (const ZVAudioAlbumViewModel::Song &entry : album->songs()) {
        if (const auto *file = std::get_if<ZVFilePtr>(&entry))
            files.append(QVariant::fromValue(*file));
        else if (const auto *song = std::get_if<ZVAudioViewModelPtr>(&entry))
            files.append(QVariant::fromValue((*song)->zvfile()));
    }
    return files;
}

QStringList ZVGroupedSongList::localPathsOf(const QMimeData *data)
{
    QStringList paths;
    if (!data)
        return paths;
    for (const QUrl &url : data->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    return paths;
}

bool ZVGroupedSongList::isImportableAudioPath(const QString &path)
{
    static const QStringList kinds{QStringLiteral("aiff"), QStringLiteral("aifc"), QStringLiteral("caf"),
                                   QStringLiteral("ape"),  QStringLiteral("m4a"),  QStringLiteral("flac"),
                                   QStringLiteral("wav"),  QStringLiteral("mp3"),  QStringLiteral("3gp")};
    // Lower-casing makes Song.MP3 match mp3. The name alone is judged; the file isn't opened.
    return kinds.contains(NSStringZVPath::pathExtension(path).toLower());
}

// ---- Bar ----

ZVSongsNavbar::ZVSongsNavbar(const QString &shuffleToolTip, QWidget *parent) : QWidget(parent)
{
    const auto label = [this](const QFont &font, const QColor &colour) {
        auto *field = new QLabel(this);
        field->setTextFormat(Qt::PlainText);
        field->setFont(font);
        QPalette palette = field->palette();
        palette.setColor(QPalette::WindowText, colour);
        field->setPalette(palette);
        return field;
    };
    m_title = label(NSFontTypography::zorviaLargeFont(), NSColorTandemoTheme::TDCellTextColor());
    m_detail = label(NSFontTypography::zorviaDataFont(), QColor(Qt::gray));
    m_shuffle = new ZVPlayButton(QRectF(0, 19, 25, 14), NSImageFinderImage::imageNamed(QStringLiteral("shuffle")),
                                 NSImageFinderImage::imageNamed(QStringLiteral("shuffle_highlight")), this);
    m_shuffle->setObjectName(QStringLiteral("navbarShuffleButton"));
    m_shuffle->setToolTip(shuffleToolTip);
}

// The count 1 has a text of its own; other counts, 0 included, fill %ld in the plural text. For 2
// albums and 1 song, N_albums gets the 2 and 1_song is used as it stands.
QString ZVSongsNavbar::countsText(qsizetype albums, qsizetype songs)
{
    const QString albumPart =
        albums == 1 ? platform::L(QStringLiteral("1_album"))
                    : platform::L(QStringLiteral("N_albums")).replace(QStringLiteral("%ld"), QString::number(albums));
    const QString songPart =
        songs == 1 ? platform::L(QStringLiteral("1_song"))
                   : platform::L(QStringLiteral("N_songs")).replace(QStringLiteral("%ld"), QString::number(songs));
    return QStringLiteral("( %1  %2 )").arg(albumPart, songPart);
}

void ZVSongsNavbar::setTexts(const QString &title, const QString &detail)
{
    m_title->setText(title);
    m_detail->setText(detail);
    layoutParts();
}

QRectF ZVSongsNavbar::frameOf(const QWidget *part) const
{
    return platform::Geometry::flipped(QRectF(part->geometry()), height());
}

// Places each part from the right edge of the one before. A title 80.3 wide gets a frame of 81 + 2
// = 83 from 20 to 103, so the counts start at 110; if their frame is 102 wide it ends at 212, and
// the button goes to 218.
void ZVSongsNavbar::layoutParts()
{
    const double h = height();
    const auto place = [h](QWidget *part, const QRectF &frame) {
        part->setGeometry(platform::Geometry::flipped(frame, h).toRect());
    };
    const auto fitted = [](const QLabel *field) {
        return std::ceil(QFontMetricsF(field->font()).horizontalAdvance(field->text())) + 2;
    };
    const QRectF title(20, 17, fitted(m_title), 20);
    place(m_title, title);
    const QRectF detail(std::trunc(title.right() + 7), 17, fitted(m_detail), 20);
    place(m_detail, detail);
    place(m_shuffle, QRectF(std::trunc(detail.right() + 6), std::trunc(detail.y() + 2), 25, 14));
}

void ZVSongsNavbar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutParts();
}

void ZVSongsNavbar::paintEvent(QPaintEvent *event)
{
    (void)event;
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xf5, 0xf5, 0xf5));
}

// ---- Grouped songs view ----

ZVGroupedSongsView::ZVGroupedSongsView(const QRectF &frame, QWidget *parent) : QWidget(parent)
{
    // The frame's origin is ignored. A new widget is still hidden, so Qt holds its resize event
    // back; layoutParts would otherwise run before the parts below exist.
    resize(frame.size().toSize());
    m_rightView = new QWidget;
    m_rightView->setAutoFillBackground(true);
    QPalette white = m_rightView->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_rightView->setPalette(white);
    m_songList = new ZVGroupedSongList(m_rightView);
    m_navbar = new ZVSongsNavbar(platform::L(QStringLiteral("Shuffle Artist")), m_rightView);
    m_split = new QSplitter(Qt::Horizontal, this);
    m_split->setChildrenCollapsible(false);
    m_split->setHandleWidth(1);
    m_split->addWidget(m_rightView);
    // Dragging the splitter handle resizes the right pane but not this widget, so resizeEvent
    // alone would miss it.
    m_rightView->installEventFilter(this);
    platform::NotificationCenter::defaultCenter().addObserver(
        this, QStringLiteral("AudioPlayActionNotification"), nullptr,
        [this](const platform::Notification &) { m_songList->reloadKeepingSelection(); });
}

// The observer's lambda captures this view, so it has to be removed first. The song list is still
// alive here: child widgets are deleted later, by the base class destructor.
ZVGroupedSongsView::~ZVGroupedSongsView()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    m_songList->cleanThumbnailObservers();
}

ZVDeviceClient *ZVGroupedSongsView::client() const
{
    return qobject_cast<ZVDeviceClient *>(m_client.data());
}

void ZVGroupedSongsView::setClient(ZVDeviceClient *client)
{
    m_client = client;
}

void ZVGroupedSongsView::setLeftPane(QWidget *pane)
{
    pane->setMinimumWidth(200);
    pane->setMaximumWidth(400);
    m_split->insertWidget(0, pane);
    // Resizing keeps the list's width.
    m_split->setStretchFactor(0, 0);
    m_split->setStretchFactor(1, 1);
    // At a width of 900 this gives 200 and 699, the missing 1 being the handle. A view narrower
    // than 202 still asks for 1 on the right.
    m_split->setSizes({200, std::max(1, width() - 201)});
    layoutParts();
}

// Sets the two player questions and leaves the other hooks empty. The page is read at each call,
// so it can be set later; without a page no song counts as playing.
ZVGroupedSongList::Hooks ZVGroupedSongsView::playerHooks() const
{
    ZVGroupedSongList::Hooks hooks;
    const auto *self = this;
    hooks.isPlaying = [self](const ZVAudioViewModelPtr &song) {
        return self->m_page && self->m_page->isPlayingAudioItem(song);
    };
    hooks.isPaused = [self] { return self->m_page && self->m_page->isAudioPlayerPaused(); };
    return hooks;
}

// Setting the splitter's geometry can resize the right pane, and the event filter then calls this
// method again. That ends by itself, because an unchanged geometry sends no further resize event.
// A right pane of 600 by 400 gives the bar 52 and the table 348 in height.
void ZVGroupedSongsView::layoutParts()
{
    m_split->setGeometry(rect());
    const QRect right = m_rightView->rect();
    m_navbar->setGeometry(0, 0, right.width(), ZVSongsNavbar::Height);
    m_songList->tableView()->setGeometry(0, ZVSongsNavbar::Height, right.width(),
                                         std::max(0, right.height() - ZVSongsNavbar::Height));
    m_navbar->layoutParts();
}

void ZVGroupedSongsView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutParts();
}

bool ZVGroupedSongsView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_rightView && event->type() == QEvent::Resize)
        layoutParts();
    return QWidget::eventFilter(watched, event);
}
