#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include "numlib/messages.h"
#include "platform/dialogs.h"
#include "platform/task.h"
#include "tests/support/dialogrecorder.h"

namespace {

// Ends the test program when a deadlock keeps the test from finishing (never a speed limit).
class Twatchdog {
public:
    explicit Twatchdog(const char* what) : name(what) {
        t = std::thread([this] {
            std::unique_lock<std::mutex> lock(m);
            if (!cv.wait_for(lock, std::chrono::seconds(120), [this] { return released; })) {
                std::fprintf(stderr, "deadlock: %s\n", name);
                std::abort();
            }
        });
    }
    ~Twatchdog() {
        {
            std::lock_guard<std::mutex> lock(m);
            released = true;
        }
        cv.notify_all();
        t.join();
    }

private:
    const char* name;
    std::mutex m;
    std::condition_variable cv;
    bool released = false;
    std::thread t;
};

bool uithread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }

// Lets events run until done() or the watchdog fires.
template <class F> void waitfor(F done) {
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void spinuntil(const std::atomic<bool>& flag) {
    while (!flag.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(BackgroundTask, HandoversRunInOrderOnTheUserInterfaceThread) {
    Twatchdog dog("handovers");
    Tbackgroundtask task;
    std::vector<int> seen;
    bool allonui = true, finished = false, finishedonui = false, workonui = true;
    ASSERT_TRUE(task.start(
        [&](Tbackgroundtask& t) {
            workonui = uithread();
            for (int i = 1; i <= 20; ++i)
                t.handover([&, i] {
                    seen.push_back(i);
                    allonui = allonui && uithread();
                });
        },
        [&] {
            finished = true;
            finishedonui = uithread();
        }));
    EXPECT_TRUE(task.running());
    EXPECT_FALSE(task.start([](Tbackgroundtask&) {}, [] {})); // one task at a time
    waitfor([&] { return finished; });
    EXPECT_FALSE(workonui);
    EXPECT_TRUE(allonui);
    EXPECT_TRUE(finishedonui);
    EXPECT_FALSE(task.running());
    ASSERT_EQ(seen.size(), 20u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(seen[static_cast<size_t>(i)], i + 1);

    // The task object can run again.
    finished = false;
    ASSERT_TRUE(task.start([](Tbackgroundtask&) {}, [&] { finished = true; }));
    waitfor([&] { return finished; });
}

TEST(BackgroundTask, LibraryMessageReachesTheDialogOnTheUserInterfaceThread) {
    Twatchdog dog("library message");
    const TnlMessageHandler previous = setnlmessagehandler({});
    installnumlibmessages();
    std::vector<QString> order;
    bool dialogonui = false;
    const TdialogHandler previousdialogs = setdialoghandler([&](const TdialogRequest& r) {
        dialogonui = uithread();
        order.push_back(r.text);
        return TdialogAnswer{};
    });
    Tbackgroundtask task;
    bool finished = false;
    task.start(
        [&](Tbackgroundtask& t) {
            nlmessage("Singular matrix");
            // The task went on only after the dialog was closed.
            t.handover([&] { order.push_back(QStringLiteral("after")); });
        },
        [&] { finished = true; });
    waitfor([&] { return finished; });
    setdialoghandler(previousdialogs);
    setnlmessagehandler(previous);
    EXPECT_TRUE(dialogonui);
    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("Singular matrix"), QStringLiteral("after")}));
}

// Destroying a window's task while the task waits for the user-interface thread must not hang:
// the waiting handover is released without running, and finished() is not called.
TEST(BackgroundTask, DestroyingWhileTheTaskWaitsDoesNotDeadlock) {
    Twatchdog dog("destroy during handover");
    std::atomic<bool> waiting{false}, ran{false}, returned{false};
    bool finished = false;
    {
        Tbackgroundtask task;
        task.start(
            [&](Tbackgroundtask& t) {
                waiting = true;
                t.handover([&] { ran = true; });
                returned = true;
                // A cancelled task's later handovers return at once.
                while (t.handover([&] { ran = true; }))
                    ;
            },
            [&] { finished = true; });
        spinuntil(waiting); // the UI thread processes no events: the handover stays queued
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(returned);
    EXPECT_FALSE(ran);
    EXPECT_FALSE(finished);
    QCoreApplication::processEvents(); // the abandoned handover finds nothing to run
    EXPECT_FALSE(ran);
}

// A library message raised while the program quits is still served, so the task can end.
TEST(BackgroundTask, DestroyingWhileAMessageWaitsDoesNotDeadlock) {
    Twatchdog dog("destroy during message");
    const TnlMessageHandler previous = setnlmessagehandler({});
    installnumlibmessages();
    std::atomic<bool> started{false};
    std::atomic<int> loops{0};
    {
        DialogRecorder recorder;
        {
            Tbackgroundtask task;
            task.start(
                [&](Tbackgroundtask& t) {
                    started = true;
                    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // the UI thread is waiting now
                    nlmessage("Too many iterations");
                    while (!t.cancelled())
                        ++loops;
                },
                [] {});
            spinuntil(started);
        }
        EXPECT_EQ(recorder.texts, (std::vector<QString>{QStringLiteral("Too many iterations")}));
    }
    setnlmessagehandler(previous);
}

// At quit the running tasks are cancelled and waited for after the event loop has ended.
TEST(BackgroundTask, QuittingCancelsAndWaits) {
    Twatchdog dog("quit");
    Tbackgroundtask task;
    std::atomic<int> progress{0};
    bool finished = false, cancelledatend = false;
    task.start(
        [&](Tbackgroundtask& t) {
            while (!t.cancelled())
                t.handover([&] { ++progress; });
        },
        [&] {
            finished = true;
            cancelledatend = task.cancelled();
        });
    QTimer::singleShot(50, QCoreApplication::instance(), [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    EXPECT_FALSE(task.running());
    EXPECT_TRUE(finished);
    EXPECT_TRUE(cancelledatend);
    EXPECT_GT(progress.load(), 0);
}

} // namespace
