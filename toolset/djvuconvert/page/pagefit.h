#pragma once

// How the pages are sized for the reader's device, from the command line:
// /fit=WIDTHxHEIGHT names the screen every page must fit on, /trim crops each
// page to its content first, /split cuts a two-page scan into its pages
// before that (spreadsplit.h). None given: pages keep today's sizes.
struct PageFit {
    int screenWidth = 0; // 0 when no screen was given
    int screenHeight = 0;
    bool trim = false;
    bool splitSpreads = false;

    bool hasScreen() const { return screenWidth > 0 && screenHeight > 0; }
};
