#pragma once

#include "ui/BackgroundTask.h"

#include <mutex>
#include <utility>
#include <vector>

// A background task whose body publishes values to the UI thread. Values published while earlier
// ones still wait join their batch. Deliveries and the completion share one event queue, so the
// batches keep their order and all of them arrive before done().
template <typename Value>
class PublishingTask : public BackgroundTask {
protected:
    // On the UI thread; a batch is never empty.
    virtual void process(const std::vector<Value>& batch) = 0;

    // From the body; does not wait for the delivery.
    void publish(Value value)
    {
        const std::lock_guard lock(mutex);
        pending.push_back(std::move(value));
        if (pending.size() == 1)
            QMetaObject::invokeMethod(this, &PublishingTask::deliver, Qt::QueuedConnection);
    }

private:
    void deliver()
    {
        std::unique_lock lock(mutex);
        const std::vector<Value> batch = std::exchange(pending, {});
        lock.unlock();
        process(batch);
    }

    std::mutex mutex;
    std::vector<Value> pending;
};
