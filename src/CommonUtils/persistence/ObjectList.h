// A list of objects, owned by the list; an entry may be empty.
#pragma once

#include "CommonUtils/persistence/ClassInfo.h"

#include <memory>
#include <vector>

namespace kelvara {

class TObjectList : public TObject {
    KELVARA_CLASS(TObjectList, TObject)

public:
    TObjectList() = default;

    int Count() const { return static_cast<int>(items_.size()); }
    TObject* Items(int index) const { return items_.at(static_cast<std::size_t>(index)).get(); }
    int Add(std::unique_ptr<TObject> item)
    {
        items_.push_back(std::move(item));
        return Count() - 1;
    }
    void Clear() { items_.clear(); }

private:
    std::vector<std::unique_ptr<TObject>> items_;
};

}  // namespace kelvara
