#pragma once
// The real Tandemo program run offscreen for end-to-end tests: in the test's
// temporary home, with its simulated phones, its login-item agent (a copy of
// the waiting program), its plug-in folder and its scripted answers set by the
// test. Standard output (where every log line also goes) is collected.

#include "app/support/AppTestHelpers.h"
#include "platform/ProcessList.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <memory>

namespace apptest {

class TandemoProgram
{
public:
    struct Setup
    {
        QString phonesDir;
        QString agentPath;
        QString pluginDir = testsupport::buildDir() + QStringLiteral("/" TANDEMO_TEST_PLUGIN_DIR);
        QJsonArray answers;
        bool demoPhone = false;
        // Questions are shown as the application's own dialogs, not answered by a script.
        bool realDialogs = false;
    };

    explicit TandemoProgram(const Setup &setup) : m_setup(setup)
    {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&m_process, &QProcess::readyRead, [this] { m_output += m_process.readAll(); });
    }
    ~TandemoProgram()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    void start(const QStringList &arguments)
    {
        const QString script = m_scripts.filePath(QStringLiteral("answers.json"));
        QFile file(script);
        file.open(QIODevice::WriteOnly);
        file.write(QJsonDocument(m_setup.answers).toJson());
        file.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("ZORVIA_PHONES_DIR"), m_setup.phonesDir);
        env.insert(QStringLiteral("TANDEMO_AGENT_PATH"), m_setup.agentPath);
        env.insert(QStringLiteral("TANDEMO_PLUGIN_DIR"), m_setup.pluginDir);
        if (!m_setup.realDialogs)
            env.insert(QStringLiteral("TANDEMO_PROMPTER_SCRIPT"), script);
        else
            env.remove(QStringLiteral("TANDEMO_PROMPTER_SCRIPT"));
        if (!m_setup.demoPhone)
            env.insert(QStringLiteral("TANDEMO_NO_DEMO_PHONE"), QStringLiteral("1"));
        m_process.setProcessEnvironment(env);
        m_process.start(testsupport::binaryDir() + QStringLiteral("/Tandemo"), arguments);
        m_process.waitForStarted(10000);
    }

    bool waitForOutput(const QString &text, int timeoutMs = 20000)
    {
        return testsupport::waitFor([&] { return output().contains(text); }, timeoutMs);
    }
    bool waitForFinished(int timeoutMs = 20000)
    {
        return testsupport::waitFor([&] { return m_process.state() == QProcess::NotRunning; }, timeoutMs);
    }
    // Asks the program to quit as the session would, with terminate.
    void terminate() { m_process.terminate(); }
    // Ends the program at once, as a crash would.
    void kill() { m_process.kill(); }

    QString output()
    {
        m_output += m_process.readAll();
        return QString::fromUtf8(m_output);
    }
    int exitCode() const { return m_process.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return m_process.exitStatus(); }
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }

private:
    Setup m_setup;
    testsupport::TempDir m_scripts;
    QProcess m_process;
    QByteArray m_output;
};

inline QString logFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Tandemo/logs/tandemo");
}

// Runs the zorvia-phone tool on the folder of phones.
inline bool zorviaPhone(const QString &phonesDir, const QStringList &arguments)
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    tool.setProcessEnvironment(env);
    tool.start(testsupport::binaryDir() + QStringLiteral("/zorvia-phone"),
               QStringList{QStringLiteral("--dir"), phonesDir} + arguments);
    return tool.waitForFinished(30000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

// A fixture for whole-program tests: a folder of phones, the login-item agent
// (a waiting program) and the first-launch question answered "No"; agents the
// run left behind are stopped.
class TandemoProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setup.phonesDir = phones.path();
        setup.agentPath = installWaitingProgram(bin.path(), QStringLiteral("TandemoAgent"));
        // Answer the first-launch question with "No" unless a test says otherwise.
        setup.answers = QJsonArray{1};
    }
    void TearDown() override
    {
        for (qint64 pid : platform::ProcessList::userProcessesRunning(setup.agentPath))
            stop(pid);
    }

    testsupport::TempDir phones;
    testsupport::TempDir bin;
    TandemoProgram::Setup setup;
};

} // namespace apptest
