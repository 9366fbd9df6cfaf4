// The shared structures of the SharePoint lists unit, made when the unit initialises and freed when
// it finalises. Nothing in the program uses them yet.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace kelvara {

class TObject;

struct TSharePointState {
    static constexpr char NameValueSeparator = '|';

    std::unique_ptr<std::mutex> Lock;
    std::unique_ptr<std::vector<TObject*>> Objects;  // does not own its objects
    std::unique_ptr<std::set<std::string>> SortedNames;  // "name|value" texts, duplicates ignored
    std::unique_ptr<std::map<std::string, bool>> Flags;
    std::unique_ptr<std::vector<std::string>> Names;
};

// Null outside the unit's lifetime.
TSharePointState* SharePointState();

void InitializeSharePointUnit();
void FinalizeSharePointUnit();

}  // namespace kelvara
