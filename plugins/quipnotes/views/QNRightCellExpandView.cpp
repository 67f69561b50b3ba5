/*
 * Builds, fills and lays out the expanded face of a note row. A row item enters through
 * setContentWithItemEditable, which loads the child widgets and ends in layoutSubviews; typing
 * comes back through the text callbacks, which write into the item's note and tell the cell view
 * about height, colour and the start or end of editing. The colour strip and the uncommitted input
 * method text are shared by all instances, so methods check whether the strip is here before
 * touching it. The static height functions work without a widget and repeat the sums of the rect
 * methods, so both must change together.
 */
#include "views/QNRightCellExpandView.h"

#include "attach/QNAttachmentView.h"
#include "attach/QNReminderTimeView.h"
#include "voice/QNAudioPlayView.h"

#include "Categories/NSFont+Typography.h"
#include "QNBundle.h"
#include "Utils/ZVLogger.h"
#include "Views/Buttons/ZVButton.h"
#include "Views/Buttons/ZVCheckboxButton.h"
#include "platform/Localization.h"
#include "platform/Prompter.h"
#include "platform/UserDefaults.h"
#include "views/QNRightCellArtwork.h"
#include "views/QNRightCellBgView.h"
#include "views/QNRightCellView.h"
#include "views/QNTextView.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTimer>

namespace {

// A QPointer turns null when the strip is deleted, for instance along with a parent, and
// sharedColorButtonsView then makes a new one.
QPointer<QNColorButtonsView> &colorStrip()
{
    static QPointer<QNColorButtonsView> strip;
    return strip;
}

// Text still being composed is in no note yet. The static row height adds it to the note's text,
// so that the row grows during composition.
QString &pendingComposition()
{
    static QString text;
    return text;
}

// The separator, the attachment strip and a player on the second line start here too. The row
// height function subtracts 53 + 30 = 83 as a plain number, so a change to either constant has to
// be made there as well.
constexpr int kEditorX = 53;
constexpr int kEditorRightInset = 30; // W − 83 wide from x 53

} // namespace

// The mark button, the reminder chip and the bubble background are inherited; the rest of the face
// is made here as children, which Qt deletes with this view.
QNRightCellExpandView::QNRightCellExpandView(QWidget *parent) : QNRightCellContainerView(parent)
{
    setObjectName(QStringLiteral("QNRightCellExpandView"));
    m_modifiedTimeLabel = new QLabel(this);
    m_modifiedTimeLabel->setFont(NSFontTypography::zorviaSmallDataFont());
    m_modifiedTimeLabel->setStyleSheet(QStringLiteral("color: rgba(242, 242, 242, 255); background: transparent;"));
    m_modifiedTimeLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_collapseButton = new ZVButton(this);
    m_collapseButton->setObjectName(QStringLiteral("QNCollapseButton"));
    m_collapseButton->setFullImageButton(true);
    m_collapseButton->setImagePosition(1);
    m_collapseButton->setImage(QNRightCellArtwork::collapseButtonImage(0));
    m_collapseButton->setAlternateImage(QNRightCellArtwork::collapseButtonImage(1));
    // The cell is looked up at each click and may be null, in which case the click does nothing.
    connect(m_collapseButton, &QPushButton::clicked, this, [this] {
        if (auto *cell = cellView())
            cell->reportCollapseAction();
    });
    m_lineView = new QWidget(this);
    m_audioView = new QNAudioPlayView(this);
    // Stays hidden until reloadAudioView finds a recording; layoutSubviews passes over it while it
    // is hidden.
    m_audioView->hide();
    m_attachmentView = new QNAttachmentView(this);
    m_reminderTimeView->setContextMenuPolicy(Qt::CustomContextMenu);
    m_reminderMenu = new QMenu(this);
    m_deleteDateAction = m_reminderMenu->addAction(QNLocalized(QStringLiteral("DueTimeClear")));
    connect(m_deleteDateAction, &QAction::triggered, this, &QNRightCellExpandView::menuDeleteDate);
    // The state is worked out each time the menu is about to open, because the note's date can
    // change between two openings.
    connect(m_reminderMenu, &QMenu::aboutToShow, this,
            [this] { m_deleteDateAction->setEnabled(validateDeleteDate()); });
    connect(m_reminderTimeView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &point) { m_reminderMenu->popup(m_reminderTimeView->mapToGlobal(point)); });
    m_lineView->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A plain QWidget paints its palette's Window colour only with this switched on; without it
    // the separator would be invisible.
    m_lineView->setAutoFillBackground(true);
    QPalette linePalette = m_lineView->palette();
    linePalette.setColor(QPalette::Window, QColor::fromRgbF(0, 0, 0, 0.1f));
    m_lineView->setPalette(linePalette);
    m_contentTextView = new QNTextView(this);
    m_contentTextView->setTextDelegate(this);
    m_maxTextAlertTimer = new QTimer(this);
    m_maxTextAlertTimer->setSingleShot(true);
    m_maxTextAlertTimer->setInterval(500);
    connect(m_maxTextAlertTimer, &QTimer::timeout, this, &QNRightCellExpandView::showMaxTextAlert);
    // The widgets made above are stacked over the inherited button, since Qt puts a new child on
    // top, so the button is brought back to the front.
    m_markButton->raise();
    sharedColorButtonsView();
}

