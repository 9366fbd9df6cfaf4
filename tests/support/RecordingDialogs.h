// Message boxes for tests: every box is answered with OK and remembered; onShow runs while the
// "box" is open. Install it with TMessageDialogs::setCurrent.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "CommonUtils/MessageDialogs.h"

namespace kelvara::test {

struct Shown {
    std::string caption, text;
    TMsgDlgType type;
};

class RecordingDialogs final : public TMessageDialogs {
public:
    int Show(const std::string& caption, const std::string& text, TMsgDlgType type, unsigned) override
    {
        shown.push_back({caption, text, type});
        if (onShow)
            onShow();
        return mrOk;
    }
    std::vector<Shown> shown;
    std::function<void()> onShow;
};

}  // namespace kelvara::test
