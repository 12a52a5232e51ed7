#include "util/Tav.Instances.h"

#include "support/QtPrinters.h"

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
    explicit Holder(const QString& identifier)
    {
        FProcess.start(INSTANCE_HOLDER, {identifier});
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

} // namespace
