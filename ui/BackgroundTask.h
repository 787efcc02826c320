#pragma once

#include <QMetaObject>
#include <QObject>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

// A unit of work whose body runs on a worker thread of Qt's shared pool, publishes values to
// the UI thread in batches, and ends with a completion handler on the UI thread.
//
// Values published while an earlier batch still waits for delivery join that batch; batches
// keep the order of publication, and every batch is delivered before done() runs. The task is
// created and started on the UI thread and deletes itself once done() has returned.
template <typename Published>
class BackgroundTask {
public:
    BackgroundTask() = default;
    BackgroundTask(const BackgroundTask&) = delete;
    BackgroundTask& operator=(const BackgroundTask&) = delete;
    virtual ~BackgroundTask() { uiContext_->deleteLater(); }

    // Hands the task to the pool and returns at once. Call once.
    void execute()
    {
        QThreadPool::globalInstance()->start([this] { runBody(); });
    }

protected:
    virtual void doInBackground() = 0;
    virtual void process(const std::vector<Published>& batch) { (void)batch; }
    virtual void done() = 0;

    // From the body: queues a value for the UI thread without waiting for its delivery.
    void publish(Published value)
    {
        bool deliveryQueued;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            deliveryQueued = !pending_.empty();
            pending_.push_back(std::move(value));
        }
        if (!deliveryQueued)
            QMetaObject::invokeMethod(uiContext_, [this] { deliverPending(); }, Qt::QueuedConnection);
    }

    // From done(): returns when the body ended normally, rethrows the failure that ended it.
    void get() const
    {
        if (failure_)
            std::rethrow_exception(failure_);
    }

private:
    void runBody()
    {
        try {
            doInBackground();
        } catch (...) {
            failure_ = std::current_exception();
        }
        // Queued behind every delivery posted by the body, so all batches come first.
        QMetaObject::invokeMethod(uiContext_, [this] { complete(); }, Qt::QueuedConnection);
    }

    void deliverPending()
    {
        std::vector<Published> batch;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            batch.swap(pending_);
        }
        if (!batch.empty())
            process(batch);
    }

    void complete()
    {
        std::unique_ptr<BackgroundTask> self(this);
        deliverPending();
        done();
    }

    // Lives on the UI thread; the queued calls run there.
    QObject* uiContext_ = new QObject;
    std::mutex mutex_;
    std::vector<Published> pending_;
    std::exception_ptr failure_;
};