QNRightCellExpandView::~QNRightCellExpandView()
{
    // The strip outlives any one editor.
    detachColorStrip();
    // The editor is a child and dies only in the QWidget destructor, when the delegate part of
    // this object is already gone. Clearing the pointer keeps a late callback from reaching it.
    m_contentTextView->setTextDelegate(nullptr);
}

QNColorButtonsView *QNRightCellExpandView::sharedColorButtonsView()
{
    if (!colorStrip())
        colorStrip() = new QNColorButtonsView(QRect(0, 0, 182, 22), 2);
    return colorStrip();
}

void QNRightCellExpandView::attachColorStrip()
{
    QNColorButtonsView *strip = sharedColorButtonsView();
    // The strip may come straight from another editor that never released it. setParent hides a
    // widget, so show has to follow; the proxy and the delegate set below replace those of the
    // former holder.
    if (strip->parentWidget() != this) {
        strip->setParent(this);
        strip->show();
    }
    // A press on a colour button would otherwise give the keyboard to the
    // first parent that takes focus by click (the table), which ends the
    // editing that holds the strip before the button's release lands. With
    // the editor as its focus proxy the press leaves the keyboard where it is.
    strip->setFocusPolicy(Qt::ClickFocus);
    strip->setFocusProxy(m_contentTextView);
    strip->setDelegate(this);
}

// Does nothing unless this view is the strip's parent, so an editor that finishes late cannot take
// the strip from the one that holds it now.
void QNRightCellExpandView::detachColorStrip()
{
    QNColorButtonsView *strip = colorStrip();
    if (!strip || strip->parentWidget() != this)
        return;
    strip->setDelegate(nullptr);
    strip->setFocusProxy(nullptr);
    strip->hide();
    // A strip left as a child would be deleted with this view. Without a parent it would be a
    // window of its own, which is why it stays hidden until the next attach.
    strip->setParent(nullptr);
}

QString QNRightCellExpandView::pendingCompositionText()
{
    return pendingComposition();
}

void QNRightCellExpandView::setPendingCompositionText(const QString &text)
{
    pendingComposition() = text;
}

void QNRightCellExpandView::clearTypingStringForTextView(QNTextView *textView)
{
    if (textView && textView->hasMarkedText()) {
        // The text is copied and the shared string emptied before the insertion, so that a row
        // height computed meanwhile does not count it twice, once in the note and once as pending.
        const QString pending = pendingComposition();
        pendingComposition().clear();
        textView->insertTextThroughLimit(pending);
        // An input method event with no preedit text removes the composition still displayed in
        // the editor; otherwise the words would stand there twice.
        QInputMethodEvent clear;
        QCoreApplication::sendEvent(textView, &clear);
    }
    pendingComposition().clear();
}

double QNRightCellExpandView::heightForText(const QString &text, double width)
{
    return QNTextView::heightForTextWidth(text, width);
}

