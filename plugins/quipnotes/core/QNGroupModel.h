#pragma once
// A group of notes in the helper's interface; the plug-in sends none. Its
// two timestamps are seconds since 1970 as doubles.

#include "ZVBaseModel/ZVBaseModel.h"

class QNGroupModel : public ZVBaseModel
{
    Q_OBJECT
    Q_PROPERTY(bool need_update MEMBER need_update)
    Q_PROPERTY(bool is_deleted MEMBER is_deleted)
    Q_PROPERTY(qint64 sync_id MEMBER sync_id)
    Q_PROPERTY(quint64 parent_aid MEMBER parent_aid)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(double created_timestamp MEMBER created_timestamp)
    Q_PROPERTY(double modified_timestamp MEMBER modified_timestamp)
    Q_PROPERTY(quint64 modifiedMask MEMBER modifiedMask)

public:
    Q_INVOKABLE explicit QNGroupModel(QObject *parent = nullptr) : ZVBaseModel(parent) {}
    static bool supportsSecureCoding() { return false; }

    bool need_update = false;
    bool is_deleted = false;
    qint64 sync_id = 0;
    quint64 parent_aid = 0;
    QString name;
    double created_timestamp = 0;
    double modified_timestamp = 0;
    quint64 modifiedMask = 0;
};
