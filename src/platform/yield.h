#pragma once

// Lets the window repaint and run its other handlers in the middle of long
// work. Every wait of the program goes through here or an event-loop wait.
void yieldToEventLoop();
