#include "platform/Callback.h"
#include "platform/Dispatch.h"
#include "support/TestSupport.h"

#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>

using platform::Callback;

namespace {

// Runs fn on a fresh thread and waits until it has returned.
void onOtherThread(const std::function<void()> &fn)
{
    std::unique_ptr<QThread> thread(QThread::create(fn));
    thread->start();
    thread->wait();
}

// Lets every call queued to the main thread so far be delivered: a sentinel
// queued last has run only once everything queued before it has.
void drainMainQueue()
{
    bool sentinel = false;
    QMetaObject::invokeMethod(
        qApp, [&] { sentinel = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(testsupport::waitFor([&] { return sentinel; }));
}

} // namespace

TEST(CallbackTest, APlainFunctionRunsAtOnceOnTheCallingThread)
{
    QThread *ranOn = nullptr;
    int value = 0;
    Callback<void(int)> callback([&](int v) {
        ranOn = QThread::currentThread();
        value = v;
    });
    onOtherThread([&] { callback(7); });
    EXPECT_EQ(value, 7);
    EXPECT_NE(ranOn, QThread::currentThread());
    Callback<void(int)> empty;
    EXPECT_FALSE(bool(empty));
    empty(1); // nothing to call, nothing happens
}

// What the caller hands over by value reaches the callee without a copy left
// behind, so the callee can let go of it: a listing of a large phone is
// passed that way.
TEST(CallbackTest, AnArgumentTakenByValueIsHandedOverWhole)
{
    QObject context;
    for (const bool bound : {false, true}) {
        long heldElsewhere = -1;
        const auto take = [&](std::shared_ptr<int> value) { heldElsewhere = value.use_count() - 1; };
        Callback<void(std::shared_ptr<int>)> callback =
            bound ? Callback<void(std::shared_ptr<int>)>(&context, take) : Callback<void(std::shared_ptr<int>)>(take);
        callback(std::make_shared<int>(1));
        EXPECT_EQ(heldElsewhere, 0) << (bound ? "bound" : "plain");
    }
}

TEST(CallbackTest, ABoundCallbackRunsOnItsContextsThreadWithTheArgumentsCopied)
{
    QObject context;
    QThread *ranOn = nullptr;
    QString text;
    Callback<void(const QString &)> callback(&context, [&](const QString &t) {
        ranOn = QThread::currentThread();
        text = t;
    });
    onOtherThread([&] {
        QString local = QStringLiteral("answer");
        callback(local);
        local.clear(); // the queued call holds its own copy
    });
    EXPECT_TRUE(text.isEmpty()) << "a call from another thread is queued, not run there";
    drainMainQueue();
    EXPECT_EQ(text, QStringLiteral("answer"));
    EXPECT_EQ(ranOn, QThread::currentThread());

    text.clear();
    callback(QStringLiteral("direct"));
    EXPECT_EQ(text, QStringLiteral("direct")) << "on the context's thread it runs at once";
}

TEST(CallbackTest, ABoundCallbackNeverRunsAfterItsContextIsGone)
{
    int calls = 0;
    auto *context = new QObject;
    Callback<void()> callback(context, [&] { ++calls; });
    EXPECT_TRUE(bool(callback));

    // Queued while the context lives, delivered after it has gone.
    onOtherThread([&] { callback(); });
    delete context;
    drainMainQueue();
    EXPECT_EQ(calls, 0);

    // Called after it has gone, from either thread.
    callback();
    onOtherThread([&] { callback(); });
    drainMainQueue();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(bool(callback));
}

TEST(CallbackTest, ManyCallsFromWorkersArriveOnceEachWhileTheContextLives)
{
    QObject context;
    std::atomic<int> sent{0};
    int received = 0;
    Callback<void(int)> callback(&context, [&](int) { ++received; });
    for (int i = 0; i < 50; ++i)
        platform::Dispatch::global([&] {
            callback(1);
            ++sent;
        });
    ASSERT_TRUE(testsupport::waitFor([&] { return sent.load() == 50 && received == 50; }));
    drainMainQueue();
    EXPECT_EQ(received, 50);
}
