#pragma once
// The view-model of one note row of the note pane: the note record, its
// attachments and the row's display state (expanded, edit on load, voice
// player state, expanded height), with the texts and tests the cells and the
// date grouping show. Calendar days are the user's local days (a note due
// this evening is "Today" whatever the UTC date); "now" is platform::Clock.
// Main thread, except `attachs`, which is read as a copy under a lock.

#include "core/QNAttachModel.h"
#include "core/QuipnoteModel.h"
#include "voice/QNAudioWaveImageItem.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QString>
#include <memory>

class QNRightTableViewCellItem
{
public:
    QNRightTableViewCellItem();

    QList<QNAttachModelPtr> attachs() const;
    void setAttachs(const QList<QNAttachModelPtr> &attachs);
    void addAttach(const QNAttachModelPtr &attach);
    void removeAttach(const QNAttachModelPtr &attach);

    bool isExpanded() const { return m_isExpanded; }
    // Collapsing also collapses the voice player.
    void setIsExpanded(bool expanded);
    bool editOnload() const { return m_editOnload; }
    void setEditOnload(bool on) { m_editOnload = on; }
    bool isAudioViewExpanded() const { return m_isAudioViewExpanded; }
    void setIsAudioViewExpanded(bool on) { m_isAudioViewExpanded = on; }
    float playProgress() const { return m_playProgress; }
    void setPlayProgress(float progress) { m_playProgress = progress; }
    // The waveform images of the row's voice recording, made once and kept
    // with the row (the item locks its own fields).
    QNAudioWaveImageItemPtr audioImageItem() const { return m_audioImageItem; }
    float expandCellHeight() const { return m_expandCellHeight; }
    void setExpandCellHeight(float height) { m_expandCellHeight = height; }
    QuipnoteModelPtr quipnote() const { return m_quipnote; }
    void setQuipnote(const QuipnoteModelPtr &note);

    QNAttachModelPtr voiceModel() const;
    bool hasVoice() const { return voiceModel() != nullptr; }
    QList<QNAttachModelPtr> commonAttachs() const;
    qint64 commonAttachsSize() const;
    bool hasRemindOrDueTime() const;
    // A new note never stored, without text or attachment.
    bool isEmpty() const;
    QDateTime dueTime() const;
    QDateTime remindTime() const;
    // The localized "yyyy-M-d HH:mm" form; empty when there is no time.
    QString modifiedTime() const;
    QString strDueTime() const;
    bool isOverdue() const;
    QColor typeColor() const;
    // The base colour of a colour code (4 blue, 1 red, 2 yellow, 3 green, 5 purple); invalid for others.
    static QColor colorForTag(qint64 tag);
    QString scheduleTimeHeaderName() const;
    QString trashTimeHeaderName() const;
    QString completedTimeHeaderName() const;

    // A note time (seconds since 1970, 0 none) as a local date; invalid for 0.
    static QDateTime dateFromTime(double seconds);
    // A localized date format key ("M-d") applied to a local date.
    static QString formatDate(const QDateTime &date, const QString &formatKey);

private:
    mutable QMutex m_attachsMutex;
    QList<QNAttachModelPtr> m_attachs;
    bool m_isExpanded = false;
    bool m_editOnload = false;
    bool m_isAudioViewExpanded = false;
    float m_playProgress = 0;
    float m_expandCellHeight = 0;
    QuipnoteModelPtr m_quipnote;
    const QNAudioWaveImageItemPtr m_audioImageItem = std::make_shared<QNAudioWaveImageItem>();
};

using QNRightTableViewCellItemPtr = std::shared_ptr<QNRightTableViewCellItem>;
