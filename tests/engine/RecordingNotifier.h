#pragma once

#include "ConversionNotifier.h"

#include <QStringList>

class RecordingNotifier : public IConversionNotifier {
public:
    void showMessage(const QString& text) override { messages << text; }
    QStringList messages;
};
