#pragma once

#include <QString>
#include <QStringList>

// The colours a picture keeps: full colour, 256 greys, or black and white.
enum class PictureColour { Full, Gray, Mono };

// How pictures are encoded beyond their format and JPEG/WebP quality.
struct EncoderChoices {
    bool lossless = false; // WebP: lossless instead of lossy at the quality
    PictureColour colour = PictureColour::Full;
    bool operator==(const EncoderChoices&) const = default;
};

// What a completion record keeps of them: "lossless", "gray", "mono lossless", empty for none.
inline QString encodingText(const EncoderChoices& choices) {
    QStringList words;
    if (choices.colour == PictureColour::Gray)
        words << QStringLiteral("gray");
    else if (choices.colour == PictureColour::Mono)
        words << QStringLiteral("mono");
    if (choices.lossless)
        words << QStringLiteral("lossless");
    return words.join(QLatin1Char(' '));
}