// The colour strip starts 11 points above the bubble, so no margin may be below 11: the strip
// lands at y 10 in the first row, at 0 under an expanded row and at 3 under a collapsed one.
int QNRightCellExpandView::topMarginAtRowAboveIsExpanded(qint64 row, bool aboveIsExpanded)
{
    if (row == 0)
        return 21;
    return aboveIsExpanded ? 11 : 14;
}

// The row number plays no part. Between two expanded rows the gap is 10 + 11 = 21 points, the same
// as above the first row.
int QNRightCellExpandView::bottomMarginAtRowBelowIsExpanded(qint64, bool belowIsExpanded)
{
    return belowIsExpanded ? 10 : 7;
}

// Without a cell, row 1 stands in, so the margin is that of a row further down and not the 21 of
// the first. The flags for the neighbours must be set from outside before layout.
int QNRightCellExpandView::topMargin() const
{
    auto *cell = cellView();
    return topMarginAtRowAboveIsExpanded(cell ? cell->row() : 1, m_isAboveRowViewExpanded);
}

int QNRightCellExpandView::bottomMargin() const
{
    auto *cell = cellView();
    return bottomMarginAtRowBelowIsExpanded(cell ? cell->row() : 1, m_isBelowRowViewExpanded);
}

// For example, text 40.7 high in row 3 between collapsed neighbours gives 40 + 14 + 7 + 91 = 152,
// and 188 when the player needs its own line.
double QNRightCellExpandView::heightWithItemRowTableWidthAboveItemBelowItem(const QNRightTableViewCellItemPtr &item,
                                                                            qint64 row, double tableWidth,
                                                                            const QNRightTableViewCellItemPtr &above,
                                                                            const QNRightTableViewCellItemPtr &below)
{
    QString text = item ? item->quipnote()->text() : QString();
    text += pendingComposition();
    const double h = std::floor(heightForText(text, tableWidth - 83));
    // Of the 91 added here, 39 lie between the bubble's top and the editor, and 5 + 1 + 10 hold
    // the separator with its gaps. That leaves 36 for the attachment line and the space under it.
    const double extra = audioLineExtraHeight(item, tableWidth);
    return h + extra + topMarginAtRowAboveIsExpanded(row, above && above->isExpanded()) +
           bottomMarginAtRowBelowIsExpanded(row, below && below->isExpanded()) + 91;
}

// Makes the same comparison as audioViewRect, but from the item alone. If the two disagreed, the
// row would keep room for a line that is not used, or lack room for one that is.
double QNRightCellExpandView::audioLineExtraHeight(const QNRightTableViewCellItemPtr &item, double tableWidth)
{
    if (!item || !item->hasVoice())
        return 0;
    const auto voice = item->voiceModel();
    const QString voicePath = voice ? voice->local_path() : QString();
    const QUrl url = voicePath.isEmpty() ? QUrl() : QUrl::fromLocalFile(voicePath);
    const float audioWidth = float(QNAudioPlayView::viewWidthWithAudioUrlIsExpanded(url, item->isAudioViewExpanded()));
    const double stripWidth = QNAttachmentView::viewWidthWithAttachments(item->commonAttachs());
    const double chipWidth = QNReminderTimeView::viewWidthExpanded(item->strDueTime(), true);
    // With a table 400 wide, a strip of 100 and a chip of 60, the room is 400 - 153 - 20 - 60 - 40
    // = 127, so a player of 128 moves to the second line.
    return audioWidth > tableWidth - (stripWidth + kEditorX) - 20 - chipWidth - 40 ? 36 : 0;
}

QRect QNRightCellExpandView::colorButtonsViewRect() const
{
    const QSize size = sharedColorButtonsView()->viewTotalSize();
    return QRect((width() - size.width()) / 2, topMargin() - 11, size.width(), size.height());
}

QRect QNRightCellExpandView::markButtonRect() const
{
    return QRect(24, topMargin() + 46, 16, 16);
}

QRect QNRightCellExpandView::collapseButtonRect() const
{
    return QRect(width() - 45, topMargin() + 10, 30, 26);
}

QRect QNRightCellExpandView::conflictIconRect() const
{
    return QRect(53, topMargin() + 16, 12, 12);
}

