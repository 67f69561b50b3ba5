/*
 * Carries the filter of one note query as public fields that are also Qt properties. The store
 * client fills one for a list item or a search and sends it to the helper; a fresh object filters
 * by neither state nor colour.
 */
#pragma once
// A query for notes: 0 means "any" for `state` and `color`; `contain_str`
// is matched as plain text, whatever characters it holds.

#include <QObject>
#include <QString>
#include <memory>

class QNConditionModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool hasCompletdCondi MEMBER hasCompletdCondi)
    Q_PROPERTY(bool isCompleted MEMBER isCompleted)
    Q_PROPERTY(bool isGlobalSearch MEMBER isGlobalSearch)
    Q_PROPERTY(bool isScheduled MEMBER isScheduled)
    Q_PROPERTY(qint64 color MEMBER color)
    Q_PROPERTY(qint64 state MEMBER state)
    Q_PROPERTY(QString contain_str MEMBER contain_str)
    Q_PROPERTY(qint64 page_size MEMBER page_size)
    Q_PROPERTY(qint64 page_index MEMBER page_index)

public:
    Q_INVOKABLE explicit QNConditionModel(QObject *parent = nullptr) : QObject(parent) {}
    static bool supportsSecureCoding() { return true; }

    // Set together with isCompleted for the completed list; the other lists leave both false.
    bool hasCompletdCondi = false;
    bool isCompleted = false;
    bool isGlobalSearch = false;
    bool isScheduled = false;
    qint64 color = 0;
    qint64 state = 0;
    QString contain_str;
    qint64 page_size = 0;
    qint64 page_index = 0;
};

using QNConditionModelPtr = std::shared_ptr<QNConditionModel>;
