#pragma once

#include <cstddef>

constexpr int kMaxShrink = 4;

// Shrinks an 8-bit grey picture by area averaging: every target pixel is the
// mean of the source area it covers. Meant for bitonal pages rendered at full
// size, where DjVuLibre's own scaler is the slowest step of a conversion.
// The target must be between a quarter of the source's size and its full size
// in both directions (kMaxShrink), so that every target pixel covers at most
// five source pixels across and down.
void shrinkGrey(const unsigned char *source, int sourceWidth, int sourceHeight, size_t sourceRowBytes,
    unsigned char *target, int targetWidth, int targetHeight, size_t targetRowBytes);
