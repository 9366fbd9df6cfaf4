// A list of texts, each with an optional attached object that the list owns.
#pragma once

#include "CommonUtils/persistence/ClassInfo.h"

#include <memory>
#include <string>
#include <vector>

namespace kelvara {

class TStringList : public TObject {
    KELVARA_CLASS(TStringList, TObject)

public:
    TStringList() = default;

    int Count() const { return static_cast<int>(items_.size()); }
    const std::string& Strings(int index) const { return items_.at(static_cast<std::size_t>(index)).text; }
    void SetString(int index, std::string text) { items_.at(static_cast<std::size_t>(index)).text = std::move(text); }
    TObject* Objects(int index) const { return items_.at(static_cast<std::size_t>(index)).object.get(); }
    void SetObject(int index, std::unique_ptr<TObject> object)
    {
        items_.at(static_cast<std::size_t>(index)).object = std::move(object);
    }

    int Add(std::string text, std::unique_ptr<TObject> object = nullptr)
    {
        items_.push_back({std::move(text), std::move(object)});
        return Count() - 1;
    }
    // Removes the entry at index with its object.
    void Delete(int index)
    {
        (void)items_.at(static_cast<std::size_t>(index));  // an index out of range raises, as elsewhere
        items_.erase(items_.begin() + index);
    }
    void Clear() { items_.clear(); }

private:
    struct Item {
        std::string text;
        std::unique_ptr<TObject> object;
    };
    std::vector<Item> items_;
};

}  // namespace kelvara
