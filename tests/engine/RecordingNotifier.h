/*
 * Keeps reported messages and their causes in two lists filled together, so equal indexes belong
 * to the same call.
 */
#pragma once

#include "engine/batch/ConversionNotifier.h"

#include <QList>
#include <QStringList>

class RecordingNotifier : public IConversionNotifier {
public:
    void showMessage(const QString& text, const FailureReason& cause = {}) override {
        messages << text;
        causes << cause;
    }
    QStringList messages;
    QList<FailureReason> causes;
};
