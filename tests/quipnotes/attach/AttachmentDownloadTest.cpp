// Attachments through the real note helper: a file attached on one computer
// goes up with the note, and the other computer downloads it into its shared
// folder and announces it with "ZVDOWNLOAD_FINISH".
#include "../QuipnotesTestSupport.h"
#include "AttachTestSupport.h"

#include "Categories/NSApplication+Zorvia.h"
#include "attach/QNAttachmentRules.h"
#include "platform/NotificationCenter.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using qntest::HelperWaitMs;
using namespace attachtest;

// The note pane's part of attaching, straight onto a client.
class ClientPane : public RecordingPane
{
public:
    explicit ClientPane(QNNoteStoreClient &client) : m_client(client) {}
    // These calls go straight to the client, so the ids checked below come from a real insert.
    void insertQuipnote(const QuipnoteModelPtr &note) override { m_client.insertQuipnote(note); }
    void reloadLeftView() override { m_client.reloadLeftView(); }
    void insertAttach(const QNAttachModelPtr &attach) override { m_client.insertAttach(attach); }
    void removeAttach(const QNAttachModelPtr &attach) override { m_client.removeAttach(attach); }

private:
    // Held by reference and not owned: the client has to outlive the pane.
    QNNoteStoreClient &m_client;
};

class AttachmentDownloadTest : public qntest::TwoComputers
{
protected:
    AttachmentDownloadTest() : qntest::TwoComputers(QStringLiteral("user-5")) {}
    testsupport::TempDir files;
    DownloadFinishRecorder downloads;
    // An alias into downloads, not a copy, so announcements that arrive later show up here.
    // Members are initialised in declaration order, which is why downloads stands above it.
    QList<QVariantMap> &finished = downloads.finished;
    PrompterScope prompts;
};

TEST_F(AttachmentDownloadTest, AFileAttachedHereIsDownloadedThereAndAnnounced)
{
    RecordingRow row;
    row.note->setText(QStringLiteral("with a report"));
    ClientPane pane(firstClient);
    // 300 * 1024 is 307200 bytes, far below the 31457280 byte limit on a note's attachments.
    const QString report = files.writeFile(QStringLiteral("report.pdf"), QByteArray(300 * 1024, 'r'));
    const auto added = QNAttachmentRules::addAttachments({report}, row, pane);
    ASSERT_EQ(added.size(), 1);
    EXPECT_GT(row.note->autoincrement_id(), 0) << "the note was stored first";
    EXPECT_GT(added.first()->autoincrement_id(), 0);
    EXPECT_EQ(QFileInfo(added.first()->local_path()).path(),
              QFileInfo(NSApplicationZorvia::applicationSharedFolder()).absoluteFilePath());
    // The order matters: the first computer has to send the note and its file up before the second
    // one can fetch them.
    sync(firstClient, firstViews);
    sync(*secondClient, secondViews);

    const auto notes = secondClient->quipnotesByCondition(QNNoteStoreClient::conditionModelForIdentifier(1));
    ASSERT_TRUE(notes && notes->size() == 1);
    const auto arrived = secondClient->attachsForQuipnote(notes->first());
    ASSERT_TRUE(arrived && arrived->size() == 1);
    const QNAttachModelPtr attach = arrived->first();
    // The record arrives without a path although the first computer's record has one, so a
    // download is needed here.
    EXPECT_TRUE(attach->local_path().isEmpty());

    QNAttachmentRules::downloadAttachment(attach, secondClient.get(), second.sharedFolder());
    // The download ends later, while waitFor runs. ASSERT rather than EXPECT, because first() must
    // not be called on an empty list.
    ASSERT_TRUE(testsupport::waitFor([&] { return !finished.isEmpty(); }, HelperWaitMs));
    const QVariantMap info = finished.first();
    EXPECT_EQ(info.value(QStringLiteral("status")).toString(), QStringLiteral("SUCCESS"));
    EXPECT_EQ(info.value(QStringLiteral("localID")).toString(), attach->local_uuid());
    const QString path = info.value(QStringLiteral("localPath")).toString();
    // The file is named after the record's id; only the extension comes from report.pdf.
    EXPECT_EQ(path, QStringLiteral("%1/%2.pdf").arg(second.sharedFolder(), attach->local_uuid()));
    EXPECT_EQ(attach->local_path(), path);
    EXPECT_EQ(testsupport::readFile(path), QByteArray(300 * 1024, 'r'));
    // The mask keeps just the group and other read bits, so the comparison with an empty set fails
    // if either is on.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions())
        << "mode 0600";
    EXPECT_TRUE(prompts.prompter.askedAlerts().isEmpty());
    // The helper keeps the new path.
    ASSERT_TRUE(testsupport::waitFor(
        [&] {
            // Asks the client afresh on each round instead of looking at attach, whose path is
            // already set in memory. A null or short answer just means another round until the
            // time runs out.
            const auto again = secondClient->attachsForQuipnote(notes->first());
            return again && again->size() == 1 && again->first()->local_path() == path;
        },
        HelperWaitMs));
}

TEST_F(AttachmentDownloadTest, AFailedDownloadAlertsAndAnnouncesFailureWithoutAPath)
{
    // Built by hand and not stored first: the id is what the announcement needs, and the uri leads
    // to no file.
    auto attach = std::make_shared<QNAttachModel>();
    attach->setLocal_uuid(QStringLiteral("8A1F5C3E-0B4D-4E57-9F43-1C2D3E4F5A6B"));
    attach->setName(QStringLiteral("lost.txt"));
    attach->setUri(QStringLiteral("no/such/file"));
    QNAttachmentRules::downloadAttachment(attach, secondClient.get(), second.sharedFolder());
    ASSERT_TRUE(testsupport::waitFor([&] { return !finished.isEmpty(); }, HelperWaitMs));
    EXPECT_EQ(finished.first().value(QStringLiteral("status")).toString(), QStringLiteral("FAIL"));
    // The key itself must be missing; an empty value under it would not pass.
    EXPECT_FALSE(finished.first().contains(QStringLiteral("localPath")));
    EXPECT_TRUE(attach->local_path().isEmpty());
    ASSERT_EQ(prompts.prompter.askedAlerts().size(), 1);
    EXPECT_EQ(prompts.prompter.askedAlerts().first().title, QStringLiteral("AttachmentDownload_Failed"));
    EXPECT_EQ(prompts.prompter.askedAlerts().first().buttons, QStringList{QStringLiteral("OK_1")});
}

} // namespace
