#include "page/pagefit.h"

#include <charconv>
#include <cstdlib>
#include <string>

namespace {

// A plain decimal number with no sign, within 1 to 65535: a screen size, or a
// typing error that is better refused than guessed at.
bool parseSide(std::string_view text, int *value)
{
    if (text.empty() || text.size() > 5)
        return false;
    int parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (error != std::errc() || end != text.data() + text.size() || parsed < 1 || parsed > 65535)
        return false;
    *value = parsed;
    return true;
}

} // namespace

bool parseScreenSize(std::string_view text, int *width, int *height)
{
    const size_t x = text.find('x');
    if (x == std::string_view::npos)
        return false;
    int parsedWidth = 0;
    int parsedHeight = 0;
    // from_chars takes a leading minus sign; the digits test keeps it out.
    for (const char c : text) {
        if (c != 'x' && (c < '0' || c > '9'))
            return false;
    }
    if (!parseSide(text.substr(0, x), &parsedWidth) || !parseSide(text.substr(x + 1), &parsedHeight))
        return false;
    *width = parsedWidth;
    *height = parsedHeight;
    return true;
}

bool parseTypeScale(std::string_view text, double *scale)
{
    // Digits and at most one point: no signs, exponents, spaces or names.
    if (text.empty() || text.size() > 8 || text.front() == '.' || text.back() == '.'
        || text.find_first_not_of("0123456789.") != std::string_view::npos || text.find('.') != text.rfind('.'))
        return false;
    const double parsed = std::strtod(std::string(text).c_str(), nullptr);
    if (parsed < 1.0 || parsed > 4.0)
        return false;
    *scale = parsed;
    return true;
}
