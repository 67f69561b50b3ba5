/*
 * Carries one set of note counts from the helper's answer to the views, as public fields that are
 * also Qt properties. The store client decodes it on the connection thread, then hands the same
 * shared object to the main thread, where it is only read.
 */
#pragma once
// The note counts the helper reports: all notes, the five colours, scheduled,
// completed, trash, notes with attachments and notes with a reminder.

#include <QObject>
#include <memory>

class QNCountModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qint64 count MEMBER count)
    Q_PROPERTY(qint64 blue_count MEMBER blue_count)
    Q_PROPERTY(qint64 red_count MEMBER red_count)
    Q_PROPERTY(qint64 yellow_count MEMBER yellow_count)
    Q_PROPERTY(qint64 green_count MEMBER green_count)
    Q_PROPERTY(qint64 purple_count MEMBER purple_count)
    Q_PROPERTY(qint64 scheduled_count MEMBER scheduled_count)
    Q_PROPERTY(qint64 completed_count MEMBER completed_count)
    Q_PROPERTY(qint64 trash_count MEMBER trash_count)
    Q_PROPERTY(qint64 hasatt_count MEMBER hasatt_count)
    Q_PROPERTY(qint64 reminder_count MEMBER reminder_count)

public:
    Q_INVOKABLE explicit QNCountModel(QObject *parent = nullptr) : QObject(parent) {}
    static bool supportsSecureCoding() { return true; }

    // This total is also posted with the counts-changed notification. Each count starts at 0, so a
    // field that was not filled reads as no notes.
    qint64 count = 0;
    qint64 blue_count = 0;
    qint64 red_count = 0;
    qint64 yellow_count = 0;
    qint64 green_count = 0;
    qint64 purple_count = 0;
    qint64 scheduled_count = 0;
    qint64 completed_count = 0;
    qint64 trash_count = 0;
    qint64 hasatt_count = 0;
    qint64 reminder_count = 0;
};

using QNCountModelPtr = std::shared_ptr<QNCountModel>;