QRect QNRightCellExpandView::modifiedTimeLabelRect() const
{
    // QRect::right() is one less than x plus width, hence the + 1: the button ends at 24 + 16 =
    // 40. The label then starts at 54, or at 72 to clear the conflict icon, which covers 53 to 65.
    const int right = markButtonRect().right() + 1;
    // isHidden looks at the icon's own flag. isVisible would also be false while a parent is
    // hidden, and a layout done before the row is shown would come out wrong.
    const bool conflictShown = m_conflictIcon && !m_conflictIcon->isHidden();
    return QRect(right + (conflictShown ? 32 : 14), topMargin() + 13, 200, 16);
}

// The height follows from the text and the width, never from the current geometry, and an empty
// note still gets 28 points to click on.
QRect QNRightCellExpandView::contentTextViewRect() const
{
    const int w = width() - kEditorX - kEditorRightInset;
    QString text = m_contentTextView->toPlainText();
    // toPlainText leaves out the input method's uncommitted text, so it is added for the editor to
    // make room while composing.
    if (m_contentTextView->hasMarkedText())
        text += m_contentTextView->markedText();
    const int h = int(std::max(28.0, heightForText(text, w)));
    return QRect(kEditorX, topMargin() + 39, w, h);
}

// Reads the separator's present geometry, so the separator has to be placed first. The chip and
// the player take their y from this rect and depend on the same order.
QRect QNRightCellExpandView::attachmentViewRect() const
{
    const QRect line = m_lineView->geometry();
    return QRect(kEditorX, int(line.y() + line.height() + 10), int(m_attachmentView->viewWidth()),
                 int(QNAttachmentView::kHeight));
}

// Aligned to the right with an inset of 30: in a view 400 wide, a chip of 60 starts at 310.
QRect QNRightCellExpandView::reminderTimeViewRect() const
{
    const int chipWidth = int(float(m_reminderTimeView->viewWidth()));
    return QRect(width() - chipWidth - 30, attachmentViewRect().y(), chipWidth, 26);
}

QRect QNRightCellExpandView::audioViewRect() const
{
    const QRect strip = attachmentViewRect();
    const int stripRight = strip.x() + strip.width();
    const int audioWidth = int(m_audioView->viewWidth());
    const double chipWidth = m_reminderTimeView->viewWidth();
    if (audioWidth > width() - stripRight - 20 - chipWidth - 40)
        return QRect(kEditorX, strip.y() + strip.height() + 10, audioWidth, QNAudioPlayView::ControlHeight);
    return QRect(stripRight + 10, strip.y(), audioWidth, QNAudioPlayView::ControlHeight);
}

// Places the widgets from top to bottom, because the editor's height decides where the separator
// goes and the separator decides the line below it. It can be called again at any time, as it only
// reads state and sets geometry and looks.
void QNRightCellExpandView::layoutSubviews()
{
    const int t = topMargin();
    const int b = bottomMargin();
    if (colorStrip() && colorStrip()->parentWidget() == this)
        colorStrip()->setGeometry(colorButtonsViewRect());
    m_markButton->setGeometry(markButtonRect());
    m_markButton->setEnabled(m_editable);
    m_collapseButton->setGeometry(collapseButtonRect());
    if (m_conflictIcon && !m_conflictIcon->isHidden())
        m_conflictIcon->setGeometry(conflictIconRect());
    m_modifiedTimeLabel->setGeometry(modifiedTimeLabelRect());
    const QRect editor = contentTextViewRect();
    m_contentTextView->setGeometry(editor);
    m_lineView->setGeometry(kEditorX, editor.bottom() + 1 + 5, editor.width(), 1);
    m_attachmentView->setGeometry(attachmentViewRect());
    m_reminderTimeView->setGeometry(reminderTimeViewRect());
    if (!m_audioView->isHidden())
        m_audioView->setGeometry(audioViewRect());
    m_bgView->setMarginTop(t);
    m_bgView->setMarginBottom(b);
    m_bgView->setBorderRadius(12);
    m_bgView->setBorderAlphaValue(0.2f);
    m_bgView->setPopMarginSide(5);
    m_bgView->setGeometry(rect());
    // Keeps the bubble beneath its sibling widgets, which it would otherwise cover.
    m_bgView->lower();
}

void QNRightCellExpandView::resizeEvent(QResizeEvent *event)
{
    QNRightCellContainerView::resizeEvent(event);
    layoutSubviews();
}

