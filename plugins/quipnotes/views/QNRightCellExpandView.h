#pragma once
// The expanded note: a larger bubble with the finished box, the modification
// time (and a conflict mark for a note the sync found in conflict), the
// collapse button, the text editor and a separator, then one line with the
// attachment strip, the voice player and the reminder chip at the right; a
// player too wide to fit between strip and chip takes a second line under
// the strip, and the row grows by that line. While the text is edited in an editable list, the one colour
// strip of the process sits centred above the bubble.
//
// Editing: typing reaches the note record at once (nothing is stored here);
// the list saves at the end of editing. Return collapses the note unless the
// "QNEnterKeyFun" preference is 2 (a line break) or an input method is
// composing. Control+1..5 pick blue, red, yellow, green, purple. A change that
// would pass 5000 UTF-16 units is shortened or refused, and one alert
// ("MaxTextLenghtAlert") follows 0.5 s after the last such change.

#include "views/QNColorButtonsView.h"
#include "views/QNRightCellContainerView.h"
#include "views/QNTextViewDelegate.h"

#include <QPointer>

class QLabel;
class QMenu;
class QNAttachmentView;
class QNAudioPlayView;
class QNTextView;
class QTimer;
class ZVButton;

class QNRightCellExpandView : public QNRightCellContainerView,
                              public QNTextViewDelegate,
                              public QNColorButtonsViewDelegate
{
    Q_OBJECT
public:
    explicit QNRightCellExpandView(QWidget *parent = nullptr);
    ~QNRightCellExpandView() override;

    QNTextView *contentTextView() const { return m_contentTextView; }
    QLabel *modifiedTimeLabel() const { return m_modifiedTimeLabel; }
    ZVButton *collapseButton() const { return m_collapseButton; }
    QLabel *conflictIcon() const { return m_conflictIcon; }
    QWidget *lineView() const { return m_lineView; }
    // The voice player; hidden while the note has no voice recording.
    QNAudioPlayView *audioView() const { return m_audioView; }
    QNAttachmentView *attachmentView() const { return m_attachmentView; }
    // The chip's context menu with its one item, "DueTimeClear".
    QMenu *reminderMenu() const { return m_reminderMenu; }
    QAction *deleteDateAction() const { return m_deleteDateAction; }
    // The "DueTimeClear" item: enabled while the note has a date and the chip is enabled.
    bool validateDeleteDate() const;
    void menuDeleteDate();
    bool editable() const { return m_editable; }
    bool isAboveRowViewExpanded() const { return m_isAboveRowViewExpanded; }
    void setIsAboveRowViewExpanded(bool on) { m_isAboveRowViewExpanded = on; }
    bool isBelowRowViewExpanded() const { return m_isBelowRowViewExpanded; }
    void setIsBelowRowViewExpanded(bool on) { m_isBelowRowViewExpanded = on; }
    bool clickOnContentView() const { return m_clickOnContentView; }

    // The one colour strip of the process (made on first use).
    static QNColorButtonsView *sharedColorButtonsView();
    // The input method's uncommitted text of the editor being composed in.
    static QString pendingCompositionText();
    static void setPendingCompositionText(const QString &text);
    // Commits an editor's pending composition into its note.
    static void clearTypingStringForTextView(QNTextView *textView);

    void setContentWithItemEditable(const QNRightTableViewCellItemPtr &item, bool editable) override;
    // Fills the voice player from the row model (in its own source file, with the playback).
    void reloadAudioView();
    void reloadAttachmentView() override;
    void reloadReminderTimeView() override;
    void markButtonAction(QObject *sender) override;
    void updateViewsWithFinishState(bool finished);
    void configFinishStateOnDraggingImage() override;
    QWidget *hitTest(const QPoint &point) override;

    void beginEditTextView();
    void stayEditTextView() { m_shouldEndEditing = false; }
    bool isEditing() const;
    bool shouldEndEditing() const { return m_shouldEndEditing; }
    void showMaxTextAlert();
    bool maxTextAlertPending() const;

    // Heights and margins (points).
    static double heightForText(const QString &text, double width);
    static int topMarginAtRowAboveIsExpanded(qint64 row, bool aboveIsExpanded);
    static int bottomMarginAtRowBelowIsExpanded(qint64 row, bool belowIsExpanded);
    int topMargin() const;
    int bottomMargin() const;
    // The voice player's second line (36 points) when the player, the strip
    // and the chip do not fit on one line of a table that wide.
    static double audioLineExtraHeight(const QNRightTableViewCellItemPtr &item, double tableWidth);
    // The row height of an expanded note in a table of that width.
    static double heightWithItemRowTableWidthAboveItemBelowItem(const QNRightTableViewCellItemPtr &item, qint64 row,
                                                                double tableWidth,
                                                                const QNRightTableViewCellItemPtr &above,
                                                                const QNRightTableViewCellItemPtr &below);

    QRect colorButtonsViewRect() const;
    QRect markButtonRect() const;
    QRect collapseButtonRect() const;
    QRect conflictIconRect() const;
    QRect modifiedTimeLabelRect() const;
    QRect contentTextViewRect() const;
    QRect attachmentViewRect() const;
    QRect reminderTimeViewRect() const;
    QRect audioViewRect() const;
    void layoutSubviews();

    // QNTextViewDelegate
    bool textViewShouldResignFirstRespond(QNTextView *textView) override;
    void textViewDidBecomeFirstRespond(QNTextView *textView) override;
    bool textViewDidKeyDownToFinish(QNTextView *textView) override;
    bool textViewDidKeyboardEvent(QNTextView *textView, QKeyEvent *event) override;
    void textDidChange(QNTextView *textView) override;
    void textDidEndEditing(QNTextView *textView) override;
    void textViewMarkedTextDidChange(QNTextView *textView, const QString &markedText) override;
    void textViewDidReachMaxLength(QNTextView *textView) override;
    // QNColorButtonsViewDelegate
    void colorButtonsViewDidClickedWithType(QNColorButtonsView *view, int colorType) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void reportHeightIfChanged(double height);
    // The shared colour strip comes to this view, or leaves it when it is here.
    void attachColorStrip();
    void detachColorStrip();

    QNTextView *m_contentTextView = nullptr;
    QLabel *m_modifiedTimeLabel = nullptr;
    ZVButton *m_collapseButton = nullptr;
    QLabel *m_conflictIcon = nullptr;
    QWidget *m_lineView = nullptr;
    QNAudioPlayView *m_audioView = nullptr;
    QNAttachmentView *m_attachmentView = nullptr;
    QMenu *m_reminderMenu = nullptr;
    QAction *m_deleteDateAction = nullptr;
    QTimer *m_maxTextAlertTimer = nullptr;
    bool m_isAboveRowViewExpanded = false;
    bool m_isBelowRowViewExpanded = false;
    bool m_shouldEndEditing = true;
    bool m_clickOnContentView = false;
    QPointer<QNTextView> m_lastEditedTextView;
    float m_lastTextContentHeight = 0;
};
