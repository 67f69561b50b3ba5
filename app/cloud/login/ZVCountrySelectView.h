#pragma once
// The list inside the country popover: every row of "country.db" in table
// order, 40 points per row, the current country with a check mark and the
// row under the pointer lightly shaded. Choosing a row posts
// "ZVCloudLoginCountryChanged" once, with that row's record as the object.
// The database is read once, when the view is made.

#include "cloud/login/ZVCountryViewModel.h"

#include <QPointer>
#include <QTableWidget>
#include <QWidget>

class ZVCountrySelectCellView;

inline const QString ZVCloudLoginCountryChanged = QStringLiteral("ZVCloudLoginCountryChanged");

class ZVCountrySelectView : public QWidget
{
    Q_OBJECT
public:
    explicit ZVCountrySelectView(const QRect &frame, QWidget *parent = nullptr);

    // The row of the given prefix and English name becomes the current one
    // (none when no row has both); the rows are drawn again.
    void refreshSelectionViewWithCodeAndCountryENName(const QString &code, const QString &countryENName);

    QTableWidget *countryTable() const { return m_countryTable; }
    QList<ZVCountryViewModelPtr> countryArr() const { return m_countryArr; }
    int selectRow() const { return m_selectRow; }
    int trackRow() const { return m_trackRow; }
    // The row's view, made on the first reload.
    ZVCountrySelectCellView *cellViewAtRow(int row) const;

    int numberOfRowsInTableView() const { return int(m_countryArr.size()); }
    static constexpr int kRowHeight = 40;

    // The pointer moved to a point of the table's viewport / left the list.
    void mouseMovedTo(const QPoint &viewportPoint);
    void mouseExitedList();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reloadData();
    void reloadRow(int row);
    void tableViewSelectionDidChange();

    QPointer<QTableWidget> m_countryTable;
    int m_trackRow = -1;
    int m_selectRow = -1;
    QList<ZVCountryViewModelPtr> m_countryArr;
};
