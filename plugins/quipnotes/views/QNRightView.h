#pragma once
// The notes page's right pane: the notes of the list chosen on the left or
// of a search, shown as coloured bubbles that open in place into an editor.
// The page controller creates it once, gives it itself as `mainController`
// and calls the members below on the main thread.
//
// The pane owns the row list (`items`): date-group header texts and row
// models in table order. Plain lists (all and the five colours) keep the
// store's order; the scheduled, completed and trash lists are sorted and cut
// into date groups. Every change of the rows goes through the operations
// here: loading a list or a search, regrouping, the note store's changes,
// removals (with what each writes to the store, types 0 to 7 below) and the
// four refreshes. Attachments are loaded in the background after each load
// and handed to the main thread; no row model is changed from two threads.
//
// Removal types: 0 nothing written (a change applied elsewhere); 1 stored
// and dropped from the list's notes (to the trash, unfinished in Completed);
// 2 deleted for ever with its attachment files (only files inside the shared
// folder are deleted); 3 restored from the trash; 4, 5 stored and kept; 6
// stored and dropped (the note left the list after an edit); 7 and above
// nothing written (a finished note hidden).
//
// What the navigation bar shows (title, expand button, show-finished button)
// and the empty-state view are the page's; the pane tells them through the
// signals below and keeps the last state for whoever asks.

#include "core/QNAttachModel.h"
#include "core/QuipnoteModel.h"
#include "views/QNLeftOutlineViewCellItem.h"
#include "views/QNRightCellExpandViewDelegate.h"
#include "views/QNRightCellViewDelegete.h"
#include "views/QNRightTableViewCellItem.h"
#include "views/QNTableViewDelegate.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <variant>

class QLabel;
class QMenu;
class QNInputView;
class QNMainViewController;
class QNNavView;
class QNRightNoneQuipsView;
class QNRightCellView;
class QNTableView;
class QNTrashBottomView;

// One row of the pane: a header text or a note's row model.
using QNRightRowElement = std::variant<QString, QNRightTableViewCellItemPtr>;

