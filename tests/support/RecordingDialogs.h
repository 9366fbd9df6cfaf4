// Message boxes and file dialogs for tests: every box is remembered and answered from the script
// of answers (OK when it runs out), every file dialog from the script of files and every folder
// browser from the script of folders (cancelled when it runs out); onShow runs while the "box" is
// open. Install it with TMessageDialogs::setCurrent.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CommonUtils/MessageDialogs.h"

namespace kelvara::test {

struct Shown {
    std::string caption, text;
    TMsgDlgType type;
    unsigned buttons = 0;
    int helpContext = 0;
};

class RecordingDialogs : public TMessageDialogs {
public:
    int Show(const std::string& caption, const std::string& text, TMsgDlgType type, unsigned buttons,
             int helpContext) override
    {
        shown.push_back({caption, text, type, buttons, helpContext});
        if (onShow)
            onShow();
        if (answers.empty())
            return mrOk;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::optional<std::string> FileDialog(const TFileDialogRequest& request) override
    {
        fileDialogs.push_back(request);
        return Next(files);
    }
    std::optional<std::string> BrowseForFolder(const std::string& caption, const std::string& startFolder) override
    {
        folderBrowsers.push_back({caption, startFolder});
        return Next(folders);
    }

    std::vector<Shown> shown;
    std::function<void()> onShow;
    std::deque<int> answers;                        // mrYes, mrNo, mrCancel ...
    std::deque<std::optional<std::string>> files;   // nullopt: the dialog is cancelled
    std::vector<TFileDialogRequest> fileDialogs;
    std::deque<std::optional<std::string>> folders;  // nullopt: the browser is cancelled
    struct FolderBrowser {
        std::string caption, startFolder;
    };
    std::vector<FolderBrowser> folderBrowsers;

private:
    static std::optional<std::string> Next(std::deque<std::optional<std::string>>& script)
    {
        if (script.empty())
            return std::nullopt;
        std::optional<std::string> next = script.front();
        script.pop_front();
        return next;
    }
};

// A recorder installed as the seam for the object's lifetime.
class InstalledRecordingDialogs : public RecordingDialogs {
public:
    InstalledRecordingDialogs() { TMessageDialogs::setCurrent(this); }
    ~InstalledRecordingDialogs() override { TMessageDialogs::setCurrent(nullptr); }
};

}  // namespace kelvara::test
