/*
 * Draws a row's icon and name and runs the in-place renaming of that name. The title rect follows
 * from the icon rect, and both painting and the editor start from it, so the edited text lies
 * where the name was drawn. An edit puts a text view into a frame window and leaves its marks as
 * dynamic properties on the editor, the list and the main window. Committing and cancelling both
 * lead to endEditing, which reads the marks, removes them and gives the list the focus; a valid
 * EditingCell mark means the edit is still open.
 */
#include "Views/ZVCenterIconTextFieldCell.h"

#include "Views/ZVCellHost.h"
#include "Views/ZVRenameEditorView.h"
#include "Views/ZVRenameEditorWindow.h"
#include "Views/ZVRenameTextView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QTextLayout>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// Gives null when the holder is null or the property was never set or has been removed.
QObject *attachedObject(const QObject *holder, const char *key)
{
    return holder ? holder->property(key).value<QObject *>() : nullptr;
}

void attach(QObject *holder, const char *key, const QVariant &value)
{
    if (holder)
        holder->setProperty(key, value);
}

// An invalid QVariant removes a dynamic property altogether, which is what the isValid() checks on
// EditingCell rely on.
void detach(QObject *holder, const char *key)
{
    if (holder)
        holder->setProperty(key, QVariant());
}

// Sets the renaming flag on objects whose class declares it; others are left alone.
void setRenamingFlag(QObject *object, bool renaming)
{
    if (object && object->metaObject()->indexOfProperty("zvRenaming") >= 0)
        object->setProperty("zvRenaming", renaming);
}

// A view that is not a ZVCellHost counts as unscrolled.
QPointF contentOffsetOf(QWidget *controlView)
{
    auto *host = dynamic_cast<ZVCellHost *>(controlView);
    return host ? host->contentOffset() : QPointF();
}

// Climbs from the text view to the content view to the frame, so it works only while the editor
// sits directly in the frame's content view; otherwise the result is null and callers skip the
// frame.
ZVRenameEditorWindow *editorFrameOf(const ZVRenameTextView *editor)
{
    QWidget *content = editor->parentWidget();
    return content ? qobject_cast<ZVRenameEditorWindow *>(content->parentWidget()) : nullptr;
}

} // namespace

ZVCenterIconTextFieldCell::ZVCenterIconTextFieldCell(QObject *parent) : ZVTextFieldCell(parent) {}

void ZVCenterIconTextFieldCell::setIcon(const QPixmap &icon)
{
    // Copies of one pixmap share their cache key, so setting the same icon again changes nothing.
    if (icon.cacheKey() != m_icon.cacheKey())
        m_icon = icon;
}

// The height is fixed at 16, or 32 in big icon mode, and the width keeps the proportions: a 48 by
// 32 pixmap becomes 24 by 16. The height check also keeps the division from a zero.
QSizeF ZVCenterIconTextFieldCell::iconSize() const
{
    if (m_icon.isNull() || m_icon.height() == 0)
        return {};
    const qreal side = m_bigIconMode ? 32 : 16;
    return QSizeF(side * qreal(m_icon.width()) / qreal(m_icon.height()), side);
}

// Indents by 19 points plus 6 for each outline level and centres the icon vertically. In a row at
// (0, 0) of 300 by 24, a square icon at level 2 lands at x 31 and y 4. The level is looked up from
// the frame's top left corner, so the frame must be in viewport coordinates.
QRectF ZVCenterIconTextFieldCell::imageRectForFrameControlView(const QRectF &f, QWidget *controlView) const
{
    const qreal side = m_bigIconMode ? 32 : 16;
    const QSizeF size = iconSize();
    qreal x = f.x() + 19;
    if (size.width() > 16)
        x -= 1;
    if (auto *host = dynamic_cast<ZVCellHost *>(controlView)) {
        const int level = host->levelForRow(host->rowAtPoint(f.topLeft()));
        if (level >= 1)
            x += 6 * level;
    }
    return QRectF(x, f.y() + (f.height() - side) * 0.5, size.width(), size.height());
}

