#pragma once
// Simulated phones for the sidebar tests: a phone folder with the identity a
// test asks for, reached over USB or Wi-Fi, with its client and its device
// information already read; and a recorder of the sidebar's selection
// notifications.

#include "platform/NotificationCenter.h"
#include "platform/Prompter.h"
#include "pluginhost/TDMasterPluginController.h"
#include "sidebar/ZVMasterSidebarViewController.h"
#include "support/SimulatedPhone.h"
#include "support/TestSupport.h"
#include "zorviacore/ZVDeviceClient.h"
#include "zorviacore/ZVPhoneFolder.h"
#include "zorviacore/ZVSimulatedPhone.h"
#include "zorviacore/ZVUSBDevice.h"
#include "zorviacore/ZVWifiDevice.h"

#include "platform/Dispatch.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace sidebartest {

struct PhoneOptions
{
    bool wifi = false;
    bool sdcard = false;
    QVariantMap identity; // merged over the simulated phone's defaults
};

// The shared simulated phone with the sidebar's default serial number, its
// device information already read.
class SimPhone : public testsupport::SimulatedPhone
{
public:
    explicit SimPhone(const PhoneOptions &options = PhoneOptions())
        : SimulatedPhone(Options{QStringLiteral("SIDEBAR01"), options.identity, options.sdcard, options.wifi, false})
    {
        readInfo();
    }

    // Reads the device information again (battery, disk figures …).
    bool readInfo()
    {
        auto done = std::make_shared<std::atomic<bool>>(false);
        client()->updateDeviceInfoWithCallback([done](const QVariantMap &, const platform::Error &) { *done = true; });
        return testsupport::waitFor([done] { return done->load(); });
    }

    // Writes a file below internal storage ("Download/a.txt").
    void write(const QString &relative, const QByteArray &bytes = QByteArrayLiteral("x")) const
    {
        writeFile(relative, bytes);
    }
    void writeOnSDCard(const QString &relative, const QByteArray &bytes = QByteArrayLiteral("x")) const
    {
        writeSDCardFile(relative, bytes);
    }
};

// The row models of every selection notification posted while it lives.
class SelectionRecorder
{
public:
    SelectionRecorder()
    {
        platform::NotificationCenter::defaultCenter().addObserver(
            &m_owner, ZVMasterSidebarViewSelectionChangedNotification, nullptr,
            [this](const platform::Notification &note) {
                m_urls.append(note.userInfo.value(ZVMasterSidebarEntityKey)
                                  .value<ZVMasterSidebarViewModel::Pointer>()
                                  ->urlString());
            });
    }
    QStringList urls() const { return m_urls; }
    void clear() { m_urls.clear(); }

private:
    QObject m_owner;
    QStringList m_urls;
};

// A small JPEG photo.
inline QByteArray jpegPhoto()
{
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(QColor(200, 120, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

// Runs everything queued on the main thread so far.
inline bool drainMainQueue()
{
    auto ran = std::make_shared<bool>(false);
    platform::Dispatch::main([ran] { *ran = true; });
    return testsupport::waitFor([ran] { return *ran; });
}

// Names of the shown rows, top to bottom.
inline QStringList shownUrls(const ZVMasterSidebarViewController &sidebar)
{
    QStringList urls;
    for (qsizetype row = 0; row < sidebar.numberOfEntities(); ++row)
        urls.append(sidebar.entityForRow(row)->urlString());
    return urls;
}

} // namespace sidebartest

#include "Utils/ZVLogger.h"

namespace sidebartest {

// Every log line (from debug up) written while the object lives.
class LogCapture
{
public:
    LogCapture() : m_level(ZVLogger::minimumLogLevel())
    {
        ZVLogger::setMinimumLogLevel(QStringLiteral("DEBUG"));
        ZVLogger::setFilenameAtFolderPath(QStringLiteral("sidebar.log"), m_dir.path());
    }
    ~LogCapture()
    {
        ZVLogger::setFilenameAtFolderPath(QString(), QString());
        ZVLogger::setMinimumLogLevel(m_level);
    }
    QString text() const
    {
        return QString::fromUtf8(testsupport::readFile(m_dir.filePath(QStringLiteral("sidebar.log"))));
    }
    qsizetype count(const QString &needle) const { return text().count(needle); }

private:
    testsupport::TempDir m_dir;
    QString m_level;
};

} // namespace sidebartest

namespace sidebartest {

// A sidebar of 207 x 700 points with no plug-ins, shown, and a scripted prompter.
class SidebarFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::Prompter::setCurrent(&prompter);
        makeSidebar();
    }
    void TearDown() override
    {
        sidebar.reset();
        platform::Prompter::setCurrent(nullptr);
    }
    // A new sidebar (for example after adding plug-ins to the host).
    void makeSidebar()
    {
        sidebar = std::make_unique<ZVMasterSidebarViewController>(&host);
        sidebar->view()->resize(207, 700);
        sidebar->view()->show();
    }

    platform::ScriptedPrompter prompter;
    TDMasterPluginController host;
    std::unique_ptr<ZVMasterSidebarViewController> sidebar;
};

} // namespace sidebartest