// The reload methods called further down read m_item and m_editable and not the arguments, so the
// base class call has to come first. A null item ends the method there, with the former contents
// still in the widgets.
void QNRightCellExpandView::setContentWithItemEditable(const QNRightTableViewCellItemPtr &item, bool editable)
{
    QNRightCellContainerView::setContentWithItemEditable(item, editable);
    if (!item)
        return;
    const auto note = item->quipnote();
    m_markButton->setEnabled(editable);
    if (note->conflict_syncid() > 0) {
        // The icon is made at the first conflict and afterwards only hidden, so a non-null pointer
        // does not mean that it is showing.
        if (!m_conflictIcon) {
            m_conflictIcon = new QLabel(this);
            m_conflictIcon->setPixmap(QPixmap::fromImage(QNRightCellArtwork::conflictImage()));
            m_conflictIcon->setScaledContents(true);
        }
        m_conflictIcon->setToolTip(QNLocalized(QStringLiteral("ConflictedQuip")));
        m_conflictIcon->show();
    } else if (m_conflictIcon) {
        m_conflictIcon->setToolTip(QString());
        m_conflictIcon->hide();
    }
    m_bgView->setColorTag(note->color_tag());
    m_contentTextView->setReadOnly(!editable);
    // Equal text is left alone, so that a refill during editing does not disturb the caret.
    if (m_contentTextView->toPlainText() != note->text())
        m_contentTextView->setPlainTextKeepingLook(note->text());
    const auto common = item->commonAttachs();
    m_contentTextView->setPlaceholderString(common.isEmpty() ? QString() : placeholderStringWithAttachments(common));
    m_modifiedTimeLabel->setText(item->modifiedTime());
    if (editable && item->editOnload()) {
        attachColorStrip();
        // Shows the note's present colour on the strip. If this comes back as a click,
        // colorButtonsViewDidClickedWithType drops it, because the colour equals the one in the
        // note.
        colorStrip()->clickColorButtonWithColorType(int(note->color_tag()));
    } else {
        detachColorStrip();
    }
    updateViewsWithFinishState(note->is_completed());
    reloadAttachmentView();
    reloadReminderTimeView();
    reloadAudioView();
    // Comes last, since the widths of strip, chip and player depend on the contents just loaded.
    layoutSubviews();
}

void QNRightCellExpandView::reloadAttachmentView()
{
    if (!m_item)
        return;
    const auto common = m_item->commonAttachs();
    m_contentTextView->setPlaceholderString(common.isEmpty() ? QString() : placeholderStringWithAttachments(common));
    m_attachmentView->setEnable(m_editable);
    m_attachmentView->setAttachments(common);
    m_attachmentView->reloadData();
    m_attachmentView->setGeometry(attachmentViewRect());
    // A strip of another width can push the player to the second line or bring it back beside the
    // strip.
    if (!m_audioView->isHidden())
        m_audioView->setGeometry(audioViewRect());
}

void QNRightCellExpandView::reloadReminderTimeView()
{
    // The chip stays on its line even without a date: a click on it gives the note one.
    m_reminderTimeView->setEnable(m_editable);
    m_reminderTimeView->setStrTimeIsOverdue(m_item ? m_item->strDueTime() : QString(), m_item && m_item->isOverdue());
    m_reminderTimeView->show();
    // The chip's width depends on its text, and both its own x and the player's line depend on
    // that width.
    layoutSubviews();
    m_reminderTimeView->update();
}

bool QNRightCellExpandView::validateDeleteDate() const
{
    return m_item && m_item->hasRemindOrDueTime() && m_reminderTimeView->enable();
}

// Only passes the request on; the date is not removed here.
void QNRightCellExpandView::menuDeleteDate()
{
    if (auto *cell = cellView())
        cell->reportDeleteRemindDate();
}

void QNRightCellExpandView::markButtonAction(QObject *)
{
    auto *cell = cellView();
    if (m_item && cell)
        cell->reportFinishClick(m_item);
    // The button is set from the note after the report, so it shows what became of the click, even
    // when the note was left as it was.
    if (m_item)
        updateViewsWithFinishState(m_item->quipnote()->is_completed());
}

