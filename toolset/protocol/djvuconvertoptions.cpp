#include "protocol/djvuconvertoptions.h"

#include <charconv>
#include <string_view>
#include <variant>

namespace {

using Options = DjVuConvertOptions;

// One option: a name ending in "=" takes the rest of its argument as its
// value, any other name stands alone.
struct Option {
    std::string_view name;
    std::variant<std::string Options::*, bool Options::*, Options::Screen Options::*, double Options::*> member;
    bool refusesEmpty = false; // a path that cannot be empty
};

// The order the run writes them in.
constexpr Option Table[] = {
    { "/convert=", &Options::tiff },
    { "/epub=", &Options::epub },
    { "/azw3=", &Options::azw3 },
    { "/info=", &Options::info, true },
    { "/cover=", &Options::cover, true },
    { "/pictures=", &Options::pictures, true },
    { "/title=", &Options::title },
    { "/gif", &Options::gif },
    { "/fit=", &Options::fit },
    { "/reflow=", &Options::reflow },
    { "/trim", &Options::trim },
    { "/verbose", &Options::verbose },
    { "/split", &Options::split },
    { "/ocr", &Options::ocr },
    { "/ocr=", &Options::ocrLanguages, true },
};

// A plain decimal number with no sign, within 1 to 65535: a screen size, or a
// typing error that is better refused than guessed at.
std::optional<int> screenSide(std::string_view text)
{
    if (text.empty() || text.size() > 5)
        return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > 65535)
        return std::nullopt;
    return value;
}

// Two whole numbers from 1 to 65535 with a lower-case "x" between them and
// nothing else (no signs, spaces or units).
std::optional<Options::Screen> screenSize(std::string_view text)
{
    const size_t x = text.find('x');
    if (x == std::string_view::npos)
        return std::nullopt;
    // from_chars takes a leading minus sign; the digits test keeps it out.
    for (const char c : text) {
        if (c != 'x' && (c < '0' || c > '9'))
            return std::nullopt;
    }
    const std::optional<int> width = screenSide(text.substr(0, x));
    const std::optional<int> height = screenSide(text.substr(x + 1));
    if (!width || !height)
        return std::nullopt;
    return Options::Screen { *width, *height };
}

// A decimal number from 1 to 4 with at most one point ("1.6") and nothing
// else: no signs, exponents, spaces or names, and "." whatever the locale.
std::optional<double> typeScale(std::string_view text)
{
    if (text.empty() || text.size() > 24 || text.front() == '.' || text.back() == '.'
        || text.find_first_not_of("0123456789.") != std::string_view::npos || text.find('.') != text.rfind('.'))
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < SmallestReflow || value > LargestReflow)
        return std::nullopt;
    return value;
}

// The shortest text that reads back as the same number.
std::string decimal(double value)
{
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? std::string(text, end) : std::string();
}

// The argument for one row, or nothing when the option is not set.
std::optional<std::string> argumentOf(const Option &option, const Options &options)
{
    const std::string name(option.name);
    if (const auto *text = std::get_if<std::string Options::*>(&option.member)) {
        const std::string &value = options.**text;
        return value.empty() ? std::nullopt : std::optional(name + value);
    }
    if (const auto *flag = std::get_if<bool Options::*>(&option.member))
        return options.**flag ? std::optional(name) : std::nullopt;
    if (const auto *number = std::get_if<double Options::*>(&option.member)) {
        const double value = options.**number;
        return value > 0 ? std::optional(name + decimal(value)) : std::nullopt;
    }
    const Options::Screen &screen = options.*std::get<Options::Screen Options::*>(option.member);
    if (screen.width <= 0 || screen.height <= 0)
        return std::nullopt;
    return name + std::to_string(screen.width) + 'x' + std::to_string(screen.height);
}

// Takes one argument into options when it is this row's; false when it is
// not, or when its value is refused (then *refused is set).
bool take(const Option &option, std::string_view argument, Options &options, bool *refused)
{
    if (const auto *flag = std::get_if<bool Options::*>(&option.member)) {
        if (argument != option.name)
            return false;
        options.**flag = true;
        return true;
    }
    if (!argument.starts_with(option.name))
        return false;
    const std::string_view value = argument.substr(option.name.size());
    if (const auto *text = std::get_if<std::string Options::*>(&option.member)) {
        *refused = option.refusesEmpty && value.empty();
        options.**text = std::string(value);
        return true;
    }
    if (const auto *number = std::get_if<double Options::*>(&option.member)) {
        const std::optional<double> scale = typeScale(value);
        *refused = !scale;
        if (scale)
            options.**number = *scale;
        return true;
    }
    const std::optional<Options::Screen> screen = screenSize(value);
    *refused = !screen;
    if (screen)
        options.*std::get<Options::Screen Options::*>(option.member) = *screen;
    return true;
}

} // namespace

std::vector<std::string> djvuConvertArguments(const DjVuConvertOptions &options)
{
    std::vector<std::string> arguments { options.source, "/silent" };
    for (const Option &option : Table) {
        if (std::optional<std::string> argument = argumentOf(option, options))
            arguments.push_back(std::move(*argument));
    }
    return arguments;
}

std::optional<DjVuConvertOptions> parseDjVuConvertArguments(const std::vector<std::string> &arguments)
{
    if (arguments.size() < 2)
        return std::nullopt;
    DjVuConvertOptions options;
    options.source = arguments.front();
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        bool refused = false;
        bool known = argument == "/silent";
        for (const Option &option : Table)
            known = known || take(option, argument, options, &refused);
        if (!known || refused)
            return std::nullopt;
    }
    if (options.gif && options.pictures.empty())
        return std::nullopt;
    if (!options.pictures.empty() && options.tiff.empty())
        return std::nullopt;
    // Reflowed pages take the screen's size: without one there is none.
    if (options.reflows() && (options.fit.width <= 0 || options.fit.height <= 0))
        return std::nullopt;
    const int books = int(!options.tiff.empty()) + int(!options.epub.empty()) + int(!options.azw3.empty());
    if (options.source.empty() || books != 1)
        return std::nullopt;
    return options;
}
