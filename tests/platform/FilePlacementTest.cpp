// Placing an item at a name never replaces what stands there, whatever it
// is, also on a file system whose rename cannot refuse; a move aside gives
// back what it should not carry, beside the name when a save took it.

#include "platform/FilePlacement.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fp = platform::FilePlacement;

// What already stands at the target name. An empty folder matters because a plain rename may
// replace one with another folder, and a dangling link because a check that follows links would
// find nothing there.
enum class Standing { File, EmptyFolder, DanglingLink };
enum class Mover { File, Folder };

// One row of the table that both PlaceTest tests run through; the name labels the case in the test
// output.
struct PlaceCase
{
    std::string name;
    Standing standing;
    Mover mover;
    // Handed to setNoReplaceRefused before the call, to stand for a file system whose rename
    // cannot refuse a taken name.
    bool noReplaceRefused;
    bool asMove; // move, for an item under a name others use; else place
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PlaceCase; without it a failing case would be printed as raw bytes.
void PrintTo(const PlaceCase &c, std::ostream *os)
{
    *os << c.name;
}

// Builds every combination: 2 calls x 2 rename modes x 2 movers x 3 standings = 24 cases. Each
// name is put together from its four choices, so no two are alike: a move of a folder onto an
// empty folder with the flag set is "MoveFolderOnAnEmptyFolderWithoutNoReplace".
std::vector<PlaceCase> placeCases()
{
    std::vector<PlaceCase> cases;
    for (const bool asMove : {false, true})
        for (const bool refused : {false, true})
            for (const auto &[mover, moverName] : {std::pair{Mover::File, "File"}, std::pair{Mover::Folder, "Folder"}})
                for (const auto &[standing, standingName] :
                     {std::pair{Standing::File, "OnAFile"}, std::pair{Standing::EmptyFolder, "OnAnEmptyFolder"},
                      std::pair{Standing::DanglingLink, "OnADanglingLink"}})
                    cases.push_back({std::string(asMove ? "Move" : "Place") + moverName + standingName +
                                         (refused ? "WithoutNoReplace" : ""),
                                     standing, mover, refused, asMove});
    return cases;
}

// A temporary directory with an open descriptor on it, since the calls under test take a directory
// descriptor and a name relative to it. The directory and its contents go when the object does.
class Folder
{
public:
    Folder() : m_fd(::open(QFile::encodeName(m_dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~Folder()
    {
        ::close(m_fd);
        // The switch outlives a single test, so it is reset here, which also happens when a failed
        // ASSERT leaves the test early.
        fp::setNoReplaceRefused(false);
    }
    int fd() const { return m_fd; }
    QString path(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name; }
    QStringList names() const
    {
        // Hidden is needed to see a leftover aside name, and System to see a dangling link, which
        // QDir otherwise leaves out. Sorting by name gives the tests a fixed order: "IMG_1
        // (1).jpg" comes before "IMG_1.jpg", as a space sorts before a dot.
        return QDir(m_dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }
    // A failed ASSERT returns from this method only; the calling test is marked as failed but goes
    // on.
    void write(const QString &name, const QByteArray &bytes) const
    {
        QFile out(path(name));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(bytes), bytes.size());
    }

private:
    // Must be declared before m_fd, whose initializer opens this directory's path.
    QTemporaryDir m_dir;
    int m_fd;
};

// The item to place, "new": a file, or a folder with a file inside.
void makeMover(const Folder &folder, Mover mover)
{
    if (mover == Mover::File) {
        folder.write(QStringLiteral("new"), "the new file");
        return;
    }
    ASSERT_TRUE(QDir().mkpath(folder.path(QStringLiteral("new"))));
    // The content lets a test tell that the folder arrived whole, not merely that some folder has
    // the name.
    folder.write(QStringLiteral("new/inside"), "inside");
}

// Source and target directory are the same here, so a success is a pure change of name from "new"
// to "name".
int placeOrMove(const PlaceCase &c, const Folder &folder)
{
    return c.asMove ? fp::move(folder.fd(), "new", folder.fd(), "name")
                    : fp::place(folder.fd(), "new", folder.fd(), "name");
}

class PlaceTest : public ::testing::TestWithParam<PlaceCase>
{
};

TEST_P(PlaceTest, ATakenNameIsRefusedAndBothItemsStay)
{
    const PlaceCase &c = GetParam();
    Folder folder;
    fp::setNoReplaceRefused(c.noReplaceRefused);
    makeMover(folder, c.mover);
    switch (c.standing) {
    case Standing::File:
        folder.write(QStringLiteral("name"), "the user's file");
        break;
    case Standing::EmptyFolder:
        ASSERT_TRUE(QDir().mkpath(folder.path(QStringLiteral("name"))));
        break;
    case Standing::DanglingLink:
        ASSERT_EQ(::symlink("nowhere", QFile::encodeName(folder.path(QStringLiteral("name"))).constData()), 0);
        break;
    }

    // Cleared so that an EEXIST left over from the setup cannot pass for the answer of the call.
    errno = 0;
    EXPECT_EQ(placeOrMove(c, folder), -1);
    EXPECT_EQ(errno, EEXIST);

    // The exact listing also shows that a refused call leaves no extra name behind, hidden ones
    // included.
    EXPECT_EQ(folder.names(), (QStringList{QStringLiteral("name"), QStringLiteral("new")}));
    const QFileInfo standing(folder.path(QStringLiteral("name")));
    switch (c.standing) {
    case Standing::File:
        EXPECT_EQ(testsupport::readFile(folder.path(QStringLiteral("name"))), "the user's file");
        break;
    case Standing::EmptyFolder:
        // isDir follows links, so the second check rules out a link to a folder.
        EXPECT_TRUE(standing.isDir() && !standing.isSymLink());
        EXPECT_TRUE(QDir(standing.filePath()).isEmpty());
        break;
    case Standing::DanglingLink:
        // symLinkTarget gives an absolute path, so the relative "nowhere" comes back resolved
        // against the folder.
        EXPECT_EQ(standing.symLinkTarget(), folder.path(QStringLiteral("nowhere")));
        break;
    }
}

// Nothing is put at "name" here, so c.standing has no effect and only the mover, the call and the
// rename mode vary.
TEST_P(PlaceTest, AFreeNameIsTakenAndTheOldNameGoes)
{
    const PlaceCase &c = GetParam();
    Folder folder;
    fp::setNoReplaceRefused(c.noReplaceRefused);
    makeMover(folder, c.mover);
    ASSERT_EQ(placeOrMove(c, folder), 0) << std::strerror(errno);
    EXPECT_EQ(folder.names(), QStringList{QStringLiteral("name")});
    if (c.mover == Mover::File)
        EXPECT_EQ(testsupport::readFile(folder.path(QStringLiteral("name"))), "the new file");
    else
        EXPECT_EQ(testsupport::readFile(folder.path(QStringLiteral("name/inside"))), "inside");
}

INSTANTIATE_TEST_SUITE_P(Items, PlaceTest, ::testing::ValuesIn(placeCases()), testsupport::CaseName());

// A move aside that must not carry what it took: an unexpected item, or a
// carry that failed. What it took goes back to its name, or beside it when
// a save took the name in the meantime; the save stays.
struct GiveBackCase
{
    const char *name;
    bool judgedUnexpected; // else the carry fails
    // The save is written from inside the judging callback, when the item has already left its
    // name.
    bool savedMeanwhile;
    bool noReplaceRefused;
};

void PrintTo(const GiveBackCase &c, std::ostream *os)
{
    *os << c.name;
}

class MoveAsideGiveBackTest : public ::testing::TestWithParam<GiveBackCase>
{
};

TEST_P(MoveAsideGiveBackTest, WhatWasTakenGoesBackOrBesideAndTheSaveStays)
{
    const GiveBackCase &c = GetParam();
    Folder folder;
    fp::setNoReplaceRefused(c.noReplaceRefused);
    folder.write(QStringLiteral("IMG_1.jpg"), "taken");
    // The name is free when this runs, so the write creates a second, separate file instead of
    // overwriting the taken one.
    const auto saveMeanwhile = [&] {
        if (c.savedMeanwhile)
            folder.write(QStringLiteral("IMG_1.jpg"), "saved meanwhile");
    };
    int carried = 0;
    // The first callback judges the item under its hidden name: false ends the move as unexpected,
    // true lets the second callback carry it. A nonzero errno value from the carry makes the move
    // fail and comes back as result.error.
    const fp::MoveResult result = fp::moveAside(
        folder.fd(), "IMG_1.jpg",
        [&](const fp::Aside &aside) {
            EXPECT_TRUE(fp::isAsideName(aside.hidden));
            // "taken" is 5 bytes long, so the stat belongs to the item that was set aside, not to
            // the later save.
            EXPECT_EQ(aside.st.st_size, 5);
            saveMeanwhile();
            return !c.judgedUnexpected;
        },
        [&](const fp::Aside &) {
            ++carried;
            return ENOSPC;
        });

    EXPECT_FALSE(result.moved);
    EXPECT_EQ(result.unexpected, c.judgedUnexpected);
    EXPECT_EQ(result.error, c.judgedUnexpected ? EEXIST : ENOSPC);
    EXPECT_EQ(carried, c.judgedUnexpected ? 0 : 1);
    if (c.savedMeanwhile) {
        // The number goes before the extension, so the file keeps its type.
        EXPECT_EQ(result.keptAs, "IMG_1 (1).jpg");
        EXPECT_EQ(folder.names(), (QStringList{QStringLiteral("IMG_1 (1).jpg"), QStringLiteral("IMG_1.jpg")}));
        EXPECT_EQ(testsupport::readFile(folder.path(QStringLiteral("IMG_1.jpg"))), "saved meanwhile");
        EXPECT_EQ(testsupport::readFile(folder.path(QStringLiteral("IMG_1 (1).jpg"))), "taken");
    } else {
        EXPECT_EQ(result.keptAs, "IMG_1.jpg");
        EXPECT_EQ(folder.names(), QStringList{QStringLiteral("IMG_1.jpg")});
        EXPECT_EQ(testsupport::readFile(folder.path(QStringLiteral("IMG_1.jpg"))), "taken");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MoveAsideGiveBackTest,
                         ::testing::Values(GiveBackCase{"Unexpected", true, false, false},
                                           GiveBackCase{"UnexpectedWithASaveMeanwhile", true, true, false},
                                           GiveBackCase{"CarryFailed", false, false, false},
                                           GiveBackCase{"CarryFailedWithASaveMeanwhile", false, true, false},
                                           GiveBackCase{"UnexpectedWithASaveMeanwhileWithoutNoReplace", true, true,
                                                        true}),
                         testsupport::CaseName());

TEST(MoveAsideTest, NothingAtTheNameIsNotFoundAndCarriesNothing)
{
    Folder folder;
    bool carried = false;
    // The empty first argument means no judging. The take itself fails with ENOENT, so the carry
    // is not reached.
    const fp::MoveResult result = fp::moveAside(folder.fd(), "IMG_1.jpg", {}, [&](const fp::Aside &) {
        carried = true;
        return 0;
    });
    EXPECT_FALSE(result.moved);
    EXPECT_EQ(result.error, ENOENT);
    EXPECT_FALSE(carried);
    EXPECT_TRUE(folder.names().isEmpty());
}

// A program killed between a move's steps leaves its item under the hidden
// name. The next sweep gives it back, unless a running move holds it.
TEST(RecoverAsideTest, WhatAKilledMoveSetAsideGoesBackAndAHeldOneStays)
{
    Folder folder;
    folder.write(QStringLiteral("IMG_1.jpg"), "taken by a killed move");
    folder.write(QStringLiteral("IMG_2.jpg"), "taken by a running move");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, so the copied Folder is not destroyed there and the
    // directory the parent still uses stays.
    if (child == 0) {
        // The move stops for good right after its first rename.
        fp::Aside aside;
        ::_exit(fp::takeAside(folder.fd(), "IMG_1.jpg", &aside) ? 0 : 1);
    }
    int status = 0;
    // The child must have ended before the sweep, as its item may be recovered only once no
    // running process holds it. Exit status 0 confirms that the take succeeded.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // This one is held by the test process itself and stays held throughout the sweep.
    fp::Aside running;
    ASSERT_TRUE(fp::takeAside(folder.fd(), "IMG_2.jpg", &running));
    // A save took the killed move's name meanwhile.
    folder.write(QStringLiteral("IMG_1.jpg"), "saved since");

    // The loop walks a listing made beforehand, so the renames do not disturb it. Both hidden
    // names reach recoverAside, which has to tell the held one apart by itself.
    for (const QString &name : folder.names()) {
        const QByteArray bytes = QFile::encodeName(name);
        if (fp::isAsideName(bytes))
            fp::recoverAside(folder.fd(), bytes);
    }

    EXPECT_EQ(testsupport::readFile(folder.path(QStringLiteral("IMG_1.jpg"))), "saved since");
    EXPECT_EQ(testsupport::readFile(folder.path(QStringLiteral("IMG_1 (1).jpg"))), "taken by a killed move");
    EXPECT_EQ(testsupport::readFile(folder.path(QString::fromUtf8(running.hidden))), "taken by a running move");
    // Nobody took IMG_2.jpg meanwhile, so the held item returns to its own name, without a number.
    EXPECT_EQ(fp::giveBack(running), "IMG_2.jpg");
    EXPECT_EQ(folder.names(),
              (QStringList{QStringLiteral("IMG_1 (1).jpg"), QStringLiteral("IMG_1.jpg"), QStringLiteral("IMG_2.jpg")}));
}

} // namespace
