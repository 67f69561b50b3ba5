/*
 * Shows the countries in a one-column table whose cells are ZVCountrySelectCellView widgets, and
 * turns pointer moves and choices into row looks and a notification. A record's index in the array
 * is also its table row, so the two must keep the same order and length. reloadRow derives a row's
 * look from the tracked row and the current row; the viewport's events set the first and
 * refreshSelectionViewWithCodeAndCountryENName the second. A choice made in the table goes to
 * tableViewSelectionDidChange, which notifies the observers before it touches the rows.
 */
#include "cloud/login/ZVCountrySelectView.h"

#include "Utils/ZVLogger.h"
#include "cloud/login/ZVCountryScoller.h"
#include "cloud/login/ZVCountrySelectCellView.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"

#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>

ZVCountrySelectView::ZVCountrySelectView(const QRect &frame, QWidget *parent) : QWidget(parent)
{
    setGeometry(frame);
    const QString path = ZVCountryViewModel::databasePath();
    ZVLogger::debug(QStringLiteral("country db path = %1").arg(path));
    m_countryArr = ZVCountryViewModel::readAll(path);

    m_countryTable = new QTableWidget(this);
    m_countryTable->setGeometry(QRect(QPoint(0, 0), frame.size()));
    m_countryTable->setColumnCount(1);
    m_countryTable->setHorizontalHeaderLabels({QStringLiteral("Country")});
    m_countryTable->horizontalHeader()->hide();
    m_countryTable->horizontalHeader()->setStretchLastSection(true);
    m_countryTable->verticalHeader()->hide();
    m_countryTable->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_countryTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_countryTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_countryTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_countryTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_countryTable->setAlternatingRowColors(false);
    m_countryTable->setShowGrid(false);
    m_countryTable->setFrameShape(QFrame::NoFrame);
    m_countryTable->setFocusPolicy(Qt::NoFocus);
    m_countryTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_countryTable->setVerticalScrollBar(new ZVCountryScoller(m_countryTable));
    m_countryTable->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_countryTable->setStyleSheet(QStringLiteral("QTableWidget { background: white; }"));
    // The rows must exist before reloadData, because a cell widget can only be put on an existing
    // row.
    m_countryTable->setRowCount(int(m_countryArr.size()));
    // Without tracking, moves would arrive only while a button is held. The filter sits on the
    // viewport because that is the widget that receives the pointer events.
    m_countryTable->viewport()->setMouseTracking(true);
    m_countryTable->viewport()->installEventFilter(this);
    connect(m_countryTable, &QTableWidget::itemSelectionChanged, this,
            &ZVCountrySelectView::tableViewSelectionDidChange);
    reloadData();
}

ZVCountrySelectCellView *ZVCountrySelectView::cellViewAtRow(int row) const
{
    // Null for a row that has not been reloaded yet or does not exist.
    return qobject_cast<ZVCountrySelectCellView *>(m_countryTable->cellWidget(row, 0));
}

void ZVCountrySelectView::refreshSelectionViewWithCodeAndCountryENName(const QString &code,
                                                                       const QString &countryENName)
{
    // Starting from -1 drops the former current row when nothing matches. Both values are compared
    // because countries can share a prefix, as the United States and Canada share +1; the first
    // match wins.
    m_selectRow = -1;
    for (int row = 0; row < m_countryArr.size(); ++row) {
        const ZVCountryViewModelPtr &country = m_countryArr.at(row);
        if (country->country_state_code() == code && country->country_name_en() == countryENName) {
            m_selectRow = row;
            break;
        }
    }
    reloadData();
}

void ZVCountrySelectView::reloadData()
{
    for (int row = 0; row < m_countryArr.size(); ++row)
        reloadRow(row);
}

void ZVCountrySelectView::reloadRow(int row)
{
    ZVCountrySelectCellView *cell = cellViewAtRow(row);
    if (!cell) {
        cell = new ZVCountrySelectCellView;
        cell->setObjectName(QStringLiteral("CountryCellView"));
        cell->resize(m_countryTable->viewport()->width(), kRowHeight);
        // The table takes ownership of the cell, and later reloads find it again through
        // cellViewAtRow.
        m_countryTable->setCellWidget(row, 0, cell);
    }
    // Cells are reused, so the old state is cleared first. If the current row moves from 3 to 7,
    // row 3 loses its check here, and normalCellView then sees a cleared flag and picks the grey
    // name.
    cell->setSelected(false);
    cell->setBgColor(Qt::white);
    cell->setNameColor(QColor(0, 0, 0, int(0.6 * 255)));
    // Tracking wins over the current row's look, but trackCellView does not touch the flag, so the
    // check mark has to be set separately.
    if (row == m_trackRow) {
        if (row == m_selectRow)
            cell->setSelected(true);
        cell->trackCellView();
    } else if (row == m_selectRow) {
        cell->selectCellView();
    } else {
        cell->normalCellView();
    }
    cell->countryField()->setText(platform::L(m_countryArr.at(row)->country_name_en()));
}

void ZVCountrySelectView::mouseMovedTo(const QPoint &viewportPoint)
{
    // Below the last row rowAt gives -1, which means that no row is tracked.
    m_trackRow = m_countryTable->rowAt(viewportPoint.y());
    // Only the rows on screen are drawn again.
    const int first = m_countryTable->rowAt(0);
    // Unscrolled, a viewport 278 points high gives rowAt(277), which is row 6 at 40 points each.
    // When the rows end above the bottom edge the result is -1 and the last record is used
    // instead; with no records the loop does not run.
    int last = m_countryTable->rowAt(m_countryTable->viewport()->height() - 1);
    if (last < 0)
        last = int(m_countryArr.size()) - 1;
    for (int row = qMax(0, first); row <= last; ++row)
        reloadRow(row);
}

void ZVCountrySelectView::mouseExitedList()
{
    // The tracked row keeps its look until the next reload.
    m_trackRow = -1;
}

bool ZVCountrySelectView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_countryTable->viewport()) {
        if (event->type() == QEvent::MouseMove)
            mouseMovedTo(static_cast<QMouseEvent *>(event)->position().toPoint());
        else if (event->type() == QEvent::Leave)
            mouseExitedList();
    }
    // The events are only observed: the base filter returns false, so the viewport still handles
    // them.
    return QWidget::eventFilter(watched, event);
}

void ZVCountrySelectView::tableViewSelectionDidChange()
{
    // The rows carry no table items, so the choice is read from the selection model's indexes;
    // selectedItems() would be empty.
    const QModelIndexList selected = m_countryTable->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    const int chosen = selected.first().row();
    if (chosen < 0 || chosen >= m_countryArr.size())
        return;
    // Keep the record alive while the observers run: the sheet closes the popover on it.
    const ZVCountryViewModelPtr country = m_countryArr.at(chosen);
    // An observer may destroy this view during the post, so members are used afterwards only if
    // the guarded pointer is still set.
    const QPointer<ZVCountrySelectView> self(this);
    platform::NotificationCenter::defaultCenter().post(ZVCloudLoginCountryChanged, country.get());
    if (!self)
        return;
    for (int row = 0; row < m_countryTable->rowCount(); ++row) {
        ZVCountrySelectCellView *cell = cellViewAtRow(row);
        if (!cell)
            continue;
        if (row == chosen) {
            cell->selectCellView();
        } else {
            // The flag goes first, or normalCellView would give the row the dark name.
            cell->setSelected(false);
            cell->normalCellView();
        }
    }
}
