#pragma once
// A tag given to a note (row ids of both) in the helper's interface; the
// plug-in sends none. Its timestamps are whole seconds since 1970.

#include "ZVBaseModel/ZVBaseModel.h"

class QNTagMappingModel : public ZVBaseModel
{
    Q_OBJECT
    Q_PROPERTY(bool need_update MEMBER need_update)
    Q_PROPERTY(bool is_deleted MEMBER is_deleted)
    Q_PROPERTY(qint64 sync_id MEMBER sync_id)
    Q_PROPERTY(quint64 quipnote_aid MEMBER quipnote_aid)
    Q_PROPERTY(quint64 tag_aid MEMBER tag_aid)
    Q_PROPERTY(qint64 created_timestamp MEMBER created_timestamp)
    Q_PROPERTY(qint64 modified_timestamp MEMBER modified_timestamp)

public:
    Q_INVOKABLE explicit QNTagMappingModel(QObject *parent = nullptr) : ZVBaseModel(parent) {}
    static bool supportsSecureCoding() { return false; }

    bool need_update = false;
    bool is_deleted = false;
    qint64 sync_id = 0;
    quint64 quipnote_aid = 0;
    quint64 tag_aid = 0;
    qint64 created_timestamp = 0;
    qint64 modified_timestamp = 0;
};
