/*
 * Paints the caret for whichever search field is the client view, and erases it by having that
 * view repaint without it. One shared instance is created on demand.
 */
#include "Views/ZVSearchField/ZVSearchFieldEditor.h"

#include "Categories/NSColor+VTExtension.h"
#include "Utils/ZVLogger.h"

#include <QCoreApplication>
#include <QPainter>

ZVSearchFieldEditor::ZVSearchFieldEditor(QObject *parent)
    : QObject(parent), m_insertionPointColor(NSColorVTExtension::colorWithHex(QStringLiteral("b2b2b2")))
{}

ZVSearchFieldEditor *ZVSearchFieldEditor::sharedEditor()
{
    // The QPointer becomes null when the application object deletes the editor, so no dangling
    // pointer is returned.
    static QPointer<ZVSearchFieldEditor> shared;
    if (!shared) {
        shared = new ZVSearchFieldEditor(QCoreApplication::instance());
        shared->setFieldEditor(true);
    }
    return shared;
}

void ZVSearchFieldEditor::drawInsertionPointInRectColorTurnedOn(QPainter *painter, const QRectF &rect,
                                                                const QColor &color, bool flag)
{
    ZVLogger::debug(QStringLiteral("drawInsertionPointInRect flag=%1").arg(flag ? 1 : 0));
    QRectF caret = rect;
    caret.setWidth(1);
    if (flag) {
        if (!painter)
            return;
        painter->save();
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter->fillRect(caret, color);
        painter->restore();
    } else if (m_clientView) {
        // Nothing is painted over the old caret; the update schedules a paint in which the field
        // leaves it out.
        m_clientView->update(m_clientView->visibleRegion());
    }
}