// Takes what is left of the row after the icon and a gap of 6. With the icon at x 31 and 16 wide,
// the title starts at 53 and is 247 wide in a 300 point row. A text height of 17 in a row of 24
// gives 3.5, rounded to 4, less 1, so y is 3. Without an icon its width is 0 and the title moves
// left.
QRectF ZVCenterIconTextFieldCell::titleRectForBoundsControlView(const QRectF &f, QWidget *controlView) const
{
    const QRectF icon = imageRectForFrameControlView(f, controlView);
    const qreal height = attributedStringValue().size().height();
    const qreal x = icon.x() + icon.width() + 6;
    return QRectF(x, std::round(f.y() + (f.height() - height) * 0.5) - 1, f.x() + f.width() - x, height);
}

void ZVCenterIconTextFieldCell::drawWithFrame(QPainter *painter, const QRectF &f, QWidget *controlView)
{
    if (!m_icon.isNull()) {
        painter->save();
        // Applies to the icon alone: the restore below brings the opacity back before the title is
        // drawn.
        painter->setOpacity(m_alphaValue);
        const QRectF target = imageRectForFrameControlView(f, controlView);
        // Icons come several times larger than the 16 or 32 points they are
        // drawn at. Drawn straight, every fourth pixel or so is sampled and a
        // page's thin outline falls between the samples, leaving a white
        // page on a white row; scaled first, every pixel counts.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        // Counted in device pixels: a 16 by 16 target on a display with ratio 2 asks for 32 by 32.
        const QSize pixels = (target.size() * ratio).toSize();
        QPixmap icon = m_icon;
        if (!pixels.isEmpty() && icon.size() != pixels)
            icon = m_icon.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        painter->drawPixmap(target, icon, QRectF(icon.rect()));
        painter->restore();
    }
    auto *host = dynamic_cast<ZVCellHost *>(controlView);
    // Compares the row at the middle of the frame's left edge. The icon is already painted by now,
    // so it stays visible beside the editor.
    if (host && host->rowAtPoint(QPointF(f.x(), f.y() + f.height() * 0.5)) == host->editedRow())
        return; // the editor shows the name of the row under edit
    ZVCellText title = attributedStringValue();
    title.truncatesTail = true;
    title.foreground = isHighlighted() ? QColor(Qt::white) : textColor();
    title.drawInRect(painter, titleRectForBoundsControlView(f, controlView));
}

// The look of the text inside the editor. Unlike the drawn title it is not truncated, because the
// editor wraps long names, and it keeps the plain text colour even on a highlighted row.
ZVCellText ZVCenterIconTextFieldCell::textAttribute() const
{
    ZVCellText attributes;
    attributes.font = font();
    attributes.foreground = textColor();
    attributes.alignment = Qt::AlignLeft;
    attributes.truncatesTail = false;
    return attributes;
}

QSizeF ZVCenterIconTextFieldCell::fitTextSizeWithFrameRectText(const QRectF &titleRect, const QString &text) const
{
    if (text.isEmpty())
        return QSizeF(3, titleRect.height());
    QTextLayout layout(text, textAttribute().font);
    QTextOption option(Qt::AlignLeft);
    // Breaking inside words is allowed, since a file name may have no spaces to wrap at.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal widest = 0;
    qreal tallest = 0;
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(titleRect.width());
        widest = std::max(widest, line.naturalTextWidth());
        tallest = std::max(tallest, line.height());
        ++lines;
    }
    layout.endLayout();
    lines = std::min(lines, 3);
    return QSizeF(std::min(widest + 1, titleRect.width()), tallest * lines + 2);
}

