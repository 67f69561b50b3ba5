/*
 * Pairs a copied text with its time; the setters store values as given, without checks.
 */
#pragma once
// One entry of the phone's clipboard history.

#include <QString>
#include <memory>

class ZVClipboard
{
public:
    QString stringContent() const { return m_stringContent; }
    void setStringContent(const QString &text) { m_stringContent = text; }
    // Milliseconds since 1970.
    qint64 mstimestamp() const { return m_mstimestamp; }
    void setMstimestamp(qint64 value) { m_mstimestamp = value; }

private:
    QString m_stringContent;
    // Until set, the time reads as the start of 1970.
    qint64 m_mstimestamp = 0;
};
using ZVClipboardPtr = std::shared_ptr<ZVClipboard>;
