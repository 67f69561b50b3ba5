#pragma once
// The cells of the notes page's left list: a list row (icon, title, count,
// drawn selected in light grey, framed in blue while note rows are dragged
// over it) and a group header (a small grey title 15 points above its
// bottom edge).
//
// A list row is a drop target for note rows dragged out of the note table:
// the drag carries "kDropToSortTypeKey" data, a JSON array of the dragged
// rows' indexes in the note table. Such a drop posts
// "kRightItemDidDropToLeftNoti" whose user info "object" is a two-element
// list [the row indexes (a list of ints), the row's item
// (QNLeftOutlineViewCellItemPtr)]. Plain text dragged in (from another
// program, or anything without well-formed row indexes from this one) lights
// the row like a note drag but posts nothing.

#include "Views/Buttons/ZVTextButton.h"
#include "views/QNLabelTextField.h"
#include "views/QNLeftOutlineViewCellItem.h"

#include <QColor>
#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <optional>

class QMimeData;

inline const QString kDropToSortTypeKey = QStringLiteral("kDropToSortTypeKey");
inline const QString kRightItemDidDropToLeftNoti = QStringLiteral("kRightItemDidDropToLeftNoti");

// The title field of a list row: it keeps its colour in a selected row.
class QNLMainCellTextField : public QNLabelTextField
{
    Q_OBJECT
public:
    using QNLabelTextField::QNLabelTextField;
    QColor highlightColor() const { return m_highlightColor; }
    void setHighlightColor(const QColor &color) { m_highlightColor = color; }

private:
    QColor m_highlightColor;
};

class QNLTableMainCell : public QWidget
{
    Q_OBJECT
public:
    explicit QNLTableMainCell(QWidget *parent = nullptr);

    // The MIME format of note-row drags.
    static QString dragMimeType() { return kDropToSortTypeKey; }
    // The note rows a drag carries: its "kDropToSortTypeKey" data read as a
    // JSON array of non-negative row indexes; nothing for any other data.
    static std::optional<QList<int>> rowIndexesFromMimeData(const QMimeData *data);
    // The data a note drag carries for those rows.
    static QByteArray dragDataForRowIndexes(const QList<int> &rows);

    QNLeftOutlineViewCellItemPtr item() const { return m_item; }
    void setItem(const QNLeftOutlineViewCellItemPtr &item);
    // Shows the item's icon, title and count.
    void refresh();

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool isDropHighlighted() const { return m_dropHighlighted; }

    QLabel *iconView() const { return m_icon; }
    QNLMainCellTextField *titleField() const { return m_title; }
    QNLabelTextField *countField() const { return m_count; }

    // Handles the end of a drag over the row (what a drop does); answers
    // whether the notification was posted. Only a drag out of the note
    // table (fromNoteTable) posts.
    bool dropMimeData(const QMimeData *data, bool fromNoteTable);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void layoutFields();
    void setDropHighlighted(bool on);

    QNLeftOutlineViewCellItemPtr m_item;
    QPointer<QLabel> m_icon;
    QPointer<QNLMainCellTextField> m_title;
    QPointer<QNLabelTextField> m_count;
    bool m_selected = false;
    bool m_dropHighlighted = false;
};

class QNLTableHeaderCell : public QWidget
{
    Q_OBJECT
public:
    explicit QNLTableHeaderCell(QWidget *parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    // Where the title is drawn (widget coordinates): 15 points from the left
    // and 15 points above the bottom edge, at most 100 points wide.
    QRect titleRect() const;
    // The expand control every header carries; it is never shown.
    ZVTextButton *expandButton() const { return m_expandButton; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
    QPointer<ZVTextButton> m_expandButton;
};
