// The background-task facility on its own: a body on a pool thread publishing values, batches
// and the completion on the UI thread, and the body's failure handed to the completion.

#include "tests/ui/WindowTestMain.h"
#include "ui/PublishingTask.h"

#include <QApplication>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>
#include <numeric>
#include <stdexcept>

namespace {

// What a task saw; outlives the task, which deletes itself.
struct Record {
    QList<QList<int>> batches;
    int deliveredWhenDone = -1;
    bool done = false;
    bool destroyed = false;
    bool bodyOnUiThread = true;
    bool processOffUiThread = false;
    bool doneOnUiThread = false;
    std::atomic<bool> bodyPublishedAll{false};

    // What done() was told of the body's end.
    QString failureKind;
    QString failureMessage;
    int failureValue = 0;

    int delivered() const
    {
        int total = 0;
        for (const auto& batch : batches)
            total += static_cast<int>(batch.size());
        return total;
    }
};

bool onUiThread()
{
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

class CountingTask : public PublishingTask<int> {
public:
    CountingTask(std::shared_ptr<Record> into, int values, std::function<void()> atEnd = {})
        : record(std::move(into)), count(values), end(std::move(atEnd))
    {
    }
    ~CountingTask() override { record->destroyed = true; }

protected:
    void doInBackground() override
    {
        record->bodyOnUiThread = onUiThread();
        for (int i = 0; i < count; ++i)
            publish(i);
        record->bodyPublishedAll = true;
        if (end)
            end();
    }

    void process(const std::vector<int>& batch) override
    {
        if (!onUiThread())
            record->processOffUiThread = true;
        record->batches.append(QList<int>(batch.begin(), batch.end()));
    }

    void done() override
    {
        record->doneOnUiThread = onUiThread();
        record->deliveredWhenDone = record->delivered();
        try {
            if (failure())
                std::rethrow_exception(failure());
            record->failureKind = QStringLiteral("none");
        } catch (const std::runtime_error& error) {
            record->failureKind = QStringLiteral("runtime_error");
            record->failureMessage = QString::fromUtf8(error.what());
        } catch (int value) {
            record->failureKind = QStringLiteral("int");
            record->failureValue = value;
        } catch (...) {
            record->failureKind = QStringLiteral("other");
        }
        record->done = true;
    }

private:
    std::shared_ptr<Record> record;
    const int count;
    const std::function<void()> end;
};

QList<int> upTo(int count)
{
    QList<int> values(count);
    std::iota(values.begin(), values.end(), 0);
    return values;
}

QList<int> concatenated(const QList<QList<int>>& batches)
{
    QList<int> values;
    for (const auto& batch : batches)
        values += batch;
    return values;
}

} // namespace

class BackgroundTaskTest : public QObject {
    Q_OBJECT

private slots:
    void deliversEveryValueInOrderBeforeDone_data();
    void deliversEveryValueInOrderBeforeDone();
    void valuesWaitingForTheUiThreadFormOneBatch();
    void doneReceivesTheBodysFailure_data();
    void doneReceivesTheBodysFailure();
};

void BackgroundTaskTest::deliversEveryValueInOrderBeforeDone_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("nothing published") << 0;
    QTest::newRow("one value") << 1;
    QTest::newRow("many values, quickly") << 300000;
}

void BackgroundTaskTest::deliversEveryValueInOrderBeforeDone()
{
    QFETCH(int, count);
    auto record = std::make_shared<Record>();
    (new CountingTask(record, count))->execute();
    QTRY_VERIFY_WITH_TIMEOUT(record->done, 30000);

    for (const auto& batch : record->batches)
        QVERIFY(!batch.isEmpty());
    QCOMPARE(concatenated(record->batches), upTo(count));
    QCOMPARE(record->deliveredWhenDone, count);
    QVERIFY(!record->bodyOnUiThread);
    QVERIFY(!record->processOffUiThread);
    QVERIFY(record->doneOnUiThread);
    QCOMPARE(record->failureKind, QStringLiteral("none"));
    QTRY_VERIFY(record->destroyed);

    // Nothing arrives after done().
    const int batches = static_cast<int>(record->batches.size());
    QTest::qWait(50);
    QCOMPARE(static_cast<int>(record->batches.size()), batches);
}

void BackgroundTaskTest::valuesWaitingForTheUiThreadFormOneBatch()
{
    // The UI thread handles no events until the body has published everything, so each value
    // published after the first joins the one delivery already waiting.
    auto record = std::make_shared<Record>();
    const int count = 5000;
    (new CountingTask(record, count))->execute();
    QDeadlineTimer deadline(30000);
    while (!record->bodyPublishedAll && !deadline.hasExpired())
        QThread::msleep(1);
    QVERIFY(record->bodyPublishedAll);
    QTRY_VERIFY_WITH_TIMEOUT(record->done, 30000);

    QCOMPARE(record->batches.size(), 1);
    QCOMPARE(record->batches.constFirst(), upTo(count));
}

void BackgroundTaskTest::doneReceivesTheBodysFailure_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expectedKind");
    QTest::newRow("std::runtime_error") << 0 << QStringLiteral("runtime_error");
    QTest::newRow("a value of no exception class") << 1 << QStringLiteral("int");
}

void BackgroundTaskTest::doneReceivesTheBodysFailure()
{
    QFETCH(int, kind);
    QFETCH(QString, expectedKind);
    auto record = std::make_shared<Record>();
    (new CountingTask(record, 1000, [kind] {
        if (kind == 0)
            throw std::runtime_error("boom");
        throw 42;
    }))->execute();
    QTRY_VERIFY_WITH_TIMEOUT(record->done, 30000);

    QCOMPARE(record->failureKind, expectedKind);
    if (kind == 0)
        QCOMPARE(record->failureMessage, QStringLiteral("boom"));
    else
        QCOMPARE(record->failureValue, 42);
    // What was published before the failure still arrives, before done().
    QCOMPARE(concatenated(record->batches), upTo(1000));
    QCOMPARE(record->deliveredWhenDone, 1000);
    QTRY_VERIFY(record->destroyed);
}

int main(int argc, char** argv)
{
    return windowTestMain<BackgroundTaskTest>(argc, argv);
}

#include "BackgroundTaskTest.moc"