// Gives the number of leading characters to select: 6 for report.pdf, 5 for a.tar.gz, where only
// the last extension is left out. A name without a period, with its only period in front, or
// ending in one, is selected whole.
int ZVCenterIconTextFieldCell::selectionLengthWithoutExtension(const QString &name)
{
    // A leading period marks a hidden file, not an extension.
    const int period = int(name.lastIndexOf(QLatin1Char('.')));
    if (period <= 0)
        return int(name.size());
    const int extension = int(name.size()) - period - 1;
    return extension > 0 ? int(name.size()) - (extension + 1) : int(name.size());
}

// The caller owns the new cell, which has no parent. A field added to this class must be copied
// here as well, as copySettingsTo is given only the base settings to carry over.
ZVTextFieldCell *ZVCenterIconTextFieldCell::copy() const
{
    auto *cell = new ZVCenterIconTextFieldCell;
    copySettingsTo(cell);
    cell->m_icon = m_icon;
    cell->m_alphaValue = m_alphaValue;
    cell->m_bigIconMode = m_bigIconMode;
    return cell;
}

// The view knows the frame window as its editor, so the text view has to be searched for inside
// it.
ZVRenameTextView *ZVCenterIconTextFieldCell::textViewOfEditor(QWidget *editor)
{
    return editor ? editor->findChild<ZVRenameTextView *>() : nullptr;
}

// Returns the frame window, not the text view, so commitData and closeEditor must name that window
// for the list to recognise its editor. The cell is changed on the way, since it takes on the
// row's values through prepareForIndex, which is why the const is cast away.
QWidget *ZVCenterIconTextFieldCell::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                                 const QModelIndex &index) const
{
    auto *self = const_cast<ZVCenterIconTextFieldCell *>(this);
    self->prepareForIndex(option, index);
    // The list whose viewport holds the editor.
    auto *controlView = option.widget ? const_cast<QWidget *>(option.widget) : parent->parentWidget();
    const QRectF titleRect = titleRectForBoundsControlView(QRectF(option.rect), controlView);
    auto *window = new ZVRenameEditorWindow(titleRect.toAlignedRect(), parent);
    auto *editor = new ZVRenameTextView(window->contentView());
    window->setFocusProxy(editor);
    self->setupEditorWithRectInViewEditorDelegateRange(titleRect, controlView, editor,
                                                       dynamic_cast<ZVRenameTextViewDelegate *>(controlView), 0,
                                                       int(stringValue().size()));
    // One end per edit: closing the editor gives the list the focus back, and
    // the editor losing it asks to end again, when the list no longer holds it.
    auto ended = std::make_shared<bool>(false);
    // The flag is shared by pointer because the lambda's captures are const copies. With the cell
    // as context object, the connection ends when the cell is destroyed.
    connect(editor, &ZVRenameTextView::endEditingRequested, self, [self, window, editor, ended](bool keepText) {
        if (*ended || !editor->property("EditingCell").isValid())
            return; // already ended
        *ended = true;
        if (keepText) {
            // The list answers by calling setModelData, which may reload it before this returns;
            // hence the visibility check that follows.
            Q_EMIT self->commitData(window);
            // Committing may have let the editor go already (a list reloaded
            // with the new name releases and hides its editors): the list has
            // nothing left to close, and the rename's marks are cleared here.
            if (window->isVisible())
                Q_EMIT self->closeEditor(window, QAbstractItemDelegate::NoHint);
            else if (editor->property("EditingCell").isValid())
                self->endEditing(editor);
        } else {
            self->cancelEditing(editor);
        }
    });
    return window;
}

void ZVCenterIconTextFieldCell::setEditorData(QWidget *, const QModelIndex &) const
{
    // The title was put in when the editor was set up.
}

void ZVCenterIconTextFieldCell::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (ZVRenameTextView *textView = textViewOfEditor(editor))
        model->setData(index, textView->toPlainText(), Qt::EditRole);
}

void ZVCenterIconTextFieldCell::updateEditorGeometry(QWidget *, const QStyleOptionViewItem &, const QModelIndex &) const
{
    // The cell places its editor itself and the list moves it while scrolling.
}

