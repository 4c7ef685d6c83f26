// Replies of a hostile printer to the remote control: each line of the input
// is one JSON reply object, handed to the controller as its command sender
// hands it over, with the method taken from the object's "method" member.

#include "crpccontroller.h"
#include "fuzzcommon.h"
#include "qtjson.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CRpcController controller(QStringLiteral("user"), QStringLiteral("secret"));
    int lists = 0;
    QObject::connect(&controller, &CRpcController::ResponseGetFilesList, [&] { ++lists; });
    QObject::connect(&controller, &CRpcController::ResponseGetDirList, [&] { ++lists; });
    controller.requestGetFilesList(0, QStringLiteral("/"));
    const QList<QByteArray> lines
        = QByteArray(reinterpret_cast<const char *>(data), int(size)).split('\n');
    for (const QByteArray &line : lines) {
        bool ok = false;
        const QVariantMap reply = QtJson::parse(QString::fromUtf8(line), ok).toMap();
        if (!ok)
            continue;
        const QString method = reply.value(QStringLiteral("method")).toString();
        if (reply.contains(QStringLiteral("error")))
            QMetaObject::invokeMethod(&controller, "responseErrorCommand", Qt::DirectConnection,
                                      Q_ARG(QString, method),
                                      Q_ARG(QString, reply.value("error").toString()));
        else
            QMetaObject::invokeMethod(&controller, "responseCommand", Qt::DirectConnection,
                                      Q_ARG(QString, method),
                                      Q_ARG(QVariant, reply.value(QStringLiteral("result"))));
        // Follow-up listing steps are queued 1 ms later.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }
    return 0;
}
