#pragma once

#include <QElapsedTimer>

#include <chrono>

// Lets the window repaint and run its other handlers in the middle of long
// work. Every wait of the program goes through here or an event-loop wait.
void yieldToEventLoop();

// Closing the main window ends the program: work that yields (a folder scan)
// asks isClosing() after its yields and stops instead of running on behind a
// window that is gone.
void announceClosing();
bool isClosing();

// For work that yields far more often than the window can notice (the folder
// scan yields several times for every folder, thousands of times a second):
// the first call yields, later calls only once the interval has passed since
// the last real yield, so the window stays as lively while asking the event
// loop for nothing costs a clock read instead of a poll of every event source.
class PacedYield {
public:
    explicit PacedYield(std::chrono::milliseconds interval = std::chrono::milliseconds(10));
    void operator()();

private:
    std::chrono::milliseconds m_interval;
    QElapsedTimer m_sinceYield;
};
