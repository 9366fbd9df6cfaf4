// The tips of the tip-of-the-day strip: the lines of "TIPS.TXT" in the program folder, and the
// arithmetic of the caller's stored tip number (the number of the next tip to show), which comes
// from the user's settings and so may be anything.
#pragma once

#include <string>
#include <vector>

namespace kelvara {

class TTips {
public:
    // Loads "TIPS.TXT" (found ignoring case) from programFolder, which ends with a delimiter.
    // Empty and blank lines are dropped. A missing or unreadable file gives its error text as the
    // only tip.
    explicit TTips(const std::string& programFolder);

    const std::vector<std::string>& Lines() const { return lines_; }
    // No tip at all (an empty or blank file): there is nothing to show.
    bool Empty() const { return lines_.empty(); }
    // Previous and next only make sense with more than one tip.
    bool ArrowsEnabled() const { return lines_.size() > 1; }

    // The tip numbered by the absolute value of currentTip modulo the count, without its first
    // character (the tips begin with a tab); currentTip then numbers the tip after it.
    // Precondition: !Empty().
    std::string ShowTip(int& currentTip) const;
    // The tip after, or before, the one shown last (currentTip numbers the one after it).
    std::string GetTip(bool next, int& currentTip) const;

private:
    std::vector<std::string> lines_;
};

}  // namespace kelvara
