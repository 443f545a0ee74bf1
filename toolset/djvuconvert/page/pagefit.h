#pragma once

// How the pages are sized for the reader's device, from the command line:
// /fit=WIDTHxHEIGHT names the screen every page must fit on, /trim crops each
// page to its content first, /split cuts a two-page scan into its pages
// before that (spreadsplit.h), /reflow= lays the words out again on pages of
// the screen. None given: pages keep today's sizes.
struct PageFit {
    int screenWidth = 0; // 0 when no screen was given
    int screenHeight = 0;
    bool trim = false;
    bool splitSpreads = false;
    // /reflow=X: the pages' words are laid out again on pages of the screen
    // with an x-height X times that of the page fitted to it (reflowflow.h);
    // 0 keeps the pages as they are.
    double typeScale = 0;

    bool hasScreen() const { return screenWidth > 0 && screenHeight > 0; }
    bool reflows() const { return typeScale > 0; }
};
