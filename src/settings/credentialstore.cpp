/*
 * Reads, writes and deletes passwords in the desktop's credential store through QtKeychain,
 * turning its asynchronous jobs into blocking calls. Each operation prepares a job and hands it to
 * runJob, which waits in a local event loop up to a shared time limit. Only the outcome Done
 * leaves the job with the caller, who reads the result and deletes it. After the other two
 * outcomes the job pointer must not be touched.
 */
#include "credentialstore.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QTimer>
#include <qt5keychain/keychain.h>

namespace {

// In milliseconds, so 15 seconds; a change affects jobs started later, not one already waiting.
int g_timeoutMs = 15000;

enum class JobOutcome { Done, TimedOut, NoApplication };

// Runs a prepared job to completion in a local event loop. On a time-out the
// job is left to finish and delete itself later.
JobOutcome runJob(QKeychain::Job *job)
{
    if (!QCoreApplication::instance()) {
        delete job;
        return JobOutcome::NoApplication;
    }
    // The callers read the error and text after the finished signal, so the job must not delete
    // itself at that point.
    job->setAutoDelete(false);
    // Without a usable keyring the job ends in an error instead of storing the password in plain
    // text.
    job->setInsecureFallback(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&]() {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(g_timeoutMs, &loop, &QEventLoop::quit);
    job->start();
    // If the job finished inside start, its quit came before the loop ran and had no effect, so
    // exec would wait for the timer. User input is held back meanwhile, but other events are still
    // handled.
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!finished) {
        // The slot refers to local variables of this call, so a late finish must not reach it.
        QObject::disconnect(job, nullptr, &loop, nullptr);
        job->setAutoDelete(true);
        return JobOutcome::TimedOut;
    }
    return JobOutcome::Done;
}

} // namespace

QString credentialStore::serviceName()
{
    return QStringLiteral("vellumcraftdesktop");
}

int credentialStore::timeoutMs()
{
    return g_timeoutMs;
}

void credentialStore::setTimeoutMs(int ms)
{
    g_timeoutMs = ms;
}

// The value is written only on Ok and may be null. NotFound means the store answered without such
// an entry, while Failed says nothing about whether one exists.
credentialStore::Result credentialStore::read(const QString &key, QString *value)
{
    auto *job = new QKeychain::ReadPasswordJob(serviceName());
    job->setKey(key);
    const JobOutcome outcome = runJob(job);
    if (outcome == JobOutcome::NoApplication) {
        qDebug() << Q_FUNC_INFO << "no application object yet, cannot read" << key;
        return Failed;
    }
    if (outcome == JobOutcome::TimedOut) {
        qDebug() << Q_FUNC_INFO << "credential store did not answer for" << key;
        return Failed;
    }
    Result result = Failed;
    if (job->error() == QKeychain::NoError) {
        if (value)
            *value = job->textData();
        result = Ok;
    } else if (job->error() == QKeychain::EntryNotFound) {
        result = NotFound;
    } else {
        qDebug() << Q_FUNC_INFO << "credential store unavailable for" << key << ":"
                 << job->errorString();
    }
    delete job;
    return result;
}

bool credentialStore::write(const QString &key, const QString &value)
{
    auto *job = new QKeychain::WritePasswordJob(serviceName());
    job->setKey(key);
    job->setTextData(value);
    const JobOutcome outcome = runJob(job);
    // After a time-out the job keeps running, so the entry may still be written although this
    // returns false.
    if (outcome != JobOutcome::Done) {
        qDebug() << Q_FUNC_INFO << "could not store" << key
                 << (outcome == JobOutcome::TimedOut ? "(no answer)" : "(no application object)");
        return false;
    }
    const bool ok = job->error() == QKeychain::NoError;
    if (!ok)
        qDebug() << Q_FUNC_INFO << "could not store" << key << ":" << job->errorString();
    delete job;
    return ok;
}

bool credentialStore::remove(const QString &key)
{
    auto *job = new QKeychain::DeletePasswordJob(serviceName());
    job->setKey(key);
    const JobOutcome outcome = runJob(job);
    if (outcome != JobOutcome::Done) {
        qDebug() << Q_FUNC_INFO << "could not remove" << key;
        return false;
    }
    // A missing entry counts as removed, so repeating the call succeeds.
    const bool ok = job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound;
    if (!ok)
        qDebug() << Q_FUNC_INFO << "could not remove" << key << ":" << job->errorString();
    delete job;
    return ok;
}