void QNRightCellExpandView::updateViewsWithFinishState(bool finished)
{
    m_markButton->setState(finished ? 1 : 0);
    m_contentTextView->markAsFinished(finished);
}

void QNRightCellExpandView::configFinishStateOnDraggingImage()
{
    if (m_markButton->state() == 1)
        m_contentTextView->markAsFinished(true);
}

// Takes a point in this view's coordinates and returns the child under it, this view for the rest
// of the bubble, or null outside. It also leaves a mark: m_clickOnContentView tells
// textViewDidBecomeFirstRespond that the text was clicked, so the caret is not moved to the end.
QWidget *QNRightCellExpandView::hitTest(const QPoint &point)
{
    if (isHidden())
        return nullptr;
    if (m_contentTextView->geometry().contains(point)) {
        m_clickOnContentView = true;
        return m_contentTextView;
    }
    m_clickOnContentView = false;
    if (m_markButton->geometry().contains(point))
        return m_markButton;
    if (m_collapseButton->geometry().contains(point))
        return m_collapseButton;
    if (!m_reminderTimeView->isHidden() && m_reminderTimeView->geometry().contains(point))
        return m_reminderTimeView;
    if (m_attachmentView->geometry().contains(point))
        return m_attachmentView;
    if (!m_audioView->isHidden() && m_audioView->geometry().contains(point))
        return m_audioView;
    if (colorStrip() && colorStrip()->parentWidget() == this && colorStrip()->geometry().contains(point))
        return colorStrip();
    if (m_bgView->hitTest(m_bgView->mapFrom(this, point)))
        return this;
    return nullptr;
}

void QNRightCellExpandView::beginEditTextView()
{
    // The press that kept the editor is over; the next resignation ends editing.
    m_shouldEndEditing = true;
    if (!m_contentTextView->hasFocus())
        m_contentTextView->setFocus(Qt::OtherFocusReason);
}

bool QNRightCellExpandView::isEditing() const
{
    return m_contentTextView->hasFocus();
}

void QNRightCellExpandView::showMaxTextAlert()
{
    // Ends a pending countdown when the alert is shown by a direct call, so that it does not
    // appear a second time.
    m_maxTextAlertTimer->stop();
    platform::AlertRequest request;
    request.style = QStringLiteral("warning");
    request.title = QNLocalized(QStringLiteral("MaxTextLenghtAlert"));
    request.buttons = {platform::L(QStringLiteral("OK"))};
    platform::Prompter::current().runAlert(request);
}

bool QNRightCellExpandView::maxTextAlertPending() const
{
    return m_maxTextAlertTimer->isActive();
}

// Reports only when this editor has been measured before; the first measurement just sets the
// base. The height is narrowed to float for the comparison because the stored one is a float: a
// double 40.1 would never equal its stored form and every keystroke would count as a change.
void QNRightCellExpandView::reportHeightIfChanged(double height)
{
    auto *cell = cellView();
    if (m_lastEditedTextView == m_contentTextView && float(height) != m_lastTextContentHeight && cell && m_item)
        cell->reportHeightChanged(m_item);
    m_lastEditedTextView = m_contentTextView;
    m_lastTextContentHeight = float(height);
}

bool QNRightCellExpandView::textViewShouldResignFirstRespond(QNTextView *)
{
    // stayEditTextView refuses one loss of focus only: the flag is set back here, and the next
    // attempt succeeds.
    if (!m_shouldEndEditing) {
        m_shouldEndEditing = true;
        return false;
    }
    // Drops text still being composed. To keep it, clearTypingStringForTextView has to run before
    // the editor gives up the focus.
    pendingComposition().clear();
    return true;
}

