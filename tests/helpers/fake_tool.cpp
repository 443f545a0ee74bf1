// A stand-in for a tool: does what its options say, in order, then exits.
//   --wait-for FILE   waits until FILE exists (the test decides when it ends)
//   --args-to FILE    writes every argument after it into FILE, each ended by
//                     a NUL byte, and stops reading options
//   --exit CODE       the exit code (default 0)
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

bool exists(const std::string &path)
{
    return std::ifstream(path).good();
}

void waitFor(const std::string &path)
{
    while (!exists(path))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void writeArguments(const std::string &path, int first, int argc, char **argv)
{
    std::ofstream out(path, std::ios::binary);
    for (int i = first; i < argc; ++i)
        out << argv[i] << '\0';
}

} // namespace

int main(int argc, char **argv)
{
    int exitCode = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const std::string value = argv[i + 1];
        if (option == "--wait-for") {
            waitFor(value);
        } else if (option == "--args-to") {
            writeArguments(value, i + 2, argc, argv);
            break;
        } else if (option == "--exit") {
            exitCode = std::atoi(value.c_str());
        } else {
            return 99;
        }
    }
    return exitCode;
}
