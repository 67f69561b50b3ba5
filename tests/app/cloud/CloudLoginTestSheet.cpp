/*
 * Runs the login sheet for the tests with its surroundings replaced: alerts, browser and
 * reachability go through process-wide hooks that the constructor installs and the destructor
 * takes back. The hooks must be in place before the controller exists and must outlast it. Because
 * they are shared by the process, only one sheet can be in use at a time. The helpers then drive
 * the real widgets and wait on what the user would see, the button's state and the sheet's
 * visibility.
 */
#include "CloudLoginTestSheet.h"

#include "support/TestSupport.h"

#include <QBuffer>
#include <QDialog>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

namespace cloudtest {

LoginSheet::LoginSheet()
{
    platform::Prompter::setCurrent(&m_prompter);
    // Captures the shared pointer itself, so the list lives as long as the opener does.
    ZVCloudLoginView::setBrowserOpener([opened = m_opened](const QUrl &url) { opened->append(url); });
    ZVPreferenceCloudLoginViewController::setReachabilitySource([this] { return reachable; });
    m_mainWindow.resize(800, 640);
    m_mainWindow.show();
    m_controller = std::make_unique<ZVPreferenceCloudLoginViewController>();
    m_controller->view()->resize(420, 540);
    m_controller->makeFirstResponder();
    m_controller->beginSheetCompletionHandler(&m_mainWindow);
    testsupport::waitFor([this] { return sheetOpen(); });
}

LoginSheet::~LoginSheet()
{
    // The controller goes first, while the prompter and the hooks it may still use are in place.
    m_controller.reset();
    ZVPreferenceCloudLoginViewController::setReachabilitySource({});
    ZVCloudLoginView::setBrowserOpener({});
    platform::Prompter::setCurrent(nullptr);
}

void LoginSheet::type(ZVOneLineInputField *input, const QString &text)
{
    QLineEdit *field = nullptr;
    if (auto *account = qobject_cast<ZVAccountField *>(input))
        field = account->field1();
    else if (auto *password = qobject_cast<ZVPasswordField *>(input))
        field = password->field1();
    // Ends only this helper, not the calling test; the failure is recorded all the same.
    ASSERT_NE(field, nullptr);
    field->setFocus();
    // Typing replaces the selected text, so a second call does not append to the first.
    field->selectAll();
    QTest::keyClicks(field, text);
}

bool LoginSheet::clickLoginAndWait()
{
    ZVButton *login = view().loginBtn();
    if (!login->isEnabled())
        return false;
    login->click();
    // Becomes true on success and on failure alike, so callers check sheetOpen afterwards.
    return testsupport::waitFor([&] { return login->isEnabled() || !sheetOpen(); }, 15000);
}

bool LoginSheet::sheetOpen() const
{
    return m_controller->loginWindow()->isVisible();
}

int LoginSheet::requests(const QString &path)
{
    return m_harness.requestCount(path);
}

void LoginSheet::answerTicket(const ZVFakeCloudServer::Answer &answer)
{
    server().setAnswer(QStringLiteral("/v2/oauth/ticket/"), answer, "POST");
}

QString LoginSheet::url(const QString &label, const QString &path)
{
    return QStringLiteral("https://%1%2").arg(server().hostName(label), path);
}

QByteArray captchaPNG()
{
    QImage image(82, 30, QImage::Format_RGB32);
    // An opaque single colour that a test can recognise after decoding.
    image.fill(QColor(0x33, 0x66, 0x99));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace cloudtest
