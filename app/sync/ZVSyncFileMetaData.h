#pragma once
// The metadata of a photo that takes part in a sync: its star, its rotation
// and when the user last changed them, read from the JSON text a phone file
// carries ("star", "orientation", "updateTime"). A value record.

#include <QString>
#include <optional>

class ZVSyncFileMetaData
{
public:
    // None for empty text, text that is not a JSON object, or an object with
    // none of the three keys.
    static std::optional<ZVSyncFileMetaData> metaDataWithExtData(const QString &extData);

    bool star() const { return m_star; }
    void setStar(bool star) { m_star = star; }
    int orientation() const { return m_orientation; }
    void setOrientation(int orientation) { m_orientation = orientation; }
    qint64 updateTime() const { return m_updateTime; }
    void setUpdateTime(qint64 time) { m_updateTime = time; }
    QString uniPath() const { return m_uniPath; }
    void setUniPath(const QString &uniPath) { m_uniPath = uniPath; }

private:
    bool m_star = false;
    int m_orientation = 0;
    qint64 m_updateTime = 0;
    QString m_uniPath;
};
