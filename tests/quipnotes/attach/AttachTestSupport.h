#pragma once
// What the attachment and reminder tests share: a note row and a note pane
// that record what the rules made them do, and an alert prompter installed
// for the test's scope.

#include "attach/QNAttachmentRules.h"
#include "platform/NotificationCenter.h"
#include "platform/Prompter.h"

#include <QStringList>

namespace attachtest {

class RecordingRow : public QNAttachmentRow
{
public:
    RecordingRow() : note(std::make_shared<QuipnoteModel>()) {}
    QuipnoteModelPtr quipnote() const override { return note; }
    QList<QNAttachModelPtr> attachs() const override { return list; }
    void setAttachs(const QList<QNAttachModelPtr> &attachs) override { list = attachs; }
    void addAttach(const QNAttachModelPtr &attach) override { list.append(attach); }
    bool isExpanded() const override { return expanded; }

    QuipnoteModelPtr note;
    QList<QNAttachModelPtr> list;
    bool expanded = false;
};

// Records the pane's calls; stored notes get the next row id.
class RecordingPane : public QNAttachmentPane
{
public:
    void insertQuipnote(const QuipnoteModelPtr &note) override
    {
        note->setAutoincrement_id(++lastNoteId);
        calls << QStringLiteral("insertQuipnote");
    }
    void reloadLeftView() override { calls << QStringLiteral("reloadLeftView"); }
    void insertAttach(const QNAttachModelPtr &attach) override
    {
        inserted.append(attach);
        calls << QStringLiteral("insertAttach");
    }
    void removeAttach(const QNAttachModelPtr &attach) override
    {
        removed.append(attach);
        calls << QStringLiteral("removeAttach");
    }
    void showToast(const QString &key) override { toasts << key; }
    void refreshAttachmentView(QNAttachmentRow &) override { calls << QStringLiteral("refresh"); }

    qint64 lastNoteId = 40;
    QStringList calls;
    QStringList toasts;
    QList<QNAttachModelPtr> inserted;
    QList<QNAttachModelPtr> removed;
};

// Installs a scripted prompter for the scope.
class PrompterScope
{
public:
    PrompterScope() { platform::Prompter::setCurrent(&prompter); }
    ~PrompterScope() { platform::Prompter::setCurrent(nullptr); }
    QStringList alertTitles() const
    {
        QStringList titles;
        for (const platform::AlertRequest &request : prompter.askedAlerts())
            titles << request.title;
        return titles;
    }
    platform::ScriptedPrompter prompter;
};

// Collects what each "ZVDOWNLOAD_FINISH" carries while it lives.
class DownloadFinishRecorder : public QObject
{
public:
    DownloadFinishRecorder()
    {
        platform::NotificationCenter::defaultCenter().addObserver(
            this, QNAttachmentRules::DownloadFinishNotification, nullptr, [this](const platform::Notification &n) {
                finished << n.userInfo.value(QStringLiteral("object")).toMap();
            });
    }
    ~DownloadFinishRecorder() override { platform::NotificationCenter::defaultCenter().removeObserver(this); }
    QList<QVariantMap> finished;
};

// Folder for the screenshots the widget tests write, made when missing.
QString screenshotFolder();

} // namespace attachtest
