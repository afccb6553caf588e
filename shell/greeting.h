#pragma once
// The greeting that wishes the user a good morning, day, evening or night
// when the frame opens, and closes by itself.

#include <string>

// The greeting's title for an hour of the day (0-23). Each band leaves out
// its boundary hours, which get the welcome.
std::string GreetingTitle(int hour);

// Runs the greeting window of this build on the calling thread; the frame
// starts it on a thread of its own when it opens.
void StartGreeting();

// The product greeting.
void Info();
