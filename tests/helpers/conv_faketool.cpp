// A stand-in for each of the three tools of a conversion, chosen by the name
// it is started under. It copies its input to its output behind a marker, so a
// test can follow one document through the chain, and it fails or dawdles on
// request: an input that contains FAIL-<tool name> makes that tool exit 1
// without output, FAILLATE-<tool name> makes it write its output and then exit 1,
// one that contains SLOW (SLOWER) makes the image converter take a while (long),
// HANG makes it wait silently for ten minutes, BUSY keep the processor busy
// for three seconds without a word, SPIN for ten minutes.
// The e-book converter can act out calibre's troubles: NOCALIBRE (the launcher
// finds no calibre), DISKFULL and TRACEBACK (a Python traceback, exit 1).
// An input that contains LANGUAGE=<tag> gets that language into the image
// converter's info file. Asked to split two-page scans (/split), the image
// converter says it wrote two pages. Asked to reflow (/reflow=), it reads as
// a document of two pages that make one book page, or, for an input that
// contains LOST-PAGE, one page that holds only the first of them. Asked for the book's page pictures
// (/pictures=FOLDER), it leaves one small stand-in file a page of the book
// there, "1.gif" (with /gif) or "1.png", when it succeeds. Every start is logged, one line of tab-separated arguments,
// to the file named by CONV_FAKE_LOG.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

bool splitAsked = false;
bool reflowAsked = false;

std::string baseName(const std::string &path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void logStart(const std::string &tool, const std::vector<std::string> &arguments)
{
    const char *logPath = std::getenv("CONV_FAKE_LOG");
    if (!logPath)
        return;
    std::ofstream log(logPath, std::ios::app);
    log << tool;
    for (const std::string &argument : arguments)
        log << '\t' << argument;
    log << '\n';
}

bool readAll(const std::string &path, std::string &contents)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    contents = buffer.str();
    return true;
}

int convert(const std::string &tool, const std::string &input, const std::string &output, const std::string &marker)
{
    std::string contents;
    if (!readAll(input, contents)) {
        std::cerr << tool << ": cannot read " << input << '\n';
        return 2;
    }
    if (tool == "DjVuConvert.exe" && contents.find("HANG") != std::string::npos)
        std::this_thread::sleep_for(std::chrono::minutes(10));
    if (tool == "DjVuConvert.exe"
        && (contents.find("BUSY") != std::string::npos || contents.find("SPIN") != std::string::npos)) {
        const auto end = std::chrono::steady_clock::now()
            + (contents.find("SPIN") != std::string::npos ? std::chrono::seconds(600) : std::chrono::seconds(3));
        volatile unsigned long spins = 0;
        while (std::chrono::steady_clock::now() < end)
            spins = spins + 1;
    }
    if (tool == "DjVuConvert.exe" && contents.find("SLOWER") != std::string::npos)
        std::this_thread::sleep_for(std::chrono::seconds(60));
    else if (tool == "DjVuConvert.exe" && contents.find("SLOW") != std::string::npos)
        std::this_thread::sleep_for(std::chrono::seconds(3));
    if (tool == "ebook-convert.exe" && contents.find("NOCALIBRE") != std::string::npos) {
        std::cerr << "ebook-convert.exe: cannot start ebook-convert: No such file or directory\n";
        return 1;
    }
    if (tool == "ebook-convert.exe"
        && (contents.find("DISKFULL") != std::string::npos || contents.find("TRACEBACK") != std::string::npos)) {
        std::cerr << "Traceback (most recent call last):\n"
                     "  File \"/usr/bin/ebook-convert\", line 20, in <module>\n"
                     "    sys.exit(main())\n";
        std::cerr << (contents.find("DISKFULL") != std::string::npos ? "OSError: [Errno 28] No space left on device\n"
                                                                     : "ValueError: the input is odd\n");
        return 1;
    }
    if (contents.find("FAIL-" + tool) != std::string::npos) {
        std::cerr << tool << ": failing on request\n";
        return 1;
    }
    std::ofstream out(output, std::ios::binary);
    out << marker << '\n' << contents;
    if (!out)
        return 3;
    if (contents.find("FAILLATE-" + tool) != std::string::npos) {
        std::cerr << tool << ": failing late on request\n";
        return 1;
    }
    // The image converter announces each page as the real one does.
    if (tool == "DjVuConvert.exe" && reflowAsked) {
        std::cout << "page 1 of 2\npage 2 of 2\n"
                  << (contents.find("LOST-PAGE") != std::string::npos ? "book page 1: source page 1\n"
                                                                      : "book page 1: source pages 1-2\n")
                  << "pages written: 1" << std::endl;
        return 0;
    }
    if (tool == "DjVuConvert.exe")
        std::cout << "page 1 of 1" << std::endl;
    if (tool == "DjVuConvert.exe" && splitAsked)
        std::cout << "pages written: 2" << std::endl;
    return 0;
}

