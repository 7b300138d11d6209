#pragma once

#include "ConversionNotifier.h"

#include <QString>

#include <cstdint>

// What the command line shows of a batch. Called from the conversion threads: implementations
// serialise the calls themselves.
class IBatchObserver : public IConversionNotifier {
public:
    virtual void documentStarted(int index, const QString& path) = 0;
    virtual void pageDone(int index, std::int32_t page, std::int32_t count) = 0;
    virtual void documentDone(int index, bool converted) = 0;
};
