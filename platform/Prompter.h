#pragma once
// Every modal question the system asks (alerts, panels, open and save panels)
// goes through the current Prompter. The application installs one that shows
// real dialogs; tests and end-to-end runs install a ScriptedPrompter that
// answers from a queue and records what was asked. Libraries below the
// application never show a dialog themselves.

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

namespace platform {

struct AlertRequest
{
    QString style;         // "informational", "warning", "critical"
    QString title;         // the message text
    QString informative;   // the informative text
    QStringList buttons;   // first is the default button
    QString checkboxTitle; // empty: no check box
    bool checkboxState = false;
    QString iconName;
    QVariantMap extra; // anything else a caller wants to show
};

struct AlertAnswer
{
    int buttonIndex = 0; // 0 = first button, as the platform's first-button return
    bool checkboxState = false;
};

struct FilePanelRequest
{
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    QString title;
    QString prompt;
    QString directory;
    QString suggestedName;
    bool canChooseFiles = true;
    bool canChooseDirectories = false;
    bool allowsMultipleSelection = false;
    bool canCreateDirectories = true;
    QStringList allowedSuffixes;
};

class Prompter
{
public:
    virtual ~Prompter() = default;
    virtual AlertAnswer runAlert(const AlertRequest &request) = 0;
    // Chosen paths; empty when cancelled.
    virtual QStringList runFilePanel(const FilePanelRequest &request) = 0;

    // The installed prompter; a ScriptedPrompter with no answers when none was installed.
    static Prompter &current();
    static void setCurrent(Prompter *prompter); // not owned; nullptr restores the default
};

// Answers from queues; when a queue is empty it answers the first button / cancels.
class ScriptedPrompter : public Prompter
{
public:
    AlertAnswer runAlert(const AlertRequest &request) override;
    QStringList runFilePanel(const FilePanelRequest &request) override;

    void queueAlertAnswer(AlertAnswer answer);
    void queueAlertAnswer(int buttonIndex, bool checkbox = false) { queueAlertAnswer({buttonIndex, checkbox}); }
    void queueFilePanelAnswer(QStringList paths);
    // Called for each alert before an answer is taken from the queue; may answer itself.
    std::function<std::optional<AlertAnswer>(const AlertRequest &)> alertHandler;

    QList<AlertRequest> askedAlerts() const;
    QList<FilePanelRequest> askedFilePanels() const;

private:
    mutable std::mutex m_mutex;
    std::deque<AlertAnswer> m_alertAnswers;
    std::deque<QStringList> m_panelAnswers;
    QList<AlertRequest> m_alerts;
    QList<FilePanelRequest> m_panels;
};

// Named system sounds ("Glass", "Funk" …) go through one sink, so they can be
// heard in the application and observed in tests.
class SoundSink
{
public:
    virtual ~SoundSink() = default;
    virtual void play(const QString &name) = 0;
    static SoundSink &current();
    static void setCurrent(SoundSink *sink); // not owned; nullptr restores the default (silent)
};

class RecordingSoundSink : public SoundSink
{
public:
    void play(const QString &name) override;
    QStringList played() const;

private:
    mutable std::mutex m_mutex;
    QStringList m_played;
};

} // namespace platform
