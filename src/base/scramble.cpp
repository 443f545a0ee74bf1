/*
 * Scrambles bytes by adding a repeating key to them byte by byte, and unscrambles by subtracting
 * it, wrapping by 255.
 */
#include "base/scramble.h"

#include "platform/yield.h"

namespace {
// Walks text and key together; the key repeats.
template <typename Combine> QByteArray combineWithKey(const QByteArray &text, const QByteArray &key, Combine combine)
{
    QByteArray result(text.size(), Qt::Uninitialized);
    qsizetype keyPosition = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int c = static_cast<unsigned char>(text.at(i));
        // With an empty key, every byte is combined with 0.
        const int k = key.isEmpty() ? 0 : static_cast<unsigned char>(key.at(keyPosition));
        keyPosition = key.isEmpty() ? 0 : (keyPosition + 1) % key.size();
        result[i] = static_cast<char>(combine(c, k));
        // Yields once per byte so the event loop keeps running during a long text.
        yieldToEventLoop();
    }
    return result;
}
} // namespace

QByteArray ScrambleText(const QByteArray &text, const QByteArray &key)
{
    return combineWithKey(text, key, [](int c, int k) {
        const int r = c + k;
        // Example: 200 + 100 = 300, which is past 255, so it becomes 45. Unscrambling gives 45 -
        // 100 = -55, and -55 + 255 = 200 again.
        return r >= 256 ? r - 255 : r;
    });
}

QByteArray UnscrambleText(const QByteArray &text, const QByteArray &key)
{
    return combineWithKey(text, key, [](int c, int k) {
        const int r = c - k;
        // Results of 0 or less are raised by 255, undoing the wrap above for text bytes between 1
        // and 255.
        return r <= 0 ? r + 255 : r;
    });
}
