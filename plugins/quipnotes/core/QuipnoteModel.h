#pragma once
// One voice note as the plug-in and the note helper exchange and store it.
// Times are seconds since 1970, 0 meaning none. `modifiedMask` records, by
// bit, the fields changed here and not yet synced (ChangeBit below); the
// helper clears bits once the cloud holds the change. Any thread, one thread
// at a time per record.

#include "ZVBaseModel/ZVBaseModel.h"

#include <memory>

class QuipnoteModel : public ZVBaseModel
{
    Q_OBJECT
    Q_PROPERTY(qint64 sync_id MEMBER m_sync_id)
    Q_PROPERTY(qint64 version MEMBER m_version)
    Q_PROPERTY(qint64 conflict_syncid MEMBER m_conflict_syncid)
    Q_PROPERTY(bool is_completed MEMBER m_is_completed)
    Q_PROPERTY(qint64 color_tag MEMBER m_color_tag)
    Q_PROPERTY(QString text MEMBER m_text)
    Q_PROPERTY(double due_time MEMBER m_due_time)
    Q_PROPERTY(double reminder_time MEMBER m_reminder_time)
    Q_PROPERTY(qint64 state MEMBER m_state)
    Q_PROPERTY(qint64 global_order MEMBER m_global_order)
    Q_PROPERTY(double created_time MEMBER m_created_time)
    Q_PROPERTY(double modified_time MEMBER m_modified_time)
    Q_PROPERTY(double updated_time MEMBER m_updated_time)
    Q_PROPERTY(double deleted_time MEMBER m_deleted_time)
    Q_PROPERTY(double completed_time MEMBER m_completed_time)
    Q_PROPERTY(quint64 modifiedMask MEMBER m_modifiedMask)
    Q_PROPERTY(QString cloudTextMD5 MEMBER m_cloudTextMD5)

public:
    enum ChangeBit : quint64 {
        TextChanged = 0x1,
        CompletedChanged = 0x2,
        ColorChanged = 0x4,
        DueTimeChanged = 0x8,
        ReminderTimeChanged = 0x10,
        StateChanged = 0x20,
        OrderChanged = 0x40,
    };

    Q_INVOKABLE explicit QuipnoteModel(QObject *parent = nullptr) : ZVBaseModel(parent) {}

    static bool supportsSecureCoding() { return true; }

    qint64 sync_id() const { return m_sync_id; }
    void setSync_id(qint64 v) { m_sync_id = v; }
    qint64 version() const { return m_version; }
    void setVersion(qint64 v) { m_version = v; }
    qint64 conflict_syncid() const { return m_conflict_syncid; }
    void setConflict_syncid(qint64 v) { m_conflict_syncid = v; }
    bool is_completed() const { return m_is_completed; }
    void setIs_completed(bool v) { m_is_completed = v; }
    qint64 color_tag() const { return m_color_tag; }
    void setColor_tag(qint64 v) { m_color_tag = v; }
    QString text() const { return m_text; }
    void setText(const QString &v) { m_text = v; }
    double due_time() const { return m_due_time; }
    void setDue_time(double v) { m_due_time = v; }
    double reminder_time() const { return m_reminder_time; }
    void setReminder_time(double v) { m_reminder_time = v; }
    qint64 state() const { return m_state; }
    void setState(qint64 v) { m_state = v; }
    qint64 global_order() const { return m_global_order; }
    void setGlobal_order(qint64 v) { m_global_order = v; }
    double created_time() const { return m_created_time; }
    void setCreated_time(double v) { m_created_time = v; }
    double modified_time() const { return m_modified_time; }
    void setModified_time(double v) { m_modified_time = v; }
    double updated_time() const { return m_updated_time; }
    void setUpdated_time(double v) { m_updated_time = v; }
    double deleted_time() const { return m_deleted_time; }
    void setDeleted_time(double v) { m_deleted_time = v; }
    double completed_time() const { return m_completed_time; }
    void setCompleted_time(double v) { m_completed_time = v; }
    quint64 modifiedMask() const { return m_modifiedMask; }
    void setModifiedMask(quint64 v) { m_modifiedMask = v; }
    QString cloudTextMD5() const { return m_cloudTextMD5; }
    void setCloudTextMD5(const QString &v) { m_cloudTextMD5 = v; }

    // Takes the edited copy's changed values into this note, records each
    // changed field in the mask (bits are only added) and moves the times.
    // A changed order is only marked: orders change through the store's own
    // order operation.
    void setModifiedMaskAndTimeCompareModel(const QuipnoteModel &copy);
    // A new note: the cloud copy's values, except the local identities, mask
    // and order, and every field whose bit is set in this note's mask.
    std::shared_ptr<QuipnoteModel> mergWithCloudQNModel(const QuipnoteModel &cloud) const;

private:
    qint64 m_sync_id = 0;
    qint64 m_version = 0;
    qint64 m_conflict_syncid = 0;
    bool m_is_completed = false;
    qint64 m_color_tag = 0;
    QString m_text;
    double m_due_time = 0;
    double m_reminder_time = 0;
    qint64 m_state = 0;
    qint64 m_global_order = 0;
    double m_created_time = 0;
    double m_modified_time = 0;
    double m_updated_time = 0;
    double m_deleted_time = 0;
    double m_completed_time = 0;
    quint64 m_modifiedMask = 0;
    QString m_cloudTextMD5;
};

using QuipnoteModelPtr = std::shared_ptr<QuipnoteModel>;
