// Keeps one processor core busy until it is ended, or at most for the number
// of seconds given (default 600), so that a test that dies cannot leave it
// spinning.
#include <chrono>
#include <cstdlib>

int main(int argc, char **argv)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(argc > 1 ? std::atoi(argv[1]) : 600);
    volatile unsigned long spins = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        for (int i = 0; i < 1000000; ++i)
            spins = spins + 1;
    }
    return 0;
}
