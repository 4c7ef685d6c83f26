#include "vcresources.h"

#include <QtGlobal>

#include <mutex>

void vcInitResources()
{
    static std::once_flag once;
    std::call_once(once, [] { Q_INIT_RESOURCE(vellumcraft); });
}