void QNRightCellExpandView::textViewDidBecomeFirstRespond(QNTextView *textView)
{
    if (m_editable) {
        attachColorStrip();
        QNColorButtonsView *strip = colorStrip();
        // The strip may still have the geometry it had in another row, so it is placed now and not
        // at the next layout.
        strip->setGeometry(colorButtonsViewRect());
        strip->raise();
        if (m_item)
            strip->clickColorButtonWithColorType(int(m_item->quipnote()->color_tag()));
    } else {
        detachColorStrip();
    }
    m_shouldEndEditing = true;
    // Sets the base for reportHeightIfChanged; the first keystroke can then already be recognised
    // as a change of height.
    m_lastTextContentHeight = float(textView->usedHeight());
    m_lastEditedTextView = textView;
    // A click on the text placed the caret itself; otherwise editing starts at the end.
    if (!textView->property("qnFocusFromMouse").toBool() && !m_clickOnContentView)
        textView->moveCursor(QTextCursor::End);
    // Used up here, so that a later focus by keyboard puts the caret at the end again.
    m_clickOnContentView = false;
    if (auto *cell = cellView())
        cell->reportEditingStarted();
}

bool QNRightCellExpandView::textViewDidKeyDownToFinish(QNTextView *textView)
{
    // While composing, Return belongs to the input method, which uses it to accept the text.
    if (textView->hasMarkedText())
        return false;
    if (platform::UserDefaults::standard().integerForKey(QStringLiteral("QNEnterKeyFun")) == 2)
        return false;
    // Goes through the button, so that the key and the mouse share one path to the cell's report.
    m_collapseButton->click();
    return true;
}

bool QNRightCellExpandView::textViewDidKeyboardEvent(QNTextView *, QKeyEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier))
        return true;
    // The digits do not match the colour codes: 1 gives 4 (blue), 2 gives 1 (red), 3 gives 2
    // (yellow), 4 gives 3 (green), and only 5 (purple) stays the same.
    int code = 0;
    switch (event->key()) {
    case Qt::Key_1:
        code = 4;
        break;
    case Qt::Key_2:
        code = 1;
        break;
    case Qt::Key_3:
        code = 2;
        break;
    case Qt::Key_4:
        code = 3;
        break;
    case Qt::Key_5:
        code = 5;
        break;
    default:
        return true;
    }
    if (colorStrip() && colorStrip()->parentWidget() == this)
        colorStrip()->clickColorButtonWithColorType(code);
    // The five shortcuts give false even when the strip is not here, as in a read-only editor.
    return false;
}

void QNRightCellExpandView::textDidChange(QNTextView *textView)
{
    if (!m_item)
        return;
    // The note gets the text before the height is reported, because the row height is computed
    // from the note.
    m_item->quipnote()->setText(textView->toPlainText());
    const double height = textView->usedHeight();
    // Has to come before reportHeightIfChanged, which overwrites the stored height and would make
    // this comparison fail.
    if (m_lastEditedTextView == textView && float(height) != m_lastTextContentHeight)
        layoutSubviews();
    reportHeightIfChanged(height);
}

void QNRightCellExpandView::textDidEndEditing(QNTextView *textView)
{
    detachColorStrip();
    QTextCursor cursor = textView->textCursor();
    // Drops the selection and puts the caret at the start of the text.
    cursor.setPosition(0);
    textView->setTextCursor(cursor);
    if (auto *cell = cellView())
        cell->reportEditingEnded();
}

void QNRightCellExpandView::textViewMarkedTextDidChange(QNTextView *textView, const QString &markedText)
{
    pendingComposition() = markedText;
    if (!m_item)
        return;
    // Counts the composed text as if it stood at the end of the note, just as the static row
    // height does. The note itself is not changed until the text is committed.
    const double height = heightForText(m_item->quipnote()->text() + markedText, textView->viewport()->width());
    if (m_lastEditedTextView == textView && float(height) != m_lastTextContentHeight)
        layoutSubviews();
    reportHeightIfChanged(height);
}

void QNRightCellExpandView::textViewDidReachMaxLength(QNTextView *)
{
    // A burst of over-long changes gives one alert, 0.5 s after the last.
    m_maxTextAlertTimer->start();
}

void QNRightCellExpandView::colorButtonsViewDidClickedWithType(QNColorButtonsView *, int colorType)
{
    if (!m_item || m_item->quipnote()->color_tag() == colorType)
        return;
    // The note and the bubble take the colour before the report, so whoever receives it finds the
    // new colour in the note.
    m_item->quipnote()->setColor_tag(colorType);
    m_bgView->setColorTag(colorType);
    if (auto *cell = cellView())
        cell->reportColorChanged(colorType);
}
