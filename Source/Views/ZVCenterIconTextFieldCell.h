#pragma once
// The name cell of file listings: the item's icon, indented by the row's
// outline level, and the name beside it. It renames in place: the name is
// edited in a small frame laid exactly over the title, which grows with the
// text up to three lines, follows the row when the list scrolls, and starts
// with the name selected without its extension.
//
// While an edit is open the participants find each other through values
// attached to them (dynamic properties): "TextView" on the list and on its
// window (the text view), "ControlView", "MainWindow" and "EditingCell" on the
// text view, "FocusRingRect" on the frame's content view (the text area) and on
// the list (the editor rectangle in content coordinates). The list's Boolean
// property "zvRenaming", and the application's when it declares one, is true
// while the edit is open. The typed text reaches the data source unchanged;
// checking that it makes a valid file name is the page's business.

#include "Views/ZVTextFieldCell.h"

class ZVRenameTextView;
class ZVRenameTextViewDelegate;

class ZVCenterIconTextFieldCell : public ZVTextFieldCell
{
    Q_OBJECT
public:
    explicit ZVCenterIconTextFieldCell(QObject *parent = nullptr);

    QPixmap icon() const { return m_icon; }
    // Keeps the image as it is; the cell draws it S points high (S = 32 in big-icon mode, else 16).
    void setIcon(const QPixmap &icon);
    QSizeF iconSize() const;
    double alphaValue() const { return m_alphaValue; }
    void setAlphaValue(double alpha) { m_alphaValue = alpha; }
    bool isBigIconMode() const { return m_bigIconMode; }
    void setBigIconMode(bool big) { m_bigIconMode = big; }

    QRectF imageRectForFrameControlView(const QRectF &cellFrame, QWidget *controlView) const;
    QRectF titleRectForBoundsControlView(const QRectF &cellFrame, QWidget *controlView) const;
    void drawWithFrame(QPainter *painter, const QRectF &cellFrame, QWidget *controlView) override;
    // The editor's text attributes: the cell's font and colour, left-aligned, wrapping.
    ZVCellText textAttribute() const;
    // The editor size for a text in a title rectangle: at most its width and three lines.
    QSizeF fitTextSizeWithFrameRectText(const QRectF &titleRect, const QString &text) const;
    // The length of a name without its extension (and the period before it).
    static int selectionLengthWithoutExtension(const QString &name);
    ZVTextFieldCell *copy() const override;

    // Editing, started by the list (QAbstractItemView::edit) for this cell's column.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;

    void setupEditorWithRectInViewEditorDelegateRange(const QRectF &titleRect, QWidget *controlView,
                                                      ZVRenameTextView *editor, ZVRenameTextViewDelegate *delegate,
                                                      int start, int length);
    void prepareAdjustSizeWithContentTextObjCellRectControlView(const QString &content, ZVRenameTextView *editor,
                                                                const QRectF &cellFrame, QWidget *controlView);
    void adjustPostionWithRectTextobjControlView(const QRectF &cellFrame, ZVRenameTextView *editor,
                                                 QWidget *controlView);
    // Sets the editor to a rectangle in viewport coordinates of the control view.
    void updateEditorRectTextObjControlView(const QRectF &rect, ZVRenameTextView *editor, QWidget *controlView);
    // Ends the edit; the control has read (or dropped) the typed text.
    void endEditing(ZVRenameTextView *editor);
    // Puts the title back and ends the edit without handing the typed text on.
    void cancelEditing(ZVRenameTextView *editor);

    // The text view inside an editor frame made by this cell.
    static ZVRenameTextView *textViewOfEditor(QWidget *editor);

private:
    QPixmap m_icon;
    double m_alphaValue = 1.0;
    bool m_bigIconMode = false;
};
