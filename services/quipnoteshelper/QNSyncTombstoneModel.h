#pragma once
// A note or attachment deleted here after it reached the cloud: the next
// sync deletes the cloud copy and then this record. Kept by the helper only;
// never sent over the connection.

#include "ZVBaseModel/ZVBaseModel.h"

class QNSyncTombstoneModel : public ZVBaseModel
{
    Q_OBJECT
    Q_PROPERTY(qint64 sync_id MEMBER sync_id)
    Q_PROPERTY(QString kind MEMBER kind)

public:
    Q_INVOKABLE explicit QNSyncTombstoneModel(QObject *parent = nullptr) : ZVBaseModel(parent) {}

    qint64 sync_id = 0;
    QString kind; // "note" or "attach"
};
