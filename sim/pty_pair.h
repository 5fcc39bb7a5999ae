// A pseudo-terminal pair: the controller end for whoever plays the unit, and the terminal end
// (a /dev/pts path) that the tool opens as its serial port.
#pragma once

#include <string>

class PtyPair {
public:
    PtyPair() = default;
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;
    ~PtyPair();

    // Creates the pair with the terminal end raw from the start, so nothing is echoed or
    // translated before the tool's own set-up, and keeps a descriptor of the terminal end open:
    // the controller then sees no hang-up each time the tool closes its port.
    // The controller end is non-blocking. False when the system has no pseudo-terminal to give.
    bool Open();

    int Controller() const { return m_controller; }
    int Terminal() const { return m_terminal; }
    const std::string& TerminalPath() const { return m_path; }

    // Closing both ends hangs the line up for the tool, as a pulled-out adapter does.
    void Close();

private:
    int m_controller = -1;
    int m_terminal = -1;
    std::string m_path;
};
