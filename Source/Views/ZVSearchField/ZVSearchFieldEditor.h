#pragma once
// The editor a search field types with: it owns the field's thin light grey
// caret. The field asks it to draw the caret while the caret is on and tells
// it when a blink turns the caret off; the editor then has the field redraw,
// so the caret disappears with the next paint. One editor can serve every
// search field of the application; it follows whichever field is editing.

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QWidget>

class QPainter;

class ZVSearchFieldEditor : public QObject
{
    Q_OBJECT
public:
    explicit ZVSearchFieldEditor(QObject *parent = nullptr);

    // The editor every search field uses unless it is given another one; made
    // on the first request, it lives as long as the application.
    static ZVSearchFieldEditor *sharedEditor();

    QColor insertionPointColor() const { return m_insertionPointColor; }
    void setInsertionPointColor(const QColor &color) { m_insertionPointColor = color; }

    bool isFieldEditor() const { return m_fieldEditor; }
    void setFieldEditor(bool fieldEditor) { m_fieldEditor = fieldEditor; }

    // The field being edited; its whole visible area is redrawn when the
    // caret turns off.
    QWidget *clientView() const { return m_clientView; }
    void setClientView(QWidget *view) { m_clientView = view; }

    // Draws the caret (flag on) 1 point wide whatever width the rectangle has,
    // or, flag off, has the client view redraw. The painter may be null when
    // the caret turns off outside a paint.
    void drawInsertionPointInRectColorTurnedOn(QPainter *painter, const QRectF &rect, const QColor &color, bool flag);

private:
    QColor m_insertionPointColor;
    bool m_fieldEditor = false;
    QPointer<QWidget> m_clientView;
};
