// The background task of the windows that compute off the user-interface thread.
//
// A window starts one task at a time: work() runs on a worker thread and touches no control; it
// hands progress and results to the user-interface thread with handover(), which runs a function
// there and waits until it has run. finished() runs on the user-interface thread after work()
// returned. A numerical-library message raised in the task is shown on the user-interface thread
// while the task waits (installnumlibmessages in platform/dialogs).
//
// Cancelling is cooperative: cancel() sets a flag that work() should test in its loops
// (cancelled()); from then on handover() returns at once without running its function, and a
// handover already waiting is released. When the application quits (aboutToQuit) and when the
// task object is destroyed, a running task is cancelled and waited for; while waiting, calls
// queued to the user-interface thread (such as a library message) are still served, so a task
// that waits for that thread cannot deadlock the quit. finished() still runs after a cancel and at
// quit, but not when the task object is destroyed.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include <QObject>

class QThread;

class Tbackgroundtask : public QObject {
public:
    explicit Tbackgroundtask(QObject* parent = nullptr);
    ~Tbackgroundtask() override;

    using Twork = std::function<void(Tbackgroundtask&)>;

    // Starts work on a new worker thread; false (and nothing started) while a task is running.
    // User-interface thread only.
    bool start(Twork work, std::function<void()> finished);
    // True from start until finished() has been called.
    bool running() const { return worker != nullptr; }

    // From the worker: runs fn on the user-interface thread and waits until it has run. Returns
    // false without running fn once the task is cancelled. Called on the user-interface thread, it
    // runs fn at once.
    bool handover(const std::function<void()>& fn);

    bool cancelled() const { return cancelflag.load(); }
    // Asks the running task to stop; any thread.
    void cancel();
    // User-interface thread: cancels the task and waits until it has ended, serving the calls it
    // queues to this thread meanwhile; then runs finished() (if runfinished).
    void cancelandwait(bool runfinished = true);

    struct Tshared;

private:
    void complete(bool runfinished);

    QThread* worker = nullptr;
    quint64 generation = 0;
    std::function<void()> finishedfn;
    std::atomic<bool> cancelflag{false};
    std::shared_ptr<Tshared> shared;
};
