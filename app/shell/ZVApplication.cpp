#include "shell/ZVApplication.h"

#include "UsageStatistics/FRLogUsageEventSink.h"
#include "Utils/ZVLogger.h"
#include "dialogs/TDDialogPrompter.h"
#include "dialogs/TDScriptedAnswers.h"
#include "platform/Memory.h"
#include "platform/NotificationCenter.h"
#include "platform/Prompter.h"
#include "shell/AppDelegate.h"
#include "shell/TDLaunchOptions.h"

#include <QDialog>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdio>

ZVApplication::ZVApplication(int &argc, char **argv) : QApplication(argc, argv) {}

namespace {

bool g_hasSheeting = false;
const char *const kSheetBegun = "ZVSheetBegun";

void showBegunSheet(QDialog *sheet);

// The application-modal question in front, other than the sheet itself.
QWidget *questionInFront(const QDialog *sheet)
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || modal == sheet || !modal->isVisible() || modal->windowModality() != Qt::ApplicationModal)
        return nullptr;
    return modal;
}

// Holds a begun sheet back until the question in front has gone: Qt blocks
// every window that shares the sheet's window, so a sheet shown over a
// question (a name conflict asked while a transfer runs) would leave the
// user able to answer neither.
class SheetAfterQuestion : public QObject
{
public:
    SheetAfterQuestion(QDialog *sheet, QWidget *question) : QObject(sheet), m_question(question)
    {
        question->installEventFilter(this);
        connect(question, &QObject::destroyed, this, &SheetAfterQuestion::questionGone);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_question && event->type() == QEvent::Hide)
            questionGone();
        return false;
    }

private:
    void questionGone()
    {
        if (m_done)
            return;
        m_done = true;
        if (m_question)
            m_question->removeEventFilter(this);
        // Once the question's own modal loop has returned.
        QTimer::singleShot(0, parent(), [sheet = static_cast<QDialog *>(parent())] { showBegunSheet(sheet); });
        deleteLater();
    }

    QPointer<QWidget> m_question;
    bool m_done = false;
};

void showBegunSheet(QDialog *sheet)
{
    if (!sheet->property(kSheetBegun).toBool())
        return;
    if (QWidget *question = questionInFront(sheet)) {
        new SheetAfterQuestion(sheet, question);
        return;
    }
    sheet->show();
    sheet->raise();
}

} // namespace

bool ZVApplication::hasSheeting()
{
    return g_hasSheeting;
}

void ZVApplication::setHasSheeting(bool sheeting)
{
    g_hasSheeting = sheeting;
}

void ZVApplication::beginSheetModalForWindow(QDialog *sheet, QWidget *window, std::function<void(int)> didEnd)
{
    if (!sheet)
        return;
    if (window)
        sheet->setParent(window, sheet->windowFlags() | Qt::Sheet);
    sheet->setWindowModality(Qt::WindowModal);
    // Escape or the window's close button end the sheet as endSheet() does.
    QObject::connect(
        sheet, &QDialog::finished, sheet,
        [sheet, didEnd = std::move(didEnd)](int returnCode) {
            sheet->setProperty(kSheetBegun, false);
            g_hasSheeting = false;
            if (didEnd)
                didEnd(returnCode);
        },
        Qt::SingleShotConnection);
    sheet->setProperty(kSheetBegun, true);
    g_hasSheeting = true;
    showBegunSheet(sheet);
}

void ZVApplication::endSheet(QDialog *sheet, int returnCode)
{
    if (sheet)
        sheet->done(returnCode);
    g_hasSheeting = false;
}

void ZVApplication::endRenaming()
{
    platform::NotificationCenter::defaultCenter().post(QStringLiteral("ZVEndRenaming"));
    m_zvRenaming = false;
}

bool ZVApplication::eventEndsRenaming(QObject *receiver, QEvent *event)
{
    if (event->type() == QEvent::ApplicationDeactivate)
        return true;
    if (event->type() != QEvent::MouseButtonPress || !receiver || !receiver->isWidgetType() ||
        static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
        return false;
    const QWidget *window = static_cast<QWidget *>(receiver)->window();
    return window && window->objectName() != QStringLiteral("ZVRenameEditorWindow");
}

bool ZVApplication::notify(QObject *receiver, QEvent *event)
{
    if (m_zvRenaming && eventEndsRenaming(receiver, event))
        endRenaming();
    return QApplication::notify(receiver, event);
}

void ZVApplication::setIdentity()
{
    QApplication::setApplicationName(QStringLiteral("Tandemo"));
    QApplication::setOrganizationName(QStringLiteral("Orvello"));
    // The installed desktop entry, so desktops show its name and icon for the windows.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.orvello.tandemo"));
}

int runTandemoApplication(int argc, char **argv)
{
    // Asked only for a text: answered before anything is started, so it
    // needs no display and leaves no trace.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (const std::optional<QString> text = TDLaunchOptions::informationText(arguments)) {
        std::fputs(text->toLocal8Bit().constData(), stdout);
        return 0;
    }

    // The web engine is loaded later, from a module (the web logins); it
    // needs the shared OpenGL context that only exists when asked for here.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // A photo sync of a large library lets go of most of what it held once it
    // ends; its large blocks go back to the system then.
    platform::Memory::returnLargeBlocksWhenFreed();
    ZVApplication app(argc, argv);
    ZVApplication::setIdentity();
    // Closing the main window leaves the application running.
    QApplication::setQuitOnLastWindowClosed(false);

    TDDialogPrompter dialogs;
    TDAudibleSoundSink sounds;
    std::unique_ptr<platform::ScriptedPrompter> scripted = TDScriptedAnswers::prompterFromEnvironment();
    platform::Prompter::setCurrent(scripted ? static_cast<platform::Prompter *>(scripted.get()) : &dialogs);
    platform::SoundSink::setCurrent(&sounds);
    ZVUsageEventSink::setCurrent(&FRLogUsageEventSink::shared());

    int status = 0;
    {
        AppDelegate delegate;
        if (!delegate.applicationDidFinishLaunching(QCoreApplication::arguments())) {
            platform::Prompter::setCurrent(nullptr);
            platform::SoundSink::setCurrent(nullptr);
            ZVUsageEventSink::setCurrent(nullptr);
            return 0;
        }
        if (qEnvironmentVariableIsSet("TANDEMO_QUIT_AFTER_START") || delegate.quitRequested())
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
        status = app.exec();
        delegate.applicationShouldTerminate();
        delegate.applicationWillTerminate();
    }
    platform::Prompter::setCurrent(nullptr);
    platform::SoundSink::setCurrent(nullptr);
    ZVUsageEventSink::setCurrent(nullptr);
    return status;
}
