#pragma once
// What the cloud page of the preferences and its sheets and prompts share:
// read-only labels (plain or with a line spacing), placing a widget from a
// frame given with the origin at the bottom left of its parent, and the
// sheet windows (a window-modal dialog around one view, begun on a window
// and ended by whoever presents it). Main thread only.

#include "Views/Buttons/ZVButton.h"

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QLabel>
#include <QRectF>
#include <QString>
#include <functional>

namespace ZVCloudPaneSupport {

// A label that is not editable, has no border and no background.
QLabel *label(QWidget *parent, const QString &objectName, const QString &text, const QFont &font, const QColor &color,
              Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop);
// A picture of the resources, scaled to the label; its name is the label's "imageName" property.
QLabel *imageLabel(QWidget *parent, const QString &objectName, const QString &imageName);
// The library's push button with a title.
ZVButton *button(QWidget *parent, const QString &objectName, const QString &title);
// Wrapped text whose lines are `spacing` points apart (beyond the font's own line height).
void setSpacedText(QLabel *label, const QString &text, qreal spacing);

// Places the widget at a frame given in its parent's bottom-left space.
void place(QWidget *widget, const QRectF &bottomLeft);
// The widget's frame in its parent's bottom-left space.
QRectF frameBL(const QWidget *widget);

// The response a sheet ends with when its presenter ends it (not a Cancel).
inline constexpr int kSheetEndedResponse = QDialog::Accepted;

// A sheet window around the view: the content is the view alone, the window
// the view's size.
QDialog *makeSheetWindow(QWidget *view, const QString &objectName);
// Begins the sheet window-modal on the window; the handler, when given, gets
// the response the sheet ends with.
void beginSheet(QDialog *sheet, QWidget *window, const std::function<void(int)> &completionHandler);
// While the sheet is shown, the focus given to its window (or to a window
// that one stays above) goes back to the sheet; begun sheets do this.
void keepInputWhileOpen(QDialog *sheet);
// Ends the sheet when it is shown.
void endSheet(QDialog *sheet);
// The sheets shown on the window now.
QList<QDialog *> attachedSheets(QWidget *window);

} // namespace ZVCloudPaneSupport
