#pragma once

#include <QObject>

#include <exception>

// Work whose body runs on a thread of Qt's shared pool and whose completion handler then runs on
// the UI thread. A task is created with new on the UI thread and deletes itself after done().
class BackgroundTask : public QObject {
public:
    // Returns at once. Call once.
    void execute();

protected:
    virtual void doInBackground() = 0;
    virtual void done() = 0;

    // For done(): what ended the body, or null if it ended normally.
    std::exception_ptr failure() const { return bodyFailure; }

private:
    void runBody();
    void complete();

    std::exception_ptr bodyFailure;
};