// Stand-ins for the pictures the image converter makes for the book, one a
// page of it.
void writePictures(const std::string &folder, const std::vector<std::string> &arguments)
{
    bool gif = false;
    for (const std::string &argument : arguments)
        gif = gif || argument == "/gif";
    std::filesystem::create_directories(folder);
    for (int page = 1; page <= (splitAsked ? 2 : 1); ++page)
        std::ofstream(folder + '/' + std::to_string(page) + (gif ? ".gif" : ".png"), std::ios::binary)
            << "PICTURE " << page << '\n';
}

} // namespace

int main(int argc, char *argv[])
{
    const std::string tool = baseName(argv[0]);
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    logStart(tool, arguments);
    for (const std::string &argument : arguments)
        splitAsked = splitAsked || argument == "/split";
    for (const std::string &argument : arguments)
        reflowAsked = reflowAsked || argument.rfind("/reflow=", 0) == 0;

    const std::string convertPrefix = "/convert=";
    if (tool == "DjVuConvert.exe" && arguments.size() >= 3 && arguments[1] == "/silent"
        && arguments[2].rfind(convertPrefix, 0) == 0) {
        // The info and cover files come out empty but for the title given
        // and a language asked for: the fake knows no outline.
        std::string contents;
        readAll(arguments[0], contents);
        const std::size_t language = contents.find("LANGUAGE=");
        std::string title;
        for (const std::string &argument : arguments) {
            if (argument.rfind("/title=", 0) == 0)
                title = argument.substr(7);
        }
        for (std::size_t i = 3; i < arguments.size(); ++i) {
            for (const std::string prefix : { "/info=", "/cover=" }) {
                if (arguments[i].rfind(prefix, 0) != 0)
                    continue;
                std::ofstream file(arguments[i].substr(prefix.size()));
                if (prefix == "/info=" && !title.empty())
                    file << "title\t" << title << '\n';
                if (prefix == "/info=" && language != std::string::npos)
                    file << "language\t"
                         << contents.substr(language + 9, contents.find_first_of(" \n", language) - language - 9)
                         << '\n';
            }
        }
        const int code = convert(tool, arguments[0], arguments[2].substr(convertPrefix.size()), "TIFF");
        for (const std::string &argument : arguments) {
            if (code == 0 && argument.rfind("/pictures=", 0) == 0)
                writePictures(argument.substr(10), arguments);
        }
        return code;
    }
    // The formats the image converter writes as books of its own.
    for (const auto &[prefix, format] :
        { std::pair<std::string, std::string> { "/epub=", "EPUB" }, { "/azw3=", "AZW3" } }) {
        if (tool == "DjVuConvert.exe" && arguments.size() >= 3 && arguments[1] == "/silent"
            && arguments[2].rfind(prefix, 0) == 0)
            return convert(tool, arguments[0], arguments[2].substr(prefix.size()), format);
    }
    if (tool == "tiff2pdf.exe" && arguments.size() == 4 && arguments[0] == "-z" && arguments[2] == "-o")
        return convert(tool, arguments[1], arguments[3], "PDF");
    if (tool == "ebook-convert.exe" && arguments.size() >= 2)
        return convert(tool, arguments[0], arguments[1], "MOBI");
    std::cerr << tool << ": unexpected command line\n";
    return 64;
}
