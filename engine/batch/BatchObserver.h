#pragma once

#include "engine/batch/ConversionNotifier.h"
#include "engine/batch/DocumentOutcome.h"

#include <cstdint>

// What a batch tells about itself while it runs. Called from the batch's threads: an
// implementation serialises what it shares. documentDone comes once for every document that
// was begun, after its last picture was written; documents a stopped batch never began get none.
class IBatchObserver : public IConversionNotifier {
public:
    virtual void documentStarted(int index) { (void)index; }
    virtual void pageWritten(int index, std::int32_t page, std::int32_t count) {
        (void)index;
        (void)page;
        (void)count;
    }
    virtual void documentDone(int index, const DocumentOutcome& outcome) = 0;
};
