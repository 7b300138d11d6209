#include "WordCallSequence.h"
#include <OfficeServer.h>
#include <QElapsedTimer>
#include <cstdio>
int main(int argc, char** argv) {
    office::registerOfficeServer();
    for (int i = 1; i < argc; ++i) {
        QElapsedTimer t;
        t.start();
        auto c = convertThroughWord(QString::fromLocal8Bit(argv[i]));
        std::printf("%s: opened=%d orient=%d count=%d pages=%lld hr=%x %s closed=%d %lld ms\n",
                    argv[i], c.opened, c.orientation, c.count, (long long)c.pages.size(),
                    (unsigned)c.failure, qPrintable(c.failureText), c.closedAndQuit,
                    (long long)t.elapsed());
    }
    office::endThreadOfficeServer();
}