class QNRightView : public QWidget,
                    public QNTableViewDelegate,
                    public QNRightCellViewDelegete,
                    public QNRightCellExpandViewDelegate
{
    Q_OBJECT
public:
    explicit QNRightView(QWidget *parent = nullptr);
    ~QNRightView() override;

    QNMainViewController *mainController() const;
    void setMainController(QNMainViewController *controller);
    QNLeftOutlineViewCellItemPtr leftItem() const { return m_leftItem; }

    // Shows the notes of a left list (the reply of its query).
    void reloadWithModelsAndLeftSelectedItem(const QList<QuipnoteModelPtr> &notes,
                                             const QNLeftOutlineViewCellItemPtr &item);
    // Shows search results; an empty text returns to the selected list.
    void reloadWithModelsAndGlobalSearchStr(const QList<QuipnoteModelPtr> &notes, const QString &text);
    // One change reported by the note store: a note or an attachment record,
    // action 1 inserted, 2 updated, 3 deleted.
    void updateModelFromCloudActionType(const std::shared_ptr<QObject> &record, int action);

    void enableRecordButton();
    void disableRecordButton();
    void navExpandButtonDidClick(QNNavView *navView);
    void navShowFinishedButtonDidClick(QNNavView *navView);

    // ---- the row list ----
    QList<QNRightRowElement> items() const { return m_items; }
    QList<QNRightTableViewCellItemPtr> allQuips() const { return m_allQuips; }
    QList<QNRightTableViewCellItemPtr> expandQuipsArray() const { return m_expandQuipsArray; }
    static bool isHeader(const QNRightRowElement &element) { return element.index() == 0; }
    static QNRightTableViewCellItemPtr itemOf(const QNRightRowElement &element);
    QNRightTableViewCellItemPtr itemAtRow(int row) const;
    int rowOfItem(const QNRightTableViewCellItemPtr &item) const;
    QNRightTableViewCellItemPtr aboveOfItem(const QNRightTableViewCellItemPtr &item) const;
    QNRightTableViewCellItemPtr belowOfItem(const QNRightTableViewCellItemPtr &item) const;
    // The element before / after a row model (header or note); nullopt at the ends.
    std::optional<QNRightRowElement> elementAbove(const QNRightTableViewCellItemPtr &item) const;
    std::optional<QNRightRowElement> elementBelow(const QNRightTableViewCellItemPtr &item) const;

    // Sorted and grouped rows of a grouped list (elements: notes or row models).
    QList<QNRightRowElement> resortItemsAndGroupByDate(const QList<QuipnoteModelPtr> &notes);
    QList<QNRightRowElement> resortRowItemsAndGroupByDate(const QList<QNRightTableViewCellItemPtr> &rowItems);
    QList<QNRightRowElement> resortItemsAndGroupByDate(const QList<QNRightRowElement> &rows);
    void removeQuipItemsActionTypeNeedReload(const QList<QNRightTableViewCellItemPtr> &rows, int actionType,
                                             bool needReload);
    void removeEmptyQuipnotes();
    QNRightTableViewCellItemPtr createRightItemWithIdealQuip(const QuipnoteModelPtr &note);
    int isNeedReloadDataWithQuipnote(const QuipnoteModelPtr &note) const;
    bool colorTagDidChangedWithItem(const QNRightTableViewCellItemPtr &item) const;
    // Whether the note store's query of the shown list would answer the note.
    bool noteMatchesShownList(const QuipnoteModelPtr &note) const;
    void clearSearchFieldReloadBlock(bool reload, std::function<void(bool)> block);

    // ---- refreshing ----
    void reloadTableView();
    void reloadTableViewVisibleRect();
    void reloadAttachs();
    bool isLoadingAttachs() const { return m_isLoadingAttachs; }
    // Stops the background attachment load. Waits for a call under way.
    void cancelAttachmentLoads();
    // The page calls it before its note-store client goes: an open editor
    // ends and stores its text, and the attachment load stops.
    void endEditingAndLoads();
    void reloadCellWithItemRelativeAnimation(const QNRightTableViewCellItemPtr &item, bool relative, bool animation);
    void insertQuipAtRow(int row);
    void removeQuipsAtRowIndexes(const QList<int> &rows);
    void scrollToEntireVisible(QWidget *cellView);

    // ---- new notes, rows, keys ----
    void addQuipnoteWithMp3WihDuration(const QString &text, const QString &mp3Path, double duration);
    void addQuipnoteWithMp3WihDurationWithLeftIdentifier(const QString &text, const QString &mp3Path, double duration,
                                                         qint64 leftIdentifier);
    void addButtonAction();
    void toggleRowEditing(int row, bool editing);
    void resetExpandButtonStateWithItem(const QNRightTableViewCellItemPtr &item);
    void expandOrCollapseAllQuips(bool expand);
    // Return in the list; true when handled.
    bool enterKeyDown(QKeyEvent *event);
    void makeFinishWithItemCellFinish(const QNRightTableViewCellItemPtr &item, QNRightCellView *cell, bool finish);

    // ---- layout and state ----
    void resizeAllSubviews();
    void refreshButtonsEnable();
    void hiddenNoQuipsView(bool hide);
    void hiddenShowFinishedButton(bool hide);
    bool showFinishedButtonHidden() const { return m_showFinishedButtonHidden; }
    bool expandButtonEnabled() const { return m_expandButtonEnabled; }
    QString navTitle() const { return m_navTitle; }
    bool isShowedAllFinished() const { return m_isShowedAllFinished; }
    bool isExpandedAll() const { return m_isExpandedAll; }
    // The search text: the navigation bar's, else that of the results shown.
    QString searchText() const;
    bool searching() const { return !searchText().isEmpty(); }

    QNTableView *tableView() const { return m_tableView; }
    QNInputView *inputView() const { return m_inputView; }
    QWidget *trashBottomView() const { return m_trashBottomView; }
    QNRightNoneQuipsView *noQuipsView() const { return m_noQuipsView; }

    // ---- QNTableViewDelegate ----
    int numberOfRowsInTableView(QNTableView *tableView) override;
    double tableViewHeightOfRow(QNTableView *tableView, int row) override;
    QNTableRowView *tableViewRowViewForRow(QNTableView *tableView, int row) override;
    QWidget *tableViewViewForTableColumnRow(QNTableView *tableView, int row) override;
    bool tableViewShouldSelectRow(QNTableView *tableView, int row) override;
    bool tableViewIsGroupRow(QNTableView *tableView, int row) override;
    void tableViewSelectionDidChange(QNTableView *tableView) override;
    std::optional<QMenu *> tableViewMenuForEvent(QNTableView *tableView, QContextMenuEvent *event) override;
    std::optional<bool> tableViewKeyDownEvent(QNTableView *tableView, QKeyEvent *event) override;
    void tableViewDidClickCellView(QNTableView *tableView, const QList<int> &rows) override;
    void tableViewDidClickCellViewEdge(QNTableView *tableView, const QList<int> &rows) override;
    void collapseAllList() override;

    // ---- note cells ----
    void rightCellViewWillFinishWithItem(QNRightCellView *cell, const QNRightTableViewCellItemPtr &item) override;
    void rightCellViewWillUnFinishWithItem(QNRightCellView *cell, const QNRightTableViewCellItemPtr &item) override;
    void rightCellViewDidDropAttachments(QNRightCellView *cell, const QList<QUrl> &files) override;
    void rightExpandCellHeightDidChangedWithItem(QNRightCellView *cell,
                                                 const QNRightTableViewCellItemPtr &item) override;
    void rightExpandCellTextDidEnterEditingState(QNRightCellView *cell) override;
    void rightExpandCellTextDidEndEditing(QNRightCellView *cell) override;
    void rightExpandCellColorTypeDidChanged(QNRightCellView *cell, qint64 colorType) override;
    void rightExpandCellDidDeleteRemindDate(QNRightCellView *cell) override;
    void rightExpandCellCollapseAction(QNRightCellView *cell) override;

    // The cell showing a row now (none is made).
    QNRightCellView *cellAtRow(int row) const;

    // ---- commands and menus (QNRightViewCommands.cpp) ----
    // A message alert; with a suppress key it can be turned off for good.
    void showMessageWithTitle(const QString &message, const QString &title);
    // Not shown at all once the user ticked "do not show again" for the key
    // ("SuppressAlert_<key>" in the standard defaults); an empty key offers no box.
    void showMessageWithTitleWithSuppressKey(const QString &message, const QString &title, const QString &key);
    // The texts of the note rows at the given row indexes, joined by an empty line.
    QString combinedTextForQuipnotes(const QList<int> &rows) const;

    // Commands of the host's menus and of the context menu, reached along the
    // focus chain with the menu item as sender; validateMenuItem enables them.
    Q_INVOKABLE void menuNewTextQuipAction(QObject *sender);
    Q_INVOKABLE void menuNewAudioQuipAction(QObject *sender);
    Q_INVOKABLE void newfolderMenuAction(QObject *sender);
    Q_INVOKABLE void menuMakeFinish(QObject *sender);
    Q_INVOKABLE void menuMakeUnfinish(QObject *sender);
    Q_INVOKABLE void menuMakeUnfinish1(QObject *sender);
    Q_INVOKABLE void menuAddRemindTime(QObject *sender);
    Q_INVOKABLE void menuAddAttachments(QObject *sender);
    Q_INVOKABLE void copy(QObject *sender);
    Q_INVOKABLE void deleteCommand(QObject *sender);
    Q_INVOKABLE void deleteForEver(QObject *sender);
    Q_INVOKABLE void menuRetore(QObject *sender);
    Q_INVOKABLE void selectAll(QObject *sender);
    void deselectAll();
    Q_INVOKABLE void menuShareTo(QObject *sender);
    Q_INVOKABLE void sharingServicePickerAction(QObject *sender);
    Q_INVOKABLE bool validateMenuItem(QAction *item);
    // Empties and refills the context menu for the selection now.
    void menuWillOpen(QMenu *menu);
    QMenu *tableRightMenu() const { return m_tableRightMenu; }
    QStringList serviceSharingItems() const { return m_serviceSharingItems; }
    // The sharing submenu: one item per service able to share the texts.
    static QMenu *menuForSharingItemsWithTargetSelectorServiceDelegate(const QStringList &items, QObject *target,
                                                                       const QByteArray &selector,
                                                                       QWidget *parent = nullptr);
    // Opens a link with the desktop; tests put a recorder in its place.
    static void setUrlOpener(std::function<bool(const QUrl &)> opener);
    static bool openUrl(const QUrl &url);

    bool currentQuipnoteIsFinished() const;
    bool containsFinishedQuipnote() const;
    void showOrHiddenFinishedQuips();
    void configExpandButtonImage();
    void configShowFinishedButtonImage();
    QNTrashBottomView *trashFooter() const;
    Q_INVOKABLE void trashBottomViewClearButtonAction(QObject *sender);

    // The plug-in's private temporary folder for recordings (made 0700 on
    // first use, named after the plug-in's bundle identifier).
    static QString recordingsTemporaryFolder();
    // A recording being written: the clean-up leaves it (and its MP3) alone.
    static void setRecordingUnderWay(const QString &wavPath, bool underWay);
    // Removes leftover recordings ("wav", "mp3") from that folder, on a
    // background thread, once per pane; see tempfolderAudioCleanupInFolder.
    void tempfolderAudioCleanup();
    // The walk itself: sub-folders included, hidden entries, links and
    // recordings under way skipped, nothing changed outside the folder.
    // Answers the files removed.
    static QStringList tempfolderAudioCleanupInFolder(const QString &folder);
    // ---- end of commands and menus ----

    // ---- attachments and reminders (QNRightViewAttachments.cpp) ----
    // Opens the file panel to attach files to the note of the cell `sender` lies in.
    void attachmentViewOpenAction(QWidget *sender);
    // Opens the reminder picker at `view`, or over `attachView` when given.
    void showDatePickerWithViewAttachViewIsMenuClick(QWidget *view, QWidget *attachView, bool isMenuClick);
    // Points a cell face's attachment strip and reminder chip at the pane (once per face).
    void setUpAttachmentsOnCellFace(class QNRightCellContainerView *face);
    // Adds files to the note of the cell `view` lies in (the strip, or a direct
    // child of the cell), with the attachment rules' checks and alerts.
    void addAttachmentsAttachmentView(const QStringList &paths, QWidget *view);
    // The open panel's files are added this long after it closed.
    static constexpr int kAddAttachmentsDelayMs = 400;
    // Asks the note store for the record's file; "ZVDOWNLOAD_FINISH" tells the outcome.
    void downloadAttachment(const QNAttachModelPtr &attach);
    // The visible cell of the item's row (or the given cell) reloads its strip or chip.
    void refreshAttachmentViewOnCellWithItem(QNRightCellView *cell, const QNRightTableViewCellItemPtr &item);
    void refreshReminderViewOnCellWithItem(QNRightCellView *cell, const QNRightTableViewCellItemPtr &item);
    // The chips' clicks: the expanded chip opens the picker; the collapsed one
    // opens its note first.
    void reminderViewAction(QWidget *chip);
    void collapseReminderViewAction(QWidget *chip);
    // ---- end of attachments and reminders ----

    // ---- recording (QNRightViewRecording.cpp) ----
    // The record button shows a recording under way.
    bool recordButtonIsRecording() const;
    // The record button's action (also Enter and the menu's voice note):
    // starts a recording, or ends the one under way.
    Q_INVOKABLE void recordButtonAction(QObject *sender);
    // Ends the recording now.
    void stopRecordAction();
    // Ends the audio and lets the recognizer finish: its last result, or the
    // recording's maximum, then ends the recording.
    void stopRecordActionAndWaitForSpeechRecognizerSessionComplete();
    // What the recognizer reports, on the main thread.
    void speechRecognizerOnResultsIsLast(const QStringList &results, bool isLast);
    // The bubble of the recording under way or still hiding; null when none.
    class QNRecordBubbleView *recordBubbleView() const;
    // Made at the first accepted record click, then kept.
    class QNAudioRecorder *recorder() const;
    // The pieces the recognizer gave the current recording; none before any.
    std::optional<QStringList> audioResults() const;
    // The outside-click monitor is installed (it outlives a recording that
    // ended another way, until the next click).
    bool isRecordBubbleTransiencyMonitorInstalled() const;
    // The recognizer recordings go to: the shared one, unless one was given
    // (tests give one over a scripted kit; null goes back to the shared one).
    class QNSpeechRecognizer *speechRecognizer() const;
    void setSpeechRecognizer(class QNSpeechRecognizer *recognizer);
    // "<folder>/qn_<seconds since 1 January 2001, six decimals>.wav".
    static QString recordingWavPath(const QString &folder, double secondsSinceReferenceDate);
    // ---- end of recording ----

    // ---- playback (QNRightViewPlayback.cpp) ----
    bool isPlayingVoice() const;
    // Pauses the voice player when it plays; rows and their players stay as they are.
    void pauseVoicePlayer();
    void stopPlayingAndCollapseAudioWaveView();
    // The voice icon of a collapsed note: expands the note, selects it alone
    // and plays its recording.
    Q_INVOKABLE void collapseAudioViewAction(QObject *sender);
    // A click on an expanded note's voice player: plays from the start,
    // pauses (back to the compact player), or fetches a recording that is
    // not on this computer (the next click plays it).
    Q_INVOKABLE void audioViewPlayAction(QObject *sender);
    // Opens the file anew and plays it from its start; type 1 is a note's
    // recording in an expanded row. Answers whether it plays.
    bool startPlayingWithURLWithPlayingInType(const QUrl &url, qint32 type);
    // Fetches the row's voice recording from the note store into the shared
    // folder; finishBlock gets, on the main thread, whether a file was written.
    void p_downloadVoiceWithItemFinishBlock(const QNRightTableViewCellItemPtr &item,
                                            std::function<void(bool)> finishBlock);
    // Notes the row's height again and has the cell (the row's visible cell
    // when none is given) fill its voice player from the row model.
    void refreshAudioViewOnCellWithItem(QNRightCellView *cell, const QNRightTableViewCellItemPtr &item);
    // Points a shown cell's voice icon and voice player at the pane.
    void connectVoiceControlsOfCell(QNRightCellView *cell);
    class QNAudioPlayer *player() const { return m_player; }
    // 1 while a note's recording plays in an expanded row, else 0.
    qint32 audioPlayingInType() const { return m_audioPlayingInType; }
    bool isDownloadingVoiceOfItem(const QNRightTableViewCellItemPtr &item) const;
    // ---- end of playback ----

    // ---- note drags (QNRightViewDrag.cpp) ----
    // The data of a drag of rows: under "kDropToSortTypeKey" the indexes of
    // the note rows among them (headers and indexes outside the rows left
    // out), as plain text the notes' texts; null when no note row is among them.
    QMimeData *tableViewWriteRowsWithIndexesToPasteboard(QNTableView *tableView, const QList<int> &rows) override;
    // One expanded note as its whole cell with a shadow; otherwise the first
    // note's bubble on a stack in its colour for the number of notes.
    QImage tableViewDragImageForRowsWithIndexes(QNTableView *tableView, const QList<int> &rows,
                                                const QPoint &viewportPoint, QPoint *hotSpot) override;
    void tableViewDraggingSessionWillBeginAtPointForRowIndexes(QNTableView *tableView, const QPoint &point,
                                                               const QList<int> &rows) override;
    void tableViewDraggingSessionEndedAtPointOperation(QNTableView *tableView, const QPoint &point,
                                                       int operation) override;
    // Reordering: only notes dragged from this table, in a list kept in the
    // store's order (all and the colour lists), with no search, and not all
    // rows at once.
    int tableViewValidateDropProposedRow(QNTableView *tableView, const QMimeData *data, QObject *source,
                                         int row) override;
    bool tableViewAcceptDropRow(QNTableView *tableView, const QMimeData *data, QObject *source, int row) override;
    // Note rows dropped on a left-list row: recoloured, finished, given a
    // reminder, trashed or restored by the target list. Acts only while a
    // drag of this table's rows is under way.
    void rightDidDropToLeft(const QList<int> &rows, const QNLeftOutlineViewCellItemPtr &target);
    bool isDraggingNotes() const { return m_draggingNotes; }
    // The note rows among the indexes, each once and in order.
    QList<int> noteRowsAmongIndexes(const QList<int> &rows) const;
    // ---- end of note drags ----

Q_SIGNALS:
    void navTitleChanged(const QString &title);
    void expandButtonEnabledChanged(bool enabled);
    void showFinishedButtonHiddenChanged(bool hidden);
    // The navigation bar's search field should be emptied (no new search).
    void searchFieldClearRequested();
    // The background attachment load ended and its results are in the rows.
    void attachmentsLoaded();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    struct AttachmentLoad;

    QList<QuipnoteModelPtr> endEditingKeepingEdits(const QList<QuipnoteModelPtr> &notes);
    void scrollViewContentBoundsDidChange();
    void scrollViewContentFrameDidChange();
    void cloudAcountInfoChanged();
    qint64 leftIdentifier() const { return m_leftItem ? m_leftItem->identifier() : 0; }
    QString headerNameForItem(const QNRightTableViewCellItemPtr &item) const;
    QDateTime groupDateForItem(const QNRightTableViewCellItemPtr &item) const;
    bool deleteAttachmentFileInSharedFolder(const QNAttachModelPtr &attach) const;
    void regroupKeepingSelection();

    // Each feature sets up its own parts of the pane once, from the constructor.
    void setUpCommands();
    void setUpAttachments();
    void setUpRecording();
    void setUpPlayback();
    void setUpNoteDrags();

    QPointer<QNMainViewController> m_mainController;
    QNLeftOutlineViewCellItemPtr m_leftItem;
    QList<QuipnoteModelPtr> m_currentQuipnotes;
    QList<QNRightRowElement> m_items;
    QList<QNRightTableViewCellItemPtr> m_allQuips;
    QList<QNRightTableViewCellItemPtr> m_expandQuipsArray;
    QString m_globalSearchText;
    // While search results are shown: the latest copy of every note they
    // showed, by row id (none for a note removed for good), so that the list
    // shown again when the search is cleared carries the changes made there.
    bool m_showingSearchResults = false;
    QHash<qint64, QuipnoteModelPtr> m_searchedNotes;
    void rememberSearchedRows();
    QList<QuipnoteModelPtr> keptNotesWithSearchChanges();
    // The notes of the list as it stands, with the ones added and removed
    // since it was loaded: what a search hides and its end shows again.
    QList<QuipnoteModelPtr> notesOfShownList() const;
    QString m_quipStartEditingText;
    QuipnoteModelPtr m_lastStoredNote;
    bool m_isShowedAllFinished = true;
    bool m_isExpandedAll = false;
    bool m_isLoadingAttachs = false;
    bool m_destroying = false;
    bool m_showFinishedButtonHidden = true;
    bool m_expandButtonEnabled = false;
    QString m_navTitle;
    qint64 m_selectedRow = -1;
    qint64 m_startRecordingLeftIdentifier = 0;
    std::shared_ptr<AttachmentLoad> m_attachmentLoad;
    std::optional<QRectF> m_previousVisibleRect;
    std::pair<int, int> m_previousVisibleRows{0, 0};

    QNTableView *m_tableView = nullptr;
    QNInputView *m_inputView = nullptr;
    QWidget *m_trashBottomView = nullptr;
    QNRightNoneQuipsView *m_noQuipsView = nullptr;
    QMenu *m_tableRightMenu = nullptr;

    // ---- commands and menus: members ----
    QList<QNRightTableViewCellItemPtr> selectedNoteItems() const;
    void performMarkButtonOrFinish(const QNRightTableViewCellItemPtr &item, bool finish);
    void addContextMenuItem(QMenu *menu, const QString &titleKey, const QByteArray &action, const QKeySequence &keys);
    QStringList m_serviceSharingItems;
    bool m_cleanupStarted = false;
    // ---- end of commands and menus: members ----

    // ---- attachments and reminders: members ----
    class AttachmentHandler;
    AttachmentHandler *m_attachmentHandler = nullptr;
    // ---- end of attachments and reminders: members ----

    // ---- recording: members ----
    struct RecordingState;
    std::shared_ptr<RecordingState> m_recordingState;
    // ---- end of recording: members ----

    // ---- playback: members ----
    class PlaybackDelegate;
    class QNAudioPlayer *m_player = nullptr;
    PlaybackDelegate *m_playbackDelegate = nullptr;
    qint32 m_audioPlayingInType = 0;
    // The `local_uuid`s of the voice recordings being fetched (one fetch per
    // recording at a time, also across list loads).
    QStringList m_voiceDownloads;
    // ---- end of playback: members ----

    // ---- note drags: members ----
    bool m_draggingNotes = false;
    // Runs a command of the pane's menus by its name; false when the pane has none.
    bool performMenuCommand(const char *name);
    void applyDropOnLeftRow(const QList<int> &rows, qint64 target, qint64 targetColor);
    // ---- end of note drags: members ----
};
