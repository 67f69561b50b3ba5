/*
 * Routes alerts, file panels and sounds to whichever implementation is installed, with built-in
 * fallbacks: a scripted prompter that answers without a user, and a silent sink. The installed
 * pointers are atomic and not owned here, so an installed object must outlive its use; installing
 * null brings the fallback back. The scripted prompter and the recording sink log each request
 * under their mutex for later reading.
 */
#include "platform/Prompter.h"

#include <atomic>

namespace platform {

namespace {
std::atomic<Prompter *> installedPrompter{nullptr};
std::atomic<SoundSink *> installedSink{nullptr};

// Until the application installs its audible sink, sounds are dropped.
class SilentSink : public SoundSink
{
public:
    void play(const QString &) override {}
};
} // namespace

Prompter &Prompter::current()
{
    if (Prompter *p = installedPrompter.load())
        return *p;
    static ScriptedPrompter fallback;
    return fallback;
}

void Prompter::setCurrent(Prompter *prompter)
{
    installedPrompter.store(prompter);
}

AlertAnswer ScriptedPrompter::runAlert(const AlertRequest &request)
{
    // The request is logged before it is answered, and the handler is copied so that it runs with
    // the mutex free: it can queue answers or read askedAlerts() itself.
    std::function<std::optional<AlertAnswer>(const AlertRequest &)> handler;
    {
        std::lock_guard lock(m_mutex);
        m_alerts.append(request);
        handler = alertHandler;
    }
    // A handler's answer leaves the queue untouched; when it returns no value, the queue decides.
    if (handler) {
        if (auto answer = handler(request))
            return *answer;
    }
    std::lock_guard lock(m_mutex);
    // With nothing queued the answer is 0 and the checkbox stays as the request had it.
    if (m_alertAnswers.empty())
        return AlertAnswer{0, request.checkboxState};
    AlertAnswer answer = m_alertAnswers.front();
    m_alertAnswers.pop_front();
    return answer;
}

QStringList ScriptedPrompter::runFilePanel(const FilePanelRequest &request)
{
    std::lock_guard lock(m_mutex);
    m_panels.append(request);
    // Each queued answer serves one panel, in the order queued; after the last one the result is
    // an empty list.
    if (m_panelAnswers.empty())
        return {};
    QStringList answer = m_panelAnswers.front();
    m_panelAnswers.pop_front();
    return answer;
}

void ScriptedPrompter::queueAlertAnswer(AlertAnswer answer)
{
    std::lock_guard lock(m_mutex);
    m_alertAnswers.push_back(answer);
}

void ScriptedPrompter::queueFilePanelAnswer(QStringList paths)
{
    std::lock_guard lock(m_mutex);
    m_panelAnswers.push_back(std::move(paths));
}

QList<AlertRequest> ScriptedPrompter::askedAlerts() const
{
    std::lock_guard lock(m_mutex);
    return m_alerts;
}

QList<FilePanelRequest> ScriptedPrompter::askedFilePanels() const
{
    std::lock_guard lock(m_mutex);
    return m_panels;
}

SoundSink &SoundSink::current()
{
    if (SoundSink *s = installedSink.load())
        return *s;
    static SilentSink fallback;
    return fallback;
}

void SoundSink::setCurrent(SoundSink *sink)
{
    installedSink.store(sink);
}

void RecordingSoundSink::play(const QString &name)
{
    std::lock_guard lock(m_mutex);
    m_played.append(name);
}

QStringList RecordingSoundSink::played() const
{
    std::lock_guard lock(m_mutex);
    return m_played;
}

} // namespace platform
