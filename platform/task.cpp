#include "platform/task.h"

#include <condition_variable>
#include <mutex>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QThread>

// State that the worker and the queued hand-overs share with the task object; it outlives the
// task object while a hand-over is still queued.
struct Tbackgroundtask::Tshared {
    std::mutex m;
    std::condition_variable cv;
    bool cancelled = false;
};

namespace {

struct Tcall {
    std::function<void()> fn;
    bool running = false; // fn is running on the user-interface thread
    bool done = false;
};

} // namespace

Tbackgroundtask::Tbackgroundtask(QObject* parent) : QObject(parent) {
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { cancelandwait(true); });
}

Tbackgroundtask::~Tbackgroundtask() {
    if (worker)
        cancelandwait(false);
}

bool Tbackgroundtask::start(Twork work, std::function<void()> finished) {
    if (worker)
        return false;
    cancelflag.store(false);
    shared = std::make_shared<Tshared>();
    finishedfn = std::move(finished);
    worker = QThread::create([this, work = std::move(work)] { work(*this); });
    const quint64 g = ++generation;
    connect(worker, &QThread::finished, this, [this, g] {
        if (generation == g)
            complete(true);
    });
    worker->start();
    return true;
}

bool Tbackgroundtask::handover(const std::function<void()>& fn) {
    if (QThread::currentThread() == thread()) {
        fn();
        return true;
    }
    std::shared_ptr<Tshared> s = shared;
    auto call = std::make_shared<Tcall>();
    call->fn = fn;
    {
        std::lock_guard<std::mutex> lock(s->m);
        if (s->cancelled)
            return false;
    }
    QMetaObject::invokeMethod(
        this,
        [s, call] {
            {
                std::lock_guard<std::mutex> lock(s->m);
                if (s->cancelled)
                    return;
                call->running = true;
            }
            call->fn();
            {
                std::lock_guard<std::mutex> lock(s->m);
                call->running = false;
                call->done = true;
            }
            s->cv.notify_all();
        },
        Qt::QueuedConnection);
    // Waits until fn ran, or until the task is cancelled while fn is not running.
    std::unique_lock<std::mutex> lock(s->m);
    s->cv.wait(lock, [&] { return call->done || (s->cancelled && !call->running); });
    return call->done;
}

void Tbackgroundtask::cancel() {
    cancelflag.store(true);
    if (std::shared_ptr<Tshared> s = shared) {
        {
            std::lock_guard<std::mutex> lock(s->m);
            s->cancelled = true;
        }
        s->cv.notify_all();
    }
}

void Tbackgroundtask::cancelandwait(bool runfinished) {
    if (!worker)
        return;
    if (!runfinished)
        finishedfn = nullptr;
    cancel();
    const bool ui = QCoreApplication::instance() && QThread::currentThread() == thread();
    // The loop may run complete() itself through the queued end of the thread.
    while (worker && !worker->wait(QDeadlineTimer(5))) {
        // Serves the calls queued to this thread (a library message the task waits on) without
        // handling user input.
        if (ui)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }
    complete(runfinished);
}

void Tbackgroundtask::complete(bool runfinished) {
    if (!worker)
        return;
    worker->wait();
    delete worker;
    worker = nullptr;
    ++generation; // a queued end of this thread finds nothing to do
    std::function<void()> f = std::move(finishedfn);
    finishedfn = nullptr;
    if (runfinished && f)
        f();
}
