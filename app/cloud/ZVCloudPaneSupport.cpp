/*
 * Builds the labels, pictures and buttons of the cloud views, converts frames between bottom-left
 * and Qt's top-left coordinates, and runs window-modal sheets. beginSheet attaches a sheet to its
 * window, wires the handler and opens it without blocking; the dialog's finished signal later
 * delivers the response. The sheets on a window are found again through the parent that beginSheet
 * sets, so no list of them is kept.
 */
#include "cloud/ZVCloudPaneSupport.h"

#include "Categories/NSImage+FinderImage.h"
#include "Views/ZVWindowPlacement.h"
#include "platform/Geometry.h"

#include <QGuiApplication>
#include <QVBoxLayout>
#include <QWindow>
#include <memory>

namespace ZVCloudPaneSupport {

QLabel *label(QWidget *parent, const QString &objectName, const QString &text, const QFont &font, const QColor &color,
              Qt::Alignment alignment)
{
    auto *field = new QLabel(parent);
    field->setObjectName(objectName);
    // The format is set before the text, so a < in it shows literally and is never guessed to be
    // rich text.
    field->setTextFormat(Qt::PlainText);
    field->setText(text);
    field->setFont(font);
    QPalette palette = field->palette();
    palette.setColor(QPalette::WindowText, color);
    field->setPalette(palette);
    field->setAutoFillBackground(false);
    field->setAlignment(alignment);
    field->setTextInteractionFlags(Qt::NoTextInteraction);
    return field;
}

QLabel *imageLabel(QWidget *parent, const QString &objectName, const QString &imageName)
{
    auto *image = new QLabel(parent);
    image->setObjectName(objectName);
    image->setScaledContents(true);
    image->setPixmap(QPixmap::fromImage(NSImageFinderImage::imageNamed(imageName)));
    image->setProperty("imageName", imageName);
    return image;
}

ZVButton *button(QWidget *parent, const QString &objectName, const QString &title)
{
    auto *made = new ZVButton(parent);
    made->setObjectName(objectName);
    made->setTitle(title);
    return made;
}

void setSpacedText(QLabel *label, const QString &text, qreal spacing)
{
    // Qt's rich text spaces lines by a fixed distance through its own line-height type.
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    // Escaping comes before the line breaks go in; the other way round the break tags would be
    // escaped and shown as text.
    QString html = text.toHtmlEscaped();
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    // The spacing is filled in first: a %1 inside the user's text only arrives with the last arg
    // call and is not taken for a placeholder.
    label->setText(QStringLiteral("<p style=\"margin:0; line-height:%1px; -qt-line-height-type:line-distance;\">%2</p>")
                       .arg(spacing)
                       .arg(html));
    label->setProperty("plainText", text);
}

void place(QWidget *widget, const QRectF &bottomLeft)
{
    // The parent needs its final height by now, as a later resize does not move the widget. In a
    // parent 174 high, a frame at y 20 and 25 high gets the top 174 - 20 - 25 = 129.
    const qreal height = widget->parentWidget() ? widget->parentWidget()->height() : bottomLeft.bottom();
    widget->setGeometry(platform::Geometry::flipped(bottomLeft, height).toRect());
}

QRectF frameBL(const QWidget *widget)
{
    const qreal height = widget->parentWidget() ? widget->parentWidget()->height() : 0;
    return platform::Geometry::flipped(QRectF(widget->geometry()), height);
}

QDialog *makeSheetWindow(QWidget *view, const QString &objectName)
{
    auto *sheet = new QDialog;
    sheet->setObjectName(objectName);
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Read before the layout takes the view over, so the view must already have the size the sheet
    // is to get.
    const QSize size = view->size();
    layout->addWidget(view);
    sheet->resize(size);
    return sheet;
}

void beginSheet(QDialog *sheet, QWidget *window, const std::function<void(int)> &completionHandler)
{
    // The sheet becomes a child of the top-level window, whichever widget was passed, and is
    // deleted with it. setParent replaces the window flags, so the old ones are handed over again.
    if (window)
        sheet->setParent(window->window(), sheet->windowFlags() | Qt::Sheet);
    sheet->setWindowModality(Qt::WindowModal);
    if (completionHandler) {
        // One presentation, one answer: the handler goes with the sheet's end.
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(sheet, &QDialog::finished, sheet, [connection, completionHandler](int result) {
            // The handle is shared because the lambda exists before connect returns it.
            // Disconnecting first keeps a sheet that is begun again from calling this old handler.
            QObject::disconnect(*connection);
            completionHandler(result);
        });
    }
    ZVWindowPlacement::placeOver(sheet, window);
    keepInputWhileOpen(sheet);
    sheet->open();
}

void keepInputWhileOpen(QDialog *sheet)
{
    // The property marks a sheet already connected, so beginning it again adds no second
    // connection.
    if (!sheet || sheet->property("keepsInput").toBool())
        return;
    sheet->setProperty("keepsInput", true);
    // A click on the window under the question (or on the main window the
    // preferences stay above) makes the window system focus that window,
    // whose input the question blocks: the keyboard would then go nowhere.
    // The focus goes back to the question until it is answered.
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, sheet, [sheet](QWindow *focused) {
        if (!focused || !sheet->isVisible() || !sheet->parentWidget())
            return;
        // Starts at the window under the sheet, so focus on the sheet itself matches nothing and
        // is left alone.
        for (QWindow *blocked = sheet->parentWidget()->window()->windowHandle(); blocked;
             blocked = blocked->transientParent()) {
            if (blocked == focused) {
                sheet->raise();
                sheet->activateWindow();
                return;
            }
        }
    });
}

void endSheet(QDialog *sheet)
{
    // done emits finished, so the handler runs within this call; a sheet already hidden is not
    // ended twice.
    if (sheet && sheet->isVisible())
        sheet->done(kSheetEndedResponse);
}

QList<QDialog *> attachedSheets(QWidget *window)
{
    QList<QDialog *> sheets;
    if (!window)
        return sheets;
    for (QDialog *dialog : window->window()->findChildren<QDialog *>())
        if (dialog->isVisible() && dialog->isWindow() && dialog->windowModality() == Qt::WindowModal)
            sheets.append(dialog);
    return sheets;
}

} // namespace ZVCloudPaneSupport
