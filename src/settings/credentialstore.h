#ifndef CREDENTIALSTORE_H
#define CREDENTIALSTORE_H

#include <QString>

// Synchronous access to the desktop's credential store (Secret Service via
// QtKeychain) for the application's few secrets. Needs a running
// QCoreApplication; never falls back to a plain-text store. Values are never
// logged, only the key and the store's error text.
class credentialStore
{
public:
    enum Result { Ok, NotFound, Failed };

    static Result read(const QString &key, QString *value);
    static bool write(const QString &key, const QString &value);
    // Removing an entry that does not exist counts as success.
    static bool remove(const QString &key);

    static QString serviceName();
    // Upper bound for one store operation; a locked or hung store must not
    // freeze the application forever.
    static int timeoutMs();
    static void setTimeoutMs(int ms);
};

#endif // CREDENTIALSTORE_H
