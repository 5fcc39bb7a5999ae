// Descriptors 0, 1 and 2 belong to standard input, output and error. A program started with one
// of them closed would hand that number to the next thing it opens, a serial port say, and then
// print onto the serial line. Every velmor program calls this first thing in main.
#pragma once

// Opens /dev/null on each of descriptors 0 to 2 that is closed. False when one cannot be opened;
// the program should then end before it opens anything else.
bool OpenStandardDescriptors();
