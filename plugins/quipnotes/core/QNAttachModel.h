/*
 * Holds one attachment record as plain fields that are reachable twice: through typed getters and
 * setters, and by name through Qt's property system. Both ways reach the same members, so a value
 * written by one is read by the other. The setters only assign: they emit no signal, take no lock
 * and leave the other fields alone.
 */
#pragma once
// One attachment of a note: the voice recording (type 1) or a file the user
// added (images are types 41 to 49). `local_path` is the file in the app
// group's shared folder; the cloud fields are the note helper's. Any thread,
// one thread at a time per record.

#include "ZVBaseModel/ZVBaseModel.h"

#include <QByteArray>
#include <memory>

// Each property is bound to its member by MEMBER and has no NOTIFY signal, so a view learns of a
// change only if it is told. The property name, not the m_ name, is what the meta-object shows;
// renaming a property changes the name that lookups at run time must use.
class QNAttachModel : public ZVBaseModel
{
    Q_OBJECT
    Q_PROPERTY(bool need_update MEMBER m_need_update)
    Q_PROPERTY(bool is_deleted MEMBER m_is_deleted)
    Q_PROPERTY(qint64 sync_id MEMBER m_sync_id)
    Q_PROPERTY(qint64 version MEMBER m_version)
    Q_PROPERTY(quint64 quipnote_aid MEMBER m_quipnote_aid)
    Q_PROPERTY(qint64 quipnote_syncid MEMBER m_quipnote_syncid)
    Q_PROPERTY(QString name MEMBER m_name)
    Q_PROPERTY(qint64 type MEMBER m_type)
    Q_PROPERTY(QString uri MEMBER m_uri)
    Q_PROPERTY(qint64 size MEMBER m_size)
    Q_PROPERTY(QByteArray encryption_key MEMBER m_encryption_key)
    Q_PROPERTY(QString md5 MEMBER m_md5)
    Q_PROPERTY(qint64 shareStatus MEMBER m_shareStatus)
    Q_PROPERTY(double created_time MEMBER m_created_time)
    Q_PROPERTY(double modified_time MEMBER m_modified_time)
    Q_PROPERTY(QString local_path MEMBER m_local_path)

public:
    // Q_INVOKABLE makes the constructor reachable through QMetaObject::newInstance().
    Q_INVOKABLE explicit QNAttachModel(QObject *parent = nullptr) : ZVBaseModel(parent) {}

    static bool supportsSecureCoding() { return true; }

    // Types 41 to 49 are images.
    bool isImageType() const { return m_type >= 41 && m_type <= 49; }

    bool need_update() const { return m_need_update; }
    // Setting another field does not raise this flag; whoever changes the record must set it too
    // where it is wanted.
    void setNeed_update(bool v) { m_need_update = v; }
    bool is_deleted() const { return m_is_deleted; }
    void setIs_deleted(bool v) { m_is_deleted = v; }
    qint64 sync_id() const { return m_sync_id; }
    void setSync_id(qint64 v) { m_sync_id = v; }
    qint64 version() const { return m_version; }
    void setVersion(qint64 v) { m_version = v; }
    quint64 quipnote_aid() const { return m_quipnote_aid; }
    void setQuipnote_aid(quint64 v) { m_quipnote_aid = v; }
    qint64 quipnote_syncid() const { return m_quipnote_syncid; }
    void setQuipnote_syncid(qint64 v) { m_quipnote_syncid = v; }
    QString name() const { return m_name; }
    void setName(const QString &v) { m_name = v; }
    qint64 type() const { return m_type; }
    void setType(qint64 v) { m_type = v; }
    QString uri() const { return m_uri; }
    void setUri(const QString &v) { m_uri = v; }
    qint64 size() const { return m_size; }
    void setSize(qint64 v) { m_size = v; }
    QByteArray encryption_key() const { return m_encryption_key; }
    void setEncryption_key(const QByteArray &v) { m_encryption_key = v; }
    QString md5() const { return m_md5; }
    void setMd5(const QString &v) { m_md5 = v; }
    qint64 shareStatus() const { return m_shareStatus; }
    void setShareStatus(qint64 v) { m_shareStatus = v; }
    double created_time() const { return m_created_time; }
    void setCreated_time(double v) { m_created_time = v; }
    double modified_time() const { return m_modified_time; }
    void setModified_time(double v) { m_modified_time = v; }
    QString local_path() const { return m_local_path; }
    void setLocal_path(const QString &v) { m_local_path = v; }

private:
    // The initial values matter because a bool or number without one would start undefined.
    bool m_need_update = false;
    bool m_is_deleted = false;
    qint64 m_sync_id = 0;
    qint64 m_version = 0;
    quint64 m_quipnote_aid = 0;
    qint64 m_quipnote_syncid = 0;
    QString m_name;
    // With 0 a new record is neither a voice recording nor an image until its type is set.
    qint64 m_type = 0;
    QString m_uri;
    qint64 m_size = 0;
    QByteArray m_encryption_key;
    QString m_md5;
    qint64 m_shareStatus = 0;
    double m_created_time = 0;
    double m_modified_time = 0;
    QString m_local_path;
};

using QNAttachModelPtr = std::shared_ptr<QNAttachModel>;
