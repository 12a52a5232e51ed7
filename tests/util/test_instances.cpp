#include "util/Tav.Instances.h"

#include "support/OtherUsers.h"
#include "support/QtPrinters.h"
#include "support/ScopedEnvironment.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(Instances, IdentifierRule)
{
    const QString long130 = "/" + QString(129, 'a');
    const std::pair<QString, QString> cases[] = {
        {"/home/u/Downloads/Setup", "_home_u_Downloads_Setup"},
        {"/opt/x.y/Setup.exe", "_opt_x_y_Setup_exe"},
        {"C:\\Users\\A\\Setup.exe", "C_Users_A_Setup_exe"},
        {"/a:b/c", "_ab_c"},
        {long130, QString(100, 'a')},
        {"/" + QString(99, 'b'), "_" + QString(99, 'b')},
        {"/" + QString(100, 'b'), QString(100, 'b')},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(InstanceIdentifier(path), expected) << path.toStdString();
}

TEST(Instances, AskingBeforeCreatingRaises)
{
    TInstanceGuard guard("tav-test-early");
    try {
        guard.AlreadyExists();
        FAIL() << "no exception";
    } catch (const EInstanceError& error) {
        EXPECT_STREQ(error.what(), "Semaphore is not created.");
    }
    guard.Create();
    EXPECT_FALSE(guard.AlreadyExists());
    guard.Close();
    EXPECT_THROW(guard.AlreadyExists(), EInstanceError);
}

class Holder {
public:
    // Holds the guard from a process of its own; as another user when asUser
    // is not 0, with that user's runtime and temporary folders.
    explicit Holder(const QString& identifier, uid_t asUser = 0, const QString& runtime = {}, const QString& temp = {})
    {
        if (asUser != 0) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("XDG_RUNTIME_DIR", runtime);
            environment.insert("TMPDIR", temp);
            FProcess.setProcessEnvironment(environment);
            const QStringList command = TestSupport::AsUser(asUser, {INSTANCE_HOLDER, identifier});
            FProcess.start(command.first(), command.mid(1));
        } else {
            FProcess.start(INSTANCE_HOLDER, {identifier});
        }
        FProcess.waitForReadyRead(10000);
        FAnswer = QString::fromLatin1(FProcess.readLine().trimmed());
    }
    ~Holder()
    {
        FProcess.kill();
        FProcess.waitForFinished();
    }
    const QString& answer() const { return FAnswer; }
    void killHard()
    {
        FProcess.kill(); // SIGKILL: no chance to clean anything up
        FProcess.waitForFinished();
    }

private:
    QProcess FProcess;
    QString FAnswer;
};

bool othersRunning(const QString& identifier)
{
    TInstanceGuard guard(identifier);
    guard.Create();
    return guard.AlreadyExists();
}

TEST(Instances, AGuardHeldByAKilledProcessIsFree)
{
    const QString id = "tav-test-killed";
    auto first = std::make_unique<Holder>(id);
    ASSERT_EQ(first->answer(), "alone");
    EXPECT_TRUE(othersRunning(id));
    first->killHard();
    EXPECT_FALSE(othersRunning(id));
}

TEST(Instances, EveryLiveCopyHoldsTheGuard)
{
    // A second copy runs anyway (as with --force); after the first ends, the
    // second still counts.
    const QString id = "tav-test-copies";
    Holder first(id), second(id);
    ASSERT_EQ(first.answer(), "alone");
    ASSERT_EQ(second.answer(), "existed");
    first.killHard();
    EXPECT_TRUE(othersRunning(id));
    second.killHard();
    EXPECT_FALSE(othersRunning(id));

    // Within one process, too.
    TInstanceGuard a(id), b(id);
    a.Create();
    b.Create();
    EXPECT_FALSE(a.AlreadyExists());
    EXPECT_TRUE(b.AlreadyExists());
}

TEST(Instances, ManyNewcomersAtOnceSeeExactlyOneFirst)
{
    const QString id = "tav-test-race";
    std::vector<std::unique_ptr<QProcess>> holders;
    for (int i = 0; i < 8; ++i) {
        holders.push_back(std::make_unique<QProcess>());
        holders.back()->start(INSTANCE_HOLDER, {id});
    }
    int alone = 0;
    for (auto& holder : holders) {
        ASSERT_TRUE(holder->waitForReadyRead(10000));
        alone += holder->readLine().trimmed() == "alone";
    }
    EXPECT_EQ(alone, 1);
    for (auto& holder : holders) {
        holder->kill();
        holder->waitForFinished();
    }
}

// The runtime folder is handed to other users: root gets the user's through
// pkexec's "env" or "sudo -E", a user after "su" keeps the one of the user
// before. Neither may leave files there that its owner cannot open, nor fail
// because it may not write there.
class ForeignRuntimeFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const QString why = TestSupport::WhyNoOtherUsers(); !why.isEmpty())
            GTEST_SKIP() << qPrintable(why);
        FUserRuntime = TestSupport::FolderOf(TestSupport::kOtherUser, "user-runtime");
        FUserTemp = TestSupport::FolderOf(TestSupport::kOtherUser, "user-temp");
        ASSERT_FALSE(FUserRuntime.isEmpty() || FUserTemp.isEmpty());
    }

    QString FUserRuntime;
    QString FUserTemp;
};

TEST_F(ForeignRuntimeFolder, RootKeepsItsLocksInAFolderOfItsOwn)
{
    const QString id = "tav-test-root-in-user-runtime";
    TestSupport::ScopedEnvironment env;
    env.set("XDG_RUNTIME_DIR", QFile::encodeName(FUserRuntime));
    TInstanceGuard guard(id);
    guard.Create();
    EXPECT_FALSE(guard.AlreadyExists());
    EXPECT_TRUE(othersRunning(id)) << "root's own copies still see each other";
    EXPECT_EQ(QDir(FUserRuntime).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList())
        << "root left files in the user's runtime folder";

    // The user's own copy, with root's still running, works as before.
    Holder user(id, TestSupport::kOtherUser, FUserRuntime, FUserTemp);
    EXPECT_EQ(user.answer(), "alone");
    Holder second(id, TestSupport::kOtherUser, FUserRuntime, FUserTemp);
    EXPECT_EQ(second.answer(), "existed");
}

TEST_F(ForeignRuntimeFolder, AUserWhoMayNotWriteTheRuntimeFolderUsesTheirTemporaryFolder)
{
    // Root's runtime folder, which the user (after "su") may not write.
    const QString rootRuntime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString id = "tav-test-user-in-root-runtime";
    Holder first(id, TestSupport::kOtherUser, rootRuntime, FUserTemp);
    EXPECT_EQ(first.answer(), "alone");
    Holder second(id, TestSupport::kOtherUser, rootRuntime, FUserTemp);
    EXPECT_EQ(second.answer(), "existed");
    EXPECT_TRUE(QFile::exists(FUserTemp + "/" + id + ".lock"));
}

} // namespace
