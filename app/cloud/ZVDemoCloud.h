#pragma once
// The cloud of the demo run: the run that makes the demo phone also starts
// the fake cloud program (tandemo-fake-cloud, beside the application) with
// its demo account, and once it is ready points every host of the cloud
// requests at it and trusts the certificate it made for the run (the trust
// setting only adds that certificate). A run whose hosts are configured
// (TANDEMO_ZV…Host) never starts it. The program ends with this object, and
// on its own when the application dies; its certificate folder, in the
// run's runtime folder (never the application's temporary folder, which is
// emptied when a phone closes), is removed.

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

class ZVDemoCloud : public QObject
{
    Q_OBJECT
public:
    // Starts the fake cloud when the run is the default one (no arguments,
    // TANDEMO_NO_DEMO_PHONE unset) and no host is configured; else nothing.
    static ZVDemoCloud *startIfDefaultRun(const QStringList &arguments, QObject *parent);
    ~ZVDemoCloud() override;

    bool isReady() const { return m_ready; }

Q_SIGNALS:
    void ready();

private:
    explicit ZVDemoCloud(QObject *parent);
    bool start();
    void onOutput();

    std::unique_ptr<QTemporaryDir> m_folder;
    QPointer<QProcess> m_process;
    QByteArray m_output;
    bool m_ready = false;
};
