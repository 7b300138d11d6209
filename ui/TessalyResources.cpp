#include "ui/TessalyResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE names a function of the global namespace, so this must stay outside any.
static void initTessalyQrc() {
    Q_INIT_RESOURCE(tessaly);
}

void registerTessalyResources() {
    static const bool registered = (initTessalyQrc(), true);
    (void)registered;
}