// After a cancel the marks are already gone and endEditing is skipped, so the focus is not moved a
// second time. The deletion is deferred because the call can come from within a signal of the text
// view itself.
void ZVCenterIconTextFieldCell::destroyEditor(QWidget *editor, const QModelIndex &) const
{
    ZVRenameTextView *textView = textViewOfEditor(editor);
    if (textView && textView->property("EditingCell").isValid())
        const_cast<ZVCenterIconTextFieldCell *>(this)->endEditing(textView);
    editor->hide();
    editor->deleteLater();
}

// Opens the edit: sizes the frame and text view to the name, fills in and selects the text, leaves
// the marks that endEditing looks for and takes the focus. It relies on the cell already holding
// the values of the row to be renamed.
void ZVCenterIconTextFieldCell::setupEditorWithRectInViewEditorDelegateRange(const QRectF &titleRect,
                                                                             QWidget *controlView,
                                                                             ZVRenameTextView *editor,
                                                                             ZVRenameTextViewDelegate *delegate,
                                                                             int start, int length)
{
    setRenamingFlag(controlView, true);
    setRenamingFlag(QCoreApplication::instance(), true);

    const QSizeF size = fitTextSizeWithFrameRectText(titleRect, stringValue());
    const QRectF rect(titleRect.topLeft(), size);
    QWidget *mainWindow = controlView ? controlView->window() : nullptr;

    ZVRenameEditorWindow *window = editorFrameOf(editor);
    // Kept so that cancelEditing can put the old name back.
    editor->setProperty("zvTitle", stringValue());
    const QRectF text(8, 8, size.width(), size.height());
    if (window) {
        // The frame reaches 8 points beyond the text on each side and the text sits at (8, 8)
        // inside it, so the two cancel out. A title at (53, 3) of 90 by 19 gives a frame at (45,
        // -5) of 106 by 35.
        window->setGeometry(rect.adjusted(-8, -8, 8, 8).toAlignedRect());
        window->show();
        window->raise();
    }
    editor->setGeometry(text.toAlignedRect());

    editor->setTextDelegate(delegate);
    editor->setFont(textAttribute().font);
    QPalette p = editor->palette();
    p.setColor(QPalette::Text, textAttribute().foreground);
    editor->setPalette(p);
    {
        // Keeps the editor from announcing the filled-in name as a change to the text.
        const QSignalBlocker blocker(editor);
        editor->setPlainText(stringValue());
    }
    // The name is selected without its extension, whatever range was asked for.
    Q_UNUSED(start);
    Q_UNUSED(length);
    // Anchored at 0 with the cursor at the end of the base name, so typing replaces the name and
    // leaves the extension.
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(0);
    cursor.setPosition(selectionLengthWithoutExtension(stringValue()), QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);

    attach(mainWindow, "TextView", QVariant::fromValue<QObject *>(editor));
    attach(controlView, "TextView", QVariant::fromValue<QObject *>(editor));
    attach(editor, "ControlView", QVariant::fromValue<QObject *>(controlView));
    attach(editor, "MainWindow", QVariant::fromValue<QObject *>(mainWindow));
    attach(editor, "EditingCell", QVariant::fromValue<QObject *>(this));
    if (window)
        attach(window->contentView(), "FocusRingRect", text);
    // Stored in content coordinates, so it stays valid while the list scrolls: a rect at (53, 3)
    // with the list scrolled by 240 is kept at (53, 243).
    attach(controlView, "FocusRingRect", rect.translated(contentOffsetOf(controlView)));

    // Comes after the marks, so that whatever reacts to the focus change finds the edit fully set
    // up.
    editor->setFocus(Qt::OtherFocusReason);
    if (window)
        window->contentView()->update();
}

