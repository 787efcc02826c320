#include "ui/BackgroundTask.h"

#include <QThreadPool>

void BackgroundTask::execute()
{
    QThreadPool::globalInstance()->start([this] { runBody(); });
}

void BackgroundTask::runBody()
{
    try {
        doInBackground();
    } catch (...) {
        bodyFailure = std::current_exception();
    }
    QMetaObject::invokeMethod(this, &BackgroundTask::complete, Qt::QueuedConnection);
}

void BackgroundTask::complete()
{
    done();
    deleteLater();
}
