#pragma once
// The application's search box: a white capsule with a light grey outline
// and a faint inner shadow, a search icon at the left, a clear icon at the
// right (shown while there is text), and black text at about 60 % opacity.
// The owner listens as to any search field: textChanged() while typing,
// searchFieldSearch() on Return, and searchFieldCancel() after the clear icon
// (or cancelSearch()) has emptied the field. ZVSearchFieldCell holds the
// look: the icon rectangles and the capsule drawing. The caret belongs to the
// field's ZVSearchFieldEditor (the shared one unless another is set); with no
// editor the field keeps the platform's caret.

#include "Views/ZVSearchField/ZVSearchFieldEditor.h"

#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

class QPainter;
class QToolButton;

class ZVSearchFieldCell
{
public:
    static QImage searchImage();
    static QImage cancelImage(bool pressed);
    static QColor textColor();

    // Widget rectangles in the field's bounds.
    static QRectF searchTextRectForBounds(const QRectF &bounds);
    static QRectF searchButtonRectForBounds(const QRectF &bounds);
    static QRectF cancelButtonRectForBounds(const QRectF &bounds);
    // The capsule follows the control's bounds, whatever rectangle is asked for.
    static void drawBackgroundInRect(QPainter &painter, const QRectF &rect, const QRectF &controlBounds);
    // The capsule's outline: the bounds less 1 at the sides and 0.5 at top and bottom.
    static QRectF capsuleRect(const QRectF &controlBounds);
};

class ZVSearchField : public QLineEdit
{
    Q_OBJECT
public:
    explicit ZVSearchField(QWidget *parent = nullptr);

    QToolButton *cancelButton() const { return m_cancelButton; }
    // What a click on the clear icon does: empties the field and tells the owner.
    void cancelSearch();

    ZVSearchFieldEditor *fieldEditor() const { return m_fieldEditor; }
    void setFieldEditor(ZVSearchFieldEditor *editor);
    // Where the caret stands, at the width the platform would draw it.
    QRectF insertionPointRect() const;
    bool isInsertionPointOn() const { return m_insertionPointOn; }

Q_SIGNALS:
    void searchFieldSearch(const QString &text);
    void searchFieldCancel();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void layoutIcons();
    void restartBlinking();
    void blink();

    QToolButton *m_cancelButton = nullptr;
    QPointer<ZVSearchFieldEditor> m_fieldEditor;
    QTimer m_blinkTimer;
    bool m_insertionPointOn = false;
};