// Fits the editor to the given content instead of the cell's own value, so it can grow or shrink
// with the text. The top left corner stays on the title, and only the size follows the content.
void ZVCenterIconTextFieldCell::prepareAdjustSizeWithContentTextObjCellRectControlView(const QString &content,
                                                                                       ZVRenameTextView *editor,
                                                                                       const QRectF &cellFrame,
                                                                                       QWidget *controlView)
{
    const QRectF titleRect = titleRectForBoundsControlView(cellFrame, controlView);
    const QSizeF size = fitTextSizeWithFrameRectText(titleRect, content);
    updateEditorRectTextObjControlView(QRectF(titleRect.topLeft(), size), editor, controlView);
}

// Takes the text rect without the margin and must use the same 8 points as the setup, or the text
// would shift against the drawn name.
void ZVCenterIconTextFieldCell::updateEditorRectTextObjControlView(const QRectF &rect, ZVRenameTextView *editor,
                                                                   QWidget *controlView)
{
    if (ZVRenameEditorWindow *window = editorFrameOf(editor))
        window->setGeometry(rect.adjusted(-8, -8, 8, 8).toAlignedRect());
    const QRectF text(8, 8, rect.width(), rect.height());
    editor->setGeometry(text.toAlignedRect());
    if (auto *content = qobject_cast<ZVRenameEditorView *>(editor->parentWidget())) {
        attach(content, "FocusRingRect", text);
        content->update();
    }
    attach(controlView, "FocusRingRect", rect.translated(contentOffsetOf(controlView)));
}

// Moves the frame without resizing it. The focus ring rects can stay as they are: one is relative
// to the frame's content view, the other is in content coordinates, and neither changes when the
// list scrolls.
void ZVCenterIconTextFieldCell::adjustPostionWithRectTextobjControlView(const QRectF &cellFrame,
                                                                        ZVRenameTextView *editor, QWidget *controlView)
{
    const QRectF titleRect = titleRectForBoundsControlView(cellFrame, controlView);
    if (ZVRenameEditorWindow *window = editorFrameOf(editor))
        window->move(QPointF(titleRect.x() - 8, titleRect.y() - 8).toPoint());
}

void ZVCenterIconTextFieldCell::endEditing(ZVRenameTextView *editor)
{
    // Both are read before the marks are removed below, because the editor's properties are the
    // only way to them here.
    auto *controlView = qobject_cast<QWidget *>(attachedObject(editor, "ControlView"));
    auto *mainWindow = qobject_cast<QWidget *>(attachedObject(editor, "MainWindow"));
    if (auto *content = qobject_cast<ZVRenameEditorView *>(editor->parentWidget()))
        detach(content, "FocusRingRect");
    detach(editor, "ControlView");
    detach(editor, "MainWindow");
    // From here on a further endEditingRequested returns at once, so the focus loss caused by
    // hiding the frame and focusing the list cannot end the edit twice.
    detach(editor, "EditingCell");
    detach(controlView, "TextView");
    detach(controlView, "FocusRingRect");
    detach(mainWindow, "TextView");
    editor->setTextDelegate(nullptr);
    setRenamingFlag(controlView, false); // the application clears its own flag
    if (ZVRenameEditorWindow *window = editorFrameOf(editor))
        window->hide();
    if (controlView) {
        controlView->setFocus(Qt::OtherFocusReason);
        controlView->update();
    }
}

// Puts the old name back and closes without emitting commitData. The text is restored first, so
// the editor no longer holds the rejected name when the edit ends.
void ZVCenterIconTextFieldCell::cancelEditing(ZVRenameTextView *editor)
{
    {
        const QSignalBlocker blocker(editor);
        editor->setPlainText(editor->property("zvTitle").toString());
    }
    ZVRenameEditorWindow *window = editorFrameOf(editor);
    endEditing(editor);
    // Sent after endEditing has cleared the marks, so a destroyEditor call that follows only hides
    // and deletes the frame.
    if (window)
        Q_EMIT closeEditor(window, QAbstractItemDelegate::RevertModelCache);
}
