#pragma once
// The picture of the open phone in the sidebar's device view, for a phone
// outside the maker's table: a picture cached earlier, else a search of the
// settings server's list (over TLS only and size-capped) and a download of the
// picture it names. Each search or download supersedes the one before; an
// answer of a superseded one changes nothing. Belongs to its sidebar view
// controller alone and reads the phone and the device view through it.
//
// Main thread only.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;
class ZVMasterSidebarViewController;
class ZVSafeHTTPFetch;

class ZVMasterSidebarPhonePicture : public QObject
{
    Q_OBJECT

public:
    explicit ZVMasterSidebarPhonePicture(ZVMasterSidebarViewController *owner);
    // Stops the searches and the download in flight; none of them answers.
    ~ZVMasterSidebarPhonePicture() override;

    void requestPhoneIcon();
    void downloadPhoneIconWithImageURL(const QString &imageURL);
    // The picture download in flight, empty when none.
    QString iconDownloadUUID() const { return m_iconDownloadUUID; }
    // Answers of every search begun so far are dropped (the picture was set
    // otherwise, or the phone went).
    void forgetSearches() { ++m_pictureGeneration; }

private:
    void requestPhoneImageList(const QUrl &url, std::function<void(const QByteArray &body)> done);
    QString phoneIconCacheKey() const;

    ZVMasterSidebarViewController *m_owner;
    QString m_iconDownloadUUID;
    // Bumped by every picture search and by ejection: answers of an older search are dropped.
    quint64 m_pictureGeneration = 0;
    QNetworkAccessManager *m_network = nullptr;
    QList<QPointer<ZVSafeHTTPFetch>> m_listReplies;
};
