#include "vcresources.h"

#include <QtGlobal>

#include <mutex>

void vcInitResources()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Q_INIT_RESOURCE(vellumcraft);
        Q_INIT_RESOURCE(vctranslations); // the catalogues under ":/lang/", built from the .ts files
    });
}
